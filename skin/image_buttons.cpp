// Image and image-set buttons: the skin object's operations that make a
// button owner-drawn with pictures (painted by skin/controls/buttons.cpp).
#include <functional>

#include "skin/controls/buttons.h"
#include "skin/controls/primitives.h"
#include "skin/controls/subclass.h"
#include "skin/skin_engine.h"

namespace skin {
namespace {

constexpr int kTooltipId = 1;

void SetTooltip(ButtonRecord& r, const std::string& text) {
    if (r.tooltip.TooltipWindow()) {
        r.tooltip.TooltipSetToolText(kTooltipId, text.c_str());
        return;
    }
    RECT client{};
    GetClientRect(r.window, &client);
    r.tooltip.TooltipCreate(r.window, false);
    r.tooltip.TooltipAddTool(client, text.c_str(), kTooltipId);
}

// Registers or updates the button's record as an image button of `kind`;
// returns 1, or 0 outside a skinned window.
int TakeImageButton(HWND button, ButtonKind kind, const std::function<void(ButtonRecord&)>& fill,
                    const std::string& tooltip) {
    WindowSkinRecord* rec = OwnerOf(button);
    if (!rec || !button) return 0;
    int index = rec->Buttons.IndexOf(button);
    const bool fresh = index == 0;
    if (fresh) index = rec->Buttons.Register(button);
    ButtonRecord& r = *rec->Buttons.At(index);
    r.kind = kind;
    fill(r);
    if (!tooltip.empty()) SetTooltip(r, tooltip);
    // From now on its parent paints it through WM_DRAWITEM.
    const LONG_PTR style = GetWindowLongPtrW(button, GWL_STYLE);
    SetWindowLongPtrW(button, GWL_STYLE, (style & ~LONG_PTR(BS_TYPEMASK)) | BS_OWNERDRAW);
    if (fresh) {
        if (r.fontFamily.empty()) ReadButtonFont(r);
        TakeControl(button, *rec, index, r, ButtonProc);
    }
    InvalidateRect(button, nullptr, TRUE);
    return 1;
}

}  // namespace

int SkinEngine::SetImageButton(HWND button, const ImageButton& look) {
    const Bytes copy(look.image.begin(), look.image.end());
    return TakeImageButton(
        button, ButtonKind::Image,
        [&](ButtonRecord& r) {
            r.image = copy;
            r.imageLeftOfText = look.layout == ImageLayout::Left;
            r.text = ControlText(button);
        },
        look.tooltip);
}

int SkinEngine::SetImageSetButton(HWND button, const ImageSetButton& look) {
    const Bytes copy(look.normal.begin(), look.normal.end());
    return TakeImageButton(
        button, ButtonKind::ImageSet,
        [&](ButtonRecord& r) {
            r.image = copy;
            r.hotImage = look.hot;
            r.pressedImage = look.pressed;
            r.disabledImage = look.disabled;
        },
        look.tooltip);
}

}  // namespace skin
