/*
 * Skins the plain controls inside a skinned window: static texts, controls with a flat fill,
 * containers and image buttons. Each control is registered in its owner's list and found again
 * through its slot and index. It is then subclassed, and its procedure handles a few messages and
 * passes the rest to the procedure it had. Static texts are painted with GlowString onto a
 * ControlCanvas that is copied to the window. Filled controls erase to a flat colour. Containers
 * paint the skin behind themselves and give their children see-through brushes. RegisterPanelFill
 * skins a container's children before it subclasses the container.
 */
#include "skin/statics_panels.h"

#include <commctrl.h>

#include <algorithm>
#include <cstring>
#include <functional>

#include "skin/controls/buttons.h"
#include "skin/controls/edits.h"
#include "skin/controls/installers.h"
#include "skin/controls/painting.h"
#include "skin/controls/primitives.h"
#include "skin/controls/subclass.h"
#include "skin/skin_engine.h"
#include "win/handles.h"

namespace skin {
namespace {

namespace gp = Gdiplus;

// Properties of a filled control: its index, its window slot ("Kj_FuID",
// records.h) and the procedure it had.
constexpr char kPropFilledIndex[] = "Kj_lbID";
// Holds the procedure a filled control had before FilledControlProc; CallFilledPrevious reads it
// to pass messages on.
constexpr char kPropFilledProc[] = "Kj_hProc";
// NearestSurfaceAncestor looks for a window carrying this property with the value 1;
// kPropSurfaceOf keeps the one it found for a panel.
constexpr char kPropIsSurface[] = "Wxk_Zpf";
constexpr char kPropSurfaceOf[] = "Mb_zpf";

constexpr COLORREF kWhite = 0xFFFFFF;

// --- Static texts ---

bool HandleStaticMessage(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp, LRESULT& result) {
    // If FindControlRecord finds no StaticTexts record for the window, false is returned and the
    // message is not handled here.
    int slot = 0, index = 0;
    if (!FindControlRecord(hwnd, &WindowSkinRecord::StaticTexts, &slot, &index)) return false;
    switch (msg) {
        case WM_DESTROY:
            // The see-through brush handed out for it belongs to its record.
            ForgetSeeThroughBrush(hwnd);
            return false;
        case WM_MOVE:
            InvalidateRect(hwnd, nullptr, TRUE);
            return false;
        case WM_SETTEXT:
            // Shown once the new text is stored, so the new text is what shows.
            result = CallPrevious(hwnd, msg, wp, lp);
            // The previous procedure stores the text first; the window is checked again because it
            // may no longer exist after that call.
            if (IsWindow(hwnd)) PaintStaticText(slot, index);
            return true;
        // The previous procedure never gets WM_PAINT, so nothing it draws covers the glow. The
        // paint happens inside BeginPaint/EndPaint, so the update region is already valid when
        // DefWindowProcA runs.
        case WM_PAINT: {
            PAINTSTRUCT ps;
            if (BeginPaint(hwnd, &ps)) {
                PaintStaticText(slot, index);
                EndPaint(hwnd, &ps);
            }
            result = DefWindowProcA(hwnd, msg, wp, lp);
            return true;
        }
        // Nothing is filled, so what was painted stays underneath; the result is the text colour
        // that SetTextColor replaced.
        case WM_ERASEBKGND: {
            auto dc = reinterpret_cast<HDC>(wp);
            SetBkMode(dc, TRANSPARENT);
            result = LRESULT(SetTextColor(dc, TextColourOf(hwnd)));
            return true;
        }
        // Marks the non-client paint as done without calling any default, so no border is drawn.
        case WM_NCPAINT:
            result = 1;
            return true;
    }
    return false;
}

// --- Filled controls ---

FilledControlRecord* FilledRecordOf(HWND control, int* slot = nullptr) {
    // Both properties must lead back to this same window. If a slot or index was reused for
    // another control, the result is null rather than that control's record.
    const int s = int(PropValue(control, kPropFilledOwnerSlot));
    WindowSkinRecord* owner = Record(s);
    FilledControlRecord* r =
        owner ? owner->FilledControls.At(int(PropValue(control, kPropFilledIndex))) : nullptr;
    if (!r || r->window != control) return nullptr;
    if (slot) *slot = s;
    return r;
}

LRESULT CallFilledPrevious(HWND control, UINT msg, WPARAM wp, LPARAM lp) {
    auto previous = reinterpret_cast<WNDPROC>(GetPropA(control, kPropFilledProc));
    // If no procedure was stored, the default window procedure handles the message.
    if (!previous) return DefWindowProcA(control, msg, wp, lp);
    return CallWindowProcA(previous, control, msg, wp, lp);
}

void FillFlat(HWND control, HDC dc, COLORREF colour) {
    RECT client{};
    GetClientRect(control, &client);
    win::Brush brush(CreateSolidBrush(colour));
    if (brush) ::FillRect(dc, &client, brush.get());
}

// Registers `control` with the fill colour; no effect outside a skinned
// window or for a control registered before.
void RegisterFilled(HWND control, COLORREF fill, COLORREF panelColour, int panelAlpha) {
    // Setting the properties lets FilledRecordOf find the record from the window handle alone.
    const int slot = OwnerSlotOf(control);
    WindowSkinRecord* rec = Record(slot);
    if (!rec || !control || rec->FilledControls.IndexOf(control)) return;
    const int index = rec->FilledControls.Register(control);
    FilledControlRecord& r = *rec->FilledControls.At(index);
    r.fillColour = fill;
    r.previousProc = Subclass(control, FilledControlProc);
    SetPropValue(control, kPropFilledIndex, index);
    SetPropValue(control, kPropFilledOwnerSlot, slot);
    SetPropA(control, kPropFilledProc, reinterpret_cast<HANDLE>(r.previousProc));
    // A control with children also becomes a panel with fill flag 0, so its children get skinned.
    // Its own erase stays flat because HandlePanelMessage passes erasing on when FilledRecordOf
    // finds it.
    if (GetWindow(control, GW_CHILD))
        SkinEngine::Instance()->RegisterPanelFill(control, 0, panelColour, panelAlpha, {});
    // The erase flag makes the flat fill show at once.
    InvalidateRect(control, nullptr, TRUE);
}

// --- Containers ---

// See-through backgrounds for the children of a container, as the frame gives
// them to the children of a window: list boxes and buttons draw on nothing,
// edits and statics on the skin under a white wash.
HBRUSH ChildColour(WindowSkinRecord& rec, UINT msg, HDC dc, HWND control) {
    const ControlSkinSettings& cs = ControlSettings();
    // Returning null lets HandlePanelMessage return false, so the container's previous procedure
    // answers the colour message.
    if (!control || !dc || !cs.ControlsSkinEnabled || !cs.TransparentEdits) return nullptr;
    SetTextColor(dc, TextColourOf(control));
    SetBkMode(dc, TRANSPARENT);
    // Plain list boxes and buttons get the hollow stock brush, so the panel shows through them.
    // Owner-drawn list boxes, and list box messages from windows of another class, keep their own
    // colours.
    if (msg == WM_CTLCOLORLISTBOX || msg == WM_CTLCOLORBTN) {
        if (msg == WM_CTLCOLORLISTBOX) {
            const LONG_PTR style = GetWindowLongPtrA(control, GWL_STYLE);
            if (!ClassIs(control, "ListBox") ||
                (style & (LBS_OWNERDRAWFIXED | LBS_OWNERDRAWVARIABLE)))
                return nullptr;
        }
        return static_cast<HBRUSH>(GetStockObject(NULL_BRUSH));
    }
    // The edit inside a combo box keeps the combo's own colours.
    if (msg == WM_CTLCOLOREDIT && ClassIs(GetParent(control), "ComboBox")) return nullptr;
    // The brush is a pattern made from a bitmap of the skin under the control. Both handles are
    // also recorded on the control as properties.
    ControlBrush made;
    made.bitmap = MakeSeeThroughBitmap(control);
    if (made.bitmap) made.brush = win::Brush(CreatePatternBrush(made.bitmap.get()));
    if (!made.brush) return nullptr;
    HBRUSH brush = made.brush.get();
    SetPropA(control, kPropSeeThroughBitmap, made.bitmap.get());
    SetPropA(control, kPropSeeThroughBrush, brush);
    // Replacing the entry frees the pair handed out before.
    rec.ControlBrushes[control] = std::move(made);
    return brush;
}

// Returns the client area in window coordinates. For example, a window at screen (100,50) whose
// client origin is at (108,80) with a 200x150 client gives {8,30,208,180}.
RECT ClientInWindow(HWND hwnd) {
    RECT wr{}, cr{};
    GetWindowRect(hwnd, &wr);
    GetClientRect(hwnd, &cr);
    POINT origin{0, 0};
    ClientToScreen(hwnd, &origin);
    const int dx = origin.x - wr.left, dy = origin.y - wr.top;
    return RECT{dx, dy, dx + cr.right, dy + cr.bottom};
}

// The container's background (the skin, tinted by its fill), then whatever the
// container draws of its own (a group box's frame and caption), copied around
// its children.
void PaintPanel(HWND hwnd, HDC target) {
    const RECT area = ClientInWindow(hwnd);
    ControlCanvas canvas(hwnd, area);
    if (!canvas) return;
    // The GDI+ drawing is flushed into the canvas DC before the previous procedure draws on that
    // DC with GDI, so its frame and caption land on top of the skin.
    canvas.graphics().Flush(gp::FlushIntentionSync);
    CallPrevious(hwnd, WM_PAINT, reinterpret_cast<WPARAM>(canvas.dc()), 0);
    // The result is copied around the container's children, so they are not painted over.
    ClippedWindowDC dc(hwnd, target);
    canvas.CopyTo(dc.get());
}

bool HandlePanelMessage(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp, LRESULT& result) {
    int slot = 0, index = 0;
    PanelRecord* p = FindControlRecord(hwnd, &WindowSkinRecord::Panels, &slot, &index);
    WindowSkinRecord* owner = Record(slot);
    if (!p || !owner) return false;
    // A filled control that is also a container keeps its flat colour.
    const bool filled = FilledRecordOf(hwnd) != nullptr;
    switch (msg) {
        case WM_ERASEBKGND:
            // A filled container's erase is passed down the chain, where FilledControlProc fills
            // it flat.
            if (filled) return false;
            // Nothing is erased, because PaintPanel redraws the whole client area behind the
            // children.
            result = 1;
            return true;
        case WM_PAINT: {
            // A WM_PAINT that carries a DC, and any paint of a filled container, goes to the
            // previous procedure.
            if (filled || wp) return false;
            PAINTSTRUCT ps;
            if (HDC dc = BeginPaint(hwnd, &ps)) {
                PaintPanel(hwnd, dc);
                EndPaint(hwnd, &ps);
            }
            return true;
        }
        case WM_MOVE:
            // Children are included because their see-through backgrounds show the skin at the
            // panel's old position.
            RedrawWindow(hwnd, nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_ALLCHILDREN);
            return false;
        case WM_DRAWITEM:
            if (lp) {
                // The item is copied before painting an owner-drawn button inside the panel in the
                // skin's look. Returning false still lets the previous procedure see the message.
                DRAWITEMSTRUCT item;
                std::memcpy(&item, reinterpret_cast<const void*>(lp), sizeof item);
                PaintOwnerDrawButton(slot, item);
            }
            return false;
        case WM_CTLCOLOREDIT:
        case WM_CTLCOLORSTATIC:
        case WM_CTLCOLORLISTBOX:
        case WM_CTLCOLORBTN:
            if (HBRUSH brush = ChildColour(*owner, msg, reinterpret_cast<HDC>(wp),
                                           reinterpret_cast<HWND>(lp))) {
                result = reinterpret_cast<LRESULT>(brush);
                return true;
            }
            return false;
        case WM_COMMAND:
            // Both notifications let stale see-through children repaint; the message then goes on
            // unchanged.
            RepaintStaleSeeThrough(wp, reinterpret_cast<HWND>(lp));
            return false;
        case WM_NOTIFY:
            RepaintExpandedTree(lp);
            return false;
    }
    return false;
}

HWND NearestSurfaceAncestor(HWND window) {
    // The search starts at the parent, so the window itself never counts; the result is null when
    // no ancestor is marked.
    for (HWND w = GetParent(window); w; w = GetParent(w))
        if (GetPropA(w, kPropIsSurface) == reinterpret_cast<HANDLE>(1)) return w;
    return nullptr;
}

// Registers or updates the button's record as an image button of `kind`;
// returns its index, 0 outside a skinned window.
int TakeImageButton(HWND button, int kind, const std::function<void(ButtonRecord&)>& fill,
                    const Opt<std::string>& tooltip) {
    const int slot = OwnerSlotOf(button);
    WindowSkinRecord* rec = Record(slot);
    if (!rec || !button) return 0;
    // An index of 0 means the button is not registered yet. A button already registered is updated
    // in place, and `fill` replaces its images and layout on every call.
    int index = rec->Buttons.IndexOf(button);
    const bool fresh = index == 0;
    if (fresh) index = rec->Buttons.Register(button);
    ButtonRecord& r = *rec->Buttons.At(index);
    r.kind = kind;
    fill(r);
    if (tooltip.present && !tooltip.value.empty()) {
        // A tooltip that already exists has the text of tool 1 replaced. Otherwise one is created
        // with a tool over the client rectangle as it is now, which does not follow later resizes.
        if (r.tooltip.TooltipWindow()) {
            r.tooltip.TooltipSetToolText(1, tooltip.value.c_str());
        } else {
            RECT client{};
            GetClientRect(button, &client);
            r.tooltip.TooltipCreate(button, false);
            r.tooltip.TooltipAddTool(client, tooltip.value.c_str(), 1);
        }
    }
    // From now on its parent paints it through WM_DRAWITEM.
    const LONG_PTR style = GetWindowLongPtrA(button, GWL_STYLE);
    // The style is forced to owner-draw on every call, keeping the other style bits.
    SetWindowLongPtrA(button, GWL_STYLE, (style & ~LONG_PTR(BS_TYPEMASK)) | BS_OWNERDRAW);
    // Only a new record reads the font, with 12 as the default size, and is subclassed and tagged.
    // Calling again never subclasses the button twice.
    if (fresh) {
        if (r.fontFamily.empty()) {
            const ControlFont font = ReadControlFont(button);
            r.fontFamily = font.family.empty() ? "宋体" : font.family;
            r.fontSize = font.size ? font.size : 12;
            r.fontStyle = font.style;
        }
        r.previousProc = Subclass(button, ButtonProc);
        TagControl(button, slot, index, r.previousProc);
    }
    InvalidateRect(button, nullptr, TRUE);
    return 1;
}

}  // namespace

LRESULT CALLBACK StaticTextProc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp) {
    return HandleOrChain(HandleStaticMessage, hwnd, msg, wp, lp);
}

