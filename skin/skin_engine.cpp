// The skin object's own state, its entry procedure, and the slot-taking
// operations, each handed to the frame in that slot.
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

// Runs `action` on the frame in `slot`, kept alive through it.
template <class Action>
void WithFrame(int slot, Action action) {
    SkinnedFrame* frame = FrameAt(slot);
    if (!frame) return;
    KeepRecord keep(frame);
    action(*frame);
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

LRESULT SkinEngine::FrameProc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp) {
    return DispatchToRecord(hwnd, msg, wp, lp);
}

SkinnedFrame* FrameAt(int slot) { return dynamic_cast<SkinnedFrame*>(Record(slot)); }

SkinnedFrame* FrameOf(HWND hwnd) { return FrameAt(FindWindowSlot(hwnd)); }

void SkinEngine::OnCaptionButtonClick(int slot, int button) {
    WithFrame(slot, [&](SkinnedFrame& f) { f.OnCaptionButtonClick(button); });
}

void SkinEngine::LayoutCaptionButtons(int slot) {
    WithFrame(slot, [](SkinnedFrame& f) { f.LayoutCaptionButtons(); });
}

int SkinEngine::HitTestCaptionButtons(int slot, int x, int y) {
    const SkinnedFrame* frame = FrameAt(slot);
    return frame ? frame->HitTestCaptionButtons(x, y) : 0;
}

int SkinEngine::FindMaximizeButton(int slot) {
    const SkinnedFrame* frame = FrameAt(slot);
    return frame ? frame->FindMaximizeButton() : 0;
}

void SkinEngine::BeginDragOrResize(int slot, LPARAM position, const RECT& client) {
    WithFrame(slot, [&](SkinnedFrame& f) { f.BeginDragOrResize(PointOf(position), client); });
}

void SkinEngine::UpdateResizeCursor(int slot, LPARAM position, const RECT& client) {
    WithFrame(slot, [&](SkinnedFrame& f) { f.UpdateResizeCursor(PointOf(position), client); });
}

RECT SkinEngine::GetCaptionButtonsRect(HWND hwnd) {
    const SkinnedFrame* frame = FrameOf(hwnd);
    return frame ? frame->StripRect() : RECT{};
}

void SkinEngine::LayoutDockedChildren(int slot) {
    WithFrame(slot, [](SkinnedFrame& f) { f.LayoutDockedChildren(); });
}

void SkinEngine::SetStatusBar(int slot, int height, const std::vector<int>& widths) {
    WithFrame(slot, [&](SkinnedFrame& f) { f.SetStatusBar(height, widths); });
}

void SkinEngine::LayoutStatusBar(int slot) {
    WithFrame(slot, [](SkinnedFrame& f) { f.LayoutStatusBar(); });
}

void SkinEngine::PaintStatusPart(int slot, gfx::GfxGraphics& g, bool noCopy, int part) {
    WithFrame(slot, [&](SkinnedFrame& f) { f.PaintStatusPart(g, noCopy, part); });
}

void SkinEngine::RenderWindow(int slot, bool present) {
    WithFrame(slot, [&](SkinnedFrame& f) { f.RenderWindow(present); });
}

void SkinEngine::PresentWindow(int slot, HDC paintDc) {
    WithFrame(slot, [&](SkinnedFrame& f) { f.PresentWindow(paintDc); });
}

void SkinEngine::PaintBackground(gfx::GfxGraphics& g, int slot) {
    WithFrame(slot, [&](SkinnedFrame& f) { f.PaintBackground(g); });
}

void SkinEngine::PaintBorder(int slot, gfx::GfxGraphics& g) {
    WithFrame(slot, [&](SkinnedFrame& f) { f.PaintBorder(g); });
}

void SkinEngine::PaintTitle(int slot, gfx::GfxGraphics& g, bool noCopy, const char* text) {
    WithFrame(slot, [&](SkinnedFrame& f) { f.PaintTitle(g, noCopy, text); });
}

void SkinEngine::PaintCaptionButton(int slot, int button, gfx::GfxGraphics& g, bool noCopy,
                                    std::optional<int> pressed, std::optional<int> alpha) {
    WithFrame(slot, [&](SkinnedFrame& f) {
        f.PaintCaptionButton(button, g, noCopy, pressed.value_or(0) != 0, alpha);
    });
}

void SkinEngine::PaintButtonHighlight(gfx::GfxGraphics& g, int slot, int button, int alpha) {
    WithFrame(slot, [&](SkinnedFrame& f) { f.PaintButtonHighlight(g, button, alpha); });
}

void SkinEngine::PaintButtonSeparators(int slot, int button, gfx::GfxGraphics& g) {
    WithFrame(slot, [&](SkinnedFrame& f) { f.PaintButtonSeparators(button, g); });
}

void SkinEngine::RestoreCaptionArea(int slot, const RECT& rect) {
    WithFrame(slot, [&](SkinnedFrame& f) { f.RestoreCaptionArea(rect); });
}

void SkinEngine::RestoreStatusArea(int slot, const RECT& rect) {
    WithFrame(slot, [&](SkinnedFrame& f) { f.RestoreStatusArea(rect); });
}

void InvalidateSkinnedChildren(int slot) {
    WithFrame(slot, [](SkinnedFrame& f) { f.InvalidateSkinnedChildren(); });
}

void SkinEngine::SetControlOptions(int enable, std::optional<int> alpha,
                                   std::optional<int> trackbarOption) {
    ControlSkinSettings& s = ControlSettings();
    s.ControlsSkinEnabled = enable;
    s.EditAlpha = alpha.value_or(160);
    s.TransparentEdits = alpha ? 1 : 0;
    s.TrackbarOption = trackbarOption.value_or(1);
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
    SetPropValue(control, kPropTextColour, INT_PTR(colour));
}

}  // namespace skin
