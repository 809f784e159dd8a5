#include "skin/controls/buttons.h"

#include <string>

#include "assets/pictures.h"
#include "skin/controls/painting.h"
#include "skin/controls/primitives.h"
#include "skin/picture_cache.h"
#include "skin/controls/subclass.h"

namespace skin {
namespace {

namespace gp = Gdiplus;

constexpr COLORREF kWhite = 0xFFFFFF;
constexpr COLORREF kBlack = 0x000000;
constexpr COLORREF kSilver = 0xC0C0C0;
constexpr COLORREF kGrey = 0x808080;
// The glow of focused buttons and hot boxes keeps the skin's first accent,
// whatever accent the program sets.
constexpr COLORREF kGlow = 0x00DDCA22;
constexpr int kBoxSide = 13;

bool Has(UINT state, UINT bit) { return (state | bit) == state; }
COLORREF Accent() { return ControlSettings().AccentColour; }
gp::ARGB C(COLORREF colour, int alpha) { return ToArgb(colour, alpha); }

ButtonRecord* ButtonOf(HWND button) {
    return FindControlRecord(button, &WindowSkinRecord::Buttons);
}

TextStyle TextOf(const ButtonRecord& r, HWND button, gp::StringAlignment align) {
    TextStyle t;
    t.family = r.fontFamily;
    t.size = float(r.fontSize);
    t.style = r.fontStyle;
    t.colour = TextColourOf(button);
    t.align = align;
    t.lineAlign = gp::StringAlignmentCenter;
    return t;
}

// The silver panel of a disabled check or radio box.
void PaintDisabledBox(gfx::GfxGraphics& g, float L, float T, float W, float H) {
    FillSolid(g, RectPath(L, T, W, H), C(kSilver, 255));
    Stroke(g, RoundPath(L, T, W - 1, H - 1, 5), C(kBlack, 80));
}

// Check and radio boxes are painted from their own procedure, where no state
// tells of a disabled window: the window itself is asked.
UINT WithEnabledState(HWND button, UINT state) {
    return IsWindowEnabled(button) ? state : state | kStateDisabled;
}

void PaintByKind(HWND button, int kind, UINT state) {
    if (kind == kRadioButton)
        PaintRadioButton(button, state);
    else
        PaintCheckBox(button, state);
}

bool IsBox(int kind) { return kind == kRadioButton || kind == kCheckBox; }

// Messages after which the system's button procedure may have drawn its own
// look over a check or radio box: the skin paints again once it is done.
bool RedrawsItself(UINT msg, WPARAM wp) {
    switch (msg) {
        case WM_LBUTTONUP:
        case WM_SETFOCUS:
        case WM_KILLFOCUS:
        case WM_ENABLE:
        case WM_SETTEXT:
        case WM_UPDATEUISTATE:
        case WM_CAPTURECHANGED:
        case BM_SETSTATE:
        case BM_SETSTYLE:
            return true;
        case WM_KEYUP:
            return wp == VK_SPACE;
    }
    return false;
}

// Handles what the button procedure consumes or paints after chaining; false
// leaves the message to the previous procedure.
bool HandleButtonMessage(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp, LRESULT& result) {
    int slot = 0, index = 0;
    ButtonRecord* r = FindControlRecord(hwnd, &WindowSkinRecord::Buttons, &slot, &index);
    WindowSkinRecord* owner = Record(slot);
    if (!r || !owner) return false;
    const int kind = r->kind;
    switch (msg) {
        case WM_MOUSEMOVE:
            if (HoverEntered(*owner, hwnd, index, kHoverButtons)) RepaintButton(hwnd, 0, true);
            HoverSettled(slot, kHoverButtons);
            return false;
        case WM_MOUSELEAVE:
            owner->HoverIndex = 0;
            RepaintButton(hwnd, r->focused ? kStateFocus : 0, false);
            return false;
        case WM_MOVE:
            InvalidateRect(hwnd, nullptr, TRUE);
            return false;
        case WM_KEYDOWN:
            if (wp != VK_SPACE) return false;
            [[fallthrough]];
        case WM_LBUTTONDOWN:
        case BM_SETCHECK:
            if (!IsBox(kind)) return false;
            CallPrevious(hwnd, msg, wp, lp);
            PaintByKind(hwnd, kind, kind == kRadioButton ? kStatePressed : 0);
            result = DefWindowProcA(hwnd, msg, wp, lp);
            return true;
        case WM_PAINT:
            if (!IsBox(kind)) return false;
            {
                PAINTSTRUCT ps;
                BeginPaint(hwnd, &ps);
                PaintByKind(hwnd, kind, 0);
                EndPaint(hwnd, &ps);
            }
            result = DefWindowProcA(hwnd, msg, wp, lp);
            return true;
        case WM_ERASEBKGND: {
            auto dc = reinterpret_cast<HDC>(wp);
            SetBkMode(dc, TRANSPARENT);
            result = LRESULT(SetTextColor(dc, TextColourOf(hwnd)));
            return true;
        }
        case WM_NCPAINT:
            result = 1;
            return true;
        case WM_LBUTTONDBLCLK:
            result = 0;
            return true;
        case WM_SETFOCUS:
            r->focused = 1;
            break;
        case WM_KILLFOCUS:
            r->focused = 0;
            break;
        case WM_SETTEXT:
            r->text = lp ? reinterpret_cast<const char*>(lp) : "";
            break;
        case BM_SETSTYLE:
            // The dialog manager marks the default button BS_DEFPUSHBUTTON as
            // the focus moves: a skinned push button stays owner-drawn.
            if (IsBox(kind)) break;
            result = CallPrevious(hwnd, msg, (wp & ~WPARAM(BS_TYPEMASK)) | BS_OWNERDRAW, lp);
            return true;
    }
    if (msg == WM_LBUTTONUP) owner->HoverIndex = 0;
    if (IsBox(kind) && RedrawsItself(msg, wp)) {
        result = CallPrevious(hwnd, msg, wp, lp);
        if (IsWindow(hwnd)) PaintByKind(hwnd, kind, 0);
        return true;
    }
    return false;
}

}  // namespace

LRESULT CALLBACK ButtonProc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp) {
    return HandleOrChain(HandleButtonMessage, hwnd, msg, wp, lp);
}