LRESULT CALLBACK FilledControlProc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp) {
    try {
        // Only an erase that carries a DC is filled; every other message goes to the previous
        // procedure unchanged.
        if (msg == WM_ERASEBKGND && wp) {
            if (const FilledControlRecord* r = FilledRecordOf(hwnd)) {
                FillFlat(hwnd, reinterpret_cast<HDC>(wp), r->fillColour);
                return 1;
            }
        }
    } catch (...) {
        // Nothing may leave a window procedure; the message still goes on.
    }
    return CallFilledPrevious(hwnd, msg, wp, lp);
}

LRESULT CALLBACK PanelProc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp) {
    return HandleOrChain(HandlePanelMessage, hwnd, msg, wp, lp);
}

void SkinStaticTexts(int slot, HWND parent) {
    WindowSkinRecord* rec = InstallingInto(slot, parent);
    if (!rec) return;
    ForEachChild(parent, "Static", [&](HWND c) {
        const LONG_PTR style = GetWindowLongPtrA(c, GWL_STYLE);
        // Controls already registered, and those whose style has all of the bits 0xA set, are
        // skipped.
        if (rec->StaticTexts.IndexOf(c) || (style & 0xA) == 0xA) return;
        const int index = rec->StaticTexts.Register(c);
        StaticTextRecord& r = *rec->StaticTexts.At(index);
        ControlFont font = ReadControlFont(c);
        // The font falls back to the parent's when the control has none, then to the default face
        // and size 12.
        if (font.family.empty()) font = ReadControlFont(parent);
        r.fontFamily = font.family.empty() ? "宋体" : font.family;
        r.fontSize = font.size ? font.size : 12;
        r.fontStyle = font.style;
        // A style with both bits 0x3 set is painted as an icon; every other kind gets glowing
        // text.
        if ((style & 0x3) == 0x3) {
            r.kind = kStaticIcon;
        } else {
            r.kind = kStaticText;
            // Moved onto itself, so that it is laid out and painted afresh.
            RECT at{};
            GetWindowRect(c, &at);
            MapWindowPoints(nullptr, parent, reinterpret_cast<POINT*>(&at), 2);
            SetWindowPos(c, nullptr, at.left, at.top, at.right - at.left, at.bottom - at.top,
                         SWP_NOZORDER | SWP_NOOWNERZORDER);
        }
        r.previousProc = Subclass(c, StaticTextProc);
        TagControl(c, slot, index, r.previousProc);
    });
}

