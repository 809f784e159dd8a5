/*
 * Drives a copy of the program from another process. The constructor copies the executable into a
 * test folder, and Start launches it with an edited environment block and waits for its main
 * window. Later calls find its windows by enumerating top-level and child windows, reading their
 * text with timed messages, then post or send window messages and poll with WaitFor, which keeps
 * this thread's queue pumped. Free helpers cover the Run registry value, INI values and raw files,
 * and UnwritableFolder replaces a folder's DACL and restores it in Undo. Calls that target the
 * main window use the handle Start stored, so they need a successful Start first.
 */
#include "tests/support/program_driver.h"

#include <fstream>
#include <functional>
#include <sstream>
#include <thread>

#include "win/registry.h"

namespace testing_support {
namespace {

using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;

constexpr char kMainCaption[] = "Vantorel 1.0.0";
constexpr char kSettingsCaption[] = "释放设置";
constexpr char kBoxCaption[] = "提示";
constexpr char kRunKey[] = "SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Run";
constexpr char kRunName[] = "Kavro";

// Input and result of FindTopLevel: the owning process id, the exact caption, an optional class
// name (null: any), and the first match.
struct Search {
    DWORD pid;
    std::string caption;
    const char* cls;
    HWND found = nullptr;
};

// Returning FALSE stops the enumeration at the first match. The class test is case-sensitive,
// unlike CollectChild's, and class names are cut to 63 characters by the buffer.
BOOL CALLBACK FindTopLevel(HWND h, LPARAM lp) {
    auto* s = reinterpret_cast<Search*>(lp);
    DWORD pid = 0;
    GetWindowThreadProcessId(h, &pid);
    // Hidden windows and windows of other processes are skipped before any text is read.
    if (pid != s->pid || !IsWindowVisible(h)) return TRUE;
    if (s->cls) {
        char cls[64] = {};
        GetClassNameA(h, cls, sizeof cls);
        if (std::string(cls) != s->cls) return TRUE;
    }
    if (RemoteText(h) != s->caption) return TRUE;
    s->found = h;
    return FALSE;
}

// Filters where null means "any"; every match is collected, not just the first.
struct ChildSearch {
    const char* cls;
    const char* text;
    std::vector<HWND> found;
};

// Always returns TRUE so every match is gathered. EnumChildWindows also visits grandchildren, so
// nested controls count too.
BOOL CALLBACK CollectChild(HWND h, LPARAM lp) {
    auto* s = reinterpret_cast<ChildSearch*>(lp);
    char cls[64] = {};
    GetClassNameA(h, cls, sizeof cls);
    if (s->cls && lstrcmpiA(cls, s->cls) != 0) return TRUE;
    if (s->text && RemoteText(h) != s->text) return TRUE;
    s->found.push_back(h);
    return TRUE;
}

// This environment with windir replaced or removed, as CreateProcessA takes it.
std::string EnvironmentWith(const std::optional<std::string>& windir) {
    // Each kept entry ends with its own NUL and the block ends with one more, e.g. "A=1" and
    // windir "D:\X" give "A=1\0windir=D:\X\0\0".
    std::string block;
    if (char* env = GetEnvironmentStringsA()) {
        for (const char* p = env; *p; p += strlen(p) + 1) {
            // Any existing windir entry is dropped whatever its case, so the block holds at most
            // one, the one appended below.
            if (_strnicmp(p, "windir=", 7) == 0) continue;
            block.append(p).push_back('\0');
        }
        FreeEnvironmentStringsA(env);
    }
    if (windir) block.append("windir=" + *windir).push_back('\0');
    block.push_back('\0');
    return block;
}

// Runs a program of the host system (Wine starts Unix programs too).
void RunHost(const std::wstring& commandLine) {
    // Failure to start is silent. The wait is capped at 10 s, and the handles close when the
    // win::Handle objects go out of scope.
    STARTUPINFOW si{};
    si.cb = sizeof si;
    PROCESS_INFORMATION pi{};
    // CreateProcessW may write into the command line, so it gets a writable copy.
    std::wstring cmd = commandLine;
    if (!CreateProcessW(nullptr, cmd.data(), nullptr, nullptr, FALSE, CREATE_NO_WINDOW, nullptr,
                        nullptr, &si, &pi))
        return;
    const win::Handle process(pi.hProcess), thread(pi.hThread);
    WaitForSingleObject(process.get(), 10000);
}

// The host's name for a Windows path, empty where there is no host below.
std::wstring HostPath(const std::string& path) {
    using ToUnix = char*(CDECL*)(LPCWSTR);
    // Looked up at run time; where kernel32 has no such export, the result is empty.
    auto toUnix = reinterpret_cast<ToUnix>(reinterpret_cast<void*>(
        GetProcAddress(GetModuleHandleA("kernel32.dll"), "wine_get_unix_file_name")));
    if (!toUnix) return {};
    // The length of -1 makes n count the terminator, so the buffer holds it.
    const int n = MultiByteToWideChar(CP_ACP, 0, path.c_str(), -1, nullptr, 0);
    std::wstring wide(n, L'\0');
    MultiByteToWideChar(CP_ACP, 0, path.c_str(), -1, wide.data(), n);
    char* unix = toUnix(wide.c_str());
    if (!unix) return {};
    const int m = MultiByteToWideChar(CP_UTF8, 0, unix, -1, nullptr, 0);
    std::wstring out(m, L'\0');
    MultiByteToWideChar(CP_UTF8, 0, unix, -1, out.data(), m);
    // The returned string is released on the process heap once converted.
    HeapFree(GetProcessHeap(), 0, unix);
    // Drops the terminator counted in m; m is 0 when conversion fails, giving an empty result.
    out.resize(m > 0 ? m - 1 : 0);
    return out;
}

}  // namespace

// done is tested before the clock, so a condition already true succeeds even with a zero limit.
// Between tests, this thread's messages are dispatched and it sleeps 20 ms.
bool WaitFor(const std::function<bool()>& done, std::chrono::milliseconds limit) {
    const auto end = Clock::now() + limit;
    while (!done()) {
        if (Clock::now() >= end) return false;
        MSG msg;
        while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) DispatchMessageA(&msg);
        std::this_thread::sleep_for(20ms);
    }
    return true;
}

