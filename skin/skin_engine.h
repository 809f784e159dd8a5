#pragma once
// The skin object: every operation of the engine, and the window procedure of
// every skinned frame. Exactly one instance lives from start-up to the end of
// the program; FrameProcEntry() reaches FrameProc of that instance. The
// operations that take a slot hand the work to the frame in that slot
// (skinned_frame.h), which does it for itself.
#include <windows.h>

#include <optional>
#include <span>
#include <string>
#include <vector>

#include "gfx/graphics.h"
#include "skin/records.h"

namespace skin {

struct SkinWindowOptions {
    std::optional<int> captionHeight;
    std::optional<bool> frameEnabled;
    std::optional<bool> resizable;
    std::optional<bool> helpButton;
    std::optional<bool> menuButton;
    std::optional<bool> showTitle;
    std::optional<bool> captionGloss;
    std::optional<int> statusBarHeight;
    std::optional<std::vector<int>> statusPartWidths;
    std::optional<Bytes> ownBackground;
    std::optional<int> ownBackgroundMode;  // a BackgroundLayout code, 0-4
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

    // Frame procedure and caption buttons (frame_proc.cpp, caption_buttons.cpp).
    LRESULT FrameProc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp);
    void OnCaptionButtonClick(int slot, int button);
    void LayoutCaptionButtons(int slot);
    int HitTestCaptionButtons(int slot, int x, int y);
    int FindMaximizeButton(int slot);
    void BeginDragOrResize(int slot, LPARAM position, const RECT& client);
    void UpdateResizeCursor(int slot, LPARAM position, const RECT& client);
    RECT GetCaptionButtonsRect(HWND hwnd);
    void LayoutDockedChildren(int slot);
    // Started on a new thread at each deactivation of the application.
    using ThreadRoutine = void (*)();
    void SetDeactivationRoutine(ThreadRoutine routine) { deactivationRoutine_ = routine; }
    ThreadRoutine DeactivationRoutine() const { return deactivationRoutine_; }

    // Skinning a window and its look (frame_skin.cpp, backgrounds.cpp).
    void SkinWindow(HWND hwnd, const SkinWindowOptions& options);
    int AddCaptionButton(HWND hwnd, std::span<const unsigned char> image,
                         const std::string& tooltip, Handler handler);
    int SetTitleStyle(HWND hwnd, std::optional<std::string> font, std::optional<int> size,
                      std::optional<COLORREF> colour, std::optional<COLORREF> halo,
                      std::optional<bool> bold);
    int SetWindowBackground(HWND hwnd, std::span<const unsigned char> bytes,
                            std::optional<int> mode);
    // accent: a colour, or -1 to take the base colour.
    void SetBackground(std::optional<std::string> fileName, std::span<const unsigned char> bytes,
                       std::optional<COLORREF> baseColour, std::optional<long long> accent,
                       std::optional<int> mode);
    int SetCaptionButtonImages(HWND hwnd, std::optional<Bytes> minimize,
                               std::optional<Bytes> maximize, std::optional<Bytes> restore,
                               std::optional<Bytes> close);
    void SetControlOptions(int enable, std::optional<int> alpha, std::optional<int> trackbarOption);
    void SetHelpHandler(HWND hwnd, Handler handler);
    void SetMenuHandler(HWND hwnd, Handler handler);
    COLORREF GetBaseColour() const;
    void SetControlTextColour(HWND control, COLORREF colour);
    // Status bar (status_bar.cpp; no window of this program has one).
    void SetStatusBar(int slot, int height, const std::vector<int>& widths);
    void LayoutStatusBar(int slot);
    void PaintStatusPart(int slot, gfx::GfxGraphics& graphics, bool noCopy, int part);
    int SetStatusPart(HWND hwnd, int part, std::optional<std::string> text);
    int SetStatusBarStyle(HWND hwnd, std::optional<COLORREF> textColour,
                          std::optional<std::string> font, std::optional<int> size);

    // Rendering and caption painting (render.cpp, caption_buttons.cpp).
    void RenderWindow(int slot, bool present);
    void PresentWindow(int slot, HDC paintDc);
    void PaintBackground(gfx::GfxGraphics& graphics, int slot);
    void PaintBorder(int slot, gfx::GfxGraphics& graphics);
    // text: null for the window text.
    void PaintTitle(int slot, gfx::GfxGraphics& graphics, bool noCopy, const char* text);
    void PaintCaptionButton(int slot, int button, gfx::GfxGraphics& graphics, bool noCopy,
                            std::optional<int> pressed = {}, std::optional<int> alpha = {});
    void PaintButtonHighlight(gfx::GfxGraphics& graphics, int slot, int button, int alpha);
    void PaintButtonSeparators(int slot, int button, gfx::GfxGraphics& graphics);
    void RestoreCaptionArea(int slot, const RECT& rect);
    void RestoreStatusArea(int slot, const RECT& rect);

    // Containers, filled controls and image buttons (statics_panels.cpp). A
    // window that lies in no skinned window is left alone.
    void RegisterPanelFill(HWND container, Opt<int> fillFlag, COLORREF colour, Opt<int> alpha,
                           Opt<INT_PTR> extra);
    void SetPanelAlpha(HWND container, int alpha);
    void AddFilledControl(HWND control, Opt<COLORREF> fill, COLORREF panelColour, int panelAlpha);
    // 1 when done, 0 when the button lies in no skinned window.
    int SetImageButton(HWND button, std::span<const unsigned char> image, int layout,
                       Opt<std::string> tooltip = {});
    int SetImageSetButton(HWND button, std::span<const unsigned char> normal, Opt<Bytes> hot = {},
                          Opt<Bytes> pressed = {}, Opt<Bytes> disabled = {},
                          Opt<std::string> tooltip = {});

  private:
    // Every visible skinned window rendered again and its controls repainted.
    void RepaintVisibleWindows();

    ThreadRoutine deactivationRoutine_ = nullptr;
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
void SetRoundRegion(HWND hwnd, const RECT& rect, bool redraw = true);
// The rounded region over the client area, set again from scratch (render.cpp).
void ApplyRoundRegion(HWND hwnd);
void InvalidateSkinnedChildren(int slot);

}  // namespace skin