void PaintOwnerDrawButton(int slot, DRAWITEMSTRUCT item) {
    if (item.CtlType != ODT_BUTTON) return;
    const int index = int(PropValue(item.hwndItem, kPropSlot));
    WindowSkinRecord* owner = Record(slot);
    if (index <= 0 || !owner) return;
    const ButtonRecord* r = owner->Buttons.At(index);
    if (!r || r->window != item.hwndItem) return;
    switch (r->kind) {
        case kImageButton:
            PaintImageButton(item.hwndItem, item.hDC, item.itemState, item.rcItem);
            break;
        case kPushButton:
            PaintPushButton(item.hwndItem, item.hDC, item.itemState, item.rcItem);
            break;
        case kImageSetButton:
            PaintImageSetButton(item.hwndItem, item.hDC, item.itemState, item.rcItem);
            break;
    }
}

void RepaintButton(HWND button, UINT state, bool hot) {
    const ButtonRecord* r = ButtonOf(button);
    if (!r) return;
    if (hot) state |= kStateHot;
    // A disabled button keeps its disabled look whatever the mouse does.
    if (!IsWindowEnabled(button)) state |= kStateDisabled;
    const int kind = r->kind;
    if (IsBox(kind)) {
        PaintByKind(button, kind, state);
        return;
    }
    win::WindowDc dc(button);
    RECT rect{};
    GetClientRect(button, &rect);
    if (!dc) return;
    if (kind == kImageButton)
        PaintImageButton(button, dc.get(), state, rect);
    else if (kind == kPushButton)
        PaintPushButton(button, dc.get(), state, rect);
    else if (kind == kImageSetButton)
        PaintImageSetButton(button, dc.get(), state, rect);
}