void PaintStaticText(int slot, int index) {
    WindowSkinRecord* owner = Record(slot);
    const StaticTextRecord* r = owner ? owner->StaticTexts.At(index) : nullptr;
    if (!r || !r->window) return;
    HWND control = r->window;
    RECT client{};
    GetClientRect(control, &client);
    ControlCanvas canvas(control, client);
    if (!canvas) return;
    // The ink is always black here and the glow white. The box is shifted and widened by
    // fontSize+10 so the halo is not cut off. For example, a 120x20 client with fontSize 12 gives
    // RectF(-2,2,142,20).
    if (r->kind == kStaticText) {
        GlowString(canvas.graphics(), ControlText(control),
                   gp::RectF(-2, 2, float(client.right + r->fontSize + 10), float(client.bottom)),
                   0x000000, kWhite, 4, r->fontFamily, r->fontStyle, r->fontSize);
    } else if (auto icon = reinterpret_cast<HICON>(SendMessageA(control, STM_GETICON, 0, 0))) {
        // The GDI+ drawing is flushed before GDI draws the icon into the same DC.
        canvas.graphics().Flush(gp::FlushIntentionSync);
        DrawIcon(canvas.dc(), 0, 0, icon);
    }
    ClippedWindowDC dc(control);
    canvas.CopyTo(dc.get());
}

