#pragma once
// A skinned top-level window: its record and the object its frame procedure
// dispatches to. Where each concern lives:
//   frame_proc.cpp      the message dispatch and the handlers of the frame
//   caption_buttons.cpp layout, hit-test, hover fade, clicks and painting of
//                       the caption buttons
//   frame_sizing.cpp    dragging, border resizing, size limits, docked children
//   render.cpp          the full render into the back buffer, background,
//                       border and title
//   frame_pixels.cpp    pixel work on the layers: the corners and border laid
//                       from a model, see-through overlays blended
//   status_bar.cpp      the status bar (no window of this program has one)
//   frame_skin.cpp      SkinWindow and the operations that change a frame's look
#include <windows.h>

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "gfx/graphics.h"
#include "skin/colours.h"
#include "skin/controls/gdiplus_helpers.h"
#include "skin/controls/kept_layer.h"
#include "skin/picture_cache.h"
#include "skin/records.h"

namespace skin {

class SkinEngine;

class SkinnedFrame final : public WindowSkinRecord {
  public:
    SkinnedFrame(SkinEngine& engine, HWND window);

    LRESULT Handle(UINT msg, WPARAM wp, LPARAM lp) override;

    bool ShowHelpButton = false;
    bool ShowMenuButton = false;
    bool HasMinimizeBox = false;
    bool HasMaximizeBox = false;
    bool ShowCloseButton = true;
    bool CaptionGloss = false;
    // The title's look until SetTitleStyle changes it: white with a grey halo,
    // in the program's face.
    COLORREF TitleColour = kWhite;
    COLORREF TitleHaloColour = kGrey;
    std::string TitleFont = FaceOr("宋体");
    int TitleFontSize = 12;
    bool TitleBold = true;
    Bytes OwnBackgroundImage;
    std::vector<LargerPicture> OwnLargerBackgrounds;
    BackgroundLayout OwnBackgroundMode = BackgroundLayout::Tiled;
    COLORREF OwnBaseColour = 0;
    bool Maximized = false;
    bool Minimized = false;
    bool Resizable = true;
    int LastHotButton = 0;
    // The caption button the mouse went down on, with the mouse captured; it
    // shows pressed while the mouse is over it and acts only if the mouse
    // comes up over it again.
    int PressedButton = 0;
    bool PressShown = false;
    Handler HelpHandler;
    Handler MenuHandler;
    TooltipObject Tooltip;
    // Status bar (no window of this program has one).
    int StatusBarHeight = 0;
    RECT StatusBarRect{};
    std::vector<int> StatusParts;
    std::vector<RECT> StatusPartRects;
    std::vector<std::string> StatusPartTexts;
    COLORREF StatusTextColour = 0;
    std::string StatusFont = "宋体";
    int StatusFontSize = 12;
    struct DockedChild {
        HWND window;
        int top;
    };
    std::vector<DockedChild> DockedChildren;
    bool MouseInside = false;
    FadeState FadeIn;
    FadeState FadeOut;
    bool AnimationTimerOn = false;

    // Kept layers: what a paint copies instead of drawing. Each is redrawn
    // only when its size or what it shows changes, and goes with the record.
    // Background, picture and border at the client size; also what the
    // caption band and the status bar are restored from.
    KeptLayer BaseLayer;
    // The icon and title over the caption band.
    KeptLayer TitleLayer;
    // Per caption button, its faces side by side in one layer: the eight
    // fade steps and the unlit face as a fade leaves it, and the face of a
    // full render (drawn without anti-aliasing, clipped to the outline).
    static constexpr int kRenderFace = kFadeSteps + 1;
    static constexpr int kFaceCount = kFadeSteps + 2;
    struct ButtonFaces {
        KeptLayer layer;
        std::uint32_t drawn = 0;  // bit per face
        // What a full render lays over the background under the button
        // (sheen, picture, separators), premultiplied, the size of its face:
        // the same at every window size, so drawn once.
        std::vector<std::uint32_t> overlay;
        std::uint64_t overlayKey = 0;
    };
    std::vector<ButtonFaces> CaptionFaces;
    // Bytes of every kept layer and overlay of the window.
    std::size_t LayerBytes() const;
    void FreeLayers();

