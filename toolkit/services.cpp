/*
 * Carries out the program's requests to the system through one Services object: config files,
 * registry values, desktop shortcuts, processes, environment variables, files, the shell and the
 * tray. Config files are parsed and rewritten here, keeping each file's byte-order mark, its
 * encoding and every line that is not set. Reads pass through a process-wide FileMemory that keeps
 * the last file's bytes while its time, size and attributes stay unchanged. Writes go to a
 * temporary file that then replaces the original and refreshes that memory. System() returns the
 * real object unless SetSystem installed another.
 */
#include "toolkit/services.h"
#include "toolkit/text_cut.h"

#include <shellapi.h>
#include <shlobj.h>
#include <shobjidl.h>

#include <cstdlib>
#include <cstring>
#include <string_view>
#include <memory>
#include <mutex>
#include <optional>
#include <vector>

#include "win/com.h"
#include "win/dpi.h"
#include "win/handles.h"
#include "win/registry.h"
#include "win/text.h"

namespace tk {
namespace {

// Values are measured against this buffer size, terminator included, so a value read back keeps at
// most 10239 characters.
constexpr DWORD kIniLimit = 10240;

// Any root outside the five listed maps to null, and each registry call below then fails without
// touching the registry.
HKEY RootKey(RegistryRoot root) {
    switch (root) {
        case RegistryRoot::ClassesRoot:
            return HKEY_CLASSES_ROOT;
        case RegistryRoot::CurrentConfig:
            return HKEY_CURRENT_CONFIG;
        case RegistryRoot::CurrentUser:
            return HKEY_CURRENT_USER;
        case RegistryRoot::LocalMachine:
            return HKEY_LOCAL_MACHINE;
        case RegistryRoot::Users:
            return HKEY_USERS;
        default:
            return nullptr;
    }
}

// Splits "key\\sub\\value" at the last backslash.
bool SplitValuePath(const std::string& path, std::string& key, std::string& value) {
    // Example: Software\App\Size gives key Software\App and value Size; a path without a backslash
    // names no key and is refused.
    const auto cut = path.rfind('\\');
    if (cut == std::string::npos) return false;
    key = path.substr(0, cut);
    value = path.substr(cut + 1);
    return true;
}

// Example: "Tool" becomes Tool.lnk in the desktop folder and "Tool.url" stays Tool.url there;
// "dir\Tool" and "C:Tool" stay where they are and only gain .lnk.
std::wstring ShortcutFile(const std::string& name) {
    std::wstring file = win::Wide(name);
    const auto slash = file.find_last_of(L"\\/");
    if (file.find(L'.', slash == std::wstring::npos ? 0 : slash + 1) == std::wstring::npos)
        file += L".lnk";
    // Users look for a program's shortcut on their desktop.
    if (slash == std::wstring::npos && file.find(L':') == std::wstring::npos) {
        wchar_t desktop[MAX_PATH] = {};
        // When the desktop folder cannot be found, the bare name stays, relative to the current
        // directory.
        if (SHGetFolderPathW(nullptr, CSIDL_DESKTOPDIRECTORY, nullptr, 0, desktop) == S_OK)
            file = std::wstring(desktop) + L"\\" + file;
    }
    return file;
}

// Built on first use and never replaced; g_current stays null while this is the object in use.
Services& RealServices() {
    static Services real;
    return real;
}

// The object SetSystem installed in place of the real one; null means the real one.
Services* g_current = nullptr;

}  // namespace

namespace {

// How a Config.ini is stored: its code page and whether its text is in 16-bit
// units. A file without a byte-order mark is GBK whatever the system's code
// page, as the versions that wrote it through the profile functions on
// Chinese systems left it.
struct IniEncoding {
    // A file with no mark, and a file not yet made, is read and written as GBK with no mark.
    UINT codePage = win::kGbkCodePage;
    bool utf16 = false;
    size_t markSize = 0;
};

IniEncoding EncodingOf(std::string_view bytes) {
    // 1200 is the UTF-16 little-endian code page; only a mark at the very start counts, and every
    // other file takes the GBK default.
    if (bytes.starts_with("\xFF\xFE")) return {1200, true, 2};
    if (bytes.starts_with("\xEF\xBB\xBF")) return {CP_UTF8, false, 3};
    return {};
}

template <class Ch>
using Text = std::basic_string<Ch>;

template <class Ch>
Text<Ch> Trimmed(const Text<Ch>& s) {
    // Only space, tab, CR and LF are cut from both ends: the array is taken as a null-terminated
    // set, so its zero ends the set and is not a blank itself.
    const Ch blanks[] = {Ch(' '), Ch('\t'), Ch('\r'), Ch('\n'), Ch(0)};
    const auto first = s.find_first_not_of(blanks);
    if (first == Text<Ch>::npos) return {};
    const auto last = s.find_last_not_of(blanks);
    return s.substr(first, last - first + 1);
}

// Both overloads give the wide text that names are compared in: UTF-16 text as it is, byte text
// decoded from the file's code page.
std::wstring AsWide(const std::wstring& s, UINT) { return s; }
std::wstring AsWide(const std::string& s, UINT codePage) { return win::Decode(s, codePage); }

// Section and key names compare without regard to case, as the profile
// functions compare them.
template <class Ch>
bool SameName(const Text<Ch>& a, const Text<Ch>& b, UINT codePage) {
    const std::wstring wa = AsWide(a, codePage), wb = AsWide(b, codePage);
    // The comparison is ordinal with case ignored, whatever the user's locale: "Main" matches
    // "MAIN".
    return CompareStringOrdinal(wa.c_str(), int(wa.size()), wb.c_str(), int(wb.size()), TRUE) ==
           CSTR_EQUAL;
}

// "[name]" -> name; empty when the line is no section header.
template <class Ch>
std::optional<Text<Ch>> SectionOf(const Text<Ch>& line) {
    // Examples: "[Main] ; note" gives Main, "[Main" with no closing bracket also gives Main, and
    // "[ ]" is a header whose name is empty.
    const Text<Ch> t = Trimmed(line);
    if (t.empty() || t[0] != Ch('[')) return std::nullopt;
    const auto close = t.find(Ch(']'));
    return Trimmed(t.substr(1, close == Text<Ch>::npos ? Text<Ch>::npos : close - 1));
}

template <class Ch>
std::optional<std::pair<Text<Ch>, Text<Ch>>> KeyValueOf(const Text<Ch>& line) {
    // A line starting with ';' is a comment, and a line without '=' is skipped; " a = b " gives
    // (a, b), and only the first '=' splits, so "a=b=c" gives (a, b=c).
    const Text<Ch> t = Trimmed(line);
    if (t.empty() || t[0] == Ch(';')) return std::nullopt;
    const auto eq = t.find(Ch('='));
    if (eq == Text<Ch>::npos) return std::nullopt;
    return std::pair(Trimmed(t.substr(0, eq)), Trimmed(t.substr(eq + 1)));
}

template <class Ch>
std::vector<Text<Ch>> LinesOf(const Text<Ch>& text) {
    // Because each line keeps its own line end, joining the lines gives the text back byte for
    // byte: "a\r\nb" gives "a\r\n" and "b".
    std::vector<Text<Ch>> lines;  // each with its own line end
    for (size_t at = 0; at < text.size();) {
        const auto end = text.find(Ch('\n'), at);
        const size_t next = end == Text<Ch>::npos ? text.size() : end + 1;
        lines.push_back(text.substr(at, next - at));
        at = next;
    }
    return lines;
}

template <class Ch>
Text<Ch> Lit(const char* ascii) {
    // Widens an ASCII literal one char to one code unit, so the same templates build both byte and
    // UTF-16 text.
    return Text<Ch>(ascii, ascii + strlen(ascii));
}

// The first section of that name, its first key of that name.
template <class Ch>
std::optional<Text<Ch>> ValueIn(const Text<Ch>& text, const Text<Ch>& section, const Text<Ch>& key,
                                UINT codePage) {
    // seen marks that the wanted section was entered; the next header after it ends the search, so
    // keys in a later section of the same name are never read.
    bool inSection = false, seen = false;
    for (const Text<Ch>& line : LinesOf(text)) {
        if (auto name = SectionOf(line)) {
            if (seen) break;
            inSection = SameName(*name, section, codePage);
            seen = inSection;
            continue;
        }
        if (!inSection) continue;
        auto kv = KeyValueOf(line);
        if (!kv || !SameName(kv->first, key, codePage)) continue;
        Text<Ch> value = kv->second;
        // One pair of enclosing double quotes is removed, so a value written as "x" in quotes
        // reads as x, while a lone quote stays.
        if (value.size() >= 2 && value.front() == Ch('"') && value.back() == Ch('"'))
            value = value.substr(1, value.size() - 2);
        return value;
    }
    return std::nullopt;
}

// The file's text with the section's keys set; every other line as it was.
template <class Ch>
Text<Ch> WithSection(const Text<Ch>& text, const Text<Ch>& section,
                     const std::vector<std::pair<Text<Ch>, Text<Ch>>>& values, UINT codePage) {
    const Text<Ch> crlf = Lit<Ch>("\r\n"), eq = Lit<Ch>("=");
    std::vector<Text<Ch>> lines = LinesOf(text);
    // begin stays at lines.size() when no header matches, and that case appends the whole section
    // at the end.
    size_t begin = lines.size();
    for (size_t i = 0; i < lines.size(); ++i)
        if (auto name = SectionOf(lines[i]); name && SameName(*name, section, codePage)) {
            begin = i;
            break;
        }
    if (begin == lines.size()) {
        Text<Ch> out = text;
        // A last line without a line end gets CRLF first, so the new header starts on a line of
        // its own.
        if (!out.empty() && out.back() != Ch('\n')) out += crlf;
        out += Lit<Ch>("[") + section + Lit<Ch>("]") + crlf;
        for (const auto& [key, value] : values) out += key + eq + value + crlf;
        return out;
    }
    // The section runs to the next header or to the end of the file.
    size_t end = begin + 1;
    while (end < lines.size() && !SectionOf(lines[end])) ++end;
    // Backing over trailing blank lines puts new keys before the blank line that separates
    // sections, but never above the header itself.
    size_t insertAt = end;  // after the section's last line that is not blank
    while (insertAt > begin + 1 && Trimmed(lines[insertAt - 1]).empty()) --insertAt;
    std::vector<Text<Ch>> added;
    for (const auto& [key, value] : values) {
        bool replaced = false;
        // Only the first line of the key in the section is replaced, written as key=value in the
        // caller's spelling and keeping its old line end; later duplicates stay.
        for (size_t i = begin + 1; i < end && !replaced; ++i) {
            auto kv = KeyValueOf(lines[i]);
            if (!kv || !SameName(kv->first, key, codePage)) continue;
            const bool endsCrlf = lines[i].ends_with(crlf);
            const bool endsLf = !endsCrlf && lines[i].ends_with(Ch('\n'));
            lines[i] = key + eq + value + (endsCrlf ? crlf : endsLf ? Lit<Ch>("\n") : Text<Ch>());
            replaced = true;
        }
        // Keys not found in the section are added in the order given, each ending in CRLF.
        if (!replaced) added.push_back(key + eq + value + crlf);
    }
    // When the insertion point follows a line with no line end, which can only be the file's last
    // line, CRLF is added so the first new key does not join it.
    if (!added.empty() && insertAt > 0 && !lines[insertAt - 1].ends_with(Ch('\n')))
        lines[insertAt - 1] += crlf;
    lines.insert(lines.begin() + std::ptrdiff_t(insertAt), added.begin(), added.end());
    Text<Ch> out;
    for (const auto& l : lines) out += l;
    return out;
}

std::wstring Utf16Of(std::string_view bytes) {
    // Each pair of bytes becomes one UTF-16 unit in the machine's little-endian order; an odd last
    // byte is dropped.
    std::wstring out(bytes.size() / 2, L'\0');
    memcpy(out.data(), bytes.data(), out.size() * sizeof(wchar_t));
    return out;
}

std::string BytesOf(const std::wstring& text) {
    return std::string(reinterpret_cast<const char*>(text.data()), text.size() * sizeof(wchar_t));
}

// Program text in the file's code page; nullopt when it cannot hold it.
std::optional<std::string> Stored(const std::string& text, UINT codePage) {
    return win::ToCodePage(text, codePage);
}

// The whole file; nullopt when it cannot be read. A missing file is empty.
std::optional<std::string> ReadWhole(const std::wstring& file, DWORD access) {
    // Only reading is shared, so the open fails while another handle has the file open for
    // writing; asking write access as well also fails against any handle that does not share
    // writing.
    win::Handle f(CreateFileW(file.c_str(), access, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                              FILE_ATTRIBUTE_NORMAL, nullptr));
    if (!f) return std::nullopt;
    LARGE_INTEGER size{};
    // Files over 64 MiB are refused, which also keeps the size within the DWORD passed to
    // ReadFile.
    if (!GetFileSizeEx(f.get(), &size) || size.QuadPart > 64 * 1024 * 1024) return std::nullopt;
    std::string bytes(size_t(size.QuadPart), '\0');
    DWORD got = 0;
    // An empty file skips ReadFile and gives empty text; a short read counts as a failure.
    if (!bytes.empty() && (!ReadFile(f.get(), bytes.data(), DWORD(bytes.size()), &got, nullptr) ||
                           got != bytes.size()))
        return std::nullopt;
    return bytes;
}

// The value cut to what the profile functions handed back (kIniLimit - 1
// characters of the file's encoding), never inside a character.
std::string CutToLimit(const std::wstring& value) {
    return win::Narrow(CutUtf16(value, kIniLimit - 1));
}

std::string CutToLimit(const std::string& bytes, UINT codePage) {
    // Example: a two-byte GBK character at positions 10238 and 10239 leaves only its first byte in
    // the cut, strict decoding fails and that byte goes, leaving 10238 bytes; at most three go,
    // enough for one UTF-8 character.
    std::string cut = bytes.substr(0, kIniLimit - 1);
    // A character cut in two at the limit is dropped whole.
    for (int i = 0; i < 3 && cut.size() < bytes.size() && !win::DecodeStrict(cut, codePage); ++i)
        cut.pop_back();
    return win::Narrow(win::Decode(cut, codePage));
}

// The last Config.ini read or written, served from memory while the file's
// time and size stay as they were: every window reads its settings anew when
// it opens, and each read of the file costs several system calls.
struct KnownFile {
    WIN32_FILE_ATTRIBUTE_DATA stamp{};
    std::string bytes;
};

// Keeps one file at a time under a mutex: reading a different path replaces what was kept, and a
// path that is missing, a folder or changed is read from disk again.
class FileMemory {
  public:
    // The whole file; nullopt when it cannot be read. A missing file is empty.
    std::optional<std::string> Read(const std::wstring& path) {
        WIN32_FILE_ATTRIBUTE_DATA now{};
        if (!GetFileAttributesExW(path.c_str(), GetFileExInfoStandard, &now) ||
            (now.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)) {
            // A missing path or a folder is dropped from memory and gives nullopt, which IniRead
            // answers with an empty value.
            Forget(path);
            return std::nullopt;
        }
        {
            std::lock_guard<std::mutex> hold(lock_);
            // The copy is returned under the lock; the disk read below runs outside it, so other
            // threads are not held up while the file is read.
            if (path_ == path && Same(known_.stamp, now)) return known_.bytes;
        }
        auto bytes = ReadWhole(path, GENERIC_READ);
        // Kept only when the file did not change while it was read.
        WIN32_FILE_ATTRIBUTE_DATA after{};
        // The stamp taken before the read must equal the one taken after, or a write that landed
        // mid-read could be kept as current.
        if (bytes && GetFileAttributesExW(path.c_str(), GetFileExInfoStandard, &after) &&
            Same(now, after))
            Keep(path, after, *bytes);
        return bytes;
    }
    // What the program itself just wrote there.
    void Wrote(const std::wstring& path, const std::string& bytes) {
        WIN32_FILE_ATTRIBUTE_DATA now{};
        // Stamped after the program's own replace, so the next Read of that file comes from memory
        // without reading the disk.
        if (GetFileAttributesExW(path.c_str(), GetFileExInfoStandard, &now))
            Keep(path, now, bytes);
        else
            Forget(path);
    }
    void Forget(const std::wstring& path) {
        std::lock_guard<std::mutex> hold(lock_);
        if (path_ == path) path_.clear();
    }