// Asks for the length, then the text. Either send fails after 5 s or at once for a hung window,
// and the text then reads as empty.
std::string RemoteText(HWND hwnd) {
    DWORD_PTR length = 0;
    if (!SendMessageTimeoutA(hwnd, WM_GETTEXTLENGTH, 0, 0, SMTO_ABORTIFHUNG, 5000, &length))
        return {};
    // One extra byte for the terminator, e.g. a length of 5 gives a 6-byte buffer.
    std::string text(length + 1, '\0');
    DWORD_PTR got = 0;
    if (!SendMessageTimeoutA(hwnd, WM_GETTEXT, text.size(), reinterpret_cast<LPARAM>(text.data()),
                             SMTO_ABORTIFHUNG, 5000, &got))
        return {};
    // The reported length is only an upper bound, so the text is trimmed at its first NUL.
    text.resize(strnlen(text.c_str(), text.size()));
    return text;
}

std::vector<HWND> ChildrenOf(HWND parent, const char* cls, const char* text) {
    ChildSearch s{cls, text, {}};
    EnumChildWindows(parent, CollectChild, reinterpret_cast<LPARAM>(&s));
    return s.found;
}

namespace {

// Matches every process, shown or hidden, by exact class and main caption, and keeps enumerating.
BOOL CALLBACK CollectMainWindow(HWND h, LPARAM lp) {
    char cls[64] = {};
    GetClassNameA(h, cls, sizeof cls);
    if (lstrcmpA(cls, "VantorelForm") == 0 && RemoteText(h) == kMainCaption)
        reinterpret_cast<std::vector<HWND>*>(lp)->push_back(h);
    return TRUE;
}

}  // namespace

std::vector<HWND> MainWindows() {
    std::vector<HWND> found;
    EnumWindows(CollectMainWindow, reinterpret_cast<LPARAM>(&found));
    return found;
}

