// app/vantorel.rc, linked into this test: the program icon 0x81, the version
// information and the manifest, read back as Windows reads them.
#include <windows.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "win/handles.h"

namespace {

// For each listed square size, the icon with resource id 0x81 is loaded from the test executable
// itself (GetModuleHandleA(nullptr)). It must load, have a colour bitmap exactly that wide, and
// have 32 bits per pixel. SCOPED_TRACE tags any failure with the size that caused it.
TEST(ResourceScript, ProgramIconLoadsInEverySize) {
    for (int size : {16, 20, 24, 32, 40, 48}) {
        SCOPED_TRACE(size);
        win::Icon icon(
            static_cast<HICON>(LoadImageA(GetModuleHandleA(nullptr), MAKEINTRESOURCEA(0x81),
                                          IMAGE_ICON, size, size, LR_DEFAULTCOLOR)));
        // GetLastError goes into the failure message so that a missing icon reports why LoadImageA
        // returned null.
        ASSERT_TRUE(icon) << "error " << GetLastError();
        ICONINFO info{};
        ASSERT_TRUE(GetIconInfo(icon.get(), &info));
        // GetIconInfo creates a colour bitmap and a mask bitmap that the caller must delete; both
        // are put in win::GdiObject wrappers right after the call, before any assertion can leave
        // the loop.
        win::GdiObject color(info.hbmColor), mask(info.hbmMask);
        BITMAP bm{};
        ASSERT_TRUE(GetObject(info.hbmColor, sizeof bm, &bm));
        EXPECT_EQ(bm.bmWidth, size);
        EXPECT_EQ(bm.bmBitsPixel, 32);
    }
    // Beyond loading through LoadImageA, the same id must also be found as an RT_GROUP_ICON
    // resource.
    EXPECT_TRUE(FindResourceA(nullptr, MAKEINTRESOURCEA(0x81), RT_GROUP_ICON));
}

// Returns the version-information block of the running test executable, or an empty vector when
// its size is reported as zero or reading it fails; callers test for emptiness before querying it.
std::vector<BYTE> VersionBlock() {
    char self[MAX_PATH];
    GetModuleFileNameA(nullptr, self, MAX_PATH);
    DWORD ignored = 0;
    std::vector<BYTE> block(GetFileVersionInfoSizeA(self, &ignored));
    if (block.empty() || !GetFileVersionInfoA(self, 0, DWORD(block.size()), block.data()))
        block.clear();
    return block;
}

TEST(ResourceScript, VersionIs1_0_0) {
    std::vector<BYTE> block = VersionBlock();
    ASSERT_FALSE(block.empty());
    VS_FIXEDFILEINFO* fixed = nullptr;
    UINT len = 0;
    // The root path "\\" yields the fixed-size VS_FIXEDFILEINFO part; fixed points into block and
    // is valid only while block lives.
    ASSERT_TRUE(VerQueryValueA(block.data(), "\\", reinterpret_cast<void**>(&fixed), &len));
    // MAKELONG(0, 1) puts 1 in the high word and 0 in the low word, so the expected major.minor is
    // 1.0; with dwFileVersionLS at 0 for build and revision, the whole file version is 1.0.0.0.
    EXPECT_EQ(fixed->dwFileVersionMS, MAKELONG(0, 1));
    EXPECT_EQ(fixed->dwFileVersionLS, 0u);
    EXPECT_EQ(fixed->dwProductVersionMS, MAKELONG(0, 1));
    EXPECT_EQ(fixed->dwFileType, DWORD(VFT_APP));

    const struct {
        const char* key;
        const char* value;
    } strings[] = {{"ProductName", "Vantorel"},
                   {"ProductVersion", "1.0.0"},
                   {"FileVersion", "1.0.0"},
                   {"OriginalFilename", "Vantorel.exe"}};
    for (const auto& s : strings) {
        char* text = nullptr;
        // Each string is looked up under the table named 040904B0, so the resource script must use
        // that exact block name; any other name makes VerQueryValueA fail and reports the key.
        const std::string path = std::string("\\StringFileInfo\\040904B0\\") + s.key;
        ASSERT_TRUE(
            VerQueryValueA(block.data(), path.c_str(), reinterpret_cast<void**>(&text), &len))
            << s.key;
        EXPECT_STREQ(text, s.value);
    }
}

// The manifest is checked as raw text, and each fragment must appear verbatim, so quoting and
// spacing matter: for example, the assembly name must be followed by exactly one space and then
// its version attribute.
TEST(ResourceScript, ManifestRunsAsInvokerWithCommonControls6OnWindows7To11) {
    HRSRC res = FindResourceA(nullptr, MAKEINTRESOURCEA(1), MAKEINTRESOURCEA(24));
    ASSERT_TRUE(res) << "manifest resource 1 of type RT_MANIFEST";
    HGLOBAL loaded = LoadResource(nullptr, res);
    // SizeofResource bounds the copy, since the resource bytes need not end in a zero.
    const std::string xml(static_cast<const char*>(LockResource(loaded)),
                          SizeofResource(nullptr, res));
    const char* required[] = {
        "level=\"asInvoker\"",
        "name=\"Microsoft.Windows.Common-Controls\" version=\"6.0.0.0\"",
        "{35138b9a-5d96-4fbd-8e2d-a2440225f93a}",  // Windows 7
        "{4a2f28e3-53b9-4441-ba9c-d69d4a4a6e38}",  // Windows 8
        "{1f676c76-80e1-4239-95bb-83d0f6d0da78}",  // Windows 8.1
        "{8e0f7a12-bfb3-4fe8-b9a5-48fd50a15a9a}",  // Windows 10 and 11
        ">true/pm</dpiAware>",
        ">PerMonitorV2, PerMonitor</dpiAwareness>",
    };
    // Each fragment is checked on its own and names itself on failure, so one run lists every
    // missing fragment.
    for (const char* r : required) EXPECT_NE(xml.find(r), std::string::npos) << r;
}

TEST(ResourceScript, TheManifestMakesTheProcessAwareOfEachMonitorsScale) {
    // This test program carries the same manifest; the system read it at start.
    HMODULE user32 = GetModuleHandleA("user32.dll");
    // Both functions are looked up at run time instead of being linked, so a system without them
    // fails this assertion rather than stopping the test program from loading.
    const FARPROC context = GetProcAddress(user32, "GetThreadDpiAwarenessContext");
    const FARPROC awareness = GetProcAddress(user32, "GetAwarenessFromDpiAwarenessContext");
    ASSERT_TRUE(context && awareness) << "the system tells no DPI awareness";
    using Context = DPI_AWARENESS_CONTEXT(WINAPI*)();
    using Awareness = int(WINAPI*)(DPI_AWARENESS_CONTEXT);
    const DPI_AWARENESS_CONTEXT mine =
        reinterpret_cast<Context>(reinterpret_cast<void*>(context))();
    constexpr int kPerMonitorAware = 2;  // DPI_AWARENESS_PER_MONITOR_AWARE
    EXPECT_EQ(reinterpret_cast<Awareness>(reinterpret_cast<void*>(awareness))(mine),
              kPerMonitorAware);
}

TEST(ResourceScript, CommonControls6IsInForce) {
    // The manifest dependency redirects comctl32.dll to the side-by-side
    // assembly of version 6; without it the system folder's copy is loaded.
    HMODULE comctl = LoadLibraryA("comctl32.dll");
    ASSERT_TRUE(comctl);
    char path[MAX_PATH] = {};
    GetModuleFileNameA(comctl, path, MAX_PATH);
    // Lower-cased so the search for the side-by-side folder name ignores the case in which the
    // loader reports the path.
    CharLowerA(path);
    const std::string loaded = path;
    EXPECT_NE(loaded.find("microsoft.windows.common-controls_6595b64144ccf1df_6.0."),
              std::string::npos)
        << loaded;
    // Drops the reference that LoadLibraryA added for this check.
    FreeLibrary(comctl);
}

}  // namespace