    // The window's own pictures as the program gave them, from which each
    // look's is made: the light one (none: the common background) and its
    // dark twin.
    Bytes OwnLightPicture;
    std::vector<LargerPicture> OwnLightLarger;
    Bytes OwnDarkPicture;
    std::vector<LargerPicture> OwnDarkLarger;
    // The own picture the look in use shows: the dark twin in the dark look
    // where there is one, none in high contrast, else the light one.
    void ShowOwnBackgroundForLook();

    // The window's own picture, faded and stored for `mode` (backgrounds.cpp);
    // the previous one stays when the new one is unusable.
    bool SetOwnBackground(std::span<const unsigned char> bytes, BackgroundLayout mode,
                          const std::vector<LargerPicture>& larger = {});

    // Caption buttons (caption_buttons.cpp). Sizes, strip and pictures at
    // the window's DPI.
    void ScaleCaptionButtons();
    void LayoutCaptionButtons();
    int HitTestCaptionButtons(int x, int y) const;
    int FindMaximizeButton() const;
    // The picture the button shows now: the maximize button shows restore
    // while the window is maximized.
    const Bytes& ShownPicture(const CaptionButton& button) const;
    void OnCaptionButtonClick(int button);
    void PaintCaptionButton(int button, gfx::GfxGraphics& graphics, bool noCopy,
                            bool pressed = false, std::optional<int> alpha = {});
    void PaintButtonHighlight(gfx::GfxGraphics& graphics, int button, int alpha);
    void PaintButtonSeparators(int button, gfx::GfxGraphics& graphics);
    // A button's face from its kept layer into the back buffer: `alpha` a
    // fade step's, or the face of a full render when absent. With `copy` it
    // reaches the screen. False when the face cannot be kept (the caller
    // paints afresh).
    bool ComposeCaptionButton(int button, std::optional<int> alpha, bool copy);
    // What one face covers in the back buffer.
    RECT FaceRect(int button) const;
    // The face of a full render into the back buffer: the background restored
    // and the button's kept overlay laid over it. False when the overlay
    // cannot be drawn.
    bool LayRenderFace(int button, ButtonFaces& faces, const RECT& face);
    RECT StripRect() const { return {StripX, StripY, StripX + StripWidth, StripY + StripHeight}; }

    // Rendering (render.cpp). RenderWindow composes the kept layers;
    // RenderAfresh draws everything into the back buffer as the layers are
    // drawn, without them (what the layers must look like).
    void RenderWindow(bool present);
    void RenderAfresh();
    void PresentWindow(HDC paintDc);
    void PaintBackground(gfx::GfxGraphics& graphics);
    void PaintBackground(gfx::GfxGraphics& graphics, int width, int height);
    // Background and border onto the base layer, as RenderAfresh draws them.
    void PaintBaseLayer(HDC dc, int width, int height);
    void PaintBorder(gfx::GfxGraphics& graphics);
    void PaintBorder(gfx::GfxGraphics& graphics, int width, int height);
    // Clips to the rounded outline, as the background is clipped.
    void ClipToOutline(gfx::GfxGraphics& graphics) const;
    void ClipToOutline(gfx::GfxGraphics& graphics, int width, int height) const;
    // The title's ink and halo in the look in use: as set in the light look,
    // the look's own in the others; no halo in high contrast.
    COLORREF ShownTitleColour() const;
    std::optional<COLORREF> ShownTitleHalo() const;
    // text: null for the window text.
    void PaintTitle(gfx::GfxGraphics& graphics, bool noCopy, const char* text);
    void RestoreCaptionArea(const RECT& rect);
    void RestoreStatusArea(const RECT& rect);
    void InvalidateSkinnedChildren();
    // The icon and title from the kept layer into the back buffer (text: null
    // for the window text); with `copy` it reaches the screen.
    bool ComposeTitle(const char* text, bool copy);
    // Copies a rectangle of the back buffer to the window, around the child
    // controls when `clipped`.
    void CopyToScreen(const RECT& rect, bool clipped) const;

    // Moving and sizing (frame_sizing.cpp).
    void BeginDragOrResize(POINT at, const RECT& client);
    void UpdateResizeCursor(POINT at, const RECT& client);
    void LayoutDockedChildren();

    // Status bar (status_bar.cpp).
    void SetStatusBar(int height, const std::vector<int>& widths);
    void LayoutStatusBar();
    void PaintStatusPart(gfx::GfxGraphics& graphics, bool noCopy, int part);