void GlowString(gfx::GfxGraphics& graphics, const std::string& text, const gp::RectF& rect,
                COLORREF textColour, COLORREF glow, int factor, Opt<std::string> family,
                Opt<int> style, Opt<int> size, gp::StringAlignment align,
                gp::StringAlignment lineAlign) {
    // Empty text, or a box with no width or height, draws nothing. A factor below 1 is treated as
    // 1.
    const int w = int(rect.Width), h = int(rect.Height);
    const int c = std::max(factor, 1);
    if (text.empty() || w <= 0 || h <= 0) return;
    const std::string face = family.present ? family.value : "宋体";
    const float em = float(size.present ? size.value : 12);
    gfx::GfxFont font;
    gfx::GfxStringFormat format;
    if (!font.CreateByName(face.c_str(), em, style.value) || !format.Create()) return;
    format.SetAlign(align);
    format.SetLineAlign(lineAlign);
    // `half` uses integer division. With factor 4 it is 2, and the glow is shrunk to a quarter:
    // 142x20 becomes 35x5.
    const float half = float(c / 2);
    const float fw = float(w), fh = float(h);

    // The text in the glow colour, shrunk and stretched back: a blur.
    gfx::GfxBitmap sharp, small, blurred;
    if (!sharp.Create(w, h, PixelFormat32bppARGB)) return;
    {
        gfx::GfxGraphics g;
        gfx::GfxSolidBrush brush;
        if (!g.CreateFromImage(sharp) || !brush.CreateSolidFill(ToArgb(glow, 255))) return;
        g.SetSmoothingMode(gp::SmoothingModeAntiAlias);
        g.SetCompositingQuality(gp::CompositingQualityGammaCorrected);
        g.SetInterpolationMode(gp::InterpolationModeHighQualityBicubic);
        g.SetPixelOffsetMode(gp::PixelOffsetModeNone);
        g.DrawString(text.c_str(), font, brush, gp::RectF(half, half, half + fw, half + fh),
                     &format);
    }
    // Each side is at least 1 pixel, so a short box still scales.
    const int sw = std::max(w / c, 1), sh = std::max(h / c, 1);
    if (!small.Create(sw, sh, PixelFormat32bppARGB)) return;
    {
        gfx::GfxGraphics g;
        if (!g.CreateFromImage(small)) return;
        g.SetInterpolationMode(gp::InterpolationModeHighQualityBicubic);
        g.SetCompositingQuality(gp::CompositingQualityHighQuality);
        g.SetPixelOffsetMode(gp::PixelOffsetModeNone);
        g.DrawImageRect(sharp, 0, 0, float(sw), float(sh));
    }
    if (!blurred.Create(w, h, PixelFormat32bppARGB)) return;
    {
        gfx::GfxGraphics g;
        gfx::GfxSolidBrush halo;
        if (!g.CreateFromImage(blurred) || !halo.CreateSolidFill(ToArgb(glow, 60))) return;
        g.SetCompositingQuality(gp::CompositingQualityGammaCorrected);
        g.SetInterpolationMode(gp::InterpolationModeHighQualityBicubic);
        g.SetSmoothingMode(gp::SmoothingModeAntiAlias);
        g.DrawImageRect(small, 0, 0, fw, fh);
        // A thin halo: the text once more a pixel off on each side.
        const float y = 0.7f * float(c);
        for (const gp::PointF& at : {gp::PointF{half - 1, y}, gp::PointF{half + 1, y},
                                     gp::PointF{half, y - 1}, gp::PointF{half, y + 1}})
            g.DrawString(text.c_str(), font, halo, gp::RectF(at.X, at.Y, fw, fh), &format);
    }
    gfx::GfxSolidBrush ink;
    if (!ink.CreateSolidFill(ToArgb(textColour, 255))) return;
    // The glow bitmap is placed half a factor left and 0.6·c up (2 and 2.4 at factor 4), then the
    // sharp ink goes on top. Any earlier failure returns before anything reaches `graphics`.
    graphics.SetSmoothingMode(gp::SmoothingModeAntiAlias);
    graphics.DrawImageRect(blurred, rect.X - half, rect.Y - 0.6f * float(c), fw, fh);
    graphics.DrawString(text.c_str(), font, ink, gp::RectF(rect.X, rect.Y, fw, fh), &format);
}

