// The skin object's own state, its entry procedure, and the operations that
// set what every skinned window shares.
#include "skin/skin_engine.h"

#include "gfx/session.h"
#include "skin/controls/subclass.h"
#include "skin/picture_cache.h"
#include "skin/skinned_frame.h"

namespace skin {
namespace {

SkinEngine* instance = nullptr;

LRESULT CALLBACK FrameEntry(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp) {
    if (instance) return instance->FrameProc(hwnd, msg, wp, lp);
    // No engine (the end of the program): the window keeps working through
    // the procedure it had before it was skinned.
    return CallPrevious(hwnd, msg, wp, lp);
}

}  // namespace

SkinEngine::SkinEngine() {
    instance = this;
    Globals().BaseColour = GetSysColor(COLOR_BTNFACE);
    // Made while another look is in use, the engine still has a light one to go back to.
    lightBackground_ = ShownBackground();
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

LRESULT SkinEngine::FrameProc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp) {
    return DispatchToRecord(hwnd, msg, wp, lp);
}

SkinnedFrame* FrameOf(HWND hwnd) { return dynamic_cast<SkinnedFrame*>(RecordOfWindow(hwnd)); }

void SkinEngine::SetControlOptions(const ControlOptions& o) {
    ControlSkinSettings& s = ControlSettings();
    s.ControlsSkinEnabled = o.enabled ? 1 : 0;
    s.EditAlpha = o.editAlpha.value_or(ControlSkinSettings{}.EditAlpha);
    s.TransparentEdits = o.editAlpha ? 1 : 0;
    s.TrackbarOption = o.trackbarOption;
}

void SkinEngine::SetHelpHandler(HWND hwnd, Handler handler) {
    if (SkinnedFrame* f = FrameOf(hwnd)) f->HelpHandler = std::move(handler);
}

void SkinEngine::SetMenuHandler(HWND hwnd, Handler handler) {
    if (SkinnedFrame* f = FrameOf(hwnd)) f->MenuHandler = std::move(handler);
}

COLORREF SkinEngine::GetBaseColour() const { return Globals().BaseColour; }

void SkinEngine::SetControlTextColour(HWND control, COLORREF colour) {
    if (!control) return;
    // A combo box shows its text in its edit part.
    if (ClassIs(control, "ComboBox")) {
        control = FindWindowExA(control, nullptr, "Edit", nullptr);
        if (!control) return;
    }
    SetTextColourOf(control, colour);
}

}  // namespace skin
