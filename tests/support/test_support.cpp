/*
 * Carries out the helpers declared in test_support.h: converting build paths, making and deleting
 * temporary folders, starting the program, pumping messages, capturing pixels and querying
 * windows. Every wait goes through PumpUntil, which Pump, PumpPosted, PumpPast and StartProgram
 * build on, so each wait dispatches messages through tk::Form::PreTranslate as the toolkit does.
 * PumpPosted and PumpPast share file-scope flags that their window procedure and timer callback
 * set and that their PumpUntil conditions read. SaveScreenshot copies the screen into a GDI bitmap
 * and then encodes it with GDI+, which it starts and shuts down on each call.
 */
#include "tests/support/test_support.h"

#include <objidl.h>
#include <gdiplus.h>

#include <vector>

#include "toolkit/form.h"
#include "win/dib.h"
#include "win/handles.h"

namespace testing_support {

std::string OutputDir() { return WindowsPath(VANTOREL_TEST_OUT); }

std::string WindowsPath(const std::string& unixPath) {
    // A path whose second character is a colon already names a drive and is returned unchanged;
    // any other path gets "Z:" in front and backslashes for slashes, so "/tmp/out" becomes
    // "Z:\tmp\out".
    if (unixPath.size() > 1 && unixPath[1] == ':') return unixPath;
    std::string p = "Z:" + unixPath;
    for (char& c : p)
        if (c == '/') c = '\\';
    return p;
}

std::string MakeTempDir(const std::string& prefix) {
    char base[MAX_PATH] = {};
    GetTempPathA(MAX_PATH, base);
    // Each try is named prefix + process id + "_" + a counter that starts at the tick count. An
    // existing folder moves on to the next number. Any other failure returns an empty string,
    // which callers test with empty().
    for (unsigned n = GetTickCount();; ++n) {
        std::string dir = std::string(base) + prefix + std::to_string(GetCurrentProcessId()) + "_" +
                          std::to_string(n);
        if (CreateDirectoryA(dir.c_str(), nullptr)) return dir;
        if (GetLastError() != ERROR_ALREADY_EXISTS) return {};
    }
}

void RemoveTree(const std::string& dir) {
    if (dir.empty()) return;
    WIN32_FIND_DATAA fd;
    HANDLE find = FindFirstFileA((dir + "\\*").c_str(), &fd);
    if (find != INVALID_HANDLE_VALUE) {
        do {
            const std::string name = fd.cFileName;
            // Skipping these two entries keeps the recursion from walking into the folder itself
            // or its parent.
            if (name == "." || name == "..") continue;
            const std::string path = dir + "\\" + name;
            // Clearing the attributes lets DeleteFileA and RemoveDirectoryA remove read-only
            // entries, which they would otherwise refuse.
            SetFileAttributesA(path.c_str(), FILE_ATTRIBUTE_NORMAL);
            if (fd.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)
                RemoveTree(path);
            else
                DeleteFileA(path.c_str());
        } while (FindNextFileA(find, &fd));
        FindClose(find);
    }
    // Runs only after the contents are gone, because a folder that still holds entries cannot be
    // removed; failures are not reported.
    RemoveDirectoryA(dir.c_str());
}

HWND StartProgram(const std::string& exe, PROCESS_INFORMATION& process) {
    // CreateProcessA needs a writable command-line buffer. The quotes keep a path with spaces
    // together as one argument.
    std::string cmd = "\"" + exe + "\"";
    STARTUPINFOA si{};
    si.cb = sizeof si;
    if (!CreateProcessA(exe.c_str(), cmd.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &si,
                        &process))
        return nullptr;
    // Only the process handle is handed back, and the caller must close it.
    CloseHandle(process.hThread);
    process.hThread = nullptr;
    // The caption is set at creation, just before the window is shown.
    HWND main = nullptr;
    const bool shown = PumpUntil(
        [&] {
            // Matches the exact caption in any process. The loop goes on until that window is also
            // visible, or until 30 s have passed.
            main = FindWindowA(nullptr, "Vantorel 1.0.0");
            return main && IsWindowVisible(main);
        },
        std::chrono::seconds(30));
    return shown ? main : nullptr;
}

bool PumpUntil(const std::function<bool()>& done, std::chrono::milliseconds limit) {
    const auto end = std::chrono::steady_clock::now() + limit;
    // The condition is tested before any pumping, so a condition that already holds returns at
    // once. The limit is checked only between rounds.
    while (!done()) {
        if (std::chrono::steady_clock::now() >= end) return false;
        MSG msg;
        while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) {
            // A message that the toolkit handles here is neither translated nor dispatched.
            if (tk::Form::PreTranslate(msg)) continue;  // as the toolkit's own loops do
            TranslateMessage(&msg);
            DispatchMessageA(&msg);
        }
        // Sleeps for at most 10 ms, or until input arrives, so the loop does not spin and still
        // tests `done` often.
        MsgWaitForMultipleObjects(0, nullptr, FALSE, 10, QS_ALLINPUT);
    }
    return true;
}

