/*
 * Makes, refits and drops the window of one control described by its table entry. Create builds
 * the font at the form's DPI and, for labels and picture buttons, a DrawnControl before the window
 * so it can be attached to it at once. It then takes the class and styles from the control's kind
 * and places the window by PlaceAt. Redefine and Rescale later swap the font and move the window,
 * and Release drops what was made with the window once the window has gone. A non-empty face set
 * through SetTextFace overrides every form's face.
 */
#include "toolkit/control_slot.h"

#include <commctrl.h>

#include "toolkit/form.h"
#include "win/dpi.h"
#include "win/text.h"

namespace tk {
namespace {

// The toolkit's default face for texts whose form names none: 9-point 宋体,
// whose half-width space the forms' spacing of texts counts on.
constexpr char kDefaultFace[] = "宋体";
// In pixels at 96 DPI, which is 9 points (12 × 72 / 96); MakeFont scales it and negates it, and
// CreateFontW reads a negative height as the character height rather than the cell height.
constexpr int kDefaultHeight = 12;

// One string for all forms, through a function-local static; empty means no override.
std::string& SharedFace() {
    static std::string face;
    return face;
}

win::Font MakeFont(const FontSpec& f, int dpi) {
    const bool byDefault = f.face.empty();
    const std::string& shared = SharedFace();
    // A shared face comes with DEFAULT_CHARSET, since its charset is not known here; a spec naming
    // no face gets GB2312 to go with the default face; otherwise the spec's own charset is used.
    const BYTE charset = !shared.empty() ? BYTE(DEFAULT_CHARSET)
                         : byDefault     ? BYTE(GB2312_CHARSET)
                                         : f.charset;
    // The shared face wins even over a face the spec names.
    const std::string& face = !shared.empty() ? shared : byDefault ? kDefaultFace : f.face;
    // A spec with no face also ignores its height and weight, taking the default height and
    // FW_NORMAL.
    return win::Font(CreateFontW(-win::Scale(byDefault ? kDefaultHeight : f.height, dpi), 0, 0, 0,
                                 byDefault ? FW_NORMAL : f.weight, FALSE, FALSE, FALSE, charset,
                                 OUT_DEFAULT_PRECIS, CLIP_DEFAULT_PRECIS, CLEARTYPE_QUALITY,
                                 DEFAULT_PITCH | FF_DONTCARE, win::WideText(face)));
}

// The window class and styles a control of each kind is created with.
struct ControlWindow {
    const wchar_t* cls;
    DWORD style;
    DWORD exStyle;
};

// Drawn kinds use DrawnControl's classes with WS_EX_TRANSPARENT, so the form beneath them paints
// first.
ControlWindow ControlWindowOf(const ControlSpec& def) {
    constexpr DWORD kChild = WS_CHILD | WS_VISIBLE;
    switch (def.kind) {
        case Kind::Label:
            return {DrawnControl::ClassName(def.kind), kChild, WS_EX_TRANSPARENT};
        case Kind::PictureButton:
            return {DrawnControl::ClassName(def.kind), kChild | WS_TABSTOP, WS_EX_TRANSPARENT};
        case Kind::PushButton:
            return {L"BUTTON", kChild | BS_PUSHBUTTON | WS_TABSTOP, 0};
        case Kind::CheckBox:
            return {L"BUTTON", kChild | BS_AUTOCHECKBOX | WS_TABSTOP, 0};
        // Only a radio marked as a group's start gets WS_GROUP and WS_TABSTOP, so the radios after
        // it form one group with a single tab stop.
        case Kind::Radio:
            return {
                L"BUTTON",
                kChild | BS_AUTORADIOBUTTON | (def.groupStart ? DWORD(WS_GROUP | WS_TABSTOP) : 0),
                0};
        case Kind::Edit: {
            const DWORD align = def.align == Align::Centre  ? ES_CENTER
                                : def.align == Align::Right ? ES_RIGHT
                                                            : ES_LEFT;
            // A border of the window's own, outside the client area: an edit
            // given WS_BORDER alone draws its border inside its client area
            // instead, where no frame painter reaches it.
            return {L"Edit",
                    kChild | ES_AUTOHSCROLL | WS_TABSTOP | align |
                        (def.numberOnly ? DWORD(ES_NUMBER) : 0) |
                        (def.multiLine
                             ? DWORD(ES_MULTILINE | ES_AUTOVSCROLL | ES_WANTRETURN | WS_VSCROLL)
                             : 0),
                    WS_EX_CLIENTEDGE};
        }
        case Kind::Progress:
            return {PROGRESS_CLASSW, kChild | PBS_SMOOTH, 0};
    }
    // A kind the switch does not name gets no class, so Create gets no window and returns false.
    return {nullptr, kChild, 0};
}

// When CreateFontW failed, the stock GUI font is sent, not the system font that a null WM_SETFONT
// would give.
HFONT FontOrDefault(const win::Font& font) {
    return font ? font.get() : static_cast<HFONT>(GetStockObject(DEFAULT_GUI_FONT));
}

}  // namespace

// Only fonts made afterwards, by Create, Redefine or Rescale, take the new face.
void SetTextFace(std::string face) { SharedFace() = std::move(face); }
const std::string& TextFace() { return SharedFace(); }

namespace detail {

// Above 96 DPI the table's rectangle first grows by roomAbove96 on each side, in 96-DPI units. For
// example, x 10 and w 50 with 2 on the left and 3 on the right become 8..63 before scaling.
RECT ControlSlot::PlaceAt(int dpi) const {
    RECT at{def.x, def.y, def.x + def.w, def.y + def.h};
    if (dpi > win::kDefaultDpi) {
        const RECT& room = def.roomAbove96;
        at = {at.left - room.left, at.top - room.top, at.right + room.right,
              at.bottom + room.bottom};
    }
    return win::Scale(at, dpi);
}

bool ControlSlot::Create(HWND parent, int dpi) {
    colour = def.colour;
    font = MakeFont(def.font, dpi);
    if (def.kind == Kind::Label || def.kind == Kind::PictureButton) {
        // The handler captures this slot, which must stay at its address while `drawn` lives.
        drawn = std::make_unique<DrawnControl>(def, [this] { Click(); });
        drawn->SetFont(font.get());
        // The constructor already decoded the picture at 96 DPI, so only other DPIs need SetDpi.
        if (dpi != win::kDefaultDpi) drawn->SetDpi(dpi);
    }
    const ControlWindow w = ControlWindowOf(def);
    const RECT at = PlaceAt(dpi);
    hwnd =
        CreateWindowExW(w.exStyle, w.cls, win::WideText(def.text), w.style, at.left, at.top,
                        at.right - at.left, at.bottom - at.top, parent,
                        reinterpret_cast<HMENU>(INT_PTR(id)), GetModuleHandleW(nullptr), nullptr);
    if (!hwnd) {
        // With no window the drawn control goes too, so the slot holds no half-made control.
        drawn.reset();
        return false;
    }
    // Until Attach, DrawnControlProc finds no object and leaves messages to DefWindowProcW.
    if (drawn) drawn->Attach(hwnd);
    SendMessageW(hwnd, WM_SETFONT, reinterpret_cast<WPARAM>(FontOrDefault(font)), FALSE);
    if (def.kind == Kind::Progress) {
        // The bar runs from 0 to rangeMax and starts empty.
        SendMessageW(hwnd, PBM_SETRANGE32, 0, def.rangeMax);
        SendMessageW(hwnd, PBM_SETPOS, 0, 0);
    }
    return true;
}

void ControlSlot::Redefine(const ControlSpec& d, int dpi) {
    if (!hwnd) return;
    // Only the place and font are copied; kind, colour and text stay as first defined.
    def.x = d.x, def.y = d.y, def.w = d.w, def.h = d.h;
    def.font = d.font;
    font = MakeFont(d.font, dpi);
    if (drawn) drawn->SetFont(font.get());
    SendMessageW(hwnd, WM_SETFONT, reinterpret_cast<WPARAM>(FontOrDefault(font)), FALSE);
    const RECT at = PlaceAt(dpi);
    // FALSE: no repaint here; setting the text below repaints a drawn control.
    MoveWindow(hwnd, at.left, at.top, at.right - at.left, at.bottom - at.top, FALSE);
    // An edit keeps what the user typed.
    if (d.kind != Kind::Edit) {
        ++Writes().texts;
        SetWindowTextW(hwnd, win::WideText(d.text));
    }
}

void ControlSlot::Rescale(int dpi) {
    if (!hwnd) return;
    // The new font is in place before the old one goes.
    win::Font scaled = MakeFont(def.font, dpi);
    if (drawn) {
        drawn->SetFont(scaled.get());
        drawn->SetDpi(dpi);
    }
    SendMessageW(hwnd, WM_SETFONT, reinterpret_cast<WPARAM>(FontOrDefault(scaled)), FALSE);
    // Assigning destroys the old font only after the window has taken the new one.
    font = std::move(scaled);
    const RECT at = PlaceAt(dpi);
    MoveWindow(hwnd, at.left, at.top, at.right - at.left, at.bottom - at.top, TRUE);
}

// hwnd is cleared first, so Control's setters and readers see no window from here on.
void ControlSlot::Release() {
    hwnd = nullptr;
    drawn.reset();
    labelsAbove.reset();
    font.reset();
}

}  // namespace detail
}  // namespace tk