  private:
    // Message handlers (frame_proc.cpp, the hover ones in caption_buttons.cpp).
    LRESULT OnFrameNcDestroy(UINT msg, WPARAM wp, LPARAM lp);
    void OnShowWindow(bool shown);
    void OnPaint();
    void OnDoubleClick(POINT at);
    void OnMouseMove(POINT at);
    void OnMouseLeave();
    void OnFadeTick();
    void OnGetMinMaxInfo(MINMAXINFO& info) const;
    void OnWindowPosChanged();
    void OnSize();
    void OnLButtonDown(POINT at);
    void OnLButtonUp(POINT at);
    // The mouse moved while a button is held: it shows pressed only over it.
    void TrackPress(POINT at);
    // The press ends without acting (capture taken away).
    void CancelPress();
    // The held button in its look for the mouse at `at`: hot when over it.
    void ShowReleased(int button, bool over);
    void OnSysCommand(WPARAM command);
    void OnSetText(const char* text);
    void OnDrawItem(const DRAWITEMSTRUCT& item);
    HBRUSH OnControlColour(UINT msg, HDC dc, HWND control);
    // The see-through brush for a control's colour message, else chained on.
    LRESULT ColourOrChain(UINT msg, WPARAM wp, LPARAM lp);
    void OnActivateApp(bool active);
    // The window moved to a monitor of another scale, or the scale changed:
    // everything at the new DPI, at the rectangle the system suggests.
    void OnDpiChanged(int dpi, const RECT& suggested);
    // Highlight fades: the mouse entered or left a button.
    void TrackCaptionHover(POINT at);
    // Paints one button in its normal state (no fade when `alpha` is absent).
    void PaintButtonPlain(int button, std::optional<int> alpha);
    void StopFade();

    // Rendering helpers (render.cpp).
    bool PrepareBackBuffer(const RECT& client);
    void EnsureRoundRegion(const RECT& client);
    std::uint64_t BaseKey() const;
    // Where the icon and the title's text go, for every pass that draws them.
    struct TitlePlace {
        POINT icon;  // the icon's top-left corner
        RECT text;   // the box the text is laid out in
        int Width() const { return text.right - text.left; }
    };
    TitlePlace PlaceTitle() const;
    // What the title layer covers: the icon, the text and its halo.
    RECT TitleRect() const;
    void FillBase(gfx::GfxGraphics& graphics, const gfx::GfxPath& outline) const;
    void PaintPictureAndGloss(gfx::GfxGraphics& graphics, int width, int height) const;
    // The icon and title onto `dc`, moved by `shift`.
    void DrawTitle(gfx::GfxGraphics& graphics, HDC dc, POINT shift, const std::string& title);
    // The same onto the title layer `dc` over `rect`, the text laid from its
    // kept ink; false when the ink cannot be drawn.
    bool LayTitleInk(HDC dc, const RECT& rect, const std::string& title);

    SkinEngine& engine_;
    // What the round region was made for: a render at the same size keeps it.
    SIZE regionSize_{};
    // The title's text in the halo colour and in its own colour, each drawn
    // once onto see-through pixels of the title layer's size: the same over
    // any background, and at any width that leaves it room.
    struct TitleInk {
        std::vector<std::uint32_t> halo, body;
        std::uint64_t key = 0;
        int width = 0;
        int layoutWidth = 0;
        int inkRight = 0;  // right of the rightmost drawn pixel, in the window
    };
    TitleInk titleInk_;
    // The window text as WM_SETTEXT last gave it.
    std::string titleText_;
    bool titleKnown_ = false;
    // Counts drawings of BaseLayer: the layers drawn over it go stale with it.
    std::uint64_t baseRevision_ = 0;
    // The drawing of BaseLayer that the back buffer holds outside the title
    // and the caption buttons; 0 when it holds none.
    std::uint64_t bufferBase_ = 0;
};

// A background drawn for a larger scale, made ready for `mode` as the 96-DPI
// one is (backgrounds.cpp), fading into `colour`; kept with the prepared
// pictures.
std::shared_ptr<const PreparedPicture> PreparedLarger(const LargerPicture& picture,
                                                      BackgroundLayout mode, COLORREF colour);

// A background picture made ready for `mode`: faded into its mean colour
// where the layout fades it (backgrounds.cpp); kept with the prepared pictures.
std::shared_ptr<const PreparedPicture> PreparedBackground(std::span<const unsigned char> bytes,
                                                          BackgroundLayout mode);

// The frame of a skinned window; null when the window is not a skinned frame.
SkinnedFrame* FrameOf(HWND hwnd);

}  // namespace skin
