#pragma once
// A skinned top-level window: its record and the object its frame procedure
// dispatches to. Where each concern lives:
//   frame_proc.cpp      the message dispatch and the handlers of the frame
//   caption_buttons.cpp layout, hit-test, hover fade, clicks and painting of
//                       the caption buttons
//   frame_sizing.cpp    dragging, border resizing, size limits, docked children
//   render.cpp          the full render into the back buffer, background,
//                       border and title
//   status_bar.cpp      the status bar (no window of this program has one)
//   frame_skin.cpp      SkinWindow and the operations that change a frame's look
#include <windows.h>

#include <optional>
#include <span>
#include <string>
#include <vector>

#include "gfx/graphics.h"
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
    Bytes OwnBackgroundImage;
    BackgroundLayout OwnBackgroundMode = BackgroundLayout::Tiled;
    COLORREF OwnBaseColour = 0;
    bool Maximized = false;
    bool Minimized = false;
    bool Resizable = true;
    int LastHotButton = 0;
    Handler HelpHandler;
    Handler MenuHandler;
    TooltipObject Tooltip;
    int ToolCount = 0;
    // Status bar (no window of this program has one).
    int StatusBarHeight = 0;
    RECT StatusBarRect{};
    std::vector<int> StatusParts;
    std::vector<RECT> StatusPartRects;
    std::vector<std::string> StatusPartTexts;
    COLORREF StatusTextColour = 0;
    std::string StatusFont = "宋体";
    int StatusFontSize = 12;
    // The caption band and the status bar as rendered, without what is painted over them.
    win::MemoryBitmapDc CaptionCacheDC;
    win::MemoryBitmapDc StatusCacheDC;
    struct DockedChild {
        HWND window;
        int top;
    };
    std::vector<DockedChild> DockedChildren;
    bool MouseInside = false;
    FadeState FadeIn;
    FadeState FadeOut;
    bool AnimationTimerOn = false;

    // The window's own picture, faded and stored for `mode` (backgrounds.cpp);
    // the previous one stays when the new one is unusable.
    bool SetOwnBackground(std::span<const unsigned char> bytes, BackgroundLayout mode);

    // Caption buttons (caption_buttons.cpp).
    void LayoutCaptionButtons();
    int HitTestCaptionButtons(int x, int y) const;
    int FindMaximizeButton() const;
    void OnCaptionButtonClick(int button);
    void PaintCaptionButton(int button, gfx::GfxGraphics& graphics, bool noCopy,
                            bool pressed = false, std::optional<int> alpha = {});
    void PaintButtonHighlight(gfx::GfxGraphics& graphics, int button, int alpha);
    void PaintButtonSeparators(int button, gfx::GfxGraphics& graphics);
    RECT StripRect() const { return {StripX, StripY, StripX + StripWidth, StripY + StripHeight}; }

    // Rendering (render.cpp).
    void RenderWindow(bool present);
    void PresentWindow(HDC paintDc);
    void PaintBackground(gfx::GfxGraphics& graphics);
    void PaintBorder(gfx::GfxGraphics& graphics);
    // text: null for the window text.
    void PaintTitle(gfx::GfxGraphics& graphics, bool noCopy, const char* text);
    void RestoreCaptionArea(const RECT& rect);
    void RestoreStatusArea(const RECT& rect);
    void InvalidateSkinnedChildren();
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
    void OnLButtonUp();
    void OnSysCommand(WPARAM command);
    void OnSetText(const char* text);
    void OnDrawItem(const DRAWITEMSTRUCT& item);
    HBRUSH OnControlColour(UINT msg, HDC dc, HWND control);
    void OnActivateApp(bool active);
    // Highlight fades: the mouse entered or left a button.
    void TrackCaptionHover(POINT at);
    // Paints one button in its normal state (no fade when `alpha` is absent).
    void PaintButtonPlain(int button, std::optional<int> alpha);
    void StopFade();

    SkinEngine& engine_;
};

// The frame in a slot; null for a message box or an empty slot.
SkinnedFrame* FrameAt(int slot);
// The frame of a skinned window; null when the window is not a skinned frame.
SkinnedFrame* FrameOf(HWND hwnd);

}  // namespace skin
