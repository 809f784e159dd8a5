// The frame procedure of every skinned frame: the dispatch of each message
// to the member of the frame that handles it, and those handlers. Every
// message, handled or not, goes on to the window's previous procedure unless
// a handler consumes it.
#include <windows.h>

#include <utility>

#include "gfx/gfx.h"
#include "skin/controls/control_look.h"
#include "skin/controls/buttons.h"
#include "skin/controls/edits.h"
#include "skin/controls/subclass.h"
#include "skin/skin_engine.h"
#include "skin/skinned_frame.h"
#include "win/text.h"

namespace skin {
LRESULT SkinnedFrame::Handle(UINT msg, WPARAM wp, LPARAM lp) {
    switch (msg) {
        case WM_NCDESTROY:
            return OnFrameNcDestroy(msg, wp, lp);
        case WM_SHOWWINDOW:
            OnShowWindow(wp == TRUE);
            break;
        case WM_ERASEBKGND:
            SetBkMode(reinterpret_cast<HDC>(wp), TRANSPARENT);
            return 1;
        case WM_PAINT:
            OnPaint();
            return DefWindowProcW(Window, msg, wp, lp);
        case WM_LBUTTONDBLCLK:
            OnDoubleClick(PointOf(lp));
            break;
        case WM_MOUSEMOVE:
            OnMouseMove(PointOf(lp));
            break;
        case WM_MOUSEHOVER:
            MouseInside = true;
            break;
        case WM_MOUSELEAVE:
            OnMouseLeave();
            break;
        case WM_TIMER:
            if (UINT_PTR(wp) == FadeTimerId(Window)) OnFadeTick();
            break;
        case WM_GETMINMAXINFO:
            if (lp) OnGetMinMaxInfo(*reinterpret_cast<MINMAXINFO*>(lp));
            return 0;
        case WM_WINDOWPOSCHANGED:
            OnWindowPosChanged();
            break;
        case WM_SIZE:
            OnSize();
            break;
        case WM_LBUTTONDOWN:
            OnLButtonDown(PointOf(lp));
            break;
        case WM_LBUTTONUP:
            OnLButtonUp(PointOf(lp));
            break;
        case WM_CAPTURECHANGED:
            if (reinterpret_cast<HWND>(lp) != Window) CancelPress();
            break;
        case WM_SYSCOMMAND:
            OnSysCommand(wp);
            break;
        case WM_QUERYOPEN:
            Minimized = false;
            break;
        case WM_SETTEXT:
            // A null text is an empty title. The frame is a Unicode window.
            OnSetText(lp ? win::Narrow(reinterpret_cast<const wchar_t*>(lp)).c_str() : "");
            break;
        case WM_DRAWITEM:
            if (lp) OnDrawItem(*reinterpret_cast<const DRAWITEMSTRUCT*>(lp));
            break;
        case WM_CTLCOLOREDIT:
        case WM_CTLCOLORSTATIC:
        case WM_CTLCOLORLISTBOX:
        case WM_CTLCOLORBTN:
            return ColourOrChain(msg, wp, lp);
        case WM_ACTIVATEAPP:
            OnActivateApp(wp != FALSE);
            break;
        case WM_COMMAND:
            RepaintStaleSeeThrough(wp, reinterpret_cast<HWND>(lp));
            break;
        case WM_NOTIFY:
            RepaintExpandedTree(lp);
            break;
        case WM_DPICHANGED:  // chained on: the window's procedure lays out its children
            if (lp) OnDpiChanged(HIWORD(wp), *reinterpret_cast<const RECT*>(lp));
            break;
    }
    return Chain(msg, wp, lp);
}

void SkinnedFrame::OnDpiChanged(int dpi, const RECT& r) {
    if (dpi <= 0) return;
    if (dpi != Dpi) {
        Dpi = dpi;
        StopFade();
        ScaleCaptionButtons();
        // Nothing drawn at the old scale is used again.
        FreeLayers();
        regionSize_ = {};
        Dirty = true;
    }
    SetWindowPos(Window, nullptr, r.left, r.top, r.right - r.left, r.bottom - r.top,
                 SWP_NOZORDER | SWP_NOACTIVATE);
    if (Forgotten()) return;
    // Drawn afresh at the new size even where the size was the first the
    // frame saw, which renders nothing otherwise.
    Dirty = true;
    Globals().FirstSizePending = false;
    LayoutCaptionButtons();
    if (StatusBarHeight > 0) LayoutStatusBar();
    InvalidateRect(Window, nullptr, FALSE);
}

LRESULT SkinnedFrame::ColourOrChain(UINT msg, WPARAM wp, LPARAM lp) {
    if (HBRUSH brush = OnControlColour(msg, reinterpret_cast<HDC>(wp), reinterpret_cast<HWND>(lp)))
        return reinterpret_cast<LRESULT>(brush);
    return Chain(msg, wp, lp);
}

LRESULT SkinnedFrame::OnFrameNcDestroy(UINT msg, WPARAM wp, LPARAM lp) {
    KillTimer(Window, FadeTimerId(Window));
    FreeLayers();
    return OnNcDestroy(msg, wp, lp);
}

void SkinnedFrame::OnShowWindow(bool shown) {
    if (!shown) return;
    if (Minimized) {
        Minimized = false;
        return;
    }
    win::PaintDc paint(Window);
    RenderWindow(true);
}

void SkinnedFrame::OnPaint() {
    win::PaintDc paint(Window);
    if (Minimized) return;
    if (!Dirty) {
        PresentWindow(paint.get());
        return;
    }
    if (!Globals().FirstSizePending) RenderWindow(true);
    Dirty = false;
}

void SkinnedFrame::OnDoubleClick(POINT at) {
    if (at.y > Px(CaptionHeight) || !Resizable) return;
    if (const int maximize = FindMaximizeButton()) OnCaptionButtonClick(maximize);
}

void SkinnedFrame::OnMouseMove(POINT at) {
    if (!MouseInside) {
        // A move inside already tells that the mouse is in: only its leaving
        // is tracked. A hover request of 1 ms would have Wine poll the mouse
        // a hundred times a second for as long as it rests on the window.
        TRACKMOUSEEVENT tme{};
        tme.cbSize = sizeof tme;
        tme.dwFlags = TME_LEAVE;
        tme.hwndTrack = Window;
        if (TrackMouseEvent(&tme)) MouseInside = true;
    }
    if (!FrameEnabled) return;
    if (PressedButton > 0) {
        // As the system's caption buttons: no other button lights while one is held.
        TrackPress(at);
        return;
    }
    TrackCaptionHover(at);
    if (Maximized) return;
    RECT client{};
    GetClientRect(Window, &client);
    UpdateResizeCursor(at, client);
}

void SkinnedFrame::OnSize() {
    LastHotButton = 0;
    // The first size of the program's first window comes before anything is
    // worth rendering.
    Dirty = !Globals().FirstSizePending;
    Globals().FirstSizePending = false;
    LayoutDockedChildren();
}

void SkinnedFrame::OnLButtonDown(POINT at) {
    FadeIn.button = 0;
    if (!FrameEnabled) return;
    if (!Maximized && !Minimized) {
        RECT client{};
        GetClientRect(Window, &client);
        BeginDragOrResize(at, client);
        // The move loop may have ended the window.
        if (Forgotten()) return;
    }
    PressedButton = HitTestCaptionButtons(at.x, at.y);
    PressShown = PressedButton > 0;
    if (PressedButton <= 0) return;
    // Held: the moves and the release come here wherever the mouse goes.
    SetCapture(Window);
    gfx::GfxGraphics g;
    PaintCaptionButton(PressedButton, g, false, true);
}

void SkinnedFrame::TrackPress(POINT at) {
    const bool over = HitTestCaptionButtons(at.x, at.y) == PressedButton;
    if (over == PressShown) return;
    PressShown = over;
    if (over) {
        gfx::GfxGraphics g;
        PaintCaptionButton(PressedButton, g, false, true);
    } else {
        PaintButtonPlain(PressedButton, std::nullopt);
    }
}

void SkinnedFrame::ShowReleased(int button, bool over) {
    // Released over it, the button is lit as hovered; the fade-out starts
    // from there when the mouse leaves.
    PaintButtonPlain(button, over ? kFullHighlightAlpha : 0);
    FadeIn = over ? FadeState{button, kFadeSteps} : FadeState{};
    LastHotButton = over ? button : 0;
    if (over && !AnimationTimerOn) {
        SetTimer(Window, FadeTimerId(Window), kFadeMilliseconds, nullptr);
        AnimationTimerOn = true;
    }
}

void SkinnedFrame::CancelPress() {
    const int pressed = std::exchange(PressedButton, 0);
    if (pressed > 0 && PressShown) ShowReleased(pressed, false);
    PressShown = false;
}

void SkinnedFrame::OnLButtonUp(POINT at) {
    // Pressed on one button and let go over another, or outside: nothing, as
    // with every window's caption buttons.
    const int pressed = std::exchange(PressedButton, 0);
    PressShown = false;
    if (pressed <= 0) return;
    if (GetCapture() == Window) ReleaseCapture();
    const bool over = pressed <= ButtonCount() && HitTestCaptionButtons(at.x, at.y) == pressed;
    if (!FrameEnabled || pressed > ButtonCount()) return;
    ShowReleased(pressed, over);
    if (over) OnCaptionButtonClick(pressed);
}

void SkinnedFrame::OnSysCommand(WPARAM command) {
    switch (command & 0xFFF0) {
        case SC_MAXIMIZE:
            Maximized = true;
            Dirty = true;
            break;
        case SC_RESTORE:
            Dirty = true;
            Minimized = false;
            break;
        case SC_MINIMIZE:
            Dirty = true;
            Minimized = true;
            break;
    }
}

void SkinnedFrame::OnSetText(const char* text) {
    titleText_ = text;
    titleKnown_ = true;
    if (!ShowTitle || !FrameEnabled) return;
    if (ComposeTitle(text, true)) return;
    gfx::GfxGraphics g;
    PaintTitle(g, false, text);
}

void SkinnedFrame::OnDrawItem(const DRAWITEMSTRUCT& item) { PaintOwnerDrawButton(item); }

HBRUSH SkinnedFrame::OnControlColour(UINT msg, HDC dc, HWND control) {
    const ControlSkinSettings& cs = ControlSettings();
    if (!control || !dc || !cs.ControlsSkinEnabled) return nullptr;
    // Outside the light look, fields the system draws take the look's colours.
    if (HBRUSH look = LookControlColour(msg, dc, control)) return look;
    if (!cs.TransparentEdits) return nullptr;
    if (msg == WM_CTLCOLORLISTBOX || msg == WM_CTLCOLORBTN) {
        if (msg == WM_CTLCOLORLISTBOX) {
            const LONG_PTR style = GetWindowLongPtrW(control, GWL_STYLE);
            if (!ClassIs(control, "ListBox") ||
                (style & (LBS_OWNERDRAWFIXED | LBS_OWNERDRAWVARIABLE)))
                return nullptr;
        }
        // Lists and buttons paint their own background: no brush to keep.
        SetTextColor(dc, TextColourOf(control));
        SetBkMode(dc, TRANSPARENT);
        auto none = static_cast<HBRUSH>(GetStockObject(NULL_BRUSH));
        // Others may read the brush the control was handed, so it stays on the
        // control; it is written, and a see-through pair handed out before
        // freed, only when it changes (each write a round trip under Wine, and
        // buttons ask at every paint). An empty pair notes the null brush.
        auto handed = ControlBrushes.find(control);
        if (handed == ControlBrushes.end() || handed->second.brush) {
            ControlBrushes[control] = ControlBrush{};
            RemovePropA(control, kPropSeeThroughBitmap);
            SetPropValue(control, kPropSeeThroughBrush, reinterpret_cast<INT_PTR>(none));
        }
        return none;
    }
    // A combo box's edit part draws over the combo box's own background.
    if (msg == WM_CTLCOLOREDIT && ClassIs(GetParent(control), "ComboBox")) return nullptr;
    // The skin background behind the control's client area, washed white.
    return SeeThroughBrush(dc, control, cs.EditAlpha);
}

void SkinnedFrame::OnActivateApp(bool active) {
    if (active) return;
    // A copy: the handler may replace itself.
    if (const Handler handler = engine_.DeactivationHandler()) handler();
}

}  // namespace skin
