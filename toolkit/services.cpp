#include "toolkit/services.h"

#include <shellapi.h>
#include <shlobj.h>
#include <shobjidl.h>

#include <cstdlib>
#include <memory>
#include <optional>
#include <vector>

#include "win/com.h"
#include "win/handles.h"
#include "win/registry.h"

namespace tk {
namespace {

constexpr DWORD kIniLimit = 10240;

HKEY RootKey(int root) {
    switch (root) {
        case kClassesRoot:
            return HKEY_CLASSES_ROOT;
        case kCurrentConfig:
            return HKEY_CURRENT_CONFIG;
        case kCurrentUser:
            return HKEY_CURRENT_USER;
        case kLocalMachine:
            return HKEY_LOCAL_MACHINE;
        case kUsers:
            return HKEY_USERS;
        default:
            return nullptr;
    }
}

// Splits "key\\sub\\value" at the last backslash.
bool SplitValuePath(const std::string& path, std::string& key, std::string& value) {
    const auto cut = path.rfind('\\');
    if (cut == std::string::npos) return false;
    key = path.substr(0, cut);
    value = path.substr(cut + 1);
    return true;
}

std::wstring Widen(const std::string& s) {
    if (s.empty()) return {};
    const int n = MultiByteToWideChar(CP_ACP, 0, s.data(), int(s.size()), nullptr, 0);
    std::wstring w(n, L'\0');
    MultiByteToWideChar(CP_ACP, 0, s.data(), int(s.size()), w.data(), n);
    return w;
}

std::string ShortcutFile(const std::string& name) {
    std::string file = name;
    const auto slash = file.find_last_of("\\/");
    if (file.find('.', slash == std::string::npos ? 0 : slash + 1) == std::string::npos)
        file += ".lnk";
    // Users look for a program's shortcut on their desktop.
    if (slash == std::string::npos && file.find(':') == std::string::npos) {
        char desktop[MAX_PATH] = {};
        if (SHGetFolderPathA(nullptr, CSIDL_DESKTOPDIRECTORY, nullptr, 0, desktop) == S_OK)
            file = std::string(desktop) + "\\" + file;
    }
    return file;
}

Services& RealServices() {
    static Services real;
    return real;
}

Services* g_current = nullptr;

}  // namespace

std::string Services::IniRead(const std::string& file, const std::string& section,
                              const std::string& key) {
    std::vector<char> buf(kIniLimit + 1, '\0');
    GetPrivateProfileStringA(section.c_str(), key.c_str(), "", buf.data(), kIniLimit, file.c_str());
    return buf.data();
}

bool Services::IniWrite(const std::string& file, const std::string& section, const std::string& key,
                        const std::string& value) {
    return WritePrivateProfileStringA(section.c_str(), key.c_str(), value.c_str(), file.c_str()) !=
           FALSE;
}

namespace {

std::string Trimmed(const std::string& s) {
    const auto first = s.find_first_not_of(" \t");
    if (first == std::string::npos) return {};
    const auto last = s.find_last_not_of(" \t\r\n");
    return s.substr(first, last - first + 1);
}

bool SameName(const std::string& a, const std::string& b) {
    return lstrcmpiA(a.c_str(), b.c_str()) == 0;
}

// "[name]" -> name; empty when the line is no section header.
std::optional<std::string> SectionOf(const std::string& line) {
    const std::string t = Trimmed(line);
    if (t.empty() || t[0] != '[') return std::nullopt;
    const auto close = t.find(']');
    return Trimmed(t.substr(1, close == std::string::npos ? std::string::npos : close - 1));
}

std::optional<std::string> KeyOf(const std::string& line) {
    const std::string t = Trimmed(line);
    if (t.empty() || t[0] == ';') return std::nullopt;
    const auto eq = t.find('=');
    if (eq == std::string::npos) return std::nullopt;
    return Trimmed(t.substr(0, eq));
}

// The file's text with the section's keys set; every other line as it was.
std::string WithSection(const std::string& text, const std::string& section,
                        const std::vector<std::pair<std::string, std::string>>& values) {
    std::vector<std::string> lines;  // each with its own line end
    for (size_t at = 0; at < text.size();) {
        const auto end = text.find('\n', at);
        const size_t next = end == std::string::npos ? text.size() : end + 1;
        lines.push_back(text.substr(at, next - at));
        at = next;
    }
    size_t begin = lines.size();
    for (size_t i = 0; i < lines.size(); ++i)
        if (auto name = SectionOf(lines[i]); name && SameName(*name, section)) {
            begin = i;
            break;
        }
    if (begin == lines.size()) {
        std::string out = text;
        if (!out.empty() && out.back() != '\n') out += "\r\n";
        out += "[" + section + "]\r\n";
        for (const auto& [key, value] : values) out += key + "=" + value + "\r\n";
        return out;
    }
    size_t end = begin + 1;
    while (end < lines.size() && !SectionOf(lines[end])) ++end;
    size_t insertAt = end;  // after the section's last line that is not blank
    while (insertAt > begin + 1 && Trimmed(lines[insertAt - 1]).empty()) --insertAt;
    std::vector<std::string> added;
    for (const auto& [key, value] : values) {
        bool replaced = false;
        for (size_t i = begin + 1; i < end && !replaced; ++i) {
            auto k = KeyOf(lines[i]);
            if (!k || !SameName(*k, key)) continue;
            const bool crlf = lines[i].size() >= 2 && lines[i].ends_with("\r\n");
            const bool lf = !crlf && lines[i].ends_with("\n");
            lines[i] = key + "=" + value + (crlf ? "\r\n" : lf ? "\n" : "");
            replaced = true;
        }
        if (!replaced) added.push_back(key + "=" + value + "\r\n");
    }
    if (!added.empty() && insertAt > 0 && !lines[insertAt - 1].ends_with("\n"))
        lines[insertAt - 1] += "\r\n";
    lines.insert(lines.begin() + std::ptrdiff_t(insertAt), added.begin(), added.end());
    std::string out;
    for (const auto& l : lines) out += l;
    return out;
}

bool StartsWithBom(const std::string& text) {
    return text.starts_with("\xFF\xFE") || text.starts_with("\xFE\xFF") ||
           text.starts_with("\xEF\xBB\xBF");
}

}  // namespace

bool Services::IniWriteSection(const std::string& file, const std::string& section,
                               const std::vector<std::pair<std::string, std::string>>& values) {
    std::string text;
    const DWORD attributes = GetFileAttributesA(file.c_str());
    if (attributes != INVALID_FILE_ATTRIBUTES) {
        if (attributes & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_READONLY)) return false;
        // Opened for writing as well: a file another program holds is left alone.
        win::Handle f(CreateFileA(file.c_str(), GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ,
                                  nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
        if (!f) return false;
        LARGE_INTEGER size{};
        if (!GetFileSizeEx(f.get(), &size) || size.QuadPart > 64 * 1024 * 1024) return false;
        text.resize(size_t(size.QuadPart));
        DWORD got = 0;
        if (!text.empty() && (!ReadFile(f.get(), text.data(), DWORD(text.size()), &got, nullptr) ||
                              got != text.size()))
            return false;
    } else if (GetLastError() != ERROR_FILE_NOT_FOUND) {
        return false;
    }
    // A Unicode file is the profile functions' to write: they keep its encoding.
    if (StartsWithBom(text)) {
        bool all = true;
        for (const auto& [key, value] : values) all = IniWrite(file, section, key, value) && all;
        return all;
    }

    const std::string updated = WithSection(text, section, values);
    const auto slash = file.find_last_of("\\/");
    const std::string folder = slash == std::string::npos ? "." : file.substr(0, slash);
    char temp[MAX_PATH] = {};
    if (!GetTempFileNameA(folder.c_str(), "ini", 0, temp)) return false;
    bool written = false;
    {
        win::Handle out(CreateFileA(temp, GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                                    FILE_ATTRIBUTE_NORMAL, nullptr));
        DWORD put = 0;
        written = out &&
                  WriteFile(out.get(), updated.data(), DWORD(updated.size()), &put, nullptr) &&
                  put == updated.size() && FlushFileBuffers(out.get());
    }
    if (written &&
        MoveFileExA(temp, file.c_str(), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH))
        return true;
    DeleteFileA(temp);
    return false;
}

bool Services::IniReadable(const std::string& file) {
    const DWORD a = GetFileAttributesA(file.c_str());
    if (a == INVALID_FILE_ATTRIBUTES) {
        const DWORD e = GetLastError();
        return e == ERROR_FILE_NOT_FOUND || e == ERROR_PATH_NOT_FOUND;
    }
    if (a & FILE_ATTRIBUTE_DIRECTORY) return false;
    win::Handle f(CreateFileA(file.c_str(), GENERIC_READ,
                              FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                              OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
    return bool(f);
}

bool Services::RegistryValueExists(int root, const std::string& path) {
    std::string key, value;
    HKEY base = RootKey(root);
    if (!base || !SplitValuePath(path, key, value)) return false;
    const win::RegKey k = win::OpenRegKey(base, key.c_str(), KEY_QUERY_VALUE);
    return k && RegQueryValueExA(k.get(), value.c_str(), nullptr, nullptr, nullptr, nullptr) ==
                    ERROR_SUCCESS;
}

bool Services::RegistryWrite(int root, const std::string& path, const std::string& value) {
    std::string key, name;
    HKEY base = RootKey(root);
    if (!base || !SplitValuePath(path, key, name)) return false;
    const win::RegKey k = win::CreateRegKey(base, key.c_str(), KEY_SET_VALUE);
    return k && RegSetValueExA(k.get(), name.c_str(), 0, REG_SZ,
                               reinterpret_cast<const BYTE*>(value.c_str()),
                               DWORD(value.size() + 1)) == ERROR_SUCCESS;
}

bool Services::RegistryDelete(int root, const std::string& path) {
    std::string key, name;
    HKEY base = RootKey(root);
    if (!base || !SplitValuePath(path, key, name)) return false;
    const win::RegKey k = win::OpenRegKey(base, key.c_str(), KEY_SET_VALUE);
    return k && RegDeleteValueA(k.get(), name.c_str()) == ERROR_SUCCESS;
}

std::string Services::ShortcutTarget(const std::string& name) {
    const std::string file = ShortcutFile(name);
    if (GetFileAttributesA(file.c_str()) == INVALID_FILE_ATTRIBUTES) return {};
    win::ComScope com;
    win::ComPtr<IShellLinkA> link;
    if (FAILED(CoCreateInstance(CLSID_ShellLink, nullptr, CLSCTX_INPROC_SERVER, IID_IShellLinkA,
                                link.put_void())))
        return {};
    win::ComPtr<IPersistFile> persist;
    if (FAILED(link->QueryInterface(IID_IPersistFile, persist.put_void()))) return {};
    if (FAILED(persist->Load(Widen(file).c_str(), STGM_READ))) return {};
    char target[MAX_PATH] = {};
    if (FAILED(link->GetPath(target, MAX_PATH, nullptr, SLGP_RAWPATH))) return {};
    return target;
}

bool Services::ShortcutCreate(const std::string& name, const std::string& target) {
    const std::string file = ShortcutFile(name);
    win::ComScope com;
    win::ComPtr<IShellLinkA> link;
    if (FAILED(CoCreateInstance(CLSID_ShellLink, nullptr, CLSCTX_INPROC_SERVER, IID_IShellLinkA,
                                link.put_void())))
        return false;
    if (FAILED(link->SetPath(target.c_str()))) return false;
    win::ComPtr<IPersistFile> persist;
    if (FAILED(link->QueryInterface(IID_IPersistFile, persist.put_void()))) return false;
    return SUCCEEDED(persist->Save(Widen(file).c_str(), TRUE));
}

bool Services::RunHidden(const std::string& application, const std::string& commandLine,
                         bool wait) {
    STARTUPINFOA si{};
    si.cb = sizeof si;
    si.dwFlags = STARTF_USESHOWWINDOW;
    si.wShowWindow = SW_HIDE;
    PROCESS_INFORMATION pi{};
    std::vector<char> cmd(commandLine.begin(), commandLine.end());
    cmd.push_back('\0');
    if (!CreateProcessA(application.empty() ? nullptr : application.c_str(), cmd.data(), nullptr,
                        nullptr, FALSE, 0, nullptr, nullptr, &si, &pi))
        return false;
    win::Handle process(pi.hProcess), thread(pi.hThread);
    if (wait) WaitForSingleObject(process.get(), INFINITE);
    return true;
}

std::string Services::Environment(const std::string& name) {
    // Through the wide call: the ANSI one may count characters, not bytes, so
    // a value with Chinese characters would come back cut short.
    const std::wstring wideName = Widen(name);
    std::wstring value(64, L'\0');
    for (;;) {
        const DWORD n =
            GetEnvironmentVariableW(wideName.c_str(), value.data(), DWORD(value.size()));
        if (n == 0) return {};
        if (n < value.size()) {
            value.resize(n);
            break;
        }
        value.resize(n);
    }
    const int bytes = WideCharToMultiByte(CP_ACP, 0, value.data(), int(value.size()), nullptr, 0,
                                          nullptr, nullptr);
    std::string out(bytes, '\0');
    WideCharToMultiByte(CP_ACP, 0, value.data(), int(value.size()), out.data(), bytes, nullptr,
                        nullptr);
    return out;
}

bool Services::FileExists(const std::string& path) {
    const DWORD a = GetFileAttributesA(path.c_str());
    return a != INVALID_FILE_ATTRIBUTES && !(a & FILE_ATTRIBUTE_DIRECTORY);
}

bool Services::DirectoryExists(const std::string& path) {
    const DWORD a = GetFileAttributesA(path.c_str());
    return a != INVALID_FILE_ATTRIBUTES && (a & FILE_ATTRIBUTE_DIRECTORY);
}

bool Services::WriteFileBytes(const std::string& path, std::span<const unsigned char> bytes) {
    win::Handle file(CreateFileA(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                                 FILE_ATTRIBUTE_NORMAL, nullptr));
    if (!file) return false;
    DWORD written = 0;
    if (WriteFile(file.get(), bytes.data(), DWORD(bytes.size()), &written, nullptr) &&
        written == bytes.size())
        return true;
    // No half-written file stays behind for a reader to take as whole.
    file.reset();
    DeleteFileA(path.c_str());
    return false;
}

bool Services::OpenWebAddress(const std::string& url) {
    return reinterpret_cast<INT_PTR>(
               ShellExecuteA(nullptr, "open", url.c_str(), nullptr, nullptr, SW_SHOWNORMAL)) > 32;
}

bool Services::NotifyIcon(DWORD message, NOTIFYICONDATAA& data) {
    return Shell_NotifyIconA(message, &data) != FALSE;
}

bool Services::IsElevated() {
    HANDLE raw = nullptr;
    if (!OpenProcessToken(GetCurrentProcess(), TOKEN_QUERY, &raw)) return false;
    const win::Handle token(raw);
    TOKEN_ELEVATION elevation{};
    DWORD size = 0;
    return GetTokenInformation(token.get(), TokenElevation, &elevation, sizeof elevation, &size) &&
           elevation.TokenIsElevated != 0;
}

bool Services::RunElevated(const std::string& file, const std::string& parameters) {
    SHELLEXECUTEINFOA info{};
    info.cbSize = sizeof info;
    info.fMask = SEE_MASK_FLAG_NO_UI;
    info.lpVerb = "runas";
    info.lpFile = file.c_str();
    info.lpParameters = parameters.empty() ? nullptr : parameters.c_str();
    info.nShow = SW_SHOWNORMAL;
    return ShellExecuteExA(&info) != FALSE;
}

Services& System() { return g_current ? *g_current : RealServices(); }

Services* SetSystem(Services* s) {
    Services* previous = g_current ? g_current : &RealServices();
    g_current = (s == &RealServices()) ? nullptr : s;
    return previous;
}

std::string RunDirectory() {
    std::string path(MAX_PATH, '\0');
    for (;;) {
        const DWORD n = GetModuleFileNameA(nullptr, path.data(), DWORD(path.size()));
        if (n < path.size()) {
            path.resize(n);
            break;
        }
        path.resize(path.size() * 2);
    }
    const auto cut = path.find_last_of('\\');
    return cut == std::string::npos ? std::string() : path.substr(0, cut);
}

std::string ExecutableFileName() {
    char path[MAX_PATH * 4] = {};
    GetModuleFileNameA(nullptr, path, sizeof path);
    const char* slash = strrchr(path, '\\');
    return slash ? slash + 1 : path;
}

long long TextToInteger(const std::string& text) {
    size_t i = 0;
    while (i < text.size() && (text[i] == ' ' || text[i] == '\t')) ++i;
    bool negative = false;
    if (i < text.size() && (text[i] == '-' || text[i] == '+')) negative = text[i++] == '-';
    long long value = 0;
    constexpr long long kMax = 0x7FFFFFFFFFFFFFFFLL;
    for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i) {
        const int d = text[i] - '0';
        value = value > (kMax - d) / 10 ? kMax : value * 10 + d;  // saturate, never wrap
    }
    return negative ? -value : value;
}

std::string GroupThousands(long long value) {
    const bool negative = value < 0;
    unsigned long long magnitude = negative ? 0ULL - static_cast<unsigned long long>(value)
                                            : static_cast<unsigned long long>(value);
    std::string digits = std::to_string(magnitude);
    std::string out;
    const size_t n = digits.size();
    for (size_t i = 0; i < n; ++i) {
        if (i > 0 && (n - i) % 3 == 0) out += ',';
        out += digits[i];
    }
    return negative ? "-" + out : out;
}

}  // namespace tk