bool ReportsARelease(HWND main) {
    for (HWND c : ChildrenOf(main, nullptr))
        if (RemoteText(c).rfind("本次共释放 ", 0) == 0) return true;
    return false;
}

// exe_ is the folder plus the part after the last backslash, e.g. "C:\b\p.exe" into "C:\t" gives
// "C:\t\p.exe". An existing folder is reused, and CopyFileA with FALSE overwrites an earlier copy.
ProgramDriver::ProgramDriver(const std::string& exe, const std::string& folder) : folder_(folder) {
    CreateDirectoryA(folder_.c_str(), nullptr);
    const auto slash = exe.find_last_of('\\');
    exe_ = folder_ + "\\" + (slash == std::string::npos ? exe : exe.substr(slash + 1));
    CopyFileA(exe.c_str(), exe_.c_str(), FALSE);
}

// A program still running is ended with code 99 and given 5 s to go. The thread handle was already
// closed in Start.
ProgramDriver::~ProgramDriver() {
    if (pi_.hProcess) {
        if (WaitForSingleObject(pi_.hProcess, 0) == WAIT_TIMEOUT) {
            TerminateProcess(pi_.hProcess, 99);
            WaitForSingleObject(pi_.hProcess, 5000);
        }
        CloseHandle(pi_.hProcess);
    }
}

bool ProgramDriver::Start(std::optional<std::string> windir, const std::string& currentDir) {
    std::string env = EnvironmentWith(windir);
    std::string cmd = "\"" + exe_ + "\"";
    STARTUPINFOA si{};
    si.cb = sizeof si;
    const std::string dir = currentDir.empty() ? folder_ : currentDir;
    // Clears the previous run so Running, Main and the lookups only see the new process.
    if (pi_.hProcess) CloseHandle(pi_.hProcess);  // a run before this one
    pi_ = {};
    main_ = nullptr;
    // The environment is an ANSI block, since no Unicode-environment flag is passed. The quoted
    // path keeps a folder with spaces as one argument.
    if (!CreateProcessA(exe_.c_str(), cmd.data(), nullptr, nullptr, FALSE, 0, env.data(),
                        dir.c_str(), &si, &pi_))
        return false;
    CloseHandle(pi_.hThread);
    pi_.hThread = nullptr;
    // Stops when the main window appears or the process exits first. Either way, true needs main_
    // to be non-null after at most 30 s.
    return WaitFor([&] { return (main_ = FindWindowOf(kMainCaption)) != nullptr || !Running(); },
                   30s) &&
           main_;
}

bool ProgramDriver::Running() const {
    return pi_.hProcess && WaitForSingleObject(pi_.hProcess, 0) == WAIT_TIMEOUT;
}

bool ProgramDriver::Responds(std::chrono::milliseconds limit) const {
    DWORD_PTR r = 0;
    // WM_NULL goes through the window procedure, so success means the UI thread ran within the
    // limit. SMTO_NORMAL waits out the full limit on a hung window.
    return SendMessageTimeoutA(main_, WM_NULL, 0, 0, SMTO_NORMAL, UINT(limit.count()), &r) != 0;
}

bool ProgramDriver::PostedRoundTrip(std::chrono::milliseconds limit) const {
    // Posted messages are handled in order, so once the minimize shows, earlier posts are done. A
    // hidden window also counts, in case minimizing hides it.
    if (!PostMessageA(main_, WM_SYSCOMMAND, SC_MINIMIZE, 0)) return false;
    return WaitFor([&] { return IsIconic(main_) || !IsWindowVisible(main_); }, limit);
}

bool ProgramDriver::CloseAndWait(std::chrono::milliseconds limit) {
    if (!Running()) return false;
    PostMessageA(main_, WM_CLOSE, 0, 0);
    if (WaitForSingleObject(pi_.hProcess, DWORD(limit.count())) != WAIT_OBJECT_0) return false;
    // Starting at 1 makes a failed GetExitCodeProcess read as failure.
    DWORD code = 1;
    GetExitCodeProcess(pi_.hProcess, &code);
    return code == 0;
}