void PaintPushButton(HWND button, HDC dc, UINT state, const RECT& rect) {
    const ButtonRecord* r = ButtonOf(button);
    if (!r || !dc) return;
    const float L = float(rect.left), T = float(rect.top);
    const float W = float(rect.right - rect.left), H = float(rect.bottom - rect.top);
    const TextStyle text = TextOf(*r, button, gp::StringAlignmentCenter);
    const std::string label = r->text;
    ControlCanvas canvas(button, rect);
    if (!canvas) return;
    gfx::GfxGraphics& g = canvas.graphics();
    const COLORREF accent = Accent();
    const gfx::GfxPath body = RoundPath(L, T, W - 1, H - 1, 5);
    FillSolid(g, body, C(kWhite, 120));
    if (Has(state, kStateDisabled)) {
        FillSolid(g, RectPath(L, T, W, H), C(kSilver, 255));
        Stroke(g, body, C(kBlack, 80));
    } else {
        FillGradient(g, body, {L, T}, {L, T + H - 1}, C(kWhite, 0), C(kGrey, 60));
        gfx::GfxPath gloss;
        if (gloss.Create()) {
            AddTabOutline(gloss, int(L), int(T), int(W - 1), int(H * 0.5f), 5);
            FillGradient(g, gloss, {L, T}, {L, T + H * 0.5f}, C(kWhite, 50), C(kWhite, 10));
        }
        // Hot before focused: a hot focused button shows no glow.
        if (Has(state, kStateHot)) {
            FillGradient(g, body, {L, T}, {L, T + H - 1}, C(accent, 60), C(accent, 10));
            Stroke(g, body, C(accent, 255));
        } else if (Has(state, kStateFocus)) {
            DrawGlow(g, body, 3, kGlow, 120);
            Stroke(g, body, C(kBlack, 70));
        } else {
            Stroke(g, body, C(kBlack, 120));
        }
        if (Has(state, kStatePressed))
            FillGradient(g, RoundPath(L + 2, T + 2, W - 3, H - 3, 5), {2, 2}, {2, H - 2},
                         C(accent, 60), C(kWhite, 100));
    }
    DrawLabel(g, label, text, {0, 2, W, H});
    // The DC is the caller's: it is only drawn into, never released here.
    canvas.CopyTo(dc);
}

void PaintCheckBox(HWND button, UINT state) {
    const ButtonRecord* r = ButtonOf(button);
    if (!r) return;
    state = WithEnabledState(button, state);
    RECT rect{};
    GetClientRect(button, &rect);
    const float L = float(rect.left), T = float(rect.top);
    const float W = float(rect.right - rect.left), H = float(rect.bottom - rect.top);
    const float c = float(rect.top + (rect.bottom - rect.top - kBoxSide) / 2);
    const TextStyle text = TextOf(*r, button, gp::StringAlignmentNear);
    const std::string label = r->text;
    const bool checked = SendMessageA(button, BM_GETCHECK, 0, 0) == BST_CHECKED;
    ControlCanvas canvas(button, rect);
    if (!canvas) return;
    gfx::GfxGraphics& g = canvas.graphics();
    if (Has(state, kStateDisabled)) {
        PaintDisabledBox(g, L, T, W, H);
    } else {
        DrawPicture(g, assets::ImgCheckOff, L, c);
        if (checked) DrawPicture(g, assets::ImgCheckOn, L, c);
        if (Has(state, kStateHot)) {
            const float y = float(rect.top + (rect.bottom - rect.top - 12) / 2 + 1);
            const gfx::GfxPath box = RectPath(L, c, kBoxSide, kBoxSide);
            FillGradient(g, box, {L + 3, y}, {L + 11, y + 11}, C(Accent(), 100), C(kBlack, 0));
            DrawGlow(g, box, 2, kGlow, 30);
        }
    }
    DrawLabel(g, label, text, {L + 17, 2, W - 19, H});
    win::WindowDc dc(button);
    canvas.CopyTo(dc.get());
}