void SkinToolbars(int slot, HWND parent) {
    if (!Record(slot) || !parent) return;
    // Toolbars are filled with the button-face colour, and panel colour and alpha are 0.
    ForEachChild(parent, TOOLBARCLASSNAMEA,
                 [](HWND c) { RegisterFilled(c, GetSysColor(COLOR_BTNFACE), 0, 0); });
}

void SkinEngine::AddFilledControl(HWND control, Opt<COLORREF> fill, COLORREF panelColour,
                                  int panelAlpha) {
    // Without a fill colour, the system button-face colour is used.
    RegisterFilled(control, fill.present ? fill.value : GetSysColor(COLOR_BTNFACE), panelColour,
                   panelAlpha);
}

void SkinEngine::RegisterPanelFill(HWND container, Opt<int> fillFlag, COLORREF colour,
                                   Opt<int> alpha, Opt<INT_PTR> extra) {
    const int slot = OwnerSlotOf(container);
    WindowSkinRecord* rec = Record(slot);
    // A container already registered as a panel is left as it is.
    if (!rec || !container || PanelIndexOf(slot, container) >= 1) return;
    const int index = rec->Panels.Register(container);
    {
        PanelRecord& p = *rec->Panels.At(index);
        p.fillColour = colour;
        // The alpha is masked to 0–255, so 300 becomes 44; the default 255 is fully opaque.
        p.fillAlpha = (alpha.present ? alpha.value : 255) & 0xFF;
        p.extra = extra.present ? extra.value : 0;
        p.fillFlag = fillFlag.present ? fillFlag.value : 1;
        // A Button whose style has bit 0x4 set is marked as a group box and keeps its own font for
        // the caption.
        if (ClassIs(container, "Button") && (GetWindowLongPtrA(container, GWL_STYLE) & 0x4)) {
            p.groupBox = 1;
            const ControlFont font = ReadControlFont(container);
            p.fontFamily = font.family;
            p.fontSize = font.size;
            p.fontStyle = font.style;
        }
    }
    // The container's children are skinned before the container itself is subclassed.
    InstallControlSkins(slot, container);
    // The installers may have grown other lists, never this one.
    PanelRecord& p = *rec->Panels.At(index);
    p.subclassed = 1;
    p.previousProc = Subclass(container, PanelProc);
    TagControl(container, slot, index, p.previousProc);
    // Records the nearest marked ancestor, or null when there is none.
    SetPropA(container, kPropSurfaceOf, NearestSurfaceAncestor(container));
    InvalidateRect(container, nullptr, TRUE);
}

