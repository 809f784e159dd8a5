/*
 * Builds a test window holding one of each control kind the skin paints, with controls placed
 * directly on the skinned window, inside a panel and inside a group box, and records the
 * notifications those windows receive. Host and panel windows share one window procedure that
 * appends WM_NOTIFY and WM_COMMAND codes to a process-wide Heard log. Gallery::Build creates the
 * controls, skins the window, and registers panel fills. Show paints the window. Settle then pumps
 * messages until no update region is left in the window or any of its descendants.
 */
#pragma once
// A test-only window with one control of every kind the skin paints, directly
// on the skinned window and inside a registered panel, and the notifications
// its windows receive.
#include <windows.h>
#include <commctrl.h>

#include <gtest/gtest.h>

#include <chrono>
#include <vector>

#include "skin/records.h"
#include "skin/skin_engine.h"
#include "skin/statics_panels.h"
#include "support/test_support.h"
#include "win/handles.h"

namespace skin_gallery {

// WM_NOTIFY codes and WM_COMMAND notification codes seen by hosts and panels.
struct Heard {
    // Codes are appended in arrival order, and repeats are kept.
    std::vector<UINT> notifications;
    std::vector<WORD> commands;
    bool Notified(UINT code) const {
        for (UINT c : notifications)
            if (c == code) return true;
        return false;
    }
    bool Commanded(WORD code) const {
        for (WORD c : commands)
            if (c == code) return true;
        return false;
    }
};

// Function-local static shared by every window using HostProc; entries accumulate for the process
// lifetime unless a caller clears the vectors.
inline Heard& Log() {
    static Heard heard;
    return heard;
}

inline LRESULT CALLBACK HostProc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp) {
    // The null check on lp also skips WM_NOTIFY messages that carry no header.
    if (msg == WM_NOTIFY && lp)
        Log().notifications.push_back(reinterpret_cast<const NMHDR*>(lp)->code);
    // A zero lp means a menu or accelerator command rather than a control, so only control
    // notifications such as LBN_SELCHANGE are logged, by their HIWORD code.
    if (msg == WM_COMMAND && lp) Log().commands.push_back(HIWORD(wp));
    return DefWindowProcA(hwnd, msg, wp, lp);
}

// Nothing of the window or of its children waits to be painted.
inline bool PaintedOut(HWND window) {
    // With a null rect, GetUpdateRect only reports whether the update region is non-empty.
    // Recursion then checks children depth-first, so any pending paint in any descendant yields
    // false.
    if (GetUpdateRect(window, nullptr, FALSE)) return false;
    for (HWND c = GetWindow(window, GW_CHILD); c; c = GetWindow(c, GW_HWNDNEXT))
        if (!PaintedOut(c)) return false;
    return true;
}

// Pumps until the window is painted out, at most a few seconds.
inline bool Settle(HWND window) {
    // Returns whatever PumpUntil reports for this predicate with a three-second limit.
    return testing_support::PumpUntil([window] { return PaintedOut(window); },
                                      std::chrono::seconds(3));
}

// The result of RegisterClassExA is not checked; the name is returned either way.
inline const char* Register(const char* name) {
    WNDCLASSEXA wc{};
    wc.cbSize = sizeof wc;
    wc.lpfnWndProc = HostProc;
    wc.hInstance = GetModuleHandleA(nullptr);
    wc.hCursor = LoadCursor(nullptr, IDC_ARROW);
    // System colour index plus one is the Win32 convention for using a system colour as a class
    // brush.
    wc.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_BTNFACE + 1);
    wc.lpszClassName = name;
    RegisterClassExA(&wc);
    return name;
}

inline const char* HostClass() {
    // The function-local static makes registration run once per process, on first use.
    static const char* name = Register("SkinGalleryHost");
    return name;
}
inline const char* PanelClass() {
    static const char* name = Register("SkinGalleryPanel");
    return name;
}

