#pragma once
// Process-wide state of the skin engine and the record of each skinned window.
// A window's position in the window list (1-based) is its slot.
#include <windows.h>

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "skin/controls/control_records.h"
#include "skin/tooltip.h"
#include "win/handles.h"

namespace skin {

using Bytes = std::vector<unsigned char>;
// Called without arguments on the UI thread (help, menu and custom buttons).
using Handler = std::function<void()>;

// An optional argument: (value, present). Absent takes the operation's default.
template <class T>
struct Opt {
    T value{};
    bool present = false;
    Opt() = default;
    Opt(T v) : value(std::move(v)), present(true) {}  // NOLINT: implicit, as an argument
};

struct SkinGlobals {
    win::Icon AppIcon;  // drawn at the left of every skinned caption
    ULONG_PTR GdiplusToken = 0;
    COLORREF BaseColour = 0;  // set from COLOR_BTNFACE when the engine is made
    Bytes BackgroundImage;    // processed, encoded
    int BackgroundMode = 4;  // 0 top-left faded, 1 top-right faded, 2 centred, 3 stretched, 4 tiled
    int FirstSizePending = 1;
};

struct ControlSkinSettings {
    int ControlsSkinEnabled = 1;
    int EditAlpha = 160;
    int TransparentEdits = 0;
    int TrackbarOption = 1;
    COLORREF AccentColour = 0x00DDCA22;
};

SkinGlobals& Globals();
ControlSkinSettings& ControlSettings();

enum CaptionButtonKind : int {
    kCaptionClose = 0,
    kCaptionMaximize = 1,
    kCaptionMinimize = 2,
    kCaptionMenu = 3,
    kCaptionHelp = 4,
    kCaptionCustom = 5,
};

struct CaptionButton {
    int width = 26;
    int height = 18;
    Bytes image;
    Bytes alternateImage;  // maximize button: the restore picture
    int kind = kCaptionCustom;
    std::string tooltip;
    Handler handler;  // custom buttons only
    // Left, top, width, height in client coordinates (LayoutCaptionButtons).
    float left = 0, top = 0, rectWidth = 0, rectHeight = 0;
};

struct FadeState {
    int button = 0;  // 1-based caption button, 0: none
    int step = 0;    // 0..8
};

// The back buffer: a memory DC that keeps the bitmap it was made with, so it
// can be put back before the DC goes. Each render selects a new bitmap in and
// frees the one before; every object is freed exactly once.
class BackBufferDc {
  public:
    HDC get() const { return dc_.get(); }
    HBITMAP bitmap() const { return bitmap_.get(); }
    HGDIOBJ original() const { return select_.previous(); }
    // Creates the DC (compatible with the screen) when there is none.
    void Create();
    // Selects `bitmap` in; the previous render's bitmap is freed.
    void Select(win::Bitmap bitmap);
    void Reset();
    ~BackBufferDc() { Reset(); }

