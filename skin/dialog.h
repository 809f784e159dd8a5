#pragma once
// Skinned message boxes: a system "#32770" dialog taken over whole, frame
// included. It keeps its system frame but is painted through its window DC,
// answers HTCAPTION everywhere but its own close button, and fades in after
// its first paint.
#include <windows.h>

#include <cstdint>
#include <optional>
#include <string>

#include "gfx/graphics.h"
#include "skin/controls/kept_layer.h"
#include "skin/glow_text.h"
#include "skin/records.h"
#include "win/handles.h"

namespace skin {

// Alpha steps of the fade-in, one per tick of a timer on the dialog.
inline constexpr int kDialogFadeSteps = 5;
inline constexpr int kDialogFadeAlphaStep = 50;
inline constexpr UINT kDialogFadeMilliseconds = 40;
inline constexpr int kDialogCaptionHeight = 25;

// A skinned message box: its record, and the object DialogFrameProc
// dispatches its messages to.
class SkinnedDialog final : public WindowSkinRecord {
  public:
    explicit SkinnedDialog(HWND dialog) : WindowSkinRecord(dialog) {}
    LRESULT Handle(UINT msg, WPARAM wp, LPARAM lp) override;

    bool DialogCloseHot = false;     // the mouse is over the close area
    bool DialogFadeStarted = false;  // the fade-in began at the first paint
    int DialogFadeStep = 0;          // fade steps taken, 0..kDialogFadeSteps
    Handler DialogActivated;         // run once, at the dialog's first WM_ACTIVATE
    // Kept layers: the whole window with its close button unlit, and the lit
    // close button. Redrawn when the size, title, picture or colours change.
    KeptLayer FrameLayer;
    KeptLayer CloseLitLayer;

    // The close button's size and strip at the dialog's DPI.
    void ScaleDialogButton();
    // The close button at the top right of the window rectangle.
    void LayoutDialogButton();
    // Everything of the window into the back buffer, from the kept layers;
    // false when there is nothing to draw on.
    bool Render();
    // The same, drawn afresh without the layers (what they must look like).
    bool RenderAfresh();
    // Renders and copies the whole window to the screen.
    void Paint();
    void PaintCloseButton(int button, gfx::GfxGraphics& graphics, bool noCopy, bool hot);
    // HTCLOSE over the close area, HTCAPTION anywhere else.
    LRESULT HitTest(POINT screen) const;

  private:
    bool PrepareBuffer(int W, int H);
    // Background, border, icon, title and close buttons onto `dc`.
    void Draw(HDC dc, int W, int H, bool hot);
    std::uint64_t FrameKey(int W, int H) const;
    // The close button's face from the layers into the back buffer.
    bool ComposeCloseButton(int button, bool hot, bool copy);
    void OnActivate();
    void OnSize();
    // Moved to a monitor of another scale, or the scale changed: the
    // rectangle the system suggests, everything drawn again at the new DPI.
    void OnDpiChanged(int dpi, const RECT& suggested);
    void OnPaint();
    void OnFadeTick();
    void OnNcPaint();
    // True when the mouse is over the close area (the message is consumed).
    bool OnNcMouseMove(WPARAM hit);
    void SetCloseHot(bool hot);
    HBRUSH OnControlColour(HDC dc, HWND control);
};

// Gives the dialog a record, a rounded region, a layered style at alpha 0 and
// DialogFrameProc. `activated` runs once, at the dialog's first WM_ACTIVATE.
// Nothing for a dialog the skin has taken before.
void SkinMessageBox(HWND dialog, Handler activated = {});

LRESULT CALLBACK DialogFrameProc(HWND dialog, UINT msg, WPARAM wp, LPARAM lp);

// Renders the whole window into the record's back buffer and copies it to the
// screen.
void PaintDialog(HWND dialog);
// HTCLOSE over the close area, HTCAPTION anywhere else; `position` is packed
// signed 16-bit screen coordinates.
LRESULT HitTestDialog(HWND dialog, LPARAM position);

// The dialog's window DC with every visible direct child cut out of its
// clipping region (rectangles relative to the window rectangle).
class DialogWindowDC {
  public:
    explicit DialogWindowDC(HWND dialog);
    HDC get() const { return dc_.get(); }
    explicit operator bool() const { return bool(dc_); }

  private:
    win::WindowDc dc_;
};

}  // namespace skin