HWND ProgramDriver::FindWindowOf(const std::string& caption, const char* cls) const {
    // Restricted to this run's process id, so windows of other copies are ignored.
    Search s{pi_.dwProcessId, caption, cls};
    EnumWindows(FindTopLevel, reinterpret_cast<LPARAM>(&s));
    return s.found;
}

HWND ProgramDriver::WaitWindow(const std::string& caption, const char* cls,
                               std::chrono::milliseconds limit) const {
    HWND found = nullptr;
    // Null on timeout or when the program exits first.
    WaitFor([&] { return (found = FindWindowOf(caption, cls)) != nullptr || !Running(); }, limit);
    return found;
}

bool ProgramDriver::WaitGone(HWND hwnd, std::chrono::milliseconds limit) const {
    return WaitFor([&] { return !IsWindow(hwnd); }, limit);
}

HWND ProgramDriver::OpenSettings() {
    // The button carries the same text as the settings window's caption. FindTopLevel only sees
    // top-level windows, so the wait below cannot match the button itself.
    const auto gear = ChildrenOf(main_, nullptr, kSettingsCaption);
    if (gear.empty()) return nullptr;
    // A posted press and release at client point (8,8) makes a click the program handles in its
    // own time.
    PostMessageA(gear[0], WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(8, 8));
    PostMessageA(gear[0], WM_LBUTTONUP, 0, MAKELPARAM(8, 8));
    return WaitWindow(kSettingsCaption, nullptr);
}

HWND OnlyChild(HWND parent, const char* cls, const char* text) {
    const auto v = ChildrenOf(parent, cls, text);
    return v.size() == 1 ? v[0] : nullptr;
}

namespace {
// A failed send leaves r at 0, which reads as unchecked.
bool IsChecked(HWND box) {
    DWORD_PTR r = 0;
    SendMessageTimeoutA(box, BM_GETCHECK, 0, 0, SMTO_ABORTIFHUNG, 5000, &r);
    return r == BST_CHECKED;
}
}  // namespace

// A missing or duplicated control reads as false or empty rather than failing.
SettingsView ProgramDriver::ReadSettings(HWND settings) const {
    SettingsView v;
    HWND autoBox = OnlyChild(settings, "Button", "自动优化");
    HWND startup = OnlyChild(settings, "Button", "开机自启动");
    HWND edit = OnlyChild(settings, "Edit");
    v.autoChecked = autoBox && IsChecked(autoBox);
    v.startupChecked = startup && IsChecked(startup);
    v.intervalEnabled = edit && IsWindowEnabled(edit);
    v.interval = edit ? RemoteText(edit) : "";
    return v;
}

void ProgramDriver::ChooseAndSave(HWND settings, std::optional<bool> autoOn,
                                  std::optional<std::string> interval,
                                  std::optional<bool> startup) {
    auto set = [&](const char* text, std::optional<bool> want) {
        HWND box = OnlyChild(settings, "Button", text);
        // BM_CLICK toggles the box, so it is clicked only when present, asked for and different. A
        // second click would undo the choice.
        if (box && want && IsChecked(box) != *want) {
            DWORD_PTR r = 0;
            // Sent, not posted, so the program's click handling is done before the next step.
            SendMessageTimeoutA(box, BM_CLICK, 0, 0, SMTO_ABORTIFHUNG, 5000, &r);
        }
    };
    set("自动优化", autoOn);
    set("开机自启动", startup);
    if (interval) {
        if (HWND edit = OnlyChild(settings, "Edit")) {
            DWORD_PTR r = 0;
            // The string pointer crosses processes; the system copies the text for WM_SETTEXT.
            // Nothing happens unless exactly one edit exists.
            SendMessageTimeoutA(edit, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(interval->c_str()),
                                SMTO_ABORTIFHUNG, 5000, &r);
        }
    }
    // Posted: the save shows a modal box and returns only once it is closed.
    if (HWND save = OnlyChild(settings, "Button", "保存设置")) PostMessageA(save, BM_CLICK, 0, 0);
}