inline HWND Make(const char* cls, const char* text, DWORD style, int x, int y, int w, int h,
                 HWND parent, DWORD exStyle = 0, int id = 0) {
    // For child windows, the hMenu parameter carries the control ID, hence the cast through
    // INT_PTR. WS_CHILD and WS_VISIBLE are always added to the caller's style.
    HWND hwnd = CreateWindowExA(exStyle, cls, text, WS_CHILD | WS_VISIBLE | style, x, y, w, h,
                                parent, reinterpret_cast<HMENU>(static_cast<INT_PTR>(id)),
                                GetModuleHandleA(nullptr), nullptr);
    // ADD_FAILURE is non-fatal, so a failed creation returns null and the test keeps running.
    if (!hwnd) ADD_FAILURE() << "CreateWindowExA(" << cls << ") failed: " << GetLastError();
    return hwnd;
}

// A top-level skinnable window, WS_POPUP like the toolkit's forms.
inline HWND MakeHost(int w, int h, const char* title = "控件一览") {
    // Created hidden at screen position 60,40; nothing appears until Show.
    HWND hwnd = CreateWindowExA(0, HostClass(), title, WS_POPUP | WS_MINIMIZEBOX, 60, 40, w, h,
                                nullptr, nullptr, GetModuleHandleA(nullptr), nullptr);
    if (!hwnd) ADD_FAILURE() << "CreateWindowExA(host) failed: " << GetLastError();
    return hwnd;
}

inline skin::SkinWindowOptions PlainOptions() {
    skin::SkinWindowOptions o;
    o.captionHeight = 30;
    o.resizable = 0;
    return o;
}

// A 16 x 16 icon filled with one colour.
inline win::Icon SolidIcon(COLORREF colour) {
    // Screen-compatible colour bitmap plus a 1-bit mask; both handles are released when this
    // function returns.
    win::WindowDc screen(nullptr);
    win::Bitmap colourBits(CreateCompatibleBitmap(screen.get(), 16, 16));
    win::Bitmap mask(CreateBitmap(16, 16, 1, 1, nullptr));
    {
        // The inner scope deselects the bitmap and deletes the DC before CreateIconIndirect,
        // because a bitmap still selected into a DC cannot be used there.
        win::Dc dc(CreateCompatibleDC(screen.get()));
        win::SelectedObject selected(dc.get(), colourBits.get());
        win::Brush brush(CreateSolidBrush(colour));
        RECT all{0, 0, 16, 16};
        FillRect(dc.get(), &all, brush.get());
    }
    {
        win::Dc dc(CreateCompatibleDC(nullptr));
        win::SelectedObject selected(dc.get(), mask.get());
        // An all-zero AND mask keeps every colour pixel visible.
        PatBlt(dc.get(), 0, 0, 16, 16, BLACKNESS);  // opaque everywhere
    }
    ICONINFO info{};
    info.fIcon = TRUE;
    info.hbmColor = colourBits.get();
    info.hbmMask = mask.get();
    return win::Icon(CreateIconIndirect(&info));
}

// titles must hold at least count entries. const_cast is needed because LVCOLUMNA takes a
// non-const pointer.
inline void AddColumns(HWND listView, const char* const* titles, int count, int width) {
    for (int i = 0; i < count; ++i) {
        LVCOLUMNA column{};
        column.mask = LVCF_TEXT | LVCF_WIDTH | LVCF_FMT;
        column.fmt = LVCFMT_LEFT;
        column.cx = width;
        column.pszText = const_cast<char*>(titles[i]);
        SendMessageA(listView, LVM_INSERTCOLUMNA, WPARAM(i), reinterpret_cast<LPARAM>(&column));
    }
}

inline void AddListViewRow(HWND listView, int row, const char* text, int image = -1) {
    LVITEMA item{};
    // A negative image leaves LVIF_IMAGE out, so the row gets no icon. For example,
    // AddListViewRow(v, 1, "x") shows text only.
    item.mask = LVIF_TEXT | (image >= 0 ? LVIF_IMAGE : 0);
    item.iItem = row;
    item.iImage = image;
    item.pszText = const_cast<char*>(text);
    SendMessageA(listView, LVM_INSERTITEMA, 0, reinterpret_cast<LPARAM>(&item));
}