  private:
    win::Dc dc_;
    win::Bitmap bitmap_;
    win::SelectedObject select_;  // holds the DC's original bitmap
};

// See-through background handed out for one child control in the colour
// messages; replaced at each request, freed with the record.
struct ControlBrush {
    win::Bitmap bitmap;
    win::Brush brush;
};

struct WindowSkinRecord {
    HWND Window = nullptr;
    int CaptionHeight = 25;
    int ShowHelpButton = 0;
    int ShowMenuButton = 0;
    int HasMinimizeBox = 0;
    int HasMaximizeBox = 0;
    int ShowCloseButton = 1;
    int ShowTitle = 1;
    int CaptionGloss = 0;
    WNDPROC PreviousProc = nullptr;
    Bytes OwnBackgroundImage;
    int OwnBackgroundMode = 4;
    COLORREF OwnBaseColour = 0;
    std::vector<CaptionButton> CaptionButtons;  // 0-based storage; slots use 1-based indexes
    int StripX = 0, StripY = 0, StripWidth = 0, StripHeight = 22;
    int Maximized = 0;
    int Minimized = 0;
    int Resizable = 1;
    int FrameEnabled = 1;
    COLORREF TitleColour = 0xFFFFFF;
    COLORREF TitleHaloColour = 0x808080;
    std::string TitleFont = "宋体";
    int TitleFontSize = 12;
    int TitleBold = 1;
    int LastHotButton = 0;
    int HoverKind = 0;
    HWND HoverParent = nullptr;
    Handler HelpHandler;
    Handler MenuHandler;
    TooltipObject Tooltip;
    // Status bar (no window of this program has one).
    int StatusBarHeight = 0;
    RECT StatusBarRect{};
    std::vector<int> StatusParts;
    std::vector<RECT> StatusPartRects;
    std::vector<std::string> StatusPartTexts;
    COLORREF StatusTextColour = 0xFFFFFF;
    std::string StatusFont = "宋体";
    int StatusFontSize = 12;
    // Skinned controls by kind (1-based lists, filled by the control installers).
    ControlList<ButtonRecord> Buttons;
    ControlList<EditRecord> Edits;
    ControlList<ListRecord> ListControls;
    ControlList<TrackbarRecord> Trackbars;
    ControlList<ProgressRecord> ProgressBars;
    ControlList<ComboRecord> Combos;
    ControlList<UpDownRecord> UpDowns;
    ControlList<ListViewRecord> ListViews;
    ControlList<FilledControlRecord> FilledControls;
    ControlList<StaticTextRecord> StaticTexts;
    ControlList<PanelRecord> Panels;
    int Dirty = 0;
    BackBufferDc BackgroundDC;
    win::MemoryBitmapDc CaptionCacheDC;
    win::MemoryBitmapDc StatusCacheDC;
    int HoverIndex = 0, MouseIndex = 0;
    int ToolCount = 0;
    int Skinned = 0;
    struct DockedChild {
        HWND window;
        int top;
    };
    std::vector<DockedChild> DockedChildren;
    int MouseInside = 0;
    FadeState FadeIn;
    FadeState FadeOut;
    int AnimationTimerOn = 0;
    std::map<HWND, ControlBrush> ControlBrushes;

    // --- Skinned message boxes only (skin/dialog.cpp) ---
    int DialogCloseHot = 0;     // the mouse is over the close area
    int DialogFadeStarted = 0;  // the fade-in began at the first paint
    int DialogFadeStep = 0;     // fade steps taken, 0..5
    Handler DialogActivated;    // run once, at the dialog's first WM_ACTIVATE
    // --- end of the message-box fields ---

    int ButtonCount() const { return int(CaptionButtons.size()); }
    // 1-based; null outside 1..ButtonCount().
    CaptionButton* Button(int i) {
        return i >= 1 && i <= ButtonCount() ? &CaptionButtons[size_t(i - 1)] : nullptr;
    }
};

// The window list (1-based slots).
int WindowCount();
// Null when the slot is below 1 or past the end.
WindowSkinRecord* Record(int slot);
// Appends; returns the new slot.
int AppendRecord(std::unique_ptr<WindowSkinRecord> record);
// First slot whose Window is `hwnd`, 0 when none.
int FindWindowSlot(HWND hwnd);
// The slot in the window's "Hw_lbID" property, 0 when missing or out of range.
int SlotFromProperty(HWND hwnd);
// The record of the window's "Hw_lbID" slot, null (and `slot` 0) unless it
// is this window's: it is looked up again after anything that may have run
// other window procedures, and so may have destroyed the window.
WindowSkinRecord* LiveRecord(HWND hwnd, int& slot);
// The caption animation timer of a window has the window handle as its id.
inline UINT_PTR FadeTimerId(HWND hwnd) { return reinterpret_cast<UINT_PTR>(hwnd); }
// Frees the window's record and everything it holds, removes its properties
// and renumbers the windows after it.
void ForgetWindow(HWND hwnd);
// End of program: frees every record still listed.
void FreeAllRecords();

// Property tags.
inline constexpr char kPropPreviousProc[] = "Hw_hProc";
inline constexpr char kPropSlot[] = "Hw_lbID";
inline constexpr char kPropOwnerSlot[] = "Hw_FuID";
inline constexpr char kPropFilledOwnerSlot[] = "Kj_FuID";
inline constexpr char kPropBackBuffer[] = "Ck_wtjbdx";
inline constexpr char kPropOriginalBitmap[] = "Ck_Ycjdx";
inline constexpr char kPropTextColour[] = "Kj_Ztys";
inline constexpr char kPropSeeThroughBrush[] = "Kj_dxjb";
inline constexpr char kPropSeeThroughBitmap[] = "Kj_wtjb";

}  // namespace skin
