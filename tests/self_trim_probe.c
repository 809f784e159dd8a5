/* Stands in for the flush utility in the end-to-end test of the self-trim
 * launcher: records how it was started in probe.txt beside itself (command
 * line, whether it has a console window, whether that window is visible). */
#include <windows.h>

#include <stdio.h>
#include <string.h>

int main(void) {
    char path[MAX_PATH];
    DWORD n = GetModuleFileNameA(NULL, path, MAX_PATH);
    char* slash = strrchr(path, '\\');
    if (!n || n >= MAX_PATH || !slash || (size_t)(slash - path) + 11 >= MAX_PATH) return 2;
    strcpy(slash + 1, "probe.txt");
    FILE* f = fopen(path, "w");
    if (!f) return 2;
    HWND console = GetConsoleWindow();
    fprintf(f, "%s\n%d\n%d\n", GetCommandLineA(), console != NULL,
            console != NULL && IsWindowVisible(console));
    fclose(f);
    return 0;
}
