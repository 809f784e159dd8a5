#include "skin/controls/buttons.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <optional>
#include <string>

#include "assets/pictures.h"
#include "skin/colours.h"
#include "skin/controls/control_look.h"
#include "skin/controls/control_scale.h"
#include "skin/controls/primitives.h"
#include "skin/controls/subclass.h"
#include "skin/picture_cache.h"
#include "win/text.h"

namespace skin {
namespace {

namespace gp = Gdiplus;

// The glow of focused buttons and hot boxes keeps the skin's first accent,
// whatever accent the program sets.
constexpr COLORREF kGlow = kDefaultAccent;
constexpr int kBoxSide = 13;  // the check-box pictures
constexpr int kRadioSide = 12;
constexpr int kCorner = 5;
constexpr float kCheckLabelX = 17;
constexpr float kRadioLabelX = 18;
constexpr float kLabelTop = 2;

bool Has(UINT state, UINT bit) { return (state | bit) == state; }
COLORREF Accent() { return ControlSettings().AccentColour; }
gp::ARGB C(COLORREF colour, int alpha) { return ToArgb(colour, alpha); }

const ButtonRecord* ButtonOf(HWND button) {
    return FindControlRecord(button, &WindowSkinRecord::Buttons);
}

bool IsBox(ButtonKind kind) { return kind == ButtonKind::Radio || kind == ButtonKind::CheckBox; }

TextStyle TextOf(const ButtonRecord& r, gp::StringAlignment align, COLORREF ink) {
    TextStyle t;
    t.family = r.fontFamily;
    // The font was made for the window's DPI; the figures are drawn at 96.
    t.size = ControlScale::Of(r.window).Down(float(r.fontSize));
    t.style = r.fontStyle;
    t.colour = ink;
    t.align = align;
    t.lineAlign = gp::StringAlignmentCenter;
    return t;
}

// Left, top, width and height of the rectangle being painted.
struct Box {
    float L, T, W, H;
    explicit Box(const RECT& r)
        : L(float(r.left)),
          T(float(r.top)),
          W(float(r.right - r.left)),
          H(float(r.bottom - r.top)) {}
};

// The top of a square of `side` centred in the rectangle's height.
float CentredTop(const RECT& rect, int side) {
    return float(rect.top + (rect.bottom - rect.top - side) / 2);
}

// The state bits a look depends on; others (ODS_DEFAULT, ODS_NOACCEL...), and
// anything besides disabled on a disabled button, must not make a second
// copy of the same face.
UINT LookOf(UINT state) {
    if (Has(state, kStateDisabled)) return kStateDisabled;
    return state & (kStatePressed | kStateFocus | kStateHot);
}

// What every button face shows besides its state: text, colour, font, accent.
LayerKey FaceKey(const ButtonRecord& r, UINT state, const RECT& rect) {
    LayerKey key;
    key.Add(std::uint64_t(state))
        .Add(std::uint64_t(std::int64_t(rect.left)) << 32 | std::uint32_t(rect.top))
        .Add(r.text)
        .Add(std::uint64_t(TextColourOf(r.window)))
        .Add(r.fontFamily)
        .Add(std::uint64_t(r.fontSize) << 32 | std::uint32_t(r.fontStyle))
        .Add(std::uint64_t(Accent()))
        .Add(std::uint64_t(ControlScale::Of(r.window).dpi()));
    return key;
}

// The kept face number `faceIndex` for `key`, drawn by draw(graphics, the
// rectangle in 96-DPI lengths) over the skin behind the control when it is
// not kept yet (or the skin changed), copied to (0, 0) of `target`.
template <class Draw>
void CopyKeptFace(const ButtonRecord& r, int faceIndex, const RECT& rect, LayerKey key, HDC target,
                  Draw draw) {
    ButtonLayers& layers = r.layers;
    layers.around.Update(r.window, false);
    const std::optional<std::uint64_t> behind =
        CopyBackgroundBehind(r.window, rect, layers.behind, layers.around);
    if (!behind) return;
    const int w = rect.right - rect.left, h = rect.bottom - rect.top;
    HDC face =
        layers.faces[size_t(faceIndex)].Get(w, h, key.Add(*behind).value(), [&](HDC dc, int, int) {
            BitBlt(dc, 0, 0, w, h, layers.behind.dc(), 0, 0, SRCCOPY);
            gfx::GfxGraphics g;
            if (!g.CreateFromHDC(dc)) return;
            const ControlScale scale = ControlScale::Of(r.window);
            scale.Apply(g, w, h);
            draw(g, scale.Down(rect));
            g.Flush(gp::FlushIntentionSync);
            SnapToLook(dc);
        });
    if (face) BitBlt(target, 0, 0, w, h, face, 0, 0, SRCCOPY);
}

// The canvas's graphics drawing 96-DPI lengths at the button's DPI; the
// rectangle in those lengths.
RECT ScaledCanvas(const ButtonRecord& r, ControlCanvas& canvas, const RECT& rect) {
    const ControlScale scale = ControlScale::Of(r.window);
    scale.Apply(canvas.graphics(), canvas.width(), canvas.height());
    return scale.Down(rect);
}

// The colours of a push button's face and of the frames of image buttons:
// the light look's whites and blacks, or the dark look's face, sheens and
// lines (its washes darken).
struct FaceColours {
    gp::ARGB body, disabledBody, disabledLine, shadeFrom, shadeTo, glossFrom, glossTo;
    gp::ARGB line, focusLine, pressedTo;
    COLORREF sheen, shadow;
    COLORREF behind;  // what the label is read against
};

FaceColours FaceColoursOf(const LookColours& look) {
    if (look.look == Look::Light)
        return {C(kWhite, 120), C(kSilver, 255), C(kBlack, 80),  C(kWhite, 0),  C(kGrey, 60),
                C(kWhite, 50),  C(kWhite, 10),   C(kBlack, 120), C(kBlack, 70), C(kWhite, 100),
                kWhite,         kBlack,          kWhite};
    // Nearly opaque: whatever picture lies behind, the label reads on the face.
    return {C(look.face, 235),  C(look.face, 255),    C(look.grayInk, 80),
            C(look.light, 0),   C(look.shade, 60),    C(look.light, 50),
            C(look.light, 10),  C(look.grayInk, 120), C(look.grayInk, 70),
            C(look.shade, 100), look.light,           look.shade,
            look.face};
}

// The label's ink on a face: the dark look greys a disabled one.
COLORREF FaceInk(const ButtonRecord& r, UINT state, const FaceColours& f) {
    const LookColours& look = CurrentLook();
    if (look.look != Look::Light && Has(state, kStateDisabled)) return look.grayInk;
    return InkOver(r.window, f.behind, look.faceInk);
}

void DrawPushFace(gfx::GfxGraphics& g, const ButtonRecord& r, UINT state, const RECT& rect) {
    const Box b(rect);
    const COLORREF accent = Accent();
    const FaceColours f = FaceColoursOf(CurrentLook());
    const gfx::GfxPath body = RoundPath(b.L, b.T, b.W - 1, b.H - 1, kCorner);
    FillSolid(g, body, f.body);
    if (Has(state, kStateDisabled)) {
        FillSolid(g, RectPath(b.L, b.T, b.W, b.H), f.disabledBody);
        Stroke(g, body, f.disabledLine);
    } else {
        FillGradient(g, body, {b.L, b.T}, {b.L, b.T + b.H - 1}, f.shadeFrom, f.shadeTo);
        gfx::GfxPath gloss;
        if (gloss.Create()) {
            AddTabOutline(gloss, int(b.L), int(b.T), int(b.W - 1), int(b.H * 0.5f), kCorner);
            FillGradient(g, gloss, {b.L, b.T}, {b.L, b.T + b.H * 0.5f}, f.glossFrom, f.glossTo);
        }
        // Hot before focused: a hot focused button shows no glow.
        if (Has(state, kStateHot)) {
            FillGradient(g, body, {b.L, b.T}, {b.L, b.T + b.H - 1}, C(accent, 60), C(accent, 10));
            Stroke(g, body, C(accent, 255));
        } else if (Has(state, kStateFocus)) {
            DrawGlow(g, body, 3, kGlow, 120);
            Stroke(g, body, f.focusLine);
        } else {
            Stroke(g, body, f.line);
        }
        if (Has(state, kStatePressed))
            FillGradient(g, RoundPath(b.L + 2, b.T + 2, b.W - 3, b.H - 3, kCorner), {2, 2},
                         {2, b.H - 2}, C(accent, 60), f.pressedTo);
    }
    DrawLabel(g, r.text, TextOf(r, gp::StringAlignmentCenter, FaceInk(r, state, f)),
              {0, kLabelTop, b.W, b.H});
}

// High contrast: the face flat, its edge a line (the highlight's under the
// mouse), pressed in the highlight, the focus dotted inside.
void DrawFlatPushFace(gfx::GfxGraphics& g, const ButtonRecord& r, UINT state, const RECT& rect) {
    const LookColours& look = CurrentLook();
    const Box b(rect);
    DrawExact(g);
    const bool disabled = Has(state, kStateDisabled);
    const bool pressed = !disabled && Has(state, kStatePressed);
    const bool hot = !disabled && Has(state, kStateHot);
    FlatRect(g, b.L, b.T, b.W, b.H, pressed ? look.highlight : look.face);
    FlatOutline(g, b.L, b.T, b.W, b.H,
                disabled ? look.grayInk
                : hot    ? look.highlight
                         : look.faceInk,
                hot ? 2.f : 1.f);
    const COLORREF ink = disabled ? look.grayInk : pressed ? look.highlightInk : look.faceInk;
    if (!disabled && Has(state, kStateFocus)) FocusMark(g, b.L + 3, b.T + 3, b.W - 6, b.H - 6, ink);
    DrawLabel(g, r.text, TextOf(r, gp::StringAlignmentCenter, ink), {0, kLabelTop, b.W, b.H});
}

void DrawPushIn(gfx::GfxGraphics& g, const ButtonRecord& r, UINT state, const RECT& rect) {
    if (FlatLook())
        DrawFlatPushFace(g, r, state, rect);
    else
        DrawPushFace(g, r, state, rect);
}

// A face per look a user meets in turn, so that hovering, pressing and
// focusing only copy.
int PushFaceSlot(UINT look) {
    if (Has(look, kStateDisabled)) return 0;
    if (Has(look, kStatePressed)) return 1;
    if (Has(look, kStateHot)) return 2;
    if (Has(look, kStateFocus)) return 3;
    return 4;
}

void PaintPush(const ButtonRecord& r, HDC dc, UINT state, const RECT& rect, PaintFrom from) {
    if (!dc) return;
    if (from == PaintFrom::KeptLayers) {
        const UINT look = LookOf(state);
        CopyKeptFace(r, PushFaceSlot(look), rect, FaceKey(r, look, rect), dc,
                     [&](gfx::GfxGraphics& g, const RECT& at) { DrawPushIn(g, r, look, at); });
        return;
    }
    ControlCanvas canvas(r.window, rect);
    if (!canvas) return;
    DrawPushIn(canvas.graphics(), r, state, ScaledCanvas(r, canvas, rect));
    // The DC is the caller's: it is only drawn into, never released here.
    canvas.CopyTo(dc);
}

// The silver panel of a disabled check or radio box.
void PaintDisabledBox(gfx::GfxGraphics& g, const Box& b) {
    const FaceColours f = FaceColoursOf(CurrentLook());
    FillSolid(g, RectPath(b.L, b.T, b.W, b.H), f.disabledBody);
    Stroke(g, RoundPath(b.L, b.T, b.W - 1, b.H - 1, kCorner), f.disabledLine);
}

// A box picture at its 96-DPI place: above 96 the drawing made for the
// scale, fitted to the box's side rather than stretched from 96-DPI pixels.
void DrawBoxPicture(gfx::GfxGraphics& g, assets::Picture picture, int dpi, float x, float y) {
    const std::span<const unsigned char> bytes = assets::PictureFor(picture, dpi);
    if (dpi <= win::kDefaultDpi) {
        DrawPicture(g, bytes, x, y);
    } else if (const std::shared_ptr<gfx::GfxImage> decoded = DecodedPicture(bytes)) {
        const float shift = ControlScale(dpi).PictureShift();
        g.SetInterpolationMode(gp::InterpolationModeHighQualityBicubic);
        g.DrawImageRect(*decoded, x - shift, y - shift, float(kBoxSide), float(kBoxSide));
    }
}

// The tick inside a box of kBoxSide at (x, y), in whole 96-DPI pixels.
void DrawTick(gfx::GfxGraphics& g, float x, float y, COLORREF colour) {
    for (int i = 0; i < 3; ++i) FlatRect(g, x + 3 + float(i), y + 5 + float(i), 1, 3, colour);
    for (int i = 1; i <= 4; ++i) FlatRect(g, x + 5 + float(i), y + 7 - float(i), 1, 3, colour);
}

// The box drawn rather than pictured: the light pictures would glare on a
// dark skin.
void DrawFieldBox(gfx::GfxGraphics& g, float x, float y, bool checked, COLORREF line) {
    const LookColours& look = CurrentLook();
    FlatRect(g, x, y, kBoxSide, kBoxSide, look.field);
    FlatOutline(g, x, y, kBoxSide, kBoxSide, line);
    if (checked) DrawTick(g, x, y, look.fieldInk);
}

void DrawCheckGlyph(gfx::GfxGraphics& g, const RECT& rect, UINT state, bool checked, int dpi) {
    const float L = float(rect.left), c = CentredTop(rect, kBoxSide);
    if (LightLook()) {
        DrawBoxPicture(g, assets::Picture::CheckOff, dpi, L, c);
        if (checked) DrawBoxPicture(g, assets::Picture::CheckOn, dpi, L, c);
    } else {
        DrawFieldBox(g, L, c, checked, CurrentLook().grayInk);
    }
    if (!Has(state, kStateHot)) return;
    const float y = CentredTop(rect, kRadioSide) + 1;
    const gfx::GfxPath box = RectPath(L, c, kBoxSide, kBoxSide);
    FillGradient(g, box, {L + 3, y}, {L + 11, y + 11}, C(Accent(), 100), C(kBlack, 0));
    DrawGlow(g, box, 2, kGlow, 30);
}

// A radio box's ring, face and dot: the light look's, or the dark look's
// field with a light ring.
struct RadioColours {
    COLORREF ring, face, shade, dotLine, dotCentre, dotEdge;
};

RadioColours RadioColoursOf(const LookColours& look) {
    if (look.look == Look::Light) return {kBlack, kWhite, kBlack, kBlack, kWhite, 0x808000};
    return {look.grayInk, look.field, look.shade, look.fieldInk, look.fieldInk, Accent()};
}

void DrawRadioFace(gfx::GfxGraphics& g, const RECT& rect, UINT state) {
    const float L = float(rect.left), y0 = CentredTop(rect, kRadioSide);
    const RadioColours rc = RadioColoursOf(CurrentLook());
    gfx::GfxPen ring;
    if (ring.Create(C(rc.ring, 200), 1)) g.DrawEllipse(ring, L + 2, y0, 12, 12);
    gfx::GfxPath face;
    if (face.Create()) face.AddEllipse(L + 3, CentredTop(rect, 11) + 1, 9, 9);
    Stroke(g, face, C(rc.face, 255));
    FillSolid(g, face, C(rc.face, 255));
    FillGradient(g, face, {L + 3, y0 + 1}, {L + 10, y0 + 11}, C(rc.shade, 100), C(rc.shade, 0));
    if (!Has(state, kStateHot)) return;
    FillGradient(g, face, {L + 3, y0 + 1}, {L + 11, y0 + 12}, C(Accent(), 100), C(kBlack, 0));
    DrawGlow(g, face, 2, kGlow, 30);
}

void DrawRadioDot(gfx::GfxGraphics& g, const RECT& rect) {
    const float L = float(rect.left), y0 = CentredTop(rect, kRadioSide);
    gfx::GfxPath dot;
    if (dot.Create()) dot.AddEllipse(L + 5, y0 + 3, 6, 6);
    const RadioColours rc = RadioColoursOf(CurrentLook());
    Stroke(g, dot, C(rc.dotLine, 200));
    gfx::GfxPathBrush fill;
    if (fill.CreateFromPath(dot)) {
        fill.SetCenterColor(C(rc.dotCentre, 100));
        fill.SetSurroundColors({C(rc.dotEdge, 255)});
        g.FillPath(fill, dot);
    }
}

// The focus on a box: a line in the focus glow's colour around its text,
// inside the box's rectangle (a box without text: around the whole box).
void DrawBoxFocus(gfx::GfxGraphics& g, const ButtonRecord& r, const TextStyle& text,
                  const gp::RectF& layout, const Box& b, COLORREF colour = kGlow) {
    const float left = b.L, top = b.T, right = b.L + b.W - 1, bottom = b.T + b.H - 1;
    gp::RectF around{left, top, right - left, bottom - top};
    if (const std::optional<gp::RectF> drawn = MeasureLabel(g, r.text, text, layout)) {
        // The text is centred in the layout's height; not every GDI+ places
        // the measured rectangle so.
        const float textTop = layout.Y + (layout.Height - drawn->Height) / 2;
        const float x0 = std::max(left, std::floor(drawn->X) - 1);
        const float y0 = std::max(top, std::floor(textTop) - 1);
        const float x1 = std::min(right, std::ceil(drawn->X + drawn->Width));
        const float y1 = std::min(bottom, std::ceil(textTop + drawn->Height));
        around = {x0, y0, x1 - x0, y1 - y0};
    }
    const gp::SmoothingMode smoothing = g.GetSmoothingMode();
    g.SetSmoothingMode(gp::SmoothingModeNone);
    Stroke(g, RectPath(around.X, around.Y, around.Width, around.Height), C(colour, 255));
    g.SetSmoothingMode(smoothing);
}

gp::RectF BoxLabelLayout(const ButtonRecord& r, const Box& b) {
    return r.kind == ButtonKind::Radio
               ? gp::RectF{b.L + kRadioLabelX, kLabelTop, b.W, b.H}
               : gp::RectF{b.L + kCheckLabelX, kLabelTop, b.W - kCheckLabelX - 2, b.H};
}

void DrawBoxFace(gfx::GfxGraphics& g, const ButtonRecord& r, UINT state, const RECT& rect,
                 bool checked) {
    const Box b(rect);
    const bool radio = r.kind == ButtonKind::Radio;
    if (radio) g.SetSmoothingMode(gp::SmoothingModeAntiAlias);
    if (Has(state, kStateDisabled))
        PaintDisabledBox(g, b);
    else if (radio)
        DrawRadioFace(g, rect, state);
    else
        DrawCheckGlyph(g, rect, state, checked, ControlScale::Of(r.window).dpi());
    if (radio && checked) DrawRadioDot(g, rect);
    const LookColours& look = CurrentLook();
    const TextStyle text = TextOf(r, gp::StringAlignmentNear,
                                  !LightLook() && Has(state, kStateDisabled)
                                      ? look.grayInk
                                      : InkOver(r.window, look.window, look.ink));
    const gp::RectF layout = BoxLabelLayout(r, b);
    DrawLabel(g, r.text, text, layout);
    if (Has(state, kStateFocus) && !Has(state, kStateDisabled)) DrawBoxFocus(g, r, text, layout, b);
}

// High contrast: the box and its label on the flat window, the box in the
// field with a line (the highlight's under the mouse), the focus dotted
// around the label.
void DrawFlatBoxFace(gfx::GfxGraphics& g, const ButtonRecord& r, UINT state, const RECT& rect,
                     bool checked) {
    const LookColours& look = CurrentLook();
    const Box b(rect);
    DrawExact(g);
    const bool disabled = Has(state, kStateDisabled);
    const COLORREF line = disabled                ? look.grayInk
                          : Has(state, kStateHot) ? look.highlight
                                                  : look.fieldInk;
    FlatRect(g, b.L, b.T, b.W, b.H, look.window);
    const float L = float(rect.left);
    if (r.kind == ButtonKind::Radio) {
        const float y0 = CentredTop(rect, kRadioSide);
        gfx::GfxPath ring, dot;
        if (ring.Create()) ring.AddEllipse(L + 2, y0, 12, 12);
        FillSolid(g, ring, C(look.field, 255));
        Stroke(g, ring, C(line, 255));
        if (checked && dot.Create()) dot.AddEllipse(L + 5, y0 + 3, 6, 6);
        if (checked) FillSolid(g, dot, C(disabled ? look.grayInk : look.fieldInk, 255));
    } else {
        DrawFieldBox(g, L, CentredTop(rect, kBoxSide), checked, line);
    }
    const TextStyle text = TextOf(r, gp::StringAlignmentNear, disabled ? look.grayInk : look.ink);
    const gp::RectF layout = BoxLabelLayout(r, b);
    DrawLabel(g, r.text, text, layout);
    if (Has(state, kStateFocus) && !disabled) DrawBoxFocus(g, r, text, layout, b, look.ink);
}

void DrawBoxIn(gfx::GfxGraphics& g, const ButtonRecord& r, UINT state, const RECT& rect,
               bool checked) {
    if (FlatLook())
        DrawFlatBoxFace(g, r, state, rect, checked);
    else
        DrawBoxFace(g, r, state, rect, checked);
}

// A check or radio box: painted from its own procedure, where no state tells
// of a disabled window, so the window itself is asked. Into `target`, or
// into a DC of the box's own.
void PaintBox(const ButtonRecord& r, UINT state, HDC target = nullptr,
              PaintFrom from = PaintFrom::KeptLayers) {
    if (!IsWindowEnabled(r.window)) state |= kStateDisabled;
    if (r.focused) state |= kStateFocus;
    RECT rect{};
    GetClientRect(r.window, &rect);
    const bool checked = SendMessageW(r.window, BM_GETCHECK, 0, 0) == BST_CHECKED;
    win::WindowDc own;
    if (!target) {
        own = win::WindowDc(r.window);
        target = own.get();
    }
    if (!target) return;
    if (from == PaintFrom::KeptLayers) {
        // The pressed bit draws nothing on a box.
        const UINT look = LookOf(state) & (kStateDisabled | kStateHot | kStateFocus);
        const int face = (Has(look, kStateDisabled) ? 4
                          : Has(look, kStateHot)    ? 2
                          : Has(look, kStateFocus)  ? 6
                                                    : 0) +
                         checked;
        LayerKey key = FaceKey(r, look, rect);
        key.Add(std::uint64_t(checked) << 8 | std::uint64_t(r.kind));
        CopyKeptFace(r, face, rect, key, target, [&](gfx::GfxGraphics& g, const RECT& at) {
            DrawBoxIn(g, r, look, at, checked);
        });
        return;
    }
    ControlCanvas canvas(r.window, rect);
    if (!canvas) return;
    DrawBoxIn(canvas.graphics(), r, state, ScaledCanvas(r, canvas, rect), checked);
    canvas.CopyTo(target);
}

// The frame an image button gets under the mouse, with the focus, or
// disabled.
void PaintImageButtonFrame(gfx::GfxGraphics& g, const Box& b, UINT state) {
    const float L = b.L, T = b.T, W = b.W, H = b.H;
    const FaceColours f = FaceColoursOf(CurrentLook());
    const COLORREF light = f.sheen, dark = f.shadow;
    if (Has(state, kStateDisabled)) {
        FillGradient(g, RoundPath(L + 2, T + 2, W - 6, H - 6, kCorner), {1, 1}, {1, H},
                     LightLook() ? C(kGrey, 50) : C(dark, 50), C(light, 0));
    } else if (Has(state, kStateHot)) {
        FillGradient(g, RoundPath(L + 2, T + 1, W - 5, H - 4, 2), {L + 1, T + 1},
                     {L + 1, T + H - 4}, C(light, 50), C(light, 40));
        gfx::GfxLinearBrush sheen;
        if (sheen.Create({L + 1, H - 4}, {W - 1, H - 4}, C(light, 10), C(light, 255))) {
            sheen.SetLinearBlend(0.5f, 0.8f);
            gfx::GfxPen line;
            if (line.CreateFromBrush(sheen, 2)) g.DrawLine(line, L + 1, H - 4, W - 1, H - 4);
        }
    } else if (Has(state, kStateFocus)) {
        FillGradient(g, RoundPath(L + 2, T + 2, W - 5, H - 5, 2), {2, 3}, {2, H}, C(light, 60),
                     C(light, 50));
        Stroke(g, RoundPath(L, T, W - 2, H - 2, kCorner), LightLook() ? C(kBlack, 60) : f.line);
        Stroke(g, RoundPath(L + 1, T + 1, W - 4, H - 4, kCorner), C(light, 120));
    }
}

// High contrast: an image button's face flat, a line under the mouse, the
// focus dotted; the ink its text takes.
COLORREF DrawFlatFrame(gfx::GfxGraphics& g, const Box& b, UINT state) {
    const LookColours& look = CurrentLook();
    DrawExact(g);
    FlatRect(g, b.L, b.T, b.W, b.H, look.face);
    if (Has(state, kStateDisabled)) return look.grayInk;
    if (Has(state, kStateHot)) FlatOutline(g, b.L, b.T, b.W, b.H, look.highlight);
    if (Has(state, kStateFocus)) FocusMark(g, b.L + 2, b.T + 2, b.W - 4, b.H - 4, look.faceInk);
    return look.faceInk;
}

// Picture and text: the picture left of the text (or centred without text),
// or above the text.
void PaintImageButtonContent(gfx::GfxGraphics& g, const ButtonRecord& r, const Box& b,
                             COLORREF ink) {
    RECT client{};
    GetClientRect(r.window, &client);
    client = ControlScale::Of(r.window).Down(client);
    const float cw = float(client.right), ch = float(client.bottom);
    const float W = b.W, H = b.H;
    TextStyle text = TextOf(r, gp::StringAlignmentNear, ink);
    // High contrast shows a picture only where it is all the button shows;
    // the text then stands in the middle.
    const bool dropped = FlatLook() && !r.text.empty();
    const std::shared_ptr<gfx::GfxImage> decoded = dropped ? nullptr : DecodedPicture(r.image);
    if (r.imageLeftOfText && decoded) {
        const float z = float(int(ch * 0.8f));
        if (!r.text.empty()) {
            g.DrawImageRect(*decoded, 3, float(int(H - z) / 2), z, z);
            DrawLabel(g, r.text, text, {z + 5, kLabelTop, cw - z - 7, ch});
        } else {
            g.DrawImageRect(*decoded, float(int(W - z) / 2), float(int(H - z) / 2), z, z);
        }
    } else if (r.imageLeftOfText || dropped) {
        text.align = gp::StringAlignmentCenter;
        DrawLabel(g, r.text, text, {0, 0, W, H});
    } else {
        const float z = float(int((H - float(r.fontSize) - 2) * 0.8f));
        if (decoded && z > 0) g.DrawImageRect(*decoded, float(int(W - z) / 2), H * 0.05f, z, z);
        text.align = gp::StringAlignmentCenter;
        text.lineAlign = gp::StringAlignmentNear;
        text.ellipsis = true;
        DrawLabel(g, r.text, text, {0, z + H * 0.05f + 2, W, H - z});
    }
}

void PaintImage(const ButtonRecord& r, HDC dc, UINT state, const RECT& rect) {
    if (!dc) return;
    ControlCanvas canvas(r.window, rect);
    if (!canvas) return;
    const Box b(ScaledCanvas(r, canvas, rect));
    const LookColours& look = CurrentLook();
    COLORREF ink = InkOver(r.window, look.window, look.ink);
    if (FlatLook()) {
        ink = DrawFlatFrame(canvas.graphics(), b, state);
    } else {
        if (!LightLook() && Has(state, kStateDisabled)) ink = look.grayInk;
        PaintImageButtonFrame(canvas.graphics(), b, state);
    }
    PaintImageButtonContent(canvas.graphics(), r, b, ink);
    canvas.CopyTo(dc);
}

enum class ImageSetLook { Normal, Disabled, Hot, Pressed };

// The normal picture over a drawn frame, for a state without its own picture.
void PaintImageSetFrame(gfx::GfxGraphics& g, const Bytes& normal, ImageSetLook look) {
    const SIZE size = PictureSize(normal);
    const float w = float(size.cx), h = float(size.cy);
    const COLORREF accent = Accent();
    const FaceColours f = FaceColoursOf(CurrentLook());
    if (FlatLook()) {
        const LookColours& hc = CurrentLook();
        DrawExact(g);
        FlatOutline(g, 0, 0, w + 4, h + 4,
                    look == ImageSetLook::Disabled ? hc.grayInk
                    : look == ImageSetLook::Hot    ? hc.highlight
                                                   : hc.faceInk);
    } else if (look == ImageSetLook::Disabled) {
        const gfx::GfxPath frame = RoundPath(0, 0, w + 2, h + 2, kCorner);
        Stroke(g, frame, C(f.shadow, 80));
        FillGradient(g, frame, {0, 0}, {0, h + 2}, C(f.sheen, 60), C(f.shadow, 100));
    } else {
        const gfx::GfxPath frame = RoundPath(0, 0, w + 3, h + 3, 3);
        Stroke(g, frame, C(accent, 250));
        if (look == ImageSetLook::Hot)
            FillGradient(g, frame, {0, 0}, {0, h + 3}, C(f.sheen, 120), C(accent, 100));
        else
            FillGradient(g, frame, {0, 0}, {0, h + 3}, C(f.shadow, 60), C(f.sheen, 100));
    }
    DrawPicture(g, normal, 2, 2);
}

void PaintImageSet(const ButtonRecord& r, HDC dc, UINT state, const RECT& rect) {
    if (!dc) return;
    const Bytes* own = &r.image;
    ImageSetLook look = ImageSetLook::Normal;
    if (Has(state, kStateDisabled)) {
        own = &r.disabledImage;
        look = ImageSetLook::Disabled;
    } else if (Has(state, kStateHot)) {
        own = &r.hotImage;
        look = ImageSetLook::Hot;
    } else if (Has(state, kStatePressed)) {
        own = &r.pressedImage;
        look = ImageSetLook::Pressed;
    }
    ControlCanvas canvas(r.window, rect);
    if (!canvas) return;
    if (!DrawPicture(canvas.graphics(), *own, 2, 2) && look != ImageSetLook::Normal)
        PaintImageSetFrame(canvas.graphics(), r.image, look);
    canvas.CopyTo(dc);
}

// The owner-drawn kinds into `dc`; check and radio boxes into their own DC.
void PaintByKind(const ButtonRecord& r, HDC dc, UINT state, const RECT& rect) {
    switch (r.kind) {
        case ButtonKind::Image:
            PaintImage(r, dc, state, rect);
            break;
        case ButtonKind::Push:
            PaintPush(r, dc, state, rect, PaintFrom::KeptLayers);
            break;
        case ButtonKind::ImageSet:
            PaintImageSet(r, dc, state, rect);
            break;
        case ButtonKind::Radio:
        case ButtonKind::CheckBox:
            PaintBox(r, state);
            break;
    }
}

void RepaintRecord(const ButtonRecord& r, UINT state, bool hot) {
    if (hot) state |= kStateHot;
    // A disabled button keeps its disabled look whatever the mouse does.
    if (!IsWindowEnabled(r.window)) state |= kStateDisabled;
    if (IsBox(r.kind)) {
        PaintBox(r, state);
        return;
    }
    win::WindowDc dc(r.window);
    RECT rect{};
    GetClientRect(r.window, &rect);
    if (dc) PaintByKind(r, dc.get(), state, rect);
}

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

// A click, space or BM_SETCHECK on a box: the previous procedure toggles it
// first, then the new state is shown at once.
bool TogglesBox(UINT msg, WPARAM wp) {
    return msg == WM_LBUTTONDOWN || msg == BM_SETCHECK || (msg == WM_KEYDOWN && wp == VK_SPACE);
}

// What the handler below leaves: the record's copies of focus and text, and
// a box painted over whatever the previous procedure drew.
bool AfterButtonMessage(ControlCall<ButtonRecord>& call, UINT msg, WPARAM wp, LPARAM lp,
                        LRESULT& result) {
    ButtonRecord& r = call.record;
    if (msg == WM_SETFOCUS) r.focused = true;
    if (msg == WM_KILLFOCUS) r.focused = false;
    // The control is a Unicode window: its texts arrive as UTF-16.
    if (msg == WM_SETTEXT) r.text = lp ? win::Narrow(reinterpret_cast<const wchar_t*>(lp)) : "";
    if (msg == WM_LBUTTONUP) call.owner.HoverIndex = 0;
    if (!IsBox(r.kind) || !RedrawsItself(msg, wp)) return false;
    result = call.ChainThen(msg, wp, lp, [&] { PaintBox(r, 0); });
    return true;
}

bool HandleButtonMessage(ControlCall<ButtonRecord>& call, UINT msg, WPARAM wp, LPARAM lp,
                         LRESULT& result) {
    ButtonRecord& r = call.record;
    if (IsBox(r.kind) && TogglesBox(msg, wp)) {
        call.ChainThen(msg, wp, lp,
                       [&] { PaintBox(r, r.kind == ButtonKind::Radio ? kStatePressed : 0); });
        result = DefWindowProcW(call.window, msg, wp, lp);
        return true;
    }
    switch (msg) {
        case WM_MOUSEMOVE:
            if (HoverEntered(call.owner, call.window, call.index, ControlHoverKind::Buttons))
                RepaintRecord(r, 0, true);
            HoverSettled(call.owner, ControlHoverKind::Buttons);
            return false;
        case WM_MOUSELEAVE:
            call.owner.HoverIndex = 0;
            RepaintRecord(r, r.focused ? kStateFocus : 0, false);
            return false;
        case WM_MOVE:
            InvalidateRect(call.window, nullptr, TRUE);
            return false;
        case WM_WINDOWPOSCHANGED:
            // Perhaps under a new parent.
            r.layers.around.Forget();
            return false;
        case WM_PAINT:
            if (!IsBox(r.kind)) return false;
            result = PaintInsidePaintDc(call.window, wp, lp, [&] { PaintBox(r, 0); });
            return true;
        case WM_ERASEBKGND:
            result = TransparentTextColour(call.window, wp);
            return true;
        case WM_NCPAINT:
            result = 1;
            return true;
        case WM_LBUTTONDBLCLK:
            // One click, not two: the system would send BN_DOUBLECLICKED.
            result = 0;
            return true;
        case WM_NCDESTROY:
            r.layers.Reset();
            return false;
        case WM_SETFONT:
            // A new font comes with a new DPI: the faces are drawn in it.
            result = call.ChainThen(msg, wp, lp, [&] { ReadButtonFont(r); });
            return true;
        case BM_SETSTYLE:
            // The dialog manager marks the default button BS_DEFPUSHBUTTON as
            // the focus moves: a skinned push button stays owner-drawn.
            if (IsBox(r.kind)) return false;
            result = CallPrevious(call.window, msg, (wp & ~WPARAM(BS_TYPEMASK)) | BS_OWNERDRAW, lp);
            return true;
    }
    return AfterButtonMessage(call, msg, wp, lp, result);
}

}  // namespace

LRESULT CALLBACK ButtonProc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp) {
    return DispatchControl(&WindowSkinRecord::Buttons, HandleButtonMessage, hwnd, msg, wp, lp);
}