// Returns null if the insert fails. TVI_ROOT as parent gives a top-level item.
inline HTREEITEM AddTreeItem(HWND tree, HTREEITEM parent, const char* text) {
    TVINSERTSTRUCTA insert{};
    insert.hParent = parent;
    insert.hInsertAfter = TVI_LAST;
    insert.item.mask = TVIF_TEXT;
    insert.item.pszText = const_cast<char*>(text);
    return reinterpret_cast<HTREEITEM>(
        SendMessageA(tree, TVM_INSERTITEMA, 0, reinterpret_cast<LPARAM>(&insert)));
}

// Every kind of control, on the window and in a panel. Owns its image list
// and font, which outlive the window.
struct Gallery {
    HWND window = nullptr;
    HWND panel = nullptr;
    HWND groupBox = nullptr;
    HWND listBox = nullptr, listView = nullptr, treeView = nullptr, header = nullptr;
    HWND upDown = nullptr, buddy = nullptr, horizontalUpDown = nullptr;
    HWND staticText = nullptr, iconStatic = nullptr, toolbar = nullptr;
    HWND panelList = nullptr, panelUpDown = nullptr, panelListView = nullptr;
    HWND panelStatic = nullptr, panelButton = nullptr;
    win::Font font;
    win::Icon icon;
    HIMAGELIST images = nullptr;
    // Set by Build from the skinned window and used for later skinning calls; stays null until
    // Build runs.
    skin::WindowSkinRecord* record = nullptr;

    Gallery() {
        font = win::Font(
            CreateFontA(-12, 0, 0, 0, FW_NORMAL, 0, 0, 0, GB2312_CHARSET, 0, 0, 0, 0, "宋体"));
        icon = SolidIcon(RGB(0xC0, 0x20, 0x20));
        // Initial capacity 2, grow 0. The single icon added below becomes image index 0, which the
        // first list view row uses.
        images = ImageList_Create(16, 16, ILC_COLOR32 | ILC_MASK, 2, 0);
        ImageList_AddIcon(images, icon.get());
    }
    ~Gallery() {
        // Members are destroyed after this body, so the font and icon outlive the window. The list
        // view uses LVS_SHAREIMAGELISTS and does not free the image list, so it is freed here
        // after the window.
        if (IsWindow(window)) DestroyWindow(window);
        if (images) ImageList_Destroy(images);
    }
    Gallery(const Gallery&) = delete;
    Gallery& operator=(const Gallery&) = delete;

    void SetFont(HWND hwnd) const {
        SendMessageA(hwnd, WM_SETFONT, reinterpret_cast<WPARAM>(font.get()), FALSE);
    }

