#include "skin/skin_engine.h"

#include "gfx/session.h"
#include "skin/picture_cache.h"

namespace skin {
namespace {

SkinEngine* instance = nullptr;

LRESULT CALLBACK FrameEntry(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp) {
    if (instance) return instance->FrameProc(hwnd, msg, wp, lp);
    // No engine (the end of the program): the window keeps working through
    // the procedure it had before it was skinned.
    if (auto previous = reinterpret_cast<WNDPROC>(GetPropA(hwnd, kPropPreviousProc))) {
        return CallWindowProcA(previous, hwnd, msg, wp, lp);
    }
    return DefWindowProcA(hwnd, msg, wp, lp);
}

bool HasClass(HWND hwnd, const char* name) {
    char buffer[64] = {};
    return GetClassNameA(hwnd, buffer, sizeof buffer) > 0 && lstrcmpiA(buffer, name) == 0;
}

}  // namespace

SkinEngine::SkinEngine() {
    instance = this;
    Globals().BaseColour = GetSysColor(COLOR_BTNFACE);
}

SkinEngine::~SkinEngine() {
    Globals().AppIcon.reset();
    ClearPictureCache();
    gfx::StopGdiplus(Globals().GdiplusToken, true);
    Globals().GdiplusToken = 0;
    if (instance == this) instance = nullptr;
}

SkinEngine* SkinEngine::Instance() { return instance; }

WNDPROC SkinEngine::FrameProcEntry() { return FrameEntry; }

void SkinEngine::SetControlOptions(int enable, Opt<int> alpha, Opt<int> trackbarOption) {
    ControlSkinSettings& s = ControlSettings();
    s.ControlsSkinEnabled = enable;
    s.EditAlpha = alpha.present ? alpha.value : 160;
    s.TransparentEdits = alpha.present ? 1 : 0;
    s.TrackbarOption = trackbarOption.present ? trackbarOption.value : 1;
}

void SkinEngine::SetHelpHandler(HWND hwnd, Handler handler) {
    if (WindowSkinRecord* r = Record(FindWindowSlot(hwnd))) r->HelpHandler = std::move(handler);
}

void SkinEngine::SetMenuHandler(HWND hwnd, Handler handler) {
    if (WindowSkinRecord* r = Record(FindWindowSlot(hwnd))) r->MenuHandler = std::move(handler);
}

COLORREF SkinEngine::GetBaseColour() const { return Globals().BaseColour; }

void SkinEngine::SetControlTextColour(HWND control, COLORREF colour) {
    if (!control) return;
    // A combo box shows its text in its edit part.
    if (HasClass(control, "ComboBox")) {
        control = FindWindowExA(control, nullptr, "Edit", nullptr);
        if (!control) return;
    }
    SetPropA(control, kPropTextColour, reinterpret_cast<HANDLE>(static_cast<UINT_PTR>(colour)));
}

}  // namespace skin
