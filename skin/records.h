#pragma once
// Process-wide state of the skin engine and the record of each skinned window.
// The record is the window's object, found from the window's handle: a
// skinned frame (skinned_frame.h) or a skinned message box (dialog.h) handles
// the window's messages as its own member functions.
#include <windows.h>

#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "skin/caption_buttons.h"
#include "skin/colours.h"
#include "skin/controls/control_records.h"
#include "skin/tooltip.h"
#include "win/dpi.h"
#include "win/handles.h"

namespace skin {

// How a background picture is laid out over the client area.
enum class BackgroundLayout : int {
    TopLeftFaded = 0,   // right and bottom edges faded into the base colour
    TopRightFaded = 1,  // left and bottom edges faded
    Centred = 2,
    Stretched = 3,
    Tiled = 4,  // side by side, every second copy mirrored
};

struct SkinGlobals {
    win::Icon AppIcon;  // drawn at the left of every skinned caption
    // The session the start-up step opened; the engine closes it when it goes.
    ULONG_PTR GdiplusToken = 0;
    COLORREF BaseColour = 0;                       // set from COLOR_BTNFACE when the engine is made
    Bytes BackgroundImage;                         // processed, encoded
    std::vector<LargerPicture> LargerBackgrounds;  // the same, drawn for larger scales
    BackgroundLayout BackgroundMode = BackgroundLayout::Tiled;
    bool FirstSizePending = true;
    // The caption buttons' tooltips, in the program's language.
    struct CaptionTips {
        std::string help = "帮助", menu = "主菜单", minimize = "最小化", maximize = "最大化",
                    close = "关闭";
    } Tips;
};

// The skin's defaults until the program sets its own.
struct ControlSkinSettings {
    int ControlsSkinEnabled = 1;
    int EditAlpha = 160;  // the white wash over a see-through edit
    int TransparentEdits = 0;
    int TrackbarOption = 1;
    COLORREF AccentColour = kDefaultAccent;
};

SkinGlobals& Globals();
ControlSkinSettings& ControlSettings();

// The position packed in a mouse message: signed 16-bit coordinates.
POINT PointOf(LPARAM position);

// The back buffer: a memory DC that keeps the bitmap it was made with, so it
// can be put back before the DC goes. Each render selects a new bitmap in and
// frees the one before; every object is freed exactly once.
class BackBufferDc {
  public:
    HDC get() const { return dc_.get(); }
    HBITMAP bitmap() const { return bitmap_.get(); }
    // Creates the DC (compatible with the screen) when there is none.
    void Create();
    // The DC holds a bitmap of w x h (a render at the same size reuses it).
    bool Holds(int w, int h) const;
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

// What every skinned window has, frame or message box: the caption buttons,
// the back buffer the controls copy their backgrounds from, and the records
// of its skinned controls.
class WindowSkinRecord {
  public:
    explicit WindowSkinRecord(HWND window = nullptr);
    virtual ~WindowSkinRecord() = default;
    WindowSkinRecord(const WindowSkinRecord&) = delete;
    WindowSkinRecord& operator=(const WindowSkinRecord&) = delete;

    // One message of the window; what is not consumed goes to Chain.
    virtual LRESULT Handle(UINT msg, WPARAM wp, LPARAM lp) { return Chain(msg, wp, lp); }
    // The procedure the window had before the skin ("Hw_hProc").
    LRESULT Chain(UINT msg, WPARAM wp, LPARAM lp) const;
    // The window went while one of the record's calls ran (ForgetWindow); the
    // record lives on, detached, until that call returns.
    bool Forgotten() const { return forgotten_; }

    HWND Window = nullptr;
    // The DPI the window is drawn at; every length the skin knows at 96 DPI
    // goes through Px.
    int Dpi = win::kDefaultDpi;
    int Px(int length) const { return win::Scale(length, Dpi); }
    int CaptionHeight = 25;
    bool ShowTitle = true;
    bool FrameEnabled = true;
    WNDPROC PreviousProc = nullptr;
    std::vector<CaptionButton> CaptionButtons;  // 0-based storage; buttons are numbered from 1
    int StripX = 0, StripY = 0, StripWidth = 0, StripHeight = kStripHeight;
    ControlHoverKind HoverKind = ControlHoverKind::Buttons;
    HWND HoverParent = nullptr;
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
    bool Dirty = false;
    BackBufferDc BackgroundDC;
    int HoverIndex = 0, MouseIndex = 0;
    bool Skinned = false;
    std::map<HWND, ControlBrush> ControlBrushes;

    int ButtonCount() const { return int(CaptionButtons.size()); }
    // 1-based; null outside 1..ButtonCount().
    CaptionButton* Button(int i) {
        return i >= 1 && i <= ButtonCount() ? &CaptionButtons[size_t(i - 1)] : nullptr;
    }
    const CaptionButton* Button(int i) const {
        return i >= 1 && i <= ButtonCount() ? &CaptionButtons[size_t(i - 1)] : nullptr;
    }

  protected:
    // WM_NCDESTROY: the record is forgotten and the message chained; nothing
    // of the record may be used after it.
    LRESULT OnNcDestroy(UINT msg, WPARAM wp, LPARAM lp);
    // Hands out the skin background behind a child control as its brush.
    HBRUSH SeeThroughBrush(HDC dc, HWND control, std::optional<int> washAlpha);

  private:
    friend class KeepRecord;
    friend void ForgetWindow(HWND hwnd);
    int calls_ = 0;
    bool forgotten_ = false;
};

// Keeps a record alive for a scope in which its window may be destroyed
// (anything that runs other window procedures): ForgetWindow then detaches it,
// and the last keeper frees it. The one place where a vanished window is
// dealt with.
class KeepRecord {
  public:
    explicit KeepRecord(WindowSkinRecord* record) : record_(record) {
        if (record_) ++record_->calls_;
    }
    ~KeepRecord();
    KeepRecord(const KeepRecord&) = delete;
    KeepRecord& operator=(const KeepRecord&) = delete;

  private:
    WindowSkinRecord* record_;
};

// The window procedure of every skinned window: the window's record handles
// the message, kept alive through it; a window without one chains it.
LRESULT DispatchToRecord(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp);

// The record of a skinned window, frame or message box; null for any other.
WindowSkinRecord* RecordOfWindow(HWND hwnd);
// The record becomes its window's (a window that has one keeps it and the
// new one is dropped); returns the window's record.
WindowSkinRecord& AttachRecord(std::unique_ptr<WindowSkinRecord> record);
// Gives the window its number for outside readers; the last step of taking
// a window, so that a reader who sees it finds the window wholly taken.
void NumberWindow(HWND hwnd);
// Skinned windows now.
int WindowCount();
// Every skinned window, in no particular order: a copy, so that the caller
// may run other window procedures while it walks it (and finds each record
// again from its window).
std::vector<HWND> SkinnedWindows();
// Frees the window's record and everything it holds (later, when a call of
// the record is running); its controls keep only what they chain to.
void ForgetWindow(HWND hwnd);
// End of program: frees every record still attached.
void FreeAllRecords();

// Property tags.
// Set for readers outside the program, never read back: the procedure the
// window had, and a number (1 and up) that each skinned window gets.
inline constexpr char kPropPreviousProc[] = "Hw_hProc";
inline constexpr char kPropWindowNumber[] = "Hw_lbID";
inline constexpr char kPropTextColour[] = "Kj_Ztys";
inline constexpr char kPropSeeThroughBrush[] = "Kj_dxjb";
inline constexpr char kPropSeeThroughBitmap[] = "Kj_wtjb";

}  // namespace skin