std::optional<BoxView> ProgramDriver::AnswerBox(std::chrono::milliseconds limit) {
    // Class "#32770" limits the match to dialog windows with the box caption.
    HWND box = WaitWindow(kBoxCaption, "#32770", limit);
    if (!box) return std::nullopt;
    // The text comes from the child with id 0xFFFF, the caption from the box itself.
    BoxView v{RemoteText(box), RemoteText(GetDlgItem(box, 0xFFFF))};
    PostMessageA(box, WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED),
                 reinterpret_cast<LPARAM>(GetDlgItem(box, IDOK)));
    // The result of this wait is ignored; the box's contents are returned either way.
    WaitGone(box, 10s);
    return v;
}

long ProgramDriver::GdiObjects() const {
    // Every process that registers the same name gets the same id, and the static registers it
    // only once.
    static const UINT message = RegisterWindowMessageA("VantorelGdiObjects");
    DWORD_PTR r = 0;
    if (!SendMessageTimeoutA(main_, message, 0, 0, SMTO_ABORTIFHUNG, 5000, &r)) return -1;
    // The reply is read as a signed count.
    return long(LONG_PTR(r));
}

std::optional<std::string> RunValue() {
    const win::RegKey k = win::OpenRegKey(HKEY_LOCAL_MACHINE, kRunKey, KEY_QUERY_VALUE);
    if (!k) return std::nullopt;
    // The zeroed buffer with its last byte held back keeps the result terminated even at 4095
    // bytes. The value type is not checked.
    char data[4096] = {};
    DWORD size = sizeof data - 1, type = 0;
    if (RegQueryValueExA(k.get(), kRunName, nullptr, &type, reinterpret_cast<BYTE*>(data), &size) !=
        ERROR_SUCCESS)
        return std::nullopt;
    return std::string(data);
}

bool SetRunValue(const std::string& data) {
    const win::RegKey k = win::CreateRegKey(HKEY_LOCAL_MACHINE, kRunKey, KEY_SET_VALUE);
    // The size counts the terminating NUL. The key is created if missing.
    return k &&
           RegSetValueExA(k.get(), kRunName, 0, REG_SZ, reinterpret_cast<const BYTE*>(data.c_str()),
                          DWORD(data.size() + 1)) == ERROR_SUCCESS;
}

std::optional<std::string> UserRunValue() {
    char data[4096] = {};
    DWORD size = sizeof data - 1;
    // RRF_RT_REG_SZ makes a value of another type fail, which reads as absent.
    if (RegGetValueA(HKEY_CURRENT_USER, kRunKey, kRunName, RRF_RT_REG_SZ, nullptr, data, &size) !=
        ERROR_SUCCESS)
        return std::nullopt;
    return std::string(data);
}

void DeleteRunValue() {
    // Missing keys are skipped and delete errors ignored, so calling it with nothing present is
    // harmless.
    for (HKEY root : {HKEY_LOCAL_MACHINE, HKEY_CURRENT_USER})
        if (const win::RegKey k = win::OpenRegKey(root, kRunKey, KEY_SET_VALUE))
            RegDeleteValueA(k.get(), kRunName);
}

std::optional<std::string> IniValue(const std::string& file, const char* key) {
    // The default only comes back when the key is missing, which tells a missing key from an empty
    // value. The section is fixed.
    constexpr char kMissing[] = "\x01missing";
    std::string buf(20000, '\0');
    GetPrivateProfileStringA("Kavro", key, kMissing, buf.data(), DWORD(buf.size()), file.c_str());
    buf.resize(strlen(buf.c_str()));
    if (buf == kMissing) return std::nullopt;
    return buf;
}

