#pragma once
// The skin object: every operation of the engine, and the window procedure of
// every skinned frame. Exactly one instance lives from start-up to the end of
// the program; FrameProcEntry() reaches FrameProc of that instance.
#include <windows.h>

#include <optional>
#include <span>
#include <string>
#include <vector>

#include "gfx/graphics.h"
#include "skin/records.h"

namespace skin {

struct SkinWindowOptions {
    Opt<int> captionHeight;
    Opt<int> frameEnabled;
    Opt<int> resizable;
    Opt<int> helpButton;
    Opt<int> menuButton;
    Opt<int> showTitle;
    Opt<int> captionGloss;
    Opt<int> statusBarHeight;
    Opt<std::vector<int>> statusPartWidths;
    Opt<Bytes> ownBackground;
    Opt<int> ownBackgroundMode;
};

class SkinEngine {
  public:
    // Takes BaseColour from the system and becomes the instance that skinned
    // frames reach.
    SkinEngine();
    // Destroys AppIcon and closes the GDI+ session with the engine's token.
    ~SkinEngine();
    SkinEngine(const SkinEngine&) = delete;
    SkinEngine& operator=(const SkinEngine&) = delete;

    static SkinEngine* Instance();
    // A window procedure that calls FrameProc of the instance.
    static WNDPROC FrameProcEntry();

    int ResizeBorder = 3;
    int HotButton = 0;

    // Frame procedure and caption buttons (frame_proc.cpp).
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

    // Skinning a window and its look (frame_skin.cpp).
    void SkinWindow(HWND hwnd, const SkinWindowOptions& options);
    int AddCaptionButton(HWND hwnd, std::span<const unsigned char> image,
                         const std::string& tooltip, Handler handler);
    int SetTitleStyle(HWND hwnd, Opt<std::string> font, Opt<int> size, Opt<COLORREF> colour,
                      Opt<COLORREF> halo, Opt<int> bold);
    int SetWindowBackground(HWND hwnd, std::span<const unsigned char> bytes, Opt<int> mode);
    // accent: a colour, or -1 to take the base colour.
    void SetBackground(Opt<std::string> fileName, std::span<const unsigned char> bytes,
                       Opt<COLORREF> baseColour, Opt<long long> accent, Opt<int> mode);
    int SetCaptionButtonImages(HWND hwnd, Opt<Bytes> minimize, Opt<Bytes> maximize,
                               Opt<Bytes> restore, Opt<Bytes> close);
    void SetControlOptions(int enable, Opt<int> alpha, Opt<int> trackbarOption);
    void SetHelpHandler(HWND hwnd, Handler handler);
    void SetMenuHandler(HWND hwnd, Handler handler);
    COLORREF GetBaseColour() const;
    void SetControlTextColour(HWND control, COLORREF colour);
    // Status bar (no window of this program has one).
    void SetStatusBar(int slot, int height, const std::vector<int>& widths);
    void LayoutStatusBar(int slot);
    void PaintStatusPart(int slot, gfx::GfxGraphics& graphics, bool noCopy, int part);
    int SetStatusPart(HWND hwnd, int part, Opt<std::string> text);
    int SetStatusBarStyle(HWND hwnd, Opt<COLORREF> textColour, Opt<std::string> font,
                          Opt<int> size);

    // Rendering and caption painting (render.cpp).
    void RenderWindow(int slot, bool present);
    void PresentWindow(int slot, HDC paintDc);
    void PaintBackground(gfx::GfxGraphics& graphics, int slot);
    void PaintBorder(int slot, gfx::GfxGraphics& graphics);
    // text: null for the window text.
    void PaintTitle(int slot, gfx::GfxGraphics& graphics, bool noCopy, const char* text);
    void PaintCaptionButton(int slot, int button, gfx::GfxGraphics& graphics, bool noCopy,
                            Opt<int> pressed = {}, Opt<int> alpha = {});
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
    ThreadRoutine deactivationRoutine_ = nullptr;
};

// Picture processing used by the background operations (frame_skin.cpp).
// Mean colour of a picture, 0xFF in the top byte; nullopt when it cannot be
// decoded or has no pixels.
std::optional<COLORREF> AverageColour(std::span<const unsigned char> bytes);
// PNG bytes of the picture with 30 % of its width faded into `colour` along
// the right (or left) edge and the bottom; empty on failure.
enum class FadeSide { Right, Left };
Bytes FadeImageEdges(std::span<const unsigned char> bytes, COLORREF colour, FadeSide side);

// Rendering helpers shared with the control theming (render.cpp).
void ApplyRoundRegion(HWND hwnd);
void InvalidateSkinnedChildren(int slot);

}  // namespace skin
