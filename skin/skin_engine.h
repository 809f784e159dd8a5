#pragma once
// The skin object: the operations by which a program skins its windows and
// sets their look, and the window procedure of every skinned frame. Exactly
// one instance lives from start-up to the end of the program;
// FrameProcEntry() reaches FrameProc of that instance. What one window does
// for itself is a member of its frame (skinned_frame.h).
#include <windows.h>

#include <optional>
#include <span>
#include <string>
#include <utility>
#include <vector>

#include "gfx/graphics.h"
#include "skin/look.h"
#include "skin/records.h"

namespace skin {

// A background's twin for the dark look: shown there instead of the light
// picture. `larger` lasts as long as the skin, as every LargerPicture does;
// `bytes` are copied.
struct DarkPicture {
    std::span<const unsigned char> bytes{};
    std::vector<LargerPicture> larger{};
    std::optional<COLORREF> accent{};  // the light one's when absent
};

// The option structs: every member has an initialiser, so that a caller names
// only what it sets ({.bytes = picture, .layout = ...}) and the rest keeps
// the skin's default.
struct SkinWindowOptions {
    std::optional<int> captionHeight{};
    std::optional<bool> frameEnabled{};
    std::optional<bool> resizable{};
    std::optional<bool> helpButton{};
    std::optional<bool> menuButton{};
    std::optional<bool> showTitle{};
    std::optional<bool> captionGloss{};
    std::optional<int> statusBarHeight{};
    std::optional<std::vector<int>> statusPartWidths{};
    std::optional<Bytes> ownBackground{};
    std::optional<BackgroundLayout> ownBackgroundMode{};
    // The own picture drawn for larger scales.
    std::vector<LargerPicture> ownBackgroundLarger{};
    std::optional<DarkPicture> ownBackgroundDark{};
};

// The common background of every window without a picture of its own.
struct BackgroundOptions {
    std::string fileName{};                  // a picture file, read instead of `bytes`
    std::span<const unsigned char> bytes{};  // an encoded picture
    // Without a picture: the flat base colour; with one: instead of its mean.
    std::optional<COLORREF> baseColour{};
    // The accent of highlights: this colour, or the base colour, or the skin's own.
    std::optional<COLORREF> accent{};
    bool accentFromBase = false;
    BackgroundLayout layout = BackgroundLayout::Tiled;
    // `bytes` drawn for larger scales.
    std::vector<LargerPicture> larger{};
    // Replaces any twin given before.
    std::optional<DarkPicture> dark{};
};

// What SetTitleStyle changes; the rest stays.
struct TitleStyle {
    std::optional<std::string> font{};
    std::optional<int> size{};
    std::optional<COLORREF> colour{}, halo{};
    std::optional<bool> bold{};
};

// The standard caption buttons' pictures to replace.
struct CaptionPictures {
    std::optional<Bytes> minimize{}, maximize{}, restore{}, close{};
};

// How the see-through controls are skinned.
struct ControlOptions {
    bool enabled = true;
    // Given: edits are see-through, washed white at this alpha.
    std::optional<int> editAlpha{};
    int trackbarOption = 1;
};

struct StatusBarStyle {
    std::optional<COLORREF> textColour{};
    std::optional<std::string> font{};
    std::optional<int> size{};
};

// A container's tint over the skin behind it; 0 colour: none.
struct PanelFill {
    COLORREF colour = 0;
    int alpha = 255;  // the low byte counts
    // Off: the controls inside are skinned, but the tint is the container's
    // own (a filled control with children).
    bool fillFlag = true;
};

// A control painted in one flat colour; with children it is a container of
// the given tint too.
struct FlatFill {
    std::optional<COLORREF> colour{};  // the button face colour when absent
    COLORREF panelColour = 0;
    int panelAlpha = 0;
};

enum class ImageLayout { Above, Left };  // where the picture stands by the text

struct ImageButton {
    std::span<const unsigned char> image{};
    ImageLayout layout = ImageLayout::Above;
    std::string tooltip{};  // none when empty
};

// A button drawn by a picture per state; a state without one shows `normal`.
struct ImageSetButton {
    std::span<const unsigned char> normal{};
    Bytes hot{}, pressed{}, disabled{};
    std::string tooltip{};  // none when empty
};

class SkinEngine {
  public:
    // Takes BaseColour from the system and becomes the instance that skinned
    // frames reach.
    SkinEngine();
    // Destroys AppIcon and closes the GDI+ session the start-up step opened:
    // the engine is the session's one owner.
    ~SkinEngine();
    SkinEngine(const SkinEngine&) = delete;
    SkinEngine& operator=(const SkinEngine&) = delete;

    static SkinEngine* Instance();
    // A window procedure that calls FrameProc of the instance.
    static WNDPROC FrameProcEntry();

