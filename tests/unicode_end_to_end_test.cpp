// The real program on a system whose code page is not Chinese (1252, as on
// every Western Windows) and whose language is English, started from a
// folder with a Chinese name: what it shows, read back with the W calls, is
// clean English, its files land in that folder, and once Chinese is chosen
// it shows exactly its Chinese. Everything here goes through the W calls, so that
// nothing in the test depends on the code page it checks.
#include <gtest/gtest.h>

#include <windows.h>

#include <algorithm>
#include <chrono>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>
#include <thread>
#include <vector>

#include "tests/support/wide_windows.h"

namespace {

using namespace std::chrono_literals;

using testing_support::wide::Children;
using testing_support::wide::ChildWithText;
using testing_support::wide::ClassOf;
using testing_support::wide::FromUtf8;
using testing_support::wide::TextOf;
using testing_support::wide::WaitFor;
using testing_support::wide::WindowWithCaption;

std::string FromWide(const std::wstring& text) { return testing_support::wide::Utf8(text); }

// Latin-1 letters in a Chinese text are GBK bytes read in code page 1252.
bool LooksMisread(const std::wstring& text) {
    for (wchar_t c : text)
        if (c >= 0x80 && c <= 0xFF) return true;
    return false;
}

void ExpectCleanTexts(HWND window) {
    EXPECT_FALSE(LooksMisread(TextOf(window))) << "caption";
    for (HWND c : Children(window)) {
        const std::wstring text = TextOf(c);
        EXPECT_FALSE(LooksMisread(text)) << "a control of class " << ClassOf(c).size();
    }
}

std::string Bytes(const std::wstring& file) {
    const HANDLE h = CreateFileW(file.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE,
                                 nullptr, OPEN_EXISTING, 0, nullptr);
    if (h == INVALID_HANDLE_VALUE) return {};
    std::string bytes(GetFileSize(h, nullptr), '\0');
    DWORD got = 0;
    ReadFile(h, bytes.data(), DWORD(bytes.size()), &got, nullptr);
    CloseHandle(h);
    bytes.resize(got);
    return bytes;
}

bool Exists(const std::wstring& file) {
    return GetFileAttributesW(file.c_str()) != INVALID_FILE_ATTRIBUTES;
}

void RemoveFolder(const std::wstring& folder) {
    WIN32_FIND_DATAW fd;
    const HANDLE find = FindFirstFileW((folder + L"\\*").c_str(), &fd);
    if (find != INVALID_HANDLE_VALUE) {
        do {
            const std::wstring name = fd.cFileName;
            if (name == L"." || name == L"..") continue;
            if (fd.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)
                RemoveFolder(folder + L"\\" + name);
            else
                DeleteFileW((folder + L"\\" + name).c_str());
        } while (FindNextFileW(find, &fd));
        FindClose(find);
    }
    RemoveDirectoryW(folder.c_str());
}

// This process's environment with windir pointing into the test's folder, so
// that the flush utility the program writes stays there.
std::wstring EnvironmentWithWindir(const std::wstring& windir) {
    std::wstring block;
    wchar_t* all = GetEnvironmentStringsW();
    for (const wchar_t* v = all; *v; v += wcslen(v) + 1) {
        if (_wcsnicmp(v, L"windir=", 7) == 0) continue;
        block += v;
        block += L'\0';
    }
    FreeEnvironmentStringsW(all);
    block += L"windir=" + windir;
    block += L'\0';
    return block;
}

class ProgramOnAWesternSystem : public ::testing::Test {
  protected:
    void SetUp() override {
        ASSERT_EQ(GetACP(), 1252u) << "this test runs where the code page is 1252";
        wchar_t temp[MAX_PATH] = {};
        GetTempPathW(MAX_PATH, temp);
        folder_ = std::wstring(temp) + L"\u6d4b\u8bd5" + std::to_wstring(GetCurrentProcessId());
        RemoveFolder(folder_);
        ASSERT_TRUE(CreateDirectoryW(folder_.c_str(), nullptr));
        ASSERT_TRUE(CreateDirectoryW((folder_ + L"\\win").c_str(), nullptr));
        exe_ = folder_ + L"\\Vantorel.exe";
        ASSERT_TRUE(CopyFileW(FromUtf8(VANTOREL_EXE).c_str(), exe_.c_str(), FALSE));
    }
    void TearDown() override {
        if (pi_.hProcess) {
            if (main_) PostMessageW(main_, WM_CLOSE, 0, 0);
            if (WaitForSingleObject(pi_.hProcess, 20000) != WAIT_OBJECT_0)
                TerminateProcess(pi_.hProcess, 1);
            CloseHandle(pi_.hProcess);
            CloseHandle(pi_.hThread);
        }
        RemoveFolder(folder_);
    }
    bool Start() {
        std::wstring environment = EnvironmentWithWindir(folder_ + L"\\win");
        std::wstring command = L"\"" + exe_ + L"\"";
        STARTUPINFOW si{};
        si.cb = sizeof si;
        if (!CreateProcessW(exe_.c_str(), command.data(), nullptr, nullptr, FALSE,
                            CREATE_UNICODE_ENVIRONMENT, environment.data(), folder_.c_str(), &si,
                            &pi_))
            return false;
        return WaitFor(
            [&] {
                for (HWND w : testing_support::wide::VisibleWindowsOf(pi_.dwProcessId))
                    if (ClassOf(w) == L"VantorelForm" && ChildWithText(w, kRelease)) main_ = w;
                return main_ != nullptr;
            },
            30s);
    }