  private:
    static bool Same(const WIN32_FILE_ATTRIBUTE_DATA& a, const WIN32_FILE_ATTRIBUTE_DATA& b) {
        // Write time, both halves of the size and the attributes must all match.
        return CompareFileTime(&a.ftLastWriteTime, &b.ftLastWriteTime) == 0 &&
               a.nFileSizeHigh == b.nFileSizeHigh && a.nFileSizeLow == b.nFileSizeLow &&
               a.dwFileAttributes == b.dwFileAttributes;
    }
    void Keep(const std::wstring& path, const WIN32_FILE_ATTRIBUTE_DATA& stamp,
              const std::string& bytes) {
        std::lock_guard<std::mutex> hold(lock_);
        path_ = path;
        known_ = {stamp, bytes};
    }

    std::mutex lock_;
    std::wstring path_;
    KnownFile known_;
};

// Shared by every Services object and every thread, built on first use.
FileMemory& IniMemory() {
    static FileMemory memory;
    return memory;
}

}  // namespace

std::string Services::IniRead(const std::string& file, const std::string& section,
                              const std::string& key) {
    const std::wstring path = win::Wide(file);
    const std::optional<std::string> bytes = IniMemory().Read(path);
    // A missing, folder or unreadable path gives an empty value, just as a missing key does.
    if (!bytes) return {};
    const IniEncoding encoding = EncodingOf(*bytes);
    const std::string_view body = std::string_view(*bytes).substr(encoding.markSize);
    // UTF-16 files are searched in wide text, so the name arguments are widened to match.
    if (encoding.utf16) {
        const auto value =
            ValueIn(Utf16Of(body), win::Wide(section), win::Wide(key), encoding.codePage);
        return value ? CutToLimit(*value) : std::string();
    }
    const auto storedSection = Stored(section, encoding.codePage);
    const auto storedKey = Stored(key, encoding.codePage);
    // A section or key the file's code page cannot hold cannot appear in the file, so the value is
    // empty.
    if (!storedSection || !storedKey) return {};
    const auto value = ValueIn(std::string(body), *storedSection, *storedKey, encoding.codePage);
    return value ? CutToLimit(*value, encoding.codePage) : std::string();
}

bool Services::IniWrite(const std::string& file, const std::string& section, const std::string& key,
                        const std::string& value) {
    return IniWriteSection(file, section, {{key, value}});
}

bool Services::IniWriteSection(const std::string& file, const std::string& section,
                               const std::vector<std::pair<std::string, std::string>>& values) {
    const std::wstring path = win::Wide(file);
    std::string bytes;
    const DWORD attributes = GetFileAttributesW(path.c_str());
    if (attributes != INVALID_FILE_ATTRIBUTES) {
        // Read-only files and folders are refused before anything is opened, so nothing is created
        // or renamed over them.
        if (attributes & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_READONLY)) return false;
        // Opened for writing as well: a file another program holds is left alone.
        auto read = ReadWhole(path, GENERIC_READ | GENERIC_WRITE);
        if (!read) return false;
        bytes = *std::move(read);
    } else if (GetLastError() != ERROR_FILE_NOT_FOUND) {
        // Any failure other than a missing file, such as a missing folder or denied access, ends
        // the write; a missing file starts from empty text.
        return false;
    }

