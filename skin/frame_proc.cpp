// The window procedure of every skinned frame: paints from the back buffer,
// fades and clicks the caption buttons, drags and sizes the window from its
// client area, and hands child controls see-through backgrounds.
#include <windows.h>
#include <shlwapi.h>

#include <cstring>

#include "gfx/gfx.h"
#include "skin/controls/buttons.h"
#include "skin/controls/edits.h"
#include "skin/controls/primitives.h"
#include "skin/controls/subclass.h"
#include "skin/skin_engine.h"

namespace skin {
namespace {

namespace gp = Gdiplus;

constexpr UINT kFadeMilliseconds = 20;
constexpr int kFadeSteps = 8;
constexpr int kMinTrackWidth = 200;
constexpr int kMinTrackHeight = 150;

// Positions in mouse messages: signed 16-bit client coordinates.
int XOf(LPARAM lp) { return int(short(LOWORD(lp))); }
int YOf(LPARAM lp) { return int(short(HIWORD(lp))); }

// Size the window may take: the work area of its monitor when it is
// maximized, the whole monitor otherwise.
SIZE TrackLimit(HWND hwnd, bool maximized) {
    MONITORINFO mi{};
    mi.cbSize = sizeof mi;
    if (!GetMonitorInfoA(MonitorFromWindow(hwnd, MONITOR_DEFAULTTONEAREST), &mi))
        return {GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN)};
    const RECT& r = maximized ? mi.rcWork : mi.rcMonitor;
    return {r.right - r.left, r.bottom - r.top};
}

DWORD WINAPI DeactivationThread(void* data) {
    auto routine = reinterpret_cast<SkinEngine::ThreadRoutine>(data);
    try {
        if (routine) routine();
    } catch (...) {
        // Nothing to report from a background trim.
    }
    return 0;
}

struct Zone {
    int edge;
    LPCSTR cursor;
};

// The border zone under a client point, or null; b is the band's width.
const Zone* ZoneAt(int x, int y, const RECT& R, int b) {
    static const Zone kZones[] = {
        {WMSZ_LEFT, IDC_SIZEWE},         {WMSZ_RIGHT, IDC_SIZEWE},
        {WMSZ_TOP, IDC_SIZENS},          {WMSZ_BOTTOM, IDC_SIZENS},
        {WMSZ_TOPLEFT, IDC_SIZENWSE},    {WMSZ_TOPRIGHT, IDC_SIZENESW},
        {WMSZ_BOTTOMLEFT, IDC_SIZENESW}, {WMSZ_BOTTOMRIGHT, IDC_SIZENWSE},
    };
    const bool sideBand = y >= 11 && y < R.bottom - 10;
    const bool topBand = x >= 11 && x < R.right - 10;
    const bool hit[] = {
        x <= b && sideBand,
        x >= R.right - b && sideBand,
        y <= b && topBand,
        y >= R.bottom - b && topBand,
        x <= 10 && y <= 10,
        x >= R.right - 10 && y <= 10,
        x <= 10 && y >= R.bottom - 10,
        x >= R.right - 10 && y >= R.bottom - 10,
    };
    for (size_t i = 0; i < std::size(kZones); ++i)
        if (hit[i]) return &kZones[i];
    return nullptr;
}

void PaintButtonPlain(SkinEngine& engine, int slot, int button, Opt<int> alpha) {
    if (button <= 0) return;
    gfx::GfxGraphics g;
    engine.PaintCaptionButton(slot, button, g, false, Opt<int>(0), alpha);
}

void OnMouseMove(SkinEngine& engine, int slot, WindowSkinRecord& rec, LPARAM lp) {
    HWND hwnd = rec.Window;
    RECT client{};
    GetClientRect(hwnd, &client);
    if (!rec.MouseInside) {
        // A move inside already tells that the mouse is in: only its leaving
        // is tracked. A hover request of 1 ms would have Wine poll the mouse
        // a hundred times a second for as long as it rests on the window.
        TRACKMOUSEEVENT tme{};
        tme.cbSize = sizeof tme;
        tme.dwFlags = TME_LEAVE;
        tme.hwndTrack = hwnd;
        if (TrackMouseEvent(&tme)) rec.MouseInside = 1;
    }
    if (!rec.FrameEnabled) return;
    const int x = XOf(lp), y = YOf(lp);
    if (x >= rec.StripX - 2 && x <= rec.StripX + rec.StripWidth && y <= rec.StripHeight && y >= 0) {
        if (!rec.AnimationTimerOn) {
            SetTimer(hwnd, FadeTimerId(hwnd), kFadeMilliseconds, nullptr);
            rec.AnimationTimerOn = 1;
        }
    } else {
        rec.AnimationTimerOn = 0;  // the timer runs on until the stop rule ends it
    }
    const int hot = engine.HotButton = engine.HitTestCaptionButtons(slot, x, y);
    if (rec.LastHotButton > 0 && hot != rec.LastHotButton) {
        // Left a button: a fade-out still running is finished at once.
        if (rec.FadeOut.step < kFadeSteps)
            PaintButtonPlain(engine, slot, rec.FadeOut.button, Opt<int>(0));
        rec.FadeOut = {rec.LastHotButton, 0};
    }
    if (hot > 0 && hot != rec.LastHotButton) rec.FadeIn = {hot, 0};
    rec.LastHotButton = hot;
    if (!rec.Maximized) engine.UpdateResizeCursor(slot, lp, client);
}

void OnFadeTick(SkinEngine& engine, int slot, WindowSkinRecord& rec) {
    HWND hwnd = rec.Window;
    if (rec.FadeIn.button > 0 && rec.FadeIn.step < kFadeSteps) {
        ++rec.FadeIn.step;
        PaintButtonPlain(engine, slot, rec.FadeIn.button, Opt<int>(30 * rec.FadeIn.step));
    }
    if (rec.FadeOut.button > 0 && rec.FadeOut.step < kFadeSteps) {
        ++rec.FadeOut.step;
        PaintButtonPlain(engine, slot, rec.FadeOut.button, Opt<int>(240 - 30 * rec.FadeOut.step));
    }
    if ((!rec.MouseInside || !rec.AnimationTimerOn) &&
        (rec.FadeOut.step >= kFadeSteps || rec.FadeOut.button == 0)) {
        rec.AnimationTimerOn = 0;
        KillTimer(hwnd, FadeTimerId(hwnd));
        rec.LastHotButton = 0;
        rec.FadeIn = {};
        rec.FadeOut = {};
    }
}

HBRUSH ControlColour(WindowSkinRecord& rec, UINT msg, HDC dc, HWND control) {
    const ControlSkinSettings& cs = ControlSettings();
    if (!control || !dc || !cs.ControlsSkinEnabled || !cs.TransparentEdits) return nullptr;
    const COLORREF textColour = TextColourOf(control);

    if (msg == WM_CTLCOLORLISTBOX || msg == WM_CTLCOLORBTN) {
        if (msg == WM_CTLCOLORLISTBOX) {
            const LONG_PTR style = GetWindowLongPtrA(control, GWL_STYLE);
            if (!ClassIs(control, "ListBox") ||
                (style & (LBS_OWNERDRAWFIXED | LBS_OWNERDRAWVARIABLE)))
                return nullptr;
        }
        SetTextColor(dc, textColour);
        SetBkMode(dc, TRANSPARENT);
        auto none = static_cast<HBRUSH>(GetStockObject(NULL_BRUSH));
        rec.ControlBrushes.erase(control);
        RemovePropA(control, kPropSeeThroughBitmap);
        SetPropA(control, kPropSeeThroughBrush, none);
        return none;
    }

    if (msg == WM_CTLCOLOREDIT && ClassIs(GetParent(control), "ComboBox")) return nullptr;
    SetTextColor(dc, textColour);
    SetBkMode(dc, TRANSPARENT);

    // The skin background behind the control's client area, washed white.
    ControlBrush made = MakeBackgroundBrush(control, cs.EditAlpha);
    if (!made.brush) return nullptr;
    HBRUSH brush = made.brush.get();
    // The record owns the pair; the properties only point at it.
    SetPropA(control, kPropSeeThroughBitmap, made.bitmap.get());
    SetPropA(control, kPropSeeThroughBrush, brush);
    rec.ControlBrushes[control] = std::move(made);
    return brush;
}

}  // namespace