    void Build() {
        window = MakeHost(660, 470);
        HWND w = window;
        SetFont(Make("BUTTON", "按钮", BS_PUSHBUTTON, 12, 40, 80, 26, w));
        SetFont(Make("BUTTON", "复选框", BS_AUTOCHECKBOX, 100, 40, 80, 22, w));
        SetFont(Make("BUTTON", "单选框", BS_AUTORADIOBUTTON, 190, 40, 80, 22, w));
        SetFont(Make("Edit", "编辑框", ES_AUTOHSCROLL, 12, 74, 120, 22, w, WS_EX_CLIENTEDGE));
        // For a drop-down list, the 120 height includes the drop-down portion.
        HWND combo = Make("ComboBox", "", CBS_DROPDOWNLIST | WS_VSCROLL, 140, 74, 130, 120, w);
        SetFont(combo);
        for (const char* s : {"第一项", "第二项"})
            SendMessageA(combo, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(s));
        SendMessageA(combo, CB_SETCURSEL, 0, 0);
        HWND progress = Make(PROGRESS_CLASSA, "", 0, 12, 106, 258, 18, w);
        // Progress and trackbar use their default 0 to 100 range, so these set 60% and 30%; TRUE
        // redraws the trackbar.
        SendMessageA(progress, PBM_SETPOS, 60, 0);
        HWND track = Make(TRACKBAR_CLASSA, "", TBS_NOTICKS, 12, 130, 258, 28, w);
        SendMessageA(track, TBM_SETPOS, TRUE, 30);

        // IDs 101 and 102 let LBN codes from the two list boxes be told apart by their sender.
        listBox = Make("ListBox", "", LBS_NOTIFY | WS_BORDER, 12, 166, 120, 90, w, 0, 101);
        SetFont(listBox);
        for (const char* s : {"苹果", "香蕉", "樱桃"})
            SendMessageA(listBox, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(s));
        treeView =
            Make(WC_TREEVIEWA, "", TVS_HASLINES | TVS_HASBUTTONS | WS_BORDER, 140, 166, 130, 90, w);
        SetFont(treeView);
        HTREEITEM root = AddTreeItem(treeView, TVI_ROOT, "根节点");
        AddTreeItem(treeView, root, "子节点");
        // Expanded so the child item and connecting lines are drawn.
        SendMessageA(treeView, TVM_EXPAND, TVE_EXPAND, reinterpret_cast<LPARAM>(root));

        listView = Make(WC_LISTVIEWA, "", LVS_REPORT | LVS_SHAREIMAGELISTS | WS_BORDER, 12, 264,
                        258, 110, w);
        SetFont(listView);
        SendMessageA(listView, LVM_SETIMAGELIST, LVSIL_SMALL, reinterpret_cast<LPARAM>(images));
        static const char* const kTitles[] = {"名称", "大小"};
        AddColumns(listView, kTitles, 2, 90);
        AddListViewRow(listView, 0, "记录一", 0);
        AddListViewRow(listView, 1, "记录二");

        buddy = Make("Edit", "5", ES_NUMBER, 12, 382, 60, 22, w, WS_EX_CLIENTEDGE);
        // UDS_SETBUDDYINT keeps the buddy edit's text equal to the position, which starts at 5 in
        // a range of 0 to 100.
        upDown = Make(UPDOWN_CLASSA, "", UDS_SETBUDDYINT | UDS_ARROWKEYS, 74, 382, 16, 24, w);
        SendMessageA(upDown, UDM_SETBUDDY, reinterpret_cast<WPARAM>(buddy), 0);
        SendMessageA(upDown, UDM_SETRANGE32, 0, 100);
        SendMessageA(upDown, UDM_SETPOS32, 0, 5);
        // Has no buddy or range set; it is present only so a horizontal up-down gets painted.
        horizontalUpDown = Make(UPDOWN_CLASSA, "", UDS_HORZ, 100, 382, 40, 18, w);

        header = Make(WC_HEADERA, "", HDS_BUTTONS | HDS_HORZ, 150, 382, 120, 22, w);
        for (const char* s : {"列一", "列二"}) {
            HDITEMA item{};
            item.mask = HDI_TEXT | HDI_WIDTH | HDI_FORMAT;
            item.cxy = 60;
            item.fmt = HDF_LEFT | HDF_STRING;
            item.pszText = const_cast<char*>(s);
            SendMessageA(header, HDM_INSERTITEMA, 10, reinterpret_cast<LPARAM>(&item));
        }

        staticText = Make("Static", "静态文字", SS_LEFT, 12, 414, 120, 20, w);
        SetFont(staticText);
        iconStatic = Make("Static", "", SS_ICON, 140, 412, 16, 16, w);
        SendMessageA(iconStatic, STM_SETICON, reinterpret_cast<WPARAM>(icon.get()), 0);
        // The two CCS flags keep the toolbar at its given rectangle instead of docking to the top
        // of the parent. It has no buttons.
        toolbar = Make(TOOLBARCLASSNAMEA, "", CCS_NOPARENTALIGN | CCS_NORESIZE | CCS_NODIVIDER, 170,
                       412, 100, 26, w);

        // The panel and what lies inside it.
        panel = Make(PanelClass(), "", WS_CLIPSIBLINGS, 290, 40, 350, 300, w);
        panelButton = Make("BUTTON", "面板按钮", BS_PUSHBUTTON, 10, 10, 90, 26, panel);
        SetFont(panelButton);
        SetFont(Make("BUTTON", "面板复选", BS_AUTOCHECKBOX, 110, 10, 90, 22, panel));
        SetFont(Make("Edit", "面板编辑", 0, 210, 10, 120, 22, panel, WS_EX_CLIENTEDGE));
        panelList = Make("ListBox", "", LBS_NOTIFY | WS_BORDER, 10, 44, 120, 80, panel, 0, 102);
        SetFont(panelList);
        for (const char* s : {"一", "二", "三"})
            SendMessageA(panelList, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(s));
        HWND panelBuddy = Make("Edit", "7", ES_NUMBER, 140, 44, 50, 22, panel, WS_EX_CLIENTEDGE);
        panelUpDown = Make(UPDOWN_CLASSA, "", UDS_SETBUDDYINT, 192, 44, 16, 24, panel);
        SendMessageA(panelUpDown, UDM_SETBUDDY, reinterpret_cast<WPARAM>(panelBuddy), 0);
        SendMessageA(panelUpDown, UDM_SETRANGE32, 0, 100);
        SendMessageA(panelUpDown, UDM_SETPOS32, 0, 7);
        HWND panelProgress = Make(PROGRESS_CLASSA, "", 0, 140, 80, 190, 16, panel);
        SendMessageA(panelProgress, PBM_SETPOS, 40, 0);
        // Has no image list, unlike the list view on the window.
        panelListView = Make(WC_LISTVIEWA, "", LVS_REPORT | WS_BORDER, 10, 132, 320, 90, panel);
        SetFont(panelListView);
        static const char* const kPanelTitles[] = {"项目", "数值"};
        AddColumns(panelListView, kPanelTitles, 2, 100);
        AddListViewRow(panelListView, 0, "面板行");
        panelStatic = Make("Static", "面板文字", SS_LEFT, 10, 232, 150, 20, panel);
        SetFont(panelStatic);

        groupBox = Make("BUTTON", "分组框", BS_GROUPBOX, 290, 350, 350, 100, w);
        SetFont(groupBox);
        // Coordinates are relative to the group box. This check box's WM_COMMAND goes to the
        // BUTTON procedure, not HostProc.
        SetFont(Make("BUTTON", "分组复选", BS_AUTOCHECKBOX, 16, 30, 100, 22, groupBox));

        skin::SkinEngine& engine = *skin::SkinEngine::Instance();
        // Controls are created first so that skinning sees them. record is read only after
        // SkinWindow, and it is dereferenced without a check.
        engine.SkinWindow(window, PlainOptions());
        record = skin::RecordOfWindow(window);
        skin::SkinStaticTexts(*record, window);
        skin::SkinToolbars(*record, window);
        engine.RegisterPanelFill(panel, {.colour = RGB(0x30, 0x90, 0xE0), .alpha = 70});
        // The panel's static texts are skinned separately from the window's.
        skin::SkinStaticTexts(*record, panel);
        engine.RegisterPanelFill(groupBox, {.colour = RGB(0xF0, 0xE0, 0x60), .alpha = 110});
        SetWindowTextA(window, "控件一览");
    }

    void Show() const {
        // Shows the window without taking activation. RDW_FRAME also repaints the non-client area,
        // and RDW_UPDATENOW paints all children synchronously before returning.
        ShowWindow(window, SW_SHOWNOACTIVATE);
        UpdateWindow(window);
        RedrawWindow(window, nullptr, nullptr,
                     RDW_INVALIDATE | RDW_ERASE | RDW_ALLCHILDREN | RDW_UPDATENOW | RDW_FRAME);
    }
};

}  // namespace skin_gallery