    int ResizeBorder = 3;

    // The procedure of every skinned frame (frame_proc.cpp).
    LRESULT FrameProc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp);
    // Called on the window's thread at each deactivation of the application:
    // it must not hold the window up (long work goes to a thread of its own).
    void SetDeactivationHandler(Handler handler) { deactivationHandler_ = std::move(handler); }
    const Handler& DeactivationHandler() const { return deactivationHandler_; }

    // Skinning a window and its look (frame_skin.cpp, backgrounds.cpp).
    void SkinWindow(HWND hwnd, const SkinWindowOptions& options);
    int AddCaptionButton(HWND hwnd, std::span<const unsigned char> image,
                         const std::string& tooltip, Handler handler);
    int SetTitleStyle(HWND hwnd, const TitleStyle& style);
    // The window's own picture; its layout stays unless given.
    int SetWindowBackground(HWND hwnd, std::span<const unsigned char> bytes,
                            std::optional<BackgroundLayout> layout = {});
    void SetBackground(const BackgroundOptions& options);
    int SetCaptionButtonImages(HWND hwnd, const CaptionPictures& pictures);
    void SetControlOptions(const ControlOptions& options);
    void SetHelpHandler(HWND hwnd, Handler handler);
    void SetMenuHandler(HWND hwnd, Handler handler);
    COLORREF GetBaseColour() const;
    void SetControlTextColour(HWND control, COLORREF colour);
    // Status bar (status_bar.cpp; no window of this program has one).
    int SetStatusPart(HWND hwnd, int part, std::optional<std::string> text);
    int SetStatusBarStyle(HWND hwnd, const StatusBarStyle& style);

    // Containers, filled controls and image buttons (panels.cpp,
    // filled_controls.cpp, image_buttons.cpp). A window that lies in no
    // skinned window is left alone.
    void RegisterPanelFill(HWND container, const PanelFill& fill);
    void SetPanelAlpha(HWND container, int alpha);
    void AddFilledControl(HWND control, const FlatFill& fill);
    // 1 when done, 0 when the button lies in no skinned window.
    int SetImageButton(HWND button, const ImageButton& look);
    int SetImageSetButton(HWND button, const ImageSetButton& look);

    // The look of every skinned window (look.h): the windows open now are
    // drawn again in it, and those skinned later come up in it. The look in
    // use again changes nothing (look_switch.cpp).
    void SetLook(Look look);
    Look GetLook() const { return CurrentLook().look; }

  private:
    // Every visible skinned window rendered again and its controls repainted.
    void RepaintVisibleWindows();

    // The common background as one look shows it.
    struct BackgroundState {
        Bytes image;
        std::vector<LargerPicture> larger;
        BackgroundLayout mode = BackgroundLayout::Tiled;
        COLORREF base = 0;
        COLORREF accent = kDefaultAccent;
    };
    struct DarkTwin {
        Bytes bytes;
        std::vector<LargerPicture> larger;
        std::optional<COLORREF> accent;
    };
    static BackgroundState ShownBackground();
    static void ShowBackground(const BackgroundState& state);
    // What `o` makes of `state`; false when nothing but the accent changed.
    static bool UpdateBackground(const BackgroundOptions& o, BackgroundState& state);
    // The light background as the look in use shows it.
    BackgroundState BackgroundForLook() const;

    Handler deactivationHandler_;
    // While another look is shown, the light one's background is kept here.
    BackgroundState lightBackground_;
    std::optional<DarkTwin> darkBackground_;
};

// Picture processing used by the background operations (backgrounds.cpp).
// Mean colour of a picture, 0xFF in the top byte; nullopt when it cannot be
// decoded or has no pixels.
std::optional<COLORREF> AverageColour(std::span<const unsigned char> bytes);
// PNG bytes of the picture with 30 % of its width faded into `colour` along
// the right (or left) edge and the bottom; empty on failure.
enum class FadeSide { Right, Left };
Bytes FadeImageEdges(std::span<const unsigned char> bytes, COLORREF colour, FadeSide side);

// Helpers shared with the message boxes and the control theming.
// A bitmap of w x h for a back buffer, made through GDI+ so that it starts
// transparent black; empty when the size is not positive (render.cpp).
win::Bitmap MakeBufferBitmap(int w, int h);
// The window's rounded region over `rect` (a client or window rectangle at
// the origin); the system owns the region afterwards (render.cpp). Without
// `redraw` nothing is invalidated: for a caller that paints the whole window
// at once.
void SetRoundRegion(HWND hwnd, const RECT& rect, bool redraw = true, int dpi = win::kDefaultDpi);
// The rounded region over the client area, set again from scratch (render.cpp).
void ApplyRoundRegion(HWND hwnd, int dpi = win::kDefaultDpi);

}  // namespace skin
