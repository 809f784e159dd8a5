/*
 * Wraps the skin engine behind the calls the application uses. A SkinSession owns the engine
 * through a private struct. It starts GDI+, sets the engine's globals and a deactivation handler,
 * and on destruction resets the engine before freeing what is left. Most free functions look up
 * SkinEngine::Instance() and do nothing when there is none, so they only take effect while a
 * session lives. KeptPicture and SkinTip hide the skin's kept layer and tooltip object behind
 * private structs in the same way.
 */
#include "app/skin_setup.h"

#include "app/language.h"
#include "app/self_trim.h"
#include "assets/pictures.h"
#include "gfx/session.h"
#include "skin/colours.h"
#include "skin/controls/gdiplus_helpers.h"
#include "skin/controls/control_look.h"
#include "skin/controls/kept_layer.h"
#include "skin/controls/primitives.h"
#include "skin/dialog.h"
#include "skin/look.h"
#include "skin/skin_engine.h"
#include "skin/tooltip.h"

namespace app {
namespace {

constexpr int kCaptionHeight = 110;
constexpr COLORREF kAccent = 0xF8D976;

// The program icon, else the default one. Loaded unshared, so that the engine
// may destroy it at the end.
HICON LoadAppIcon() {
    // Both lookups use the executable's own module. The numbered icon is tried first, and the
    // named default icon only when that load fails; the second load may itself return null.
    HINSTANCE self = GetModuleHandleA(nullptr);
    if (HICON icon = static_cast<HICON>(
            LoadImageA(self, MAKEINTRESOURCEA(0x81), IMAGE_ICON, 0, 0, LR_DEFAULTSIZE)))
        return icon;
    return static_cast<HICON>(LoadImageA(self, "DEFAULT_ICON", IMAGE_ICON, 0, 0, LR_DEFAULTSIZE));
}

// The window options take their own background as an owned byte buffer, so the asset's bytes are
// copied into one.
skin::Bytes Copy(std::span<const unsigned char> bytes) { return {bytes.begin(), bytes.end()}; }

// The background as drawn for 150 % and 200 %.
std::vector<skin::LargerPicture> LargerBackgrounds(assets::Picture picture) {
    // Keyed by DPI: 144 is 150 % and 192 is 200 % of the 96-DPI base, each paired with the asset's
    // picture drawn for that DPI.
    return {{144, assets::PictureFor(picture, 144)}, {192, assets::PictureFor(picture, 192)}};
}

// The night sky of the dark look, with the accent it keeps.
skin::DarkPicture DarkBackground() {
    return {assets::ImgBackgroundDark, LargerBackgrounds(assets::Picture::BackgroundDark), kAccent};
}

skin::Look LookOf(Appearance appearance) {
    switch (appearance) {
        case Appearance::Dark:
            return skin::Look::Dark;
        case Appearance::HighContrast:
            return skin::Look::HighContrast;
        case Appearance::Light:
            // Light breaks out of the switch, so Light and any value outside the enum both reach
            // the Light return below.
            break;
    }
    return skin::Look::Light;
}

}  // namespace

struct SkinSession::Engine {
    skin::SkinEngine engine;
};

SkinSession::SkinSession() : engine_(std::make_unique<Engine>()) {
    skin::SkinGlobals& g = skin::Globals();
    // Opened after the engine exists; the engine closes it when it goes.
    g.GdiplusToken = gfx::StartGdiplus();
    g.AppIcon = win::Icon(LoadAppIcon());
    g.FirstSizePending = true;
    // Reset to a default-constructed struct, so each session starts from the start values;
    // SkinAccentColour reads its accent from here.
    skin::ControlSettings() = skin::ControlSkinSettings{};
    // Each deactivation of the program empties its own working set, on a
    // worker of its own.
    engine_->engine.SetDeactivationHandler([] { StartSelfTrimWorker(); });
}

SkinSession::~SkinSession() {
    engine_.reset();  // the icon and the GDI+ session go with it
    // Freed only after the engine's reset, so these records, the memory-DC registry and the look
    // brushes are released after the engine is gone.
    skin::FreeAllRecords();
    skin::FreeMemoryDcRegistry();
    skin::FreeLookBrushes();
}

void EndSelfTrimOnDeactivation() {
    AllowSelfTrim(false);  // a worker already started stops short of the utility
    // An empty handler means later deactivations start no worker. Self-trim is disallowed even
    // when no engine exists.
    if (skin::SkinEngine* engine = skin::SkinEngine::Instance()) engine->SetDeactivationHandler({});
}

void SkinMainWindow(HWND main) {
    skin::SkinEngine* engine = skin::SkinEngine::Instance();
    if (!engine || !main) return;
    skin::BackgroundOptions background;
    background.bytes = assets::ImgBackground;
    background.accent = kAccent;
    // Stretched over the whole main window, unlike the settings window's own faded picture. The
    // larger and dark variants are handed over with it.
    background.layout = skin::BackgroundLayout::Stretched;
    background.larger = LargerBackgrounds(assets::Picture::Background);
    background.dark = DarkBackground();
    engine->SetBackground(background);
    // See-through edits, not washed at all.
    skin::ControlOptions controls;
    controls.editAlpha = 0;
    engine->SetControlOptions(controls);
    // Set as 0/1 integers. Only the main window turns the help button on; SetMainWindowHelp binds
    // its action afterwards.
    skin::SkinWindowOptions o;
    o.captionHeight = kCaptionHeight;
    o.frameEnabled = 1;
    o.resizable = 0;
    o.helpButton = 1;
    o.menuButton = 0;
    o.showTitle = 1;
    o.captionGloss = 0;
    engine->SkinWindow(main, o);
}

void SetMainWindowHelp(HWND main, std::function<void()> help) {
    if (skin::SkinEngine* engine = skin::SkinEngine::Instance())
        engine->SetHelpHandler(main, std::move(help));
}

void SkinSettingsWindow(HWND settings) {
    skin::SkinEngine* engine = skin::SkinEngine::Instance();
    if (!engine || !settings) return;
    skin::SkinWindowOptions o;
    o.captionHeight = kCaptionHeight;
    o.frameEnabled = 1;
    o.resizable = 0;
    o.helpButton = 0;
    o.menuButton = 0;
    o.showTitle = 1;
    o.captionGloss = 0;
    // The window carries its own copy of the background, laid out faded at the top right, instead
    // of the engine-wide one set by SkinMainWindow.
    o.ownBackground = Copy(assets::ImgBackground);
    o.ownBackgroundMode = skin::BackgroundLayout::TopRightFaded;
    o.ownBackgroundLarger = LargerBackgrounds(assets::Picture::Background);
    o.ownBackgroundDark = DarkBackground();
    engine->SkinWindow(settings, o);
}

void SkinAdvancedWindow(HWND advanced) { SkinSettingsWindow(advanced); }

bool SkinMessageBoxDialog(HWND dialog, std::function<void()> activated) {
    if (!skin::SkinEngine::Instance() || !dialog) return false;
    // A dialog that already has a record is left alone, so it is never taken over twice. The
    // return afterwards tells whether the skin actually recorded it.
    if (skin::RecordOfWindow(dialog)) return false;
    skin::SkinMessageBox(dialog, std::move(activated));
    return skin::RecordOfWindow(dialog) != nullptr;
}

void SkinLanguage(const std::string& face) {
    // These are built once. Say is called again on each call, so calling this after a language
    // change sets the tips anew.
    static const Text kHelp{L"帮助", L"Help"}, kMenu{L"主菜单", L"Menu"},
        kMinimize{L"最小化", L"Minimize"}, kMaximize{L"最大化", L"Maximize"},
        kClose{L"关闭", L"Close"};
    skin::SetTextFace(face);
    skin::SkinGlobals::CaptionTips& tips = skin::Globals().Tips;
    tips.help = Say(kHelp);
    tips.menu = Say(kMenu);
    tips.minimize = Say(kMinimize);
    tips.maximize = Say(kMaximize);
    tips.close = Say(kClose);
}

COLORREF SkinAccentColour() {
    const COLORREF accent = skin::ControlSettings().AccentColour;
    // Zero, the default-constructed value, counts as no accent set, and the engine's default
    // accent is returned instead.
    return accent ? accent : skin::kDefaultAccent;
}

void SkinHistoryWindow(HWND history) { SkinSettingsWindow(history); }

void SkinAppearance(Appearance appearance) {
    if (skin::SkinEngine* engine = skin::SkinEngine::Instance())
        engine->SetLook(LookOf(appearance));
}

bool SkinHighContrastOn() { return skin::HighContrastOn(); }

struct KeptPicture::Layer {
    skin::KeptLayer kept;
};

KeptPicture::KeptPicture() : layer_(std::make_unique<Layer>()) {}
KeptPicture::~KeptPicture() = default;

HDC KeptPicture::Get(int width, int height, std::uint64_t key,
                     const std::function<void(HDC, int, int)>& draw) {
    return layer_->kept.Get(width, height, key, draw);
}

// Counts every kept picture in the process, not only this one's.
long KeptPicture::Redraws() { return skin::KeptLayer::Redraws(); }

struct SkinTip::Tip {
    skin::TooltipObject object;
    std::string text;
};

// Each SkinTip adds this single tool to its own tooltip object.
constexpr UINT_PTR kTipTool = 1;

SkinTip::SkinTip(HWND owner) : tip_(std::make_unique<Tip>()) {
    // When the tooltip cannot be created, the constructor returns before adding the tool.
    if (!tip_->object.TooltipCreate(owner, false)) return;
    tip_->object.TooltipSetMaxWidth(400);
    // The tool is added with an empty rectangle and text, so Set only moves it and changes its
    // text.
    tip_->object.TooltipAddTool(RECT{}, "", kTipTool);
}

SkinTip::~SkinTip() = default;

void SkinTip::Set(const RECT& area, const std::string& text) {
    // Stored in the Tip first, so the pointer handed on refers to a string owned by this tip
    // rather than to the caller's argument.
    tip_->text = text;
    tip_->object.TooltipSetToolRect(kTipTool, area);
    tip_->object.TooltipSetToolText(kTipTool, tip_->text.c_str());
}

HWND SkinTip::Window() const { return tip_->object.TooltipWindow(); }

}  // namespace app