void PaintRadioButton(HWND button, UINT state) {
    const ButtonRecord* r = ButtonOf(button);
    if (!r) return;
    state = WithEnabledState(button, state);
    RECT rect{};
    GetClientRect(button, &rect);
    const float L = float(rect.left), T = float(rect.top);
    const float W = float(rect.right - rect.left), H = float(rect.bottom - rect.top);
    const float y0 = float(rect.top + (rect.bottom - rect.top - 12) / 2);
    const TextStyle text = TextOf(*r, button, gp::StringAlignmentNear);
    const std::string label = r->text;
    const bool checked = SendMessageA(button, BM_GETCHECK, 0, 0) == BST_CHECKED;
    ControlCanvas canvas(button, rect);
    if (!canvas) return;
    gfx::GfxGraphics& g = canvas.graphics();
    g.SetSmoothingMode(gp::SmoothingModeAntiAlias);
    if (Has(state, kStateDisabled)) {
        PaintDisabledBox(g, L, T, W, H);
    } else {
        gfx::GfxPen ring;
        if (ring.Create(C(kBlack, 200), 1)) g.DrawEllipse(ring, L + 2, y0, 12, 12);
        gfx::GfxPath face;
        if (face.Create())
            face.AddEllipse(L + 3, float(rect.top + (rect.bottom - rect.top - 11) / 2 + 1), 9, 9);
        Stroke(g, face, C(kWhite, 255));
        FillSolid(g, face, C(kWhite, 255));
        FillGradient(g, face, {L + 3, y0 + 1}, {L + 10, y0 + 11}, C(kBlack, 100), C(kBlack, 0));
        if (Has(state, kStateHot)) {
            FillGradient(g, face, {L + 3, y0 + 1}, {L + 11, y0 + 12}, C(Accent(), 100),
                         C(kBlack, 0));
            DrawGlow(g, face, 2, kGlow, 30);
        }
    }
    if (checked) {
        gfx::GfxPath dot;
        if (dot.Create()) dot.AddEllipse(L + 5, y0 + 3, 6, 6);
        Stroke(g, dot, C(kBlack, 200));
        gfx::GfxPathBrush fill;
        if (fill.CreateFromPath(dot)) {
            fill.SetCenterColor(C(kWhite, 100));
            fill.SetSurroundColors({C(0x808000, 255)});
            g.FillPath(fill, dot);
        }
    }
    DrawLabel(g, label, text, {L + 18, 2, W, H});
    win::WindowDc dc(button);
    canvas.CopyTo(dc.get());
}

