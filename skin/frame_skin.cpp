// Skinning a top-level window (its frame object, caption buttons, tooltips,
// controls and procedure) and the operations that change a frame's look.
#include <algorithm>
#include <utility>

#include "assets/pictures.h"
#include "gfx/gfx.h"
#include "skin/controls/gdiplus_helpers.h"
#include "skin/colours.h"
#include "skin/controls/installers.h"
#include "skin/controls/subclass.h"
#include "skin/skin_engine.h"
#include "skin/skinned_frame.h"

namespace skin {
namespace {

// Floor for the caption height, applied in ApplyOptions whatever the options ask: 18 becomes 25,
// and 40 stays 40.
constexpr int kMinCaptionHeight = 25;

// Builds one caption button whose pictures are copied out of the spans, so the button owns them;
// width and width96 start equal, the height is always kCaptionButtonHeight, and an empty alternate
// span leaves it with no alternate picture.
CaptionButton MakeButton(CaptionButtonKind kind, int width, std::span<const unsigned char> image,
                         std::span<const unsigned char> alternate, const char* tooltip) {
    CaptionButton b;
    b.kind = kind;
    b.width = b.width96 = width;
    b.height = kCaptionButtonHeight;
    b.image.assign(image.begin(), image.end());
    b.alternateImage.assign(alternate.begin(), alternate.end());
    b.tooltip = tooltip;
    return b;
}

// Copies the options onto the frame, each absent option taking its default, and reads the minimize
// and maximize boxes from the window's current style; the close button is always shown.
void ApplyOptions(SkinnedFrame& f, const SkinWindowOptions& o) {
    // The present flag is not consulted: an absent height is 0 and gives the least.
    f.CaptionHeight = std::max(o.captionHeight.value_or(0), kMinCaptionHeight);
    f.FrameEnabled = o.frameEnabled.value_or(true);
    f.Resizable = o.resizable.value_or(true);
    f.ShowHelpButton = o.helpButton.value_or(false);
    f.ShowMenuButton = o.menuButton.value_or(false);
    f.ShowTitle = o.showTitle.value_or(true);
    f.CaptionGloss = o.captionGloss.value_or(false);
    f.OwnBackgroundMode = o.ownBackgroundMode.value_or(Globals().BackgroundMode);
    const LONG_PTR style = GetWindowLongPtrW(f.Window, GWL_STYLE);
    f.HasMinimizeBox = (style & WS_MINIMIZEBOX) != 0;
    f.HasMaximizeBox = (style & WS_MAXIMIZEBOX) != 0;
    f.ShowCloseButton = true;
    // An unusable picture leaves the window on the common background.
    if (!o.ownBackground || o.ownBackground->empty() ||
        !f.SetOwnBackground(*o.ownBackground, f.OwnBackgroundMode, o.ownBackgroundLarger))
        return;
    // Stored only after SetOwnBackground accepted the picture; the dark picture is stored beside
    // it without being tried here.
    f.OwnLightPicture = *o.ownBackground;
    f.OwnLightLarger = o.ownBackgroundLarger;
    if (const auto& dark = o.ownBackgroundDark) {
        f.OwnDarkPicture.assign(dark->bytes.begin(), dark->bytes.end());
        f.OwnDarkLarger = dark->larger;
    }
    // Skinned after a change of look: in that look from the start.
    if (CurrentLook().look != Look::Light) f.ShowOwnBackgroundForLook();
}

// The standard buttons, left to right, and the strip that holds them.
void AddStandardButtons(SkinnedFrame& f) {
    // Clearing first makes a second call rebuild the list instead of appending to it.
    auto& buttons = f.CaptionButtons;
    buttons.clear();
    if (f.ShowHelpButton)
        buttons.push_back(MakeButton(CaptionButtonKind::Help, kCaptionButtonWidth,
                                     assets::ImgCaptionBubble, {}, Globals().Tips.help.c_str()));
    if (f.ShowMenuButton)
        buttons.push_back(MakeButton(CaptionButtonKind::Menu, kCaptionButtonWidth,
                                     assets::ImgCaptionMenu, {}, Globals().Tips.menu.c_str()));
    if (f.HasMinimizeBox)
        buttons.push_back(MakeButton(CaptionButtonKind::Minimize, kCaptionButtonWidth,
                                     assets::ImgCaptionMinimize, {},
                                     Globals().Tips.minimize.c_str()));
    if (f.HasMaximizeBox)
        buttons.push_back(MakeButton(CaptionButtonKind::Maximize, kCaptionButtonWidth,
                                     assets::ImgCaptionMaximize, assets::ImgCaptionRestore,
                                     Globals().Tips.maximize.c_str()));
    buttons.push_back(MakeButton(CaptionButtonKind::Close, kCloseButtonWidth,
                                 assets::ImgCaptionClose, {}, Globals().Tips.close.c_str()));
    // Every standard button starts flagged as using the built-in pictures; SetCaptionButtonImages
    // clears the flag per button once it is given its own.
    for (CaptionButton& b : buttons) b.standardPictures = true;
    f.StripY = 0;
    f.ScaleCaptionButtons();
}

}  // namespace

SkinnedFrame::SkinnedFrame(SkinEngine& engine, HWND window)
    : WindowSkinRecord(window), StatusTextColour(kWhite), engine_(engine) {}

void SkinEngine::SkinWindow(HWND hwnd, const SkinWindowOptions& o) {
    // A window taken before, its record gone, would chain to itself.
    if (!hwnd || RecordOfWindow(hwnd) || TagOf(hwnd)) return;
    // The record is built and filled before the window's procedure changes; f stays valid after
    // AttachRecord takes the unique_ptr, since only the pointer moves, not the object.
    auto frame = std::make_unique<SkinnedFrame>(*this, hwnd);
    SkinnedFrame& f = *frame;
    f.Dpi = win::DpiOf(hwnd);
    // Sets the engine-wide band width that BeginDragOrResize and UpdateResizeCursor pass through
    // Px, so every frame shares it.
    ResizeBorder = 3;
    ApplyOptions(f, o);
    AddStandardButtons(f);
    SetWindowLongPtrW(hwnd, GWL_STYLE, GetWindowLongPtrW(hwnd, GWL_STYLE) | WS_SYSMENU);

    AttachRecord(std::move(frame));
    f.Tooltip.TooltipCreate(hwnd, false);
    // Tool ids run from 1 to the button count, matching the 1-based Button(i) index; their
    // rectangles start empty.
    for (int i = 1; i <= f.ButtonCount(); ++i)
        f.Tooltip.TooltipAddTool(RECT{}, f.Button(i)->tooltip.c_str(), UINT_PTR(i));
    f.LayoutCaptionButtons();

    if (o.statusBarHeight.value_or(0) > 0) {
        // The part widths default to an empty list when absent.
        f.SetStatusBar(*o.statusBarHeight, o.statusPartWidths.value_or(std::vector<int>{}));
        f.StatusTextColour = kWhite;
        f.StatusFont = FaceOr("宋体");
        f.StatusFontSize = 12;
    }
    // Runs even without a status bar, whereas OnWindowPosChanged calls it only when
    // StatusBarHeight is above 0.
    f.LayoutStatusBar();

    InstallControlSkins(f, hwnd);

    // Skinned and Dirty are set, and the procedure is swapped, only after the record, buttons,
    // tooltips and control skins are in place.
    f.Skinned = true;
    f.Dirty = true;
    f.PreviousProc = reinterpret_cast<WNDPROC>(
        SetWindowLongPtrW(hwnd, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(FrameProcEntry())));
    // The previous procedure is kept in three places: on the record, in the tag and as a window
    // property.
    Tag(hwnd, &f, 0, f.PreviousProc);
    SetPropValue(hwnd, kPropPreviousProc, reinterpret_cast<INT_PTR>(f.PreviousProc));
    NumberWindow(hwnd);
}

// Returns 0 for a window without a frame record and 1 otherwise; the handler is moved into the new
// button.
int SkinEngine::AddCaptionButton(HWND hwnd, std::span<const unsigned char> image,
                                 const std::string& tooltip, Handler handler) {
    SkinnedFrame* f = FrameOf(hwnd);
    if (!f) return 0;
    CaptionButton b =
        MakeButton(CaptionButtonKind::Custom, kCaptionButtonWidth, image, {}, tooltip.c_str());
    b.handler = std::move(handler);
    // In front of the others.
    f->CaptionButtons.insert(f->CaptionButtons.begin(), std::move(b));
    f->ScaleCaptionButtons();
    f->Tooltip.TooltipAddTool(RECT{}, tooltip.c_str(), UINT_PTR(f->ButtonCount()));
    f->LayoutCaptionButtons();
    return 1;
}

// Only the fields the style holds are changed, and absent ones keep their value; the title is then
// painted at once with the window's current text through a fresh GfxGraphics.
int SkinEngine::SetTitleStyle(HWND hwnd, const TitleStyle& style) {
    SkinnedFrame* f = FrameOf(hwnd);
    if (!f) return 0;
    if (style.font) f->TitleFont = *style.font;
    if (style.size) f->TitleFontSize = *style.size;
    if (style.colour) f->TitleColour = *style.colour;
    if (style.halo) f->TitleHaloColour = *style.halo;
    if (style.bold) f->TitleBold = *style.bold;
    const std::string text = ControlText(hwnd);
    gfx::GfxGraphics graphics;
    f->PaintTitle(graphics, false, text.c_str());
    return 1;
}

// Returns 0 without a frame or when it has no buttons.
int SkinEngine::SetCaptionButtonImages(HWND hwnd, const CaptionPictures& pictures) {
    SkinnedFrame* f = FrameOf(hwnd);
    if (!f || f->CaptionButtons.empty()) return 0;
    const CaptionPictures& p = pictures;
    // By kind: custom buttons added in front would shift any count from the end.
    for (CaptionButton& b : f->CaptionButtons) {
        if (b.kind == CaptionButtonKind::Minimize && p.minimize) b.image = *p.minimize;
        if (b.kind == CaptionButtonKind::Maximize) {
            if (p.maximize) b.image = *p.maximize;
            if (p.restore) b.alternateImage = *p.restore;
        }
        if (b.kind == CaptionButtonKind::Close && p.close) b.image = *p.close;
        // A button stops using the standard pictures only when it got at least one picture here;
        // for a maximize button, a restore picture alone is enough.
        if ((b.kind == CaptionButtonKind::Minimize && p.minimize) ||
            (b.kind == CaptionButtonKind::Maximize && (p.maximize || p.restore)) ||
            (b.kind == CaptionButtonKind::Close && p.close))
            b.standardPictures = false;
    }
    // Each button from 1 to ButtonCount is repainted right away, each with its own graphics
    // object.
    for (int i = 1; i <= f->ButtonCount(); ++i) {
        gfx::GfxGraphics graphics;
        f->PaintCaptionButton(i, graphics, false);
    }
    return 1;
}

}  // namespace skin