    const IniEncoding encoding = EncodingOf(bytes);
    // The mark is written back ahead of the new text, so the file keeps its encoding.
    const std::string mark = bytes.substr(0, encoding.markSize);
    std::string updated;
    if (encoding.utf16) {
        std::vector<std::pair<std::wstring, std::wstring>> wide;
        for (const auto& [key, value] : values) wide.emplace_back(win::Wide(key), win::Wide(value));
        // substr(2) skips the UTF-16 mark, the only mark this branch can have.
        updated = mark + BytesOf(WithSection(Utf16Of(std::string_view(bytes).substr(2)),
                                             win::Wide(section), wide, encoding.codePage));
    } else {
        // Nothing is stored in a lossy form: a text the file's code page
        // cannot hold leaves the whole file as it was.
        std::vector<std::pair<std::string, std::string>> stored;
        const auto storedSection = Stored(section, encoding.codePage);
        if (!storedSection) return false;
        for (const auto& [key, value] : values) {
            auto k = Stored(key, encoding.codePage);
            auto v = Stored(value, encoding.codePage);
            // One pair the code page cannot store ends the write before anything on disk changes.
            if (!k || !v) return false;
            stored.emplace_back(*std::move(k), *std::move(v));
        }
        updated = mark + WithSection(bytes.substr(encoding.markSize), *storedSection, stored,
                                     encoding.codePage);
    }