    const std::wstring kRelease = L"Release memory";
    std::wstring folder_, exe_;
    PROCESS_INFORMATION pi_{};
    HWND main_ = nullptr;
};

// A window opened by clicking `opener` (a picture button takes the press
// and release; a push button its click), found by its caption.
HWND OpenedBy(DWORD pid, HWND opener, const std::wstring& caption) {
    if (ClassOf(opener) == L"Button") {
        PostMessageW(opener, BM_CLICK, 0, 0);
    } else {
        PostMessageW(opener, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(8, 8));
        PostMessageW(opener, WM_LBUTTONUP, 0, MAKELPARAM(8, 8));
    }
    HWND found = nullptr;
    WaitFor([&] { return (found = WindowWithCaption(pid, caption)) != nullptr; }, 20s);
    return found;
}

// Says whether the box with `caption` shows `text`, then closes it.
bool BoxSaid(DWORD pid, const std::wstring& caption, const std::wstring& text) {
    HWND box = nullptr;
    if (!WaitFor([&] { return (box = WindowWithCaption(pid, caption)) != nullptr; }, 20s))
        return false;
    bool said = false;
    for (HWND c : Children(box)) said = said || TextOf(c) == text;
    PostMessageW(box, WM_COMMAND, IDOK, 0);
    WaitFor([&] { return !IsWindow(box); }, 10s);
    return said;
}

// English throughout: clean, and no Chinese left in it.
void ExpectEnglish(HWND window) {
    ExpectCleanTexts(window);
    auto chinese = [](const std::wstring& text) {
        return std::any_of(text.begin(), text.end(), [](wchar_t c) { return c >= 0x2E80; });
    };
    EXPECT_FALSE(chinese(TextOf(window))) << "caption";
    for (HWND c : Children(window))
        EXPECT_FALSE(chinese(TextOf(c))) << "a control of class " << ClassOf(c).size();
}

TEST_F(ProgramOnAWesternSystem, SpeaksEnglishWritesItsFilesBesideItselfAndSwitchesToChinese) {
    ASSERT_TRUE(Start()) << "the main window appears with its release button";
    const DWORD pid = pi_.dwProcessId;
    ExpectEnglish(main_);
    for (const wchar_t* text :
         {L"Memory load:", L"Available:", L"Total:", L"Settings", L"Release history"})
        EXPECT_TRUE(ChildWithText(main_, text)) << FromWide(text);

    // A release writes History.csv beside the program.
    PostMessageW(ChildWithText(main_, kRelease), BM_CLICK, 0, 0);
    EXPECT_TRUE(WaitFor([&] { return Exists(folder_ + L"\\History.csv"); }, 30s));
    EXPECT_TRUE(WaitFor([&] { return ChildWithText(main_, L"Release again") != nullptr; }, 30s))
        << "the release ends";

    HWND history = OpenedBy(pid, ChildWithText(main_, L"Release history"), L"Release history");
    ASSERT_TRUE(history);
    ExpectEnglish(history);
    PostMessageW(history, WM_CLOSE, 0, 0);

    // The settings window, its texts, and a save into Config.ini beside it.
    HWND settings = OpenedBy(pid, ChildWithText(main_, L"Settings"), L"Settings");
    ASSERT_TRUE(settings);
    ExpectEnglish(settings);
    EXPECT_TRUE(ChildWithText(settings, L"Release automatically"));
    EXPECT_TRUE(ChildWithText(settings, L"Start with Windows"));
    HWND save = ChildWithText(settings, L"Save");
    ASSERT_TRUE(save);
    PostMessageW(save, BM_CLICK, 0, 0);
    EXPECT_TRUE(BoxSaid(pid, L"Vantorel", L"Settings saved."));
    std::string config = Bytes(folder_ + L"\\Config.ini");
    EXPECT_EQ(config.rfind("[Kavro]\r\n", 0), 0u) << config;
    // 开机启动=关闭 as GBK, whatever the system's code page.
    EXPECT_NE(config.find("\xBF\xAA\xBB\xFA\xC6\xF4\xB6\xAF=\xB9\xD8\xB1\xD5"), std::string::npos)
        << config;

    // Chinese chosen in the advanced window: the main window speaks it at
    // once, and every window opened after it.
    settings = OpenedBy(pid, ChildWithText(main_, L"Settings"), L"Settings");
    ASSERT_TRUE(settings);
    HWND advanced = OpenedBy(pid, ChildWithText(settings, L"Advanced..."), L"Advanced settings");
    ASSERT_TRUE(advanced);
    ExpectEnglish(advanced);
    HWND chinese = ChildWithText(advanced, L"Chinese");
    ASSERT_TRUE(chinese);
    PostMessageW(chinese, BM_CLICK, 0, 0);
    PostMessageW(ChildWithText(advanced, L"Save"), BM_CLICK, 0, 0);
    EXPECT_TRUE(BoxSaid(pid, L"\u63d0\u793a", L"\u8bbe\u7f6e\u4fdd\u5b58\u6210\u529f!  "))
        << "提示: 设置保存成功!  ";
    PostMessageW(settings, WM_CLOSE, 0, 0);
    ExpectCleanTexts(main_);
    for (const wchar_t* text : {L"\u4e00\u952e\u91ca\u653e.", L"\u5185\u5b58\u4f7f\u7528\u7387:",
                                L"\u53ef\u7528\u5185\u5b58:", L"\u603b\u5185\u5b58:",
                                L"\u91ca\u653e\u8bbe\u7f6e", L"\u91ca\u653e\u8bb0\u5f55"})
        EXPECT_TRUE(ChildWithText(main_, text)) << FromWide(text);  // 一键释放. 内存使用率: ...
    settings = OpenedBy(pid, ChildWithText(main_, L"\u91ca\u653e\u8bbe\u7f6e"),
                        L"\u91ca\u653e\u8bbe\u7f6e");  // 释放设置
    ASSERT_TRUE(settings);
    ExpectCleanTexts(settings);
    EXPECT_TRUE(ChildWithText(settings, L"\u81ea\u52a8\u4f18\u5316")) << "自动优化";
    EXPECT_TRUE(ChildWithText(settings, L"\u5f00\u673a\u81ea\u542f\u52a8")) << "开机自启动";
    PostMessageW(settings, WM_CLOSE, 0, 0);
    config = Bytes(folder_ + L"\\Config.ini");
    // 界面语言=中文 in the program's own section, as GBK.
    EXPECT_NE(config.find("\xBD\xE7\xC3\xE6\xD3\xEF\xD1\xD4=\xD6\xD0\xCE\xC4"), std::string::npos)
        << config;
}

}  // namespace