void SkinEngine::LayoutCaptionButtons(int slot) {
    WindowSkinRecord* rec = Record(slot);
    if (!rec) return;
    if (rec->Window) {
        RECT r{};
        GetClientRect(rec->Window, &r);
        rec->StripX = r.right - rec->StripWidth + 1;
        rec->StripHeight = 22;
    }
    for (int i = 1; i <= rec->ButtonCount(); ++i) {
        CaptionButton& b = *rec->Button(i);
        b.left = float(rec->StripX + 2 + 27 * (i - 1));
        b.top = float(rec->StripY + 1);
        b.rectWidth = b.kind == kCaptionClose ? 40.f : 26.f;
        b.rectHeight = 18.f;
        const RECT tool{int(b.left), int(b.top), int(b.left + b.rectWidth),
                        int(b.top + b.rectHeight)};
        rec->Tooltip.TooltipSetToolRect(UINT_PTR(i), tool);
        rec->Tooltip.TooltipSetToolText(UINT_PTR(i), b.tooltip.c_str());
    }
}

int SkinEngine::HitTestCaptionButtons(int slot, int x, int y) {
    WindowSkinRecord* rec = Record(slot);
    if (!rec) return 0;
    if (x < rec->StripX || y < rec->StripY || y > rec->StripY + rec->StripHeight) return 0;
    for (int i = 1; i <= rec->ButtonCount(); ++i) {
        const CaptionButton& b = *rec->Button(i);
        const float fx = float(x), fy = float(y);
        if (b.left < fx && fx < b.left + b.rectWidth && b.top < fy && fy < b.top + b.rectHeight)
            return i;
    }
    return 0;
}

