/* Working-set flush utility: empties the working set of a process given by
 * identifier, or of every running process with a given task name.
 *   empty.exe {pid | task-name}
 * Exit status 0 when every selected process was emptied, 1 otherwise. */
#include <windows.h>
#include <tlhelp32.h>

#include <stdio.h>
#include <string.h>

/* Access asked for by the callers' contract (PROCESS_ALL_ACCESS of older systems). */
#define FLUSH_PROCESS_ACCESS 0x1F0FFF

/* The part of the command line after the program's own name and white space. */
static const char* ArgumentText(void) {
    const char* p = GetCommandLineA();
    if (*p == '"') {
        ++p;
        while (*p && *p != '"') ++p;
        if (*p == '"') ++p;
    } else {
        while (*p && *p != ' ' && *p != '\t') ++p;
    }
    while (*p == ' ' || *p == '\t') ++p;
    return p;
}

/* Failures are reported and ignored: without the privilege, processes of the
 * same user can still be emptied. */
static void EnableDebugPrivilege(void) {
    HANDLE token;
    if (!OpenProcessToken(GetCurrentProcess(), TOKEN_ADJUST_PRIVILEGES | TOKEN_QUERY, &token)) {
        printf("OpenProcessToken failed with %d\n", (int)GetLastError());
        return;
    }
    TOKEN_PRIVILEGES tp;
    tp.PrivilegeCount = 1;
    tp.Privileges[0].Attributes = SE_PRIVILEGE_ENABLED;
    if (!LookupPrivilegeValueA(NULL, "SeDebugPrivilege", &tp.Privileges[0].Luid)) {
        printf("LookupPrivilegeValue failed with %d\n", (int)GetLastError());
    } else if (!AdjustTokenPrivileges(token, FALSE, &tp, sizeof tp, NULL, NULL)) {
        printf("AdjustTokenPrivileges failed with %d\n", (int)GetLastError());
    }
    CloseHandle(token);
}

static BOOL EmptyProcess(DWORD pid) {
    HANDLE process = OpenProcess(FLUSH_PROCESS_ACCESS, FALSE, pid);
    if (!process) return FALSE;
    SIZE_T minimum, maximum;
    BOOL ok = GetProcessWorkingSetSize(process, &minimum, &maximum);
    if (ok) SetProcessWorkingSetSize(process, (SIZE_T)-1, (SIZE_T)-1);
    CloseHandle(process);
    return ok;
}

/* "notepad.exe" is selected by "notepad.exe" and by "notepad", in any case. */
static BOOL NameMatches(const char* exeName, const char* taskName) {
    if (lstrcmpiA(exeName, taskName) == 0) return TRUE;
    size_t n = strlen(exeName);
    if (n <= 4 || lstrcmpiA(exeName + n - 4, ".exe") != 0) return FALSE;
    char stem[MAX_PATH];
    lstrcpynA(stem, exeName, (int)(n - 3));
    return lstrcmpiA(stem, taskName) == 0;
}

static int EmptyByPid(const char* digits) {
    /* Saturates: an identifier too large for a DWORD names no process, and
     * must not wrap round to one that exists. */
    DWORD pid = 0;
    for (; *digits >= '0' && *digits <= '9'; ++digits) {
        DWORD d = (DWORD)(*digits - '0');
        pid = pid > (MAXDWORD - d) / 10 ? MAXDWORD : pid * 10 + d;
    }
    if (EmptyProcess(pid)) return 0;
    printf("could not empty working set for process #%lu\n", (unsigned long)pid);
    return 1;
}

static int EmptyByTaskName(const char* taskName) {
    HANDLE snapshot = CreateToolhelp32Snapshot(TH32CS_SNAPPROCESS, 0);
    if (snapshot == INVALID_HANDLE_VALUE) {
        printf("CreateToolhelp32Snapshot failed with %d\n", (int)GetLastError());
        return 1;
    }
    int matched = 0, failed = 0;
    PROCESSENTRY32 entry;
    entry.dwSize = sizeof entry;
    for (BOOL more = Process32First(snapshot, &entry); more;
         more = Process32Next(snapshot, &entry)) {
        if (!NameMatches(entry.szExeFile, taskName)) continue;
        ++matched;
        if (!EmptyProcess(entry.th32ProcessID)) {
            ++failed;
            printf("could not empty working set for process #%lu [%s]\n",
                   (unsigned long)entry.th32ProcessID, entry.szExeFile);
        }
    }
    CloseHandle(snapshot);
    if (!matched) {
        printf("no running process named [%s]\n", taskName);
        return 1;
    }
    return failed ? 1 : 0;
}

int main(void) {
    const char* arg = ArgumentText();
    if ((arg[0] == '-' || arg[0] == '/') && arg[1] == '?') {
        printf("USAGE: empty.exe {pid | task-name}\n");
        return 0;
    }
    if (!*arg) {
        printf("missing pid or task name\n");
        return 1;
    }
    EnableDebugPrivilege();
    if (*arg >= '0' && *arg <= '9') return EmptyByPid(arg);
    return EmptyByTaskName(arg);
}