void Pump(std::chrono::milliseconds duration) {
    // The condition never holds, so this pumps for the whole duration; the false result is
    // dropped.
    PumpUntil([] { return false; }, duration);
}

namespace {

// Counts the WM_APP messages that reach marker windows; PumpPosted compares it with its value
// before posting.
int g_markers = 0;
bool g_referenceFired = false;

LRESULT CALLBACK MarkerProc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp) {
    if (msg == WM_APP) {
        ++g_markers;
        return 0;
    }
    return DefWindowProcW(hwnd, msg, wp, lp);
}

void CALLBACK ReferenceFired(HWND, UINT, UINT_PTR id, DWORD) {
    // The timer kills itself the first time it fires.
    KillTimer(nullptr, id);
    g_referenceFired = true;
}

}  // namespace

bool PumpPosted(std::chrono::milliseconds limit) {
    // The class is registered once per process. If registration fails, cls stays 0 and every call
    // returns false.
    static const ATOM cls = [] {
        WNDCLASSW wc{};
        wc.lpfnWndProc = MarkerProc;
        wc.hInstance = GetModuleHandleW(nullptr);
        wc.lpszClassName = L"VantorelTestMarker";
        return RegisterClassW(&wc);
    }();
    const win::Window marker(CreateWindowExW(0, L"VantorelTestMarker", L"", 0, 0, 0, 0, 0,
                                             HWND_MESSAGE, nullptr, GetModuleHandleW(nullptr),
                                             nullptr));
    if (!cls || !marker) return false;
    const int before = g_markers;
    // The marker is posted behind whatever is already queued, so when it is dispatched the earlier
    // posted messages have been dispatched too.
    PostMessageW(marker.get(), WM_APP, 0, 0);
    // The test is "greater than", not "equal to before + 1", so the marker of an earlier call that
    // timed out and arrives late also ends this wait.
    return PumpUntil([&] { return g_markers > before; }, limit);
}

bool PumpPast(std::chrono::milliseconds delay) {
    g_referenceFired = false;
    const UINT_PTR id = SetTimer(nullptr, 0, UINT(delay.count()), ReferenceFired);
    if (!id) return false;
    // Allows 30 s beyond the delay. On a timeout the timer is killed, so it cannot fire during a
    // later call and set the flag there.
    const bool fired = PumpUntil([] { return g_referenceFired; }, delay + std::chrono::seconds(30));
    if (!fired) KillTimer(nullptr, id);
    return fired;
}

namespace {
bool PngEncoder(CLSID& clsid) {
    UINT count = 0, bytes = 0;
    // `bytes` covers the codec array and the strings it points to, so the array is read straight
    // out of one buffer.
    Gdiplus::GetImageEncodersSize(&count, &bytes);
    if (!bytes) return false;
    std::vector<unsigned char> buf(bytes);
    auto* codecs = reinterpret_cast<Gdiplus::ImageCodecInfo*>(buf.data());
    Gdiplus::GetImageEncoders(count, bytes, codecs);
    for (UINT i = 0; i < count; ++i)
        if (wcscmp(codecs[i].MimeType, L"image/png") == 0) {
            clsid = codecs[i].Clsid;
            return true;
        }
    return false;
}
}  // namespace