void PaintOwnerDrawButton(const DRAWITEMSTRUCT& item) {
    if (item.CtlType != ODT_BUTTON) return;
    const ButtonRecord* r = ButtonOf(item.hwndItem);
    if (!r || IsBox(r->kind)) return;
    PaintByKind(*r, item.hDC, item.itemState, item.rcItem);
}

void RepaintButton(HWND button, UINT state, bool hot) {
    if (const ButtonRecord* r = ButtonOf(button)) RepaintRecord(*r, state, hot);
}

void ReadButtonFont(ButtonRecord& record) {
    const ControlFont font = WithDefaultFace(ReadControlFont(record.window));
    record.fontFamily = font.family;
    record.fontSize = font.size;
    record.fontStyle = font.style;
}

void PaintPushButton(HWND button, HDC dc, UINT state, const RECT& rect, PaintFrom from) {
    if (const ButtonRecord* r = ButtonOf(button)) PaintPush(*r, dc, state, rect, from);
}

void PaintImageButton(HWND button, HDC dc, UINT state, const RECT& rect) {
    if (const ButtonRecord* r = ButtonOf(button)) PaintImage(*r, dc, state, rect);
}

void PaintImageSetButton(HWND button, HDC dc, UINT state, const RECT& rect) {
    if (const ButtonRecord* r = ButtonOf(button)) PaintImageSet(*r, dc, state, rect);
}

void PaintCheckBox(HWND button, UINT state) {
    if (const ButtonRecord* r = ButtonOf(button)) PaintBox(*r, state);
}

void PaintRadioButton(HWND button, UINT state) {
    if (const ButtonRecord* r = ButtonOf(button)) PaintBox(*r, state);
}

void PaintBoxInto(HWND button, HDC dc, UINT state, PaintFrom from) {
    const ButtonRecord* r = ButtonOf(button);
    if (r && IsBox(r->kind) && dc) PaintBox(*r, state, dc, from);
}

}  // namespace skin