    const auto slash = path.find_last_of(L"\\/");
    // The temporary file sits in the target's folder, so the rename below stays on one volume and
    // replaces the file in one step: a reader sees either the old text or the new.
    const std::wstring folder = slash == std::wstring::npos ? L"." : path.substr(0, slash);
    wchar_t temp[MAX_PATH] = {};
    // With a zero number, GetTempFileNameW creates an empty file under a new name, which
    // CREATE_ALWAYS below then overwrites.
    if (!GetTempFileNameW(folder.c_str(), L"ini", 0, temp)) return false;
    bool written = false;
    {
        win::Handle out(CreateFileW(temp, GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                                    FILE_ATTRIBUTE_NORMAL, nullptr));
        DWORD put = 0;
        // The buffers are flushed before the rename, so the replacement holds the whole text on
        // disk.
        written = out &&
                  WriteFile(out.get(), updated.data(), DWORD(updated.size()), &put, nullptr) &&
                  put == updated.size() && FlushFileBuffers(out.get());
    }
    if (written &&
        MoveFileExW(temp, path.c_str(), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)) {
        // Memory takes the bytes written, stamped by the file now in place.
        IniMemory().Wrote(path, updated);
        return true;
    }
    // On any failure the temporary file is removed and the original stays as it was.
    DeleteFileW(temp);
    return false;
}