bool SaveScreenshot(HWND hwnd, const std::string& fileName) {
    // Starts as the primary screen, and becomes the window's screen rectangle when a window is
    // given.
    RECT r{0, 0, GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN)};
    if (hwnd) GetWindowRect(hwnd, &r);
    const int w = r.right - r.left, h = r.bottom - r.top;
    if (w <= 0 || h <= 0) return false;
    // Copies from the whole screen's DC, so anything lying over the window is captured too, unlike
    // ShownPixels.
    const win::WindowDc screen(nullptr);
    win::Bitmap shot(CreateCompatibleBitmap(screen.get(), w, h));
    {
        const win::Dc mem(CreateCompatibleDC(screen.get()));
        const win::SelectedObject keep(mem.get(), shot.get());
        BitBlt(mem.get(), 0, 0, w, h, screen.get(), r.left, r.top, SRCCOPY);
    }
    ULONG_PTR token = 0;
    Gdiplus::GdiplusStartupInput input;
    // The inner block makes sure the GDI+ bitmap is destroyed before GdiplusShutdown runs.
    if (Gdiplus::GdiplusStartup(&token, &input, nullptr) != Gdiplus::Ok) return false;
    bool ok = false;
    {
        Gdiplus::Bitmap image(shot.get(), nullptr);
        CLSID png;
        const std::string path = OutputDir() + "\\" + fileName;
        std::wstring wpath(path.begin(), path.end());
        ok = PngEncoder(png) && image.Save(wpath.c_str(), &png, nullptr) == Gdiplus::Ok;
    }
    Gdiplus::GdiplusShutdown(token);
    return ok;
}

std::vector<std::uint32_t> ShownPixels(HWND control) {
    HWND root = GetAncestor(control, GA_ROOT);
    // Finishes every pending paint of the top-level window and its children, so the copied pixels
    // are current.
    RedrawWindow(root, nullptr, nullptr, RDW_UPDATENOW | RDW_ALLCHILDREN);
    RECT r{};
    GetWindowRect(control, &r);
    POINT at{r.left, r.top};
    // The control's corner becomes an offset inside the root window's DC, which is where BitBlt
    // reads from.
    ScreenToClient(root, &at);
    const int w = r.right - r.left, h = r.bottom - r.top;
    if (w <= 0 || h <= 0) return {};
    std::vector<std::uint32_t> pixels(size_t(w) * size_t(h));
    // Through the window's own DC: another window over it is not read.
    const win::WindowDc screen(root);
    const win::Dc mem(CreateCompatibleDC(screen.get()));
    const win::Bitmap copy(CreateCompatibleBitmap(screen.get(), w, h));
    {
        const win::SelectedObject keep(mem.get(), copy.get());
        BitBlt(mem.get(), 0, 0, w, h, screen.get(), at.x, at.y, SRCCOPY);
    }
    // A top-down 32-bit layout gives one uint32 per pixel with the top row first, which matches
    // the w*h vector.
    BITMAPINFO info = win::TopDownInfo32(w, h);
    GetDIBits(mem.get(), copy.get(), 0, UINT(h), pixels.data(), &info, DIB_RGB_COLORS);
    return pixels;
}

std::string TextOf(HWND hwnd) {
    char buf[1024] = {};
    GetWindowTextA(hwnd, buf, sizeof buf);
    return buf;
}

int AlphaOf(HWND hwnd) {
    BYTE alpha = 0;
    DWORD flags = 0;
    COLORREF key = 0;
    // The call fails on a window that is not layered, which gives -1.
    if (!GetLayeredWindowAttributes(hwnd, &key, &alpha, &flags)) return -1;
    // A window layered by a colour key only has no alpha flag and counts as fully opaque, 255.
    return (flags & LWA_ALPHA) ? alpha : 255;
}

bool CornerCutAway(HWND hwnd) {
    // The empty region only serves as a buffer for GetWindowRgn, which returns ERROR when the
    // window has no region. A frame whose corner is rounded off has (0,0) outside the region and
    // (20,20) inside it.
    const win::Region region(CreateRectRgn(0, 0, 0, 0));
    return GetWindowRgn(hwnd, region.get()) != ERROR && !PtInRegion(region.get(), 0, 0) &&
           PtInRegion(region.get(), 20, 20);
}

}  // namespace testing_support