int SkinEngine::FindMaximizeButton(int slot) {
    WindowSkinRecord* rec = Record(slot);
    if (!rec) return 0;
    for (int i = 1; i <= rec->ButtonCount(); ++i)
        if (rec->Button(i)->kind == kCaptionMaximize) return i;
    return 0;
}

RECT SkinEngine::GetCaptionButtonsRect(HWND hwnd) {
    WindowSkinRecord* rec = Record(FindWindowSlot(hwnd));
    if (!rec) return RECT{};
    return RECT{rec->StripX, rec->StripY, rec->StripX + rec->StripWidth,
                rec->StripY + rec->StripHeight};
}

void SkinEngine::LayoutDockedChildren(int slot) {
    WindowSkinRecord* rec = Record(slot);
    if (!rec) return;
    RECT r{};
    GetClientRect(rec->Window, &r);
    // Copied: moving a child runs its procedures, which may change the list.
    const auto docked = rec->DockedChildren;
    const int statusHeight = rec->StatusBarHeight;
    for (const auto& d : docked)
        if (IsWindow(d.window))
            MoveWindow(d.window, 2, d.top, r.right - 4, r.bottom - d.top - statusHeight - 3, TRUE);
}

void SkinEngine::BeginDragOrResize(int slot, LPARAM position, const RECT& client) {
    WindowSkinRecord* rec = Record(slot);
    if (!rec) return;
    const int x = XOf(position), y = YOf(position);
    if (x >= rec->StripX && x <= rec->StripX + rec->StripWidth && y <= rec->StripHeight && y >= 3)
        return;
    if (!rec->FrameEnabled) return;
    HWND hwnd = rec->Window;
    if (rec->Resizable) {
        if (const Zone* zone = ZoneAt(x, y, client, ResizeBorder)) {
            SetCursor(LoadCursorA(nullptr, zone->cursor));
            rec->Dirty = 1;
            SendMessageA(hwnd, WM_SYSCOMMAND, SC_SIZE + zone->edge, 0);
            return;
        }
    }
    SendMessageA(hwnd, WM_NCLBUTTONDOWN, HTCAPTION, 0);
}

void SkinEngine::UpdateResizeCursor(int slot, LPARAM position, const RECT& client) {
    WindowSkinRecord* rec = Record(slot);
    if (!rec || !rec->Resizable) return;
    if (const Zone* zone = ZoneAt(XOf(position), YOf(position), client, ResizeBorder))
        SetCursor(LoadCursorA(nullptr, zone->cursor));
}

void SkinEngine::OnCaptionButtonClick(int slot, int button) {
    WindowSkinRecord* rec = Record(slot);
    if (!rec) return;
    CaptionButton* b = rec->Button(button);
    if (!b) return;
    HWND hwnd = rec->Window;
    // Actions may destroy the window and its record: everything they need is
    // copied out first, and nothing of the record is touched after them.
    Handler handler;
    switch (b->kind) {
        case kCaptionClose:
            SendMessageA(hwnd, WM_SYSCOMMAND, SC_CLOSE, 0);
            return;
        case kCaptionMaximize:
            rec->Dirty = 1;
            rec->Minimized = 0;
            if (rec->Maximized) {
                rec->Maximized = 0;
                SendMessageA(hwnd, WM_SYSCOMMAND, SC_RESTORE, 0);
            } else {
                rec->Maximized = 1;
                SendMessageA(hwnd, WM_SYSCOMMAND, SC_MAXIMIZE, 0);
            }
            return;
        case kCaptionMinimize:
            rec->Minimized = 1;
            SendMessageA(hwnd, WM_SYSCOMMAND, SC_MINIMIZE, 0);
            return;
        case kCaptionMenu:
            handler = rec->MenuHandler;
            break;
        case kCaptionHelp:
            handler = rec->HelpHandler;
            break;
        default:
            handler = b->handler;
            break;
    }
    if (handler) handler();
}