// A file that cannot be opened yields an empty string.
std::string FileBytes(const std::string& file) {
    std::ifstream in(file, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

bool WriteBytes(const std::string& file, const std::string& bytes) {
    std::ofstream out(file, std::ios::binary | std::ios::trunc);
    out << bytes;
    // True when the file opened and every byte was written.
    return bool(out);
}

// A missing folder yields an empty list; names come in the order FindNextFileA gives.
std::vector<std::string> Listing(const std::string& dir) {
    std::vector<std::string> names;
    WIN32_FIND_DATAA fd;
    HANDLE find = FindFirstFileA((dir + "\\*").c_str(), &fd);
    if (find == INVALID_HANDLE_VALUE) return names;
    do {
        const std::string name = fd.cFileName;
        if (name != "." && name != "..") names.push_back(name);
    } while (FindNextFileA(find, &fd));
    FindClose(find);
    return names;
}

bool CanCreateIn(const std::string& dir) {
    // CREATE_NEW fails on an existing name, and the tick count makes a clash unlikely.
    const std::string probe = dir + "\\probe." + std::to_string(GetTickCount());
    const win::Handle f(CreateFileA(probe.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW,
                                    FILE_FLAG_DELETE_ON_CLOSE, nullptr));
    return bool(f);  // deleted when closed
}

UnwritableFolder::UnwritableFolder(std::string dir) : dir_(std::move(dir)) {
    DWORD needed = 0;
    // The first call only asks for the size. If it is zero or the second call fails, nothing is
    // saved and Undo leaves the DACL alone.
    GetFileSecurityA(dir_.c_str(), DACL_SECURITY_INFORMATION, nullptr, 0, &needed);
    oldSecurity_.resize(needed);
    if (!needed || !GetFileSecurityA(dir_.c_str(), DACL_SECURITY_INFORMATION, oldSecurity_.data(),
                                     needed, &needed))
        oldSecurity_.clear();
    // Nobody may add files or folders: the way a folder refuses writes on Windows.
    SECURITY_DESCRIPTOR sd;
    InitializeSecurityDescriptor(&sd, SECURITY_DESCRIPTOR_REVISION);
    alignas(ACL) unsigned char aclBuf[256];
    auto* acl = reinterpret_cast<ACL*>(aclBuf);
    InitializeAcl(acl, sizeof aclBuf, ACL_REVISION);
    SID_IDENTIFIER_AUTHORITY world = SECURITY_WORLD_SID_AUTHORITY;
    PSID everyone = nullptr;
    if (AllocateAndInitializeSid(&world, 1, SECURITY_WORLD_RID, 0, 0, 0, 0, 0, 0, 0, &everyone)) {
        // The deny entry is added before the allow, so adding files or folders is refused while
        // every other access stays allowed.
        AddAccessDeniedAce(acl, ACL_REVISION, FILE_ADD_FILE | FILE_ADD_SUBDIRECTORY, everyone);
        AddAccessAllowedAce(acl, ACL_REVISION, FILE_ALL_ACCESS, everyone);
        SetSecurityDescriptorDacl(&sd, TRUE, acl, FALSE);
        // Replaces the whole DACL; the old one waits in oldSecurity_ for Undo.
        SetFileSecurityA(dir_.c_str(), DACL_SECURITY_INFORMATION, &sd);
        FreeSid(everyone);
    }
    // Still writable after the new DACL: the host's immutable flag is the fallback, but only where
    // a host path exists.
    if (CanCreateIn(dir_)) {
        // An administrator under Wine passes every check: ask the host.
        const std::wstring host = HostPath(dir_);
        if (!host.empty()) {
            immutable_ = true;
            RunHost(L"/usr/bin/chattr +i \"" + host + L"\"");
            // The flag may take effect late, so the probe is repeated for up to 10 s.
            WaitFor([&] { return !CanCreateIn(dir_); }, 10s);
        }
    }
    // Set from a final probe, so it is false when neither step took effect.
    refuses_ = !CanCreateIn(dir_);
}

// Each step clears its own state, so a second call, such as the destructor's after an explicit
// Undo, does nothing.
void UnwritableFolder::Undo() {
    if (immutable_) {
        RunHost(L"/usr/bin/chattr -i \"" + HostPath(dir_) + L"\"");
        WaitFor([&] { return CanCreateIn(dir_); }, 10s);
        immutable_ = false;
    }
    if (!oldSecurity_.empty()) {
        SetFileSecurityA(dir_.c_str(), DACL_SECURITY_INFORMATION, oldSecurity_.data());
        oldSecurity_.clear();
    }
}

// The folder is restored even when the test never calls Undo.
UnwritableFolder::~UnwritableFolder() { Undo(); }

}  // namespace testing_support