bool Services::IniReadable(const std::string& file) {
    const std::wstring path = win::Wide(file);
    const DWORD a = GetFileAttributesW(path.c_str());
    if (a == INVALID_FILE_ATTRIBUTES) {
        const DWORD e = GetLastError();
        // A missing file or folder counts as readable, since reading it later just gives empty
        // values; other errors, such as denied access, do not.
        return e == ERROR_FILE_NOT_FOUND || e == ERROR_PATH_NOT_FOUND;
    }
    if (a & FILE_ATTRIBUTE_DIRECTORY) return false;
    // Every kind of sharing is offered, so a file another program holds open still counts whenever
    // reading it is possible.
    win::Handle f(CreateFileW(path.c_str(), GENERIC_READ,
                              FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                              OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
    return bool(f);
}

bool Services::RegistryValueExists(RegistryRoot root, const std::string& path) {
    std::string key, value;
    HKEY base = RootKey(root);
    if (!base || !SplitValuePath(path, key, value)) return false;
    const win::RegKey k = win::OpenRegKey(base, win::WideText(key), KEY_QUERY_VALUE);
    // True for a value of any type; the null buffers ask only whether the value is there.
    return k && RegQueryValueExW(k.get(), win::WideText(value), nullptr, nullptr, nullptr,
                                 nullptr) == ERROR_SUCCESS;
}

std::optional<DWORD> Services::RegistryReadNumber(RegistryRoot root, const std::string& path) {
    std::string key, value;
    HKEY base = RootKey(root);
    if (!base || !SplitValuePath(path, key, value)) return std::nullopt;
    const win::RegKey k = win::OpenRegKey(base, win::WideText(key), KEY_QUERY_VALUE);
    DWORD type = 0, number = 0, size = sizeof number;
    // Only a REG_DWORD of exactly four bytes counts; any other type or size gives nullopt, as does
    // a missing key or value.
    if (!k ||
        RegQueryValueExW(k.get(), win::WideText(value), nullptr, &type,
                         reinterpret_cast<BYTE*>(&number), &size) != ERROR_SUCCESS ||
        type != REG_DWORD || size != sizeof number)
        return std::nullopt;
    return number;
}

bool Services::RegistryWrite(RegistryRoot root, const std::string& path, const std::string& value) {
    std::string key, name;
    HKEY base = RootKey(root);
    if (!base || !SplitValuePath(path, key, name)) return false;
    const win::RegKey k = win::CreateRegKey(base, win::WideText(key), KEY_SET_VALUE);
    const std::wstring data = win::Wide(value);
    // Stored as REG_SZ, with a byte count that covers the terminating null.
    return k && RegSetValueExW(k.get(), win::WideText(name), 0, REG_SZ,
                               reinterpret_cast<const BYTE*>(data.c_str()),
                               DWORD((data.size() + 1) * sizeof(wchar_t))) == ERROR_SUCCESS;
}

bool Services::RegistryDelete(RegistryRoot root, const std::string& path) {
    std::string key, name;
    HKEY base = RootKey(root);
    if (!base || !SplitValuePath(path, key, name)) return false;
    const win::RegKey k = win::OpenRegKey(base, win::WideText(key), KEY_SET_VALUE);
    // Removes the named value only; the key stays, even when it is left empty.
    return k && RegDeleteValueW(k.get(), win::WideText(name)) == ERROR_SUCCESS;
}

std::string Services::ShortcutTarget(const std::string& name) {
    const std::wstring file = ShortcutFile(name);
    // A missing shortcut file is answered before COM is started.
    if (GetFileAttributesW(file.c_str()) == INVALID_FILE_ATTRIBUTES) return {};
    win::ComScope com;
    win::ComPtr<IShellLinkW> link;
    if (FAILED(CoCreateInstance(CLSID_ShellLink, nullptr, CLSCTX_INPROC_SERVER, IID_IShellLinkW,
                                link.put_void())))
        return {};
    win::ComPtr<IPersistFile> persist;
    if (FAILED(link->QueryInterface(IID_IPersistFile, persist.put_void()))) return {};
    if (FAILED(persist->Load(file.c_str(), STGM_READ))) return {};
    wchar_t target[MAX_PATH] = {};
    // SLGP_RAWPATH returns the path as stored, with environment variables left unexpanded.
    if (FAILED(link->GetPath(target, MAX_PATH, nullptr, SLGP_RAWPATH))) return {};
    return win::Narrow(target);
}

bool Services::ShortcutCreate(const std::string& name, const std::string& target) {
    const std::wstring file = ShortcutFile(name);
    win::ComScope com;
    win::ComPtr<IShellLinkW> link;
    if (FAILED(CoCreateInstance(CLSID_ShellLink, nullptr, CLSCTX_INPROC_SERVER, IID_IShellLinkW,
                                link.put_void())))
        return false;
    if (FAILED(link->SetPath(win::WideText(target)))) return false;
    win::ComPtr<IPersistFile> persist;
    if (FAILED(link->QueryInterface(IID_IPersistFile, persist.put_void()))) return false;
    return SUCCEEDED(persist->Save(file.c_str(), TRUE));
}

bool Services::RunHidden(const std::string& application, const std::string& commandLine,
                         bool wait) {
    STARTUPINFOW si{};
    si.cb = sizeof si;
    si.dwFlags = STARTF_USESHOWWINDOW;
    si.wShowWindow = SW_HIDE;
    PROCESS_INFORMATION pi{};
    // CreateProcessW may write into the command line.
    std::wstring cmd = win::Wide(commandLine);
    const std::wstring app = win::Wide(application);
    // An empty application name passes null, so the first token of the command line names the
    // program to run.
    if (!CreateProcessW(application.empty() ? nullptr : app.c_str(), cmd.data(), nullptr, nullptr,
                        FALSE, 0, nullptr, nullptr, &si, &pi))
        return false;
    // Both handles are closed on return; with wait the call blocks until the process ends, with no
    // time limit, and its exit code is never read.
    win::Handle process(pi.hProcess), thread(pi.hThread);
    if (wait) WaitForSingleObject(process.get(), INFINITE);
    return true;
}

std::string Services::Environment(const std::string& name) {
    // Through the wide call: the ANSI one may count characters, not bytes, so
    // a value with Chinese characters would come back cut short.
    const std::wstring wideName = win::Wide(name);
    std::wstring value(64, L'\0');
    // Example: a value of 100 characters first returns 101, the size it needs with its terminator;
    // the buffer grows to 101 and the second call returns 100, which fits. Zero means no such
    // variable or an empty value, and both give empty text.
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
    return win::Narrow(value);
}

bool Services::FileExists(const std::string& path) {
    const DWORD a = GetFileAttributesW(win::WideText(path));
    // Any error, such as denied access, reads as false here and in DirectoryExists.
    return a != INVALID_FILE_ATTRIBUTES && !(a & FILE_ATTRIBUTE_DIRECTORY);
}

bool Services::DirectoryExists(const std::string& path) {
    const DWORD a = GetFileAttributesW(win::WideText(path));
    return a != INVALID_FILE_ATTRIBUTES && (a & FILE_ATTRIBUTE_DIRECTORY);
}

bool Services::WriteFileBytes(const std::string& path, std::span<const unsigned char> bytes) {
    const std::wstring wide = win::Wide(path);
    // CREATE_ALWAYS empties an existing file first, and sharing nothing keeps others out while it
    // is written.
    win::Handle file(CreateFileW(wide.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                                 FILE_ATTRIBUTE_NORMAL, nullptr));
    if (!file) return false;
    DWORD written = 0;
    if (WriteFile(file.get(), bytes.data(), DWORD(bytes.size()), &written, nullptr) &&
        written == bytes.size())
        return true;
    // No half-written file stays behind for a reader to take as whole.
    file.reset();
    // Runs after the handle is reset: opened without sharing, the file could not be deleted while
    // still open.
    DeleteFileW(wide.c_str());
    return false;
}

bool Services::OpenWebAddress(const std::string& url) {
    // ShellExecuteW returns a value above 32 on success, so anything smaller counts as failure.
    return reinterpret_cast<INT_PTR>(ShellExecuteW(nullptr, L"open", win::WideText(url), nullptr,
                                                   nullptr, SW_SHOWNORMAL)) > 32;
}

bool Services::NotifyIcon(DWORD message, NOTIFYICONDATAW& data) {
    return Shell_NotifyIconW(message, &data) != FALSE;
}

// The side of a small icon at the system DPI, the size the tray shows icons at.
int Services::TrayIconSide() { return win::SystemMetric(SM_CXSMICON, win::SystemDpi()); }

bool Services::IsElevated() {
    HANDLE raw = nullptr;
    // A token that cannot be opened or queried counts as not elevated.
    if (!OpenProcessToken(GetCurrentProcess(), TOKEN_QUERY, &raw)) return false;
    const win::Handle token(raw);
    TOKEN_ELEVATION elevation{};
    DWORD size = 0;
    return GetTokenInformation(token.get(), TokenElevation, &elevation, sizeof elevation, &size) &&
           elevation.TokenIsElevated != 0;
}

bool Services::RunElevated(const std::string& file, const std::string& parameters) {
    const std::wstring wideFile = win::Wide(file), wideParameters = win::Wide(parameters);
    SHELLEXECUTEINFOW info{};
    info.cbSize = sizeof info;
    // SEE_MASK_FLAG_NO_UI keeps the shell from showing its own error box; a declined elevation
    // prompt also gives false.
    info.fMask = SEE_MASK_FLAG_NO_UI;
    info.lpVerb = L"runas";
    info.lpFile = wideFile.c_str();
    info.lpParameters = parameters.empty() ? nullptr : wideParameters.c_str();
    info.nShow = SW_SHOWNORMAL;
    return ShellExecuteExW(&info) != FALSE;
}

Services& System() { return g_current ? *g_current : RealServices(); }

Services* SetSystem(Services* s) {
    // Returns what was in use, so a caller can put it back: old = SetSystem(&other), later
    // SetSystem(old). Passing the real object or null restores the real one, kept as null.
    Services* previous = g_current ? g_current : &RealServices();
    g_current = (s == &RealServices()) ? nullptr : s;
    return previous;
}

namespace {

std::wstring ModulePath() {
    // Example: a path of 300 characters fills the 260-unit buffer, GetModuleFileNameW returns 260,
    // and the buffer doubles to 520 before the call repeats; a return of zero gives an empty path.
    std::wstring path(MAX_PATH, L'\0');
    for (;;) {
        const DWORD n = GetModuleFileNameW(nullptr, path.data(), DWORD(path.size()));
        if (n < path.size()) {
            path.resize(n);
            return path;
        }
        path.resize(path.size() * 2);
    }
}

}  // namespace

std::string RunDirectory() {
    const std::wstring path = ModulePath();
    // Cut at the last backslash: C:\Tools\app.exe gives C:\Tools here and app.exe in
    // ExecutableFileName; an empty path gives empty text in both.
    const auto cut = path.find_last_of(L'\\');
    return cut == std::wstring::npos ? std::string() : win::Narrow(path.substr(0, cut));
}

std::string ExecutableFileName() {
    const std::wstring path = ModulePath();
    const auto cut = path.find_last_of(L'\\');
    return win::Narrow(cut == std::wstring::npos ? path : path.substr(cut + 1));
}

long long TextToInteger(const std::string& text) {
    // Leading spaces and tabs and one sign are read, then digits up to the first non-digit: "
    // -12ab" gives -12, and text with no digits gives 0.
    size_t i = 0;
    while (i < text.size() && (text[i] == ' ' || text[i] == '\t')) ++i;
    bool negative = false;
    if (i < text.size() && (text[i] == '-' || text[i] == '+')) negative = text[i++] == '-';
    long long value = 0;
    constexpr long long kMax = 0x7FFFFFFFFFFFFFFFLL;
    for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i) {
        const int d = text[i] - '0';
        // Example: with value 922337203685477580, digit 7 gives (kMax-7)/10 = 922337203685477580,
        // not exceeded, so the value becomes kMax exactly; digit 8 gives 922337203685477579,
        // exceeded, so the value saturates at kMax.
        value = value > (kMax - d) / 10 ? kMax : value * 10 + d;  // saturate, never wrap
    }
    // A saturated negative gives -9223372036854775807, one above the smallest long long.
    return negative ? -value : value;
}

std::string GroupThousands(long long value) {
    const bool negative = value < 0;
    // Negating in unsigned arithmetic handles the smallest long long, whose magnitude no positive
    // long long can hold.
    unsigned long long magnitude = negative ? 0ULL - static_cast<unsigned long long>(value)
                                            : static_cast<unsigned long long>(value);
    std::string digits = std::to_string(magnitude);
    std::string out;
    const size_t n = digits.size();
    for (size_t i = 0; i < n; ++i) {
        // A comma goes before each digit that has a multiple of three digits after it: 1234567 has
        // n = 7, so commas go before indexes 1 and 4, giving 1,234,567.
        if (i > 0 && (n - i) % 3 == 0) out += ',';
        out += digits[i];
    }
    return negative ? "-" + out : out;
}

}  // namespace tk