void PaintImageButton(HWND button, HDC dc, UINT state, const RECT& rect) {
    const ButtonRecord* r = ButtonOf(button);
    if (!r || !dc) return;
    const float L = float(rect.left), T = float(rect.top);
    const float W = float(rect.right - rect.left), H = float(rect.bottom - rect.top);
    RECT client{};
    GetClientRect(button, &client);
    const float cw = float(client.right), ch = float(client.bottom);
    const Bytes image = r->image;
    const std::string label = r->text;
    const int layout = r->layout;
    TextStyle text = TextOf(*r, button, gp::StringAlignmentNear);
    const float fontSize = float(r->fontSize);
    ControlCanvas canvas(button, rect);
    if (!canvas) return;
    gfx::GfxGraphics& g = canvas.graphics();

    if (Has(state, kStateDisabled)) {
        FillGradient(g, RoundPath(L + 2, T + 2, W - 6, H - 6, 5), {1, 1}, {1, H}, C(kGrey, 50),
                     C(kWhite, 0));
    } else if (Has(state, kStateHot)) {
        FillGradient(g, RoundPath(L + 2, T + 1, W - 5, H - 4, 2), {L + 1, T + 1},
                     {L + 1, T + H - 4}, C(kWhite, 50), C(kWhite, 40));
        gfx::GfxLinearBrush sheen;
        if (sheen.Create({L + 1, H - 4}, {W - 1, H - 4}, C(kWhite, 10), C(kWhite, 255))) {
            sheen.SetLinearBlend(0.5f, 0.8f);
            gfx::GfxPen line;
            if (line.CreateFromBrush(sheen, 2)) g.DrawLine(line, L + 1, H - 4, W - 1, H - 4);
        }
    } else if (Has(state, kStateFocus)) {
        FillGradient(g, RoundPath(L + 2, T + 2, W - 5, H - 5, 2), {2, 3}, {2, H}, C(kWhite, 60),
                     C(kWhite, 50));
        Stroke(g, RoundPath(L, T, W - 2, H - 2, 5), C(kBlack, 60));
        Stroke(g, RoundPath(L + 1, T + 1, W - 4, H - 4, 5), C(kWhite, 120));
    }

    const std::shared_ptr<gfx::GfxImage> decoded = DecodedPicture(image);
    const bool hasImage = decoded != nullptr;
    if (layout != 0 && hasImage) {
        const float z = float(int(ch * 0.8f));
        if (!label.empty()) {
            g.DrawImageRect(*decoded, 3, float(int(H - z) / 2), z, z);
            DrawLabel(g, label, text, {z + 5, 2, cw - z - 7, ch});
        } else {
            g.DrawImageRect(*decoded, float(int(W - z) / 2), float(int(H - z) / 2), z, z);
        }
    } else if (layout != 0) {
        text.align = gp::StringAlignmentCenter;
        DrawLabel(g, label, text, {0, 0, W, H});
    } else {
        const float z = float(int((H - fontSize - 2) * 0.8f));
        if (hasImage && z > 0) g.DrawImageRect(*decoded, float(int(W - z) / 2), H * 0.05f, z, z);
        text.align = gp::StringAlignmentCenter;
        text.lineAlign = gp::StringAlignmentNear;
        text.ellipsis = true;
        DrawLabel(g, label, text, {0, z + H * 0.05f + 2, W, H - z});
    }
    canvas.CopyTo(dc);
}

void PaintImageSetButton(HWND button, HDC dc, UINT state, const RECT& rect) {
    const ButtonRecord* r = ButtonOf(button);
    if (!r || !dc) return;
    const Bytes* own = &r->image;
    int look = 0;  // 1 disabled, 2 hot, 3 pressed
    if (Has(state, kStateDisabled)) {
        own = &r->disabledImage;
        look = 1;
    } else if (Has(state, kStateHot)) {
        own = &r->hotImage;
        look = 2;
    } else if (Has(state, kStatePressed)) {
        own = &r->pressedImage;
        look = 3;
    }
    const Bytes picture = *own;
    const Bytes normal = r->image;
    ControlCanvas canvas(button, rect);
    if (!canvas) return;
    gfx::GfxGraphics& g = canvas.graphics();
    if (!DrawPicture(g, picture, 2, 2) && look != 0) {
        const SIZE size = PictureSize(normal);
        const float w = float(size.cx), h = float(size.cy);
        const COLORREF accent = Accent();
        if (look == 1) {
            const gfx::GfxPath frame = RoundPath(0, 0, w + 2, h + 2, 5);
            Stroke(g, frame, C(kBlack, 80));
            FillGradient(g, frame, {0, 0}, {0, h + 2}, C(kWhite, 60), C(kBlack, 100));
        } else {
            const gfx::GfxPath frame = RoundPath(0, 0, w + 3, h + 3, 3);
            Stroke(g, frame, C(accent, 250));
            if (look == 2)
                FillGradient(g, frame, {0, 0}, {0, h + 3}, C(kWhite, 120), C(accent, 100));
            else
                FillGradient(g, frame, {0, 0}, {0, h + 3}, C(kBlack, 60), C(kWhite, 100));
        }
        DrawPicture(g, normal, 2, 2);
    }
    canvas.CopyTo(dc);
}

}  // namespace skin