LRESULT SkinEngine::FrameProc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp) {
    try {
        int slot = 0;
        WindowSkinRecord* rec = nullptr;
        switch (msg) {
            case WM_QUIT:
                gfx::StopGdiplus(Globals().GdiplusToken, true);
                break;

            case WM_NCDESTROY: {
                auto previous = reinterpret_cast<WNDPROC>(GetPropA(hwnd, kPropPreviousProc));
                ForgetWindow(hwnd);
                KillTimer(hwnd, FadeTimerId(hwnd));
                const LRESULT result = previous ? CallWindowProcA(previous, hwnd, msg, wp, lp)
                                                : DefWindowProcA(hwnd, msg, wp, lp);
                RemovePropA(hwnd, kPropPreviousProc);
                RemovePropA(hwnd, kPropSlot);
                return result;
            }

            case WM_SHOWWINDOW:
                if (wp == 1 && (rec = LiveRecord(hwnd, slot))) {
                    if (rec->Minimized) {
                        rec->Minimized = 0;
                    } else {
                        PAINTSTRUCT ps;
                        BeginPaint(hwnd, &ps);
                        RenderWindow(slot, true);
                        EndPaint(hwnd, &ps);
                    }
                }
                break;

            case WM_ERASEBKGND:
                SetBkMode(reinterpret_cast<HDC>(wp), TRANSPARENT);
                return 1;

            case WM_PAINT: {
                PAINTSTRUCT ps;
                BeginPaint(hwnd, &ps);
                if ((rec = LiveRecord(hwnd, slot)) && !rec->Minimized) {
                    if (!rec->Dirty) {
                        PresentWindow(slot, ps.hdc);
                    } else {
                        if (!Globals().FirstSizePending) RenderWindow(slot, true);
                        if ((rec = LiveRecord(hwnd, slot))) rec->Dirty = 0;
                    }
                }
                EndPaint(hwnd, &ps);
                return DefWindowProcA(hwnd, msg, wp, lp);
            }

            case WM_LBUTTONDBLCLK:
                if ((rec = LiveRecord(hwnd, slot)) && YOf(lp) <= rec->CaptionHeight &&
                    rec->Resizable) {
                    if (const int m = FindMaximizeButton(slot)) OnCaptionButtonClick(slot, m);
                }
                break;

            case WM_MOUSEMOVE:
                if ((rec = LiveRecord(hwnd, slot))) OnMouseMove(*this, slot, *rec, lp);
                break;

            case WM_MOUSEHOVER:
                if ((rec = LiveRecord(hwnd, slot))) rec->MouseInside = 1;
                break;

            case WM_MOUSELEAVE:
                if ((rec = LiveRecord(hwnd, slot))) {
                    rec->MouseInside = 0;
                    if (rec->LastHotButton > 0 && rec->FrameEnabled) {
                        if (rec->FadeOut.step < kFadeSteps && rec->FadeIn.step < kFadeSteps) {
                            PaintButtonPlain(*this, slot, rec->FadeOut.button, Opt<int>());
                            rec->FadeIn = {};
                        }
                        rec->FadeOut = {rec->LastHotButton, 0};
                        rec->LastHotButton = 0;
                    }
                }
                break;

            case WM_TIMER:
                if (UINT_PTR(wp) == FadeTimerId(hwnd)) {
                    if ((rec = LiveRecord(hwnd, slot)))
                        OnFadeTick(*this, slot, *rec);
                    else
                        KillTimer(hwnd, FadeTimerId(hwnd));  // a timer without a record
                }
                break;

            case WM_GETMINMAXINFO:
                if (lp) {
                    rec = LiveRecord(hwnd, slot);
                    auto* info = reinterpret_cast<MINMAXINFO*>(lp);
                    const SIZE limit = TrackLimit(hwnd, rec && rec->Maximized);
                    info->ptMinTrackSize = {kMinTrackWidth, kMinTrackHeight};
                    info->ptMaxTrackSize = {limit.cx, limit.cy};
                }
                return 0;

            case WM_WINDOWPOSCHANGED:
                if ((rec = LiveRecord(hwnd, slot))) {
                    if (rec->Maximized) {
                        const SIZE limit = TrackLimit(hwnd, true);
                        RECT wr{};
                        GetWindowRect(hwnd, &wr);
                        // Only when it differs: the move itself comes back here.
                        if (wr.right - wr.left != limit.cx || wr.bottom - wr.top != limit.cy)
                            SetWindowPos(hwnd, nullptr, 0, 0, limit.cx, limit.cy,
                                         SWP_NOMOVE | SWP_NOZORDER | SWP_NOOWNERZORDER);
                    }
                    if ((rec = LiveRecord(hwnd, slot))) {
                        LayoutCaptionButtons(slot);
                        if (rec->StatusBarHeight > 0) LayoutStatusBar(slot);
                    }
                }
                break;

            case WM_SIZE:
                if ((rec = LiveRecord(hwnd, slot))) {
                    rec->LastHotButton = 0;
                    if (Globals().FirstSizePending) {
                        rec->Dirty = 0;
                        Globals().FirstSizePending = 0;
                    } else {
                        rec->Dirty = 1;
                    }
                    LayoutDockedChildren(slot);
                }
                break;

            case WM_LBUTTONDOWN:
                if ((rec = LiveRecord(hwnd, slot))) {
                    RECT client{};
                    GetClientRect(hwnd, &client);
                    rec->FadeIn.button = 0;
                    if (rec->FrameEnabled) {
                        if (!rec->Maximized && !rec->Minimized) BeginDragOrResize(slot, lp, client);
                        // The move loop may have ended the window.
                        if ((rec = LiveRecord(hwnd, slot))) {
                            HotButton = HitTestCaptionButtons(slot, XOf(lp), YOf(lp));
                            if (HotButton > 0) {
                                gfx::GfxGraphics g;
                                PaintCaptionButton(slot, HotButton, g, false, Opt<int>(1));
                            }
                        }
                    }
                }
                break;

            case WM_LBUTTONUP:
                if ((rec = LiveRecord(hwnd, slot)) && HotButton > 0 &&
                    HotButton <= rec->ButtonCount() && rec->FrameEnabled)
                    OnCaptionButtonClick(slot, HotButton);
                break;

            case WM_SYSCOMMAND:
                if ((rec = LiveRecord(hwnd, slot))) {
                    switch (wp & 0xFFF0) {
                        case SC_MAXIMIZE:
                            rec->Maximized = 1;
                            rec->Dirty = 1;
                            break;
                        case SC_RESTORE:
                            rec->Dirty = 1;
                            rec->Minimized = 0;
                            break;
                        case SC_MINIMIZE:
                            rec->Dirty = 1;
                            rec->Minimized = 1;
                            break;
                    }
                }
                break;

            case WM_QUERYOPEN:
                if ((rec = LiveRecord(hwnd, slot))) rec->Minimized = 0;
                break;

            case WM_SETTEXT:
                if ((rec = LiveRecord(hwnd, slot)) && rec->ShowTitle && rec->FrameEnabled) {
                    // A null text is an empty title.
                    const char* text = lp ? reinterpret_cast<const char*>(lp) : "";
                    gfx::GfxGraphics g;
                    PaintTitle(slot, g, false, text);
                }
                break;

            case WM_DRAWITEM:
                if (lp && (rec = LiveRecord(hwnd, slot))) {
                    DRAWITEMSTRUCT item;
                    std::memcpy(&item, reinterpret_cast<const void*>(lp), sizeof item);
                    PaintOwnerDrawButton(slot, item);
                }
                break;

            case WM_CTLCOLOREDIT:
            case WM_CTLCOLORSTATIC:
            case WM_CTLCOLORLISTBOX:
            case WM_CTLCOLORBTN:
                if ((rec = LiveRecord(hwnd, slot))) {
                    if (HBRUSH brush = ControlColour(*rec, msg, reinterpret_cast<HDC>(wp),
                                                     reinterpret_cast<HWND>(lp)))
                        return reinterpret_cast<LRESULT>(brush);
                }
                break;

            case WM_ACTIVATEAPP:
                if (wp == 0 && deactivationRoutine_)
                    SHCreateThread(DeactivationThread,
                                   reinterpret_cast<void*>(deactivationRoutine_), 0, nullptr);
                break;

            case WM_COMMAND:
                RepaintStaleSeeThrough(wp, reinterpret_cast<HWND>(lp));
                break;

            case WM_NOTIFY:
                RepaintExpandedTree(lp);
                break;
        }
    } catch (...) {
        // Nothing may cross the window procedure; the message still goes on.
    }
    return CallPrevious(hwnd, msg, wp, lp);
}

}  // namespace skin