void SkinEngine::SetPanelAlpha(HWND container, int alpha) {
    const int slot = OwnerSlotOf(container);
    const int index = PanelIndexOf(slot, container);
    // A control that is not a registered panel is ignored.
    if (slot < 1 || index < 1) return;
    PanelRecord& p = *Record(slot)->Panels.At(index);
    // A panel with fill colour 0 has no tint, so its alpha stays unchanged.
    if (p.fillColour == 0) return;
    p.fillAlpha = alpha & 0xFF;
    // The controls inside are painted over the panel's tint too.
    RedrawWindow(container, nullptr, nullptr, RDW_INVALIDATE | RDW_ALLCHILDREN);
}

int SkinEngine::SetImageButton(HWND button, std::span<const unsigned char> image, int layout,
                               Opt<std::string> tooltip) {
    // The bytes are copied before the lambda runs, so the record owns its image. The button's text
    // is read at the time of the call.
    const Bytes copy(image.begin(), image.end());
    return TakeImageButton(
        button, kImageButton,
        [&](ButtonRecord& r) {
            r.image = copy;
            r.layout = layout;
            r.text = ControlText(button);
        },
        tooltip);
}

int SkinEngine::SetImageSetButton(HWND button, std::span<const unsigned char> normal,
                                  Opt<Bytes> hot, Opt<Bytes> pressed, Opt<Bytes> disabled,
                                  Opt<std::string> tooltip) {
    // Only the normal image comes from a span and is copied; the hot, pressed and disabled images
    // are taken from their Opt values as given.
    const Bytes copy(normal.begin(), normal.end());
    return TakeImageButton(
        button, kImageSetButton,
        [&](ButtonRecord& r) {
            r.image = copy;
            r.hotImage = hot.value;
            r.pressedImage = pressed.value;
            r.disabledImage = disabled.value;
        },
        tooltip);
}

}  // namespace skin
