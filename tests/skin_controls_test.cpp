// Taking a window's controls over: which children the installers take, in
// which lists and at which indexes, with which properties; the list rule;
// chaining; the shared hover protocol; and GDI objects across repaints.
#include <windows.h>
#include <commctrl.h>

#include <string>
#include <vector>

#include "skin/controls/control_records.h"
#include "skin/controls/edits.h"
#include "skin/controls/installers.h"
#include "skin/controls/progress.h"
#include "skin/controls/subclass.h"
#include "skin_controls_support.h"
#include "win/gdi_count.h"

namespace {

using namespace skin_controls;
using skin::WindowSkinRecord;

// AddGlobalTestEnvironment takes ownership of the environment. Its SetUp starts the skin engine
// and GDI+ before the first test, and its TearDown frees every record and memory DC after the last
// one. The variable only makes the call run during static initialisation.
const auto* const kEnv = ::testing::AddGlobalTestEnvironment(new SkinEnvironment);

// Each test starts from the program's settings. Any test that changes them, such as switching
// control skins off, is put back by the next test's SetUp.
class Installers : public ::testing::Test {
  protected:
    void SetUp() override { UseProgramSettings(); }
};

// ------------------------------------------------------------------ list rule

TEST(ControlList, TheBlankFirstEntryIsTakenFirstThenTheListGrows) {
    // A new list already counts one entry: a blank record at index 1. Indexes start at 1, so index
    // 0 and any index past Count give null.
    skin::ControlList<skin::ButtonRecord> list;
    EXPECT_EQ(list.Count(), 1) << "one blank entry from the start";
    EXPECT_EQ(list.At(1)->window, nullptr);
    EXPECT_EQ(list.At(0), nullptr);
    EXPECT_EQ(list.At(2), nullptr);
    // Only the handle values are stored here, so values that are not live windows are enough to
    // exercise the list rule.
    const HWND a = reinterpret_cast<HWND>(0x1000), b = reinterpret_cast<HWND>(0x2000);
    // The first registration fills the blank entry instead of appending, so Count stays 1 until
    // the second registration grows the list to 2.
    EXPECT_EQ(list.Register(a), 1);
    skin::ButtonRecord* first = list.At(1);
    EXPECT_EQ(list.Register(b), 2);
    EXPECT_EQ(list.Count(), 2);
    // The pointer taken before the second registration still points at entry 1, so callers may
    // keep record pointers while the list grows.
    EXPECT_EQ(list.At(1), first) << "entries never move";
    EXPECT_EQ(list.IndexOf(b), 2);
    // Null and unknown handles both give 0, the same value that means "not in this list".
    EXPECT_EQ(list.IndexOf(nullptr), 0);
    EXPECT_EQ(list.IndexOf(reinterpret_cast<HWND>(0x3000)), 0);
}

// ----------------------------------------------------------------- installers

struct Candidate {
    const char* what;
    const char* cls;
    DWORD style;
    // An empty name means the installers must leave the child completely alone: no list, no
    // property and no new procedure.
    const char* list;                                // "Buttons", "Edits", ... or "" for none
    // Checked only for entries that go into Buttons; the other candidates leave it at its default.
    skin::ButtonKind kind = skin::ButtonKind::Push;  // buttons only
};

// Maps a list name to that list of the record. An unknown name gives 0, the same as "not found".
int IndexIn(WindowSkinRecord& r, const std::string& list, HWND control) {
    if (list == "Buttons") return r.Buttons.IndexOf(control);
    if (list == "Edits") return r.Edits.IndexOf(control);
    if (list == "Combos") return r.Combos.IndexOf(control);
    if (list == "Trackbars") return r.Trackbars.IndexOf(control);
    if (list == "ProgressBars") return r.ProgressBars.IndexOf(control);
    return 0;
}

// Counts how many of the five lists hold the control, so a result of 1 shows it sits in exactly
// one of them.
int InAnyList(WindowSkinRecord& r, HWND control) {
    int n = 0;
    for (const char* list : {"Buttons", "Edits", "Combos", "Trackbars", "ProgressBars"})
        n += IndexIn(r, list, control) ? 1 : 0;
    return n;
}

TEST_F(Installers, EachDirectChildIsTakenByItsKindAndTaggedWithItsIndex) {
    const std::vector<Candidate> candidates = {
        {"push button", "BUTTON", BS_PUSHBUTTON, "Buttons", skin::ButtonKind::Push},
        {"default push button", "BUTTON", BS_DEFPUSHBUTTON, "Buttons", skin::ButtonKind::Push},
        {"auto check box", "BUTTON", BS_AUTOCHECKBOX, "Buttons", skin::ButtonKind::CheckBox},
        {"check box", "BUTTON", BS_CHECKBOX, "Buttons", skin::ButtonKind::CheckBox},
        {"auto radio button", "BUTTON", BS_AUTORADIOBUTTON, "Buttons", skin::ButtonKind::Radio},
        {"owner-drawn button", "BUTTON", BS_OWNERDRAW, ""},
        {"group box", "BUTTON", BS_GROUPBOX, ""},
        {"radio button (not auto)", "BUTTON", BS_RADIOBUTTON, ""},
        {"three-state box", "BUTTON", BS_3STATE, ""},
        {"auto three-state box", "BUTTON", BS_AUTO3STATE, ""},
        {"edit", "Edit", WS_BORDER, "Edits"},
        {"drop-down list", "ComboBox", CBS_DROPDOWNLIST, "Combos"},
        {"trackbar", TRACKBAR_CLASSA, 0, "Trackbars"},
        {"progress bar", PROGRESS_CLASSA, 0, "ProgressBars"},
        {"static text", "Static", 0, ""},
    };
    // A plain "Static" popup serves as the parent, so the only children it has are the candidates.
    // There are 15 of them, 20 pixels apart, which fills 300 of its 400 pixels.
    HWND window = CreateWindowExA(0, "Static", "", WS_POPUP, 0, 0, 400, 400, nullptr, nullptr,
                                  GetModuleHandleA(nullptr), nullptr);
    ASSERT_TRUE(window);
    std::vector<HWND> children;
    std::vector<WNDPROC> before;
    int y = 0;
    for (const Candidate& c : candidates) {
        // The children are created without WS_VISIBLE. The expectations below still find the
        // skinnable ones taken, so visibility does not decide what is installed.
        children.push_back(CreateWindowExA(0, c.cls, c.what, WS_CHILD | c.style, 0, y, 100, 20,
                                           window, nullptr, GetModuleHandleA(nullptr), nullptr));
        ASSERT_TRUE(children.back()) << c.what;
        // Each procedure is read before skinning, so the checks below can tell whether the
        // subclass chains back to it or leaves it in place.
        before.push_back(
            reinterpret_cast<WNDPROC>(GetWindowLongPtrW(children.back(), GWLP_WNDPROC)));
        y += 20;
    }
    Engine().SkinWindow(window, skin::SkinWindowOptions{});
    ASSERT_TRUE(skin::RecordOfWindow(window));
    WindowSkinRecord& r = *skin::RecordOfWindow(window);

    int expectedButtons = 0;
    for (size_t i = 0; i < candidates.size(); ++i) {
        const Candidate& c = candidates[i];
        HWND h = children[i];
        SCOPED_TRACE(c.what);
        // For children that must stay untouched, the window procedure must still be exactly the
        // one recorded before skinning.
        if (!*c.list) {
            EXPECT_EQ(InAnyList(r, h), 0);
            EXPECT_EQ(GetPropA(h, skin::kPropPreviousProc), nullptr);
            EXPECT_EQ(reinterpret_cast<WNDPROC>(GetWindowLongPtrW(h, GWLP_WNDPROC)), before[i]);
            continue;
        }
        const int index = IndexIn(r, c.list, h);
        EXPECT_GE(index, 1);
        EXPECT_EQ(InAnyList(r, h), 1) << "in one list only";
        // The tag ties the control back to its owning record and its index in that record's list.
        // This is how the control's procedure later finds its own entry.
        ASSERT_TRUE(skin::TagOf(h));
        EXPECT_EQ(skin::TagOf(h)->owner, &r);
        EXPECT_EQ(skin::TagOf(h)->index, index);
        EXPECT_EQ(skin::TagOf(h)->previous, before[i]);
        // Two copies are kept: the property for code outside the skin, and the tag for the skin's
        // own procedures.
        EXPECT_EQ(reinterpret_cast<WNDPROC>(GetPropA(h, skin::kPropPreviousProc)), before[i])
            << "for outside readers, whole, in a pointer-sized property";
        EXPECT_NE(reinterpret_cast<WNDPROC>(GetWindowLongPtrW(h, GWLP_WNDPROC)), before[i]);
        if (std::string(c.list) == "Buttons") {
            ++expectedButtons;
            EXPECT_EQ(r.Buttons.At(index)->kind, c.kind);
            EXPECT_EQ(r.Buttons.At(index)->previousProc, before[i]);
            EXPECT_EQ(r.Buttons.At(index)->text, c.what);
        }
    }
    // Push buttons are taken first, in the order of the children.
    EXPECT_EQ(r.Buttons.IndexOf(children[0]), 1) << "the first one reuses the blank entry";
    // Entries 1 to 3 follow the order of the first three children: push, default push, then auto
    // check box.
    EXPECT_EQ(r.Buttons.IndexOf(children[1]), 2);
    EXPECT_EQ(r.Buttons.IndexOf(children[2]), 3);
    // There are five taken buttons, and Count is five. Because the blank entry was reused, no
    // extra empty slot remains.
    EXPECT_EQ(r.Buttons.Count(), expectedButtons);
    // Push buttons become owner-drawn; check and radio boxes keep their style.
    EXPECT_EQ(GetWindowLongPtrA(children[0], GWL_STYLE) & BS_TYPEMASK, BS_OWNERDRAW);
    EXPECT_EQ(GetWindowLongPtrA(children[1], GWL_STYLE) & BS_TYPEMASK, BS_OWNERDRAW);
    // The check box keeps its own style, so the system still toggles it on a click.
    EXPECT_EQ(GetWindowLongPtrA(children[2], GWL_STYLE) & BS_TYPEMASK, BS_AUTOCHECKBOX);
    EXPECT_EQ(GetWindowLongPtrA(children[4], GWL_STYLE) & BS_TYPEMASK, BS_AUTORADIOBUTTON);
    DestroyWindow(window);
}

TEST_F(Installers, NothingIsTakenWhileControlSkinsAreOff) {
    // Control skins are switched off after SetUp has switched them on. The Showcase is built
    // hidden, so nothing is painted or shown.
    skin::ControlSettings().ControlsSkinEnabled = 0;
    Showcase w(false);
    ASSERT_TRUE(skin::RecordOfWindow(w.hwnd)) << "the frame is skinned all the same";
    WindowSkinRecord& r = w.Record();
    for (HWND h : {w.push, w.check, w.radio, w.edit, w.dropDown, w.bar, w.track}) {
        EXPECT_EQ(InAnyList(r, h), 0);
        EXPECT_EQ(GetPropA(h, skin::kPropPreviousProc), nullptr);
    }
    // With nothing taken, the button list still holds only its initial blank entry.
    EXPECT_EQ(r.Buttons.Count(), 1);
    EXPECT_EQ(r.Buttons.At(1)->window, nullptr) << "lists keep their blank entry";
}

TEST_F(Installers, AControlInsideAnotherChildIsLeftAlone) {
    Showcase w(false);
    // The Showcase's controls were already taken when it was built. These three new children are
    // taken only by the explicit InstallControlSkins call below.
    HWND group = w.Child("BUTTON", "分组", BS_GROUPBOX, 10, 10, 200, 100);
    HWND inner = CreateWindowExA(0, "BUTTON", "里面", WS_CHILD | BS_PUSHBUTTON, 10, 20, 80, 24,
                                 group, nullptr, GetModuleHandleA(nullptr), nullptr);
    // The sibling lies over the group box's area but is a direct child of the window, so only its
    // parent, not its position, decides whether it is taken.
    HWND sibling = w.Child("BUTTON", "旁边", BS_PUSHBUTTON, 20, 30, 80, 24);
    skin::InstallControlSkins(w.Record(), w.hwnd);
    EXPECT_EQ(w.Record().Buttons.IndexOf(inner), 0) << "a grandchild is not visited";
    EXPECT_EQ(GetPropA(inner, skin::kPropPreviousProc), nullptr);
    EXPECT_GE(w.Record().Buttons.IndexOf(sibling), 1)
        << "a control over a group box that is its sibling is the window's own";
}

TEST_F(Installers, RunningTheInstallersAgainTakesNothingTwice) {
    Showcase w(false);
    const int buttons = w.Record().Buttons.Count(), edits = w.Record().Edits.Count();
    // The procedure and the property are read after the first installation, so any change caused
    // by running the installers again would show.
    const auto proc = GetWindowLongPtrW(w.check, GWLP_WNDPROC);
    const auto previous = GetPropA(w.check, skin::kPropPreviousProc);
    skin::InstallControlSkins(w.Record(), w.hwnd);
    EXPECT_EQ(w.Record().Buttons.Count(), buttons);
    EXPECT_EQ(w.Record().Edits.Count(), edits);
    EXPECT_EQ(GetWindowLongPtrW(w.check, GWLP_WNDPROC), proc);
    EXPECT_EQ(GetPropA(w.check, skin::kPropPreviousProc), previous)
        << "a control that chained to itself would never return";
    // BM_GETCHECK passes through the subclass to the previous procedure. If the control had been
    // chained to itself, this call would loop and never return.
    EXPECT_EQ(SendMessageA(w.check, BM_GETCHECK, 0, 0), BST_UNCHECKED);
}

TEST_F(Installers, RecordsHoldWhatTheControlsSaidAtRegistration) {
    Showcase w(false);
    WindowSkinRecord& r = w.Record();
    // The text recorded at registration is the text the button was created with.
    const skin::ButtonRecord& push = *r.Buttons.At(r.Buttons.IndexOf(w.push));
    EXPECT_EQ(push.text, "确定");
    EXPECT_FALSE(push.fontFamily.empty());
    EXPECT_GT(push.fontSize, 0);
    const skin::ButtonRecord& check = *r.Buttons.At(r.Buttons.IndexOf(w.check));
    EXPECT_EQ(check.parent, w.hwnd);
    EXPECT_EQ(check.fontFamily, "宋体") << "no font of its own: the push buttons' default";
    EXPECT_EQ(check.fontSize, 12);
    EXPECT_FALSE(check.checked);
    // The drop-down's selection became its text; its edit is an edit box of
    // the window.
    EXPECT_EQ(testing_support::TextOf(w.dropDown), "第二项");
    // Only the CBS_DROPDOWN combo has an Edit child; the drop-down-list combo has none.
    HWND inner = FindWindowExA(w.dropDown, nullptr, "Edit", nullptr);
    ASSERT_TRUE(inner);
    EXPECT_GE(r.Edits.IndexOf(inner), 1);
    ASSERT_TRUE(skin::TagOf(inner));
    EXPECT_EQ(skin::TagOf(inner)->owner, &r);
    // The vertical flag is read from PBS_VERTICAL: vbar has it and bar does not.
    EXPECT_EQ(r.ProgressBars.At(r.ProgressBars.IndexOf(w.bar))->vertical, false);
    EXPECT_EQ(r.ProgressBars.At(r.ProgressBars.IndexOf(w.vbar))->vertical, true);
}

TEST_F(Installers, CheckedStateAndTrackbarStylesAreRead) {
    struct Case {
        DWORD style;
        bool vertical;
        skin::TickPlacement ticks;
        bool selection;
    };
    // TBS_HORZ is zero, so plain horizontal gives bottom ticks. TBS_NOTICKS wins over TBS_BOTH.
    const Case cases[] = {
        {TBS_HORZ, false, skin::TickPlacement::Bottom, false},
        {TBS_VERT, true, skin::TickPlacement::Bottom, false},
        {TBS_TOP, false, skin::TickPlacement::Top, false},
        {TBS_BOTH, false, skin::TickPlacement::Both, false},
        {TBS_NOTICKS | TBS_BOTH, false, skin::TickPlacement::None, false},
        {TBS_ENABLESELRANGE, false, skin::TickPlacement::Bottom, true},
    };
    Showcase w(false);
    std::vector<HWND> tracks;
    // All six trackbars share one position, which does not matter here because only their styles
    // are read.
    for (const Case& c : cases)
        tracks.push_back(w.Child(TRACKBAR_CLASSA, "", c.style, 10, 10, 100, 30));
    HWND checked = w.Child("BUTTON", "已选", BS_AUTOCHECKBOX, 10, 10, 80, 20);
    // The box is checked before installation, so the record must pick the checked state up at
    // registration.
    SendMessageA(checked, BM_SETCHECK, BST_CHECKED, 0);
    skin::InstallControlSkins(w.Record(), w.hwnd);
    WindowSkinRecord& r = w.Record();
    for (size_t i = 0; i < tracks.size(); ++i) {
        SCOPED_TRACE(i);
        const skin::TrackbarRecord* t = r.Trackbars.At(r.Trackbars.IndexOf(tracks[i]));
        ASSERT_TRUE(t);
        EXPECT_EQ(t->vertical, cases[i].vertical);
        EXPECT_EQ(t->ticks, cases[i].ticks);
        EXPECT_EQ(t->selectionRange, cases[i].selection);
    }
    EXPECT_TRUE(r.Buttons.At(r.Buttons.IndexOf(checked))->checked);
}

// ------------------------------------------------------------------- chaining

TEST_F(Installers, ControlsStillWorkThroughThePreviousProcedure) {
    // The Showcase is shown and settled, so every message below passes through the subclass
    // procedures of painted controls.
    Showcase w;
    // Typing into the edit box, with digits only as the edit wants.
    SetWindowTextA(w.edit, "");
    SetFocus(w.edit);
    // WM_CHAR is sent straight to the edit, so no keyboard focus or input queue is involved.
    for (char ch : std::string("42")) SendMessageA(w.edit, WM_CHAR, WPARAM(ch), 0);
    EXPECT_EQ(testing_support::TextOf(w.edit), "42");
    // Each position that is set is read back through the same chain, which shows the previous
    // procedure still stores it.
    SendMessageA(w.bar, PBM_SETPOS, 70, 0);
    EXPECT_EQ(SendMessageA(w.bar, PBM_GETPOS, 0, 0), 70);
    SendMessageA(w.track, TBM_SETPOS, TRUE, 7);
    EXPECT_EQ(SendMessageA(w.track, TBM_GETPOS, 0, 0), 7);
    SendMessageA(w.dropDownList, CB_SETCURSEL, 0, 0);
    EXPECT_EQ(SendMessageA(w.dropDownList, CB_GETCURSEL, 0, 0), 0);
    // The button procedure keeps the text it paints in step with the window.
    SetWindowTextA(w.push, "正在释放...");
    WindowSkinRecord& r = w.Record();
    EXPECT_EQ(r.Buttons.At(r.Buttons.IndexOf(w.push))->text, "正在释放...");
    EXPECT_EQ(testing_support::TextOf(w.push), "正在释放...");
}

TEST_F(Installers, AClickIsOneClickAndADoubleClickIsSwallowed) {
    Showcase w;
    // The log is a static shared by every test, so it is reset here before counting.
    Log() = {};
    // A press followed by a release at (10, 10), inside the 120 x 40 button, yields exactly one
    // BN_CLICKED at ShowcaseProc.
    SendMessageA(w.push, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(10, 10));
    SendMessageA(w.push, WM_LBUTTONUP, 0, MAKELPARAM(10, 10));
    EXPECT_EQ(Log().clicks, 1);
    // The double-click message is answered with 0 and produces no BN_DOUBLECLICKED, and the
    // release that follows it adds no click.
    EXPECT_EQ(SendMessageA(w.push, WM_LBUTTONDBLCLK, MK_LBUTTON, MAKELPARAM(10, 10)), 0);
    SendMessageA(w.push, WM_LBUTTONUP, 0, MAKELPARAM(10, 10));
    EXPECT_EQ(Log().clicks, 1) << "the second press of a double click does nothing";
    EXPECT_EQ(Log().doubleClicks, 0);
}

// ---------------------------------------------------------------------- hover

struct HoverStep {
    const char* what;
    // A member pointer lets the table name which Showcase control a step uses. The control is
    // looked up from the live object inside the loop.
    HWND Showcase::*control;
    UINT message;
    skin::ControlHoverKind kind;  // expected HoverKind after the step
    // False for the leave steps: leaving keeps the HoverKind but clears HoverIndex to 0.
    bool hotIndex;                // HoverIndex names the control (else 0)
};

TEST_F(Installers, TheHotStateMovesFromControlToControlAndLeavingClearsIt) {
    Showcase w;
    const HoverStep steps[] = {
        {"onto the first button", &Showcase::push, WM_MOUSEMOVE, skin::ControlHoverKind::Buttons,
         true},
        {"onto the second button", &Showcase::push2, WM_MOUSEMOVE, skin::ControlHoverKind::Buttons,
         true},
        {"onto the edit box", &Showcase::edit, WM_MOUSEMOVE, skin::ControlHoverKind::Edits, true},
        {"onto the trackbar", &Showcase::track, WM_MOUSEMOVE, skin::ControlHoverKind::Trackbars,
         true},
        {"onto the drop-down list", &Showcase::dropDownList, WM_MOUSEMOVE,
         skin::ControlHoverKind::Combos, true},
        {"off it", &Showcase::dropDownList, WM_MOUSELEAVE, skin::ControlHoverKind::Combos, false},
        {"onto the check box", &Showcase::check, WM_MOUSEMOVE, skin::ControlHoverKind::Buttons,
         true},
        {"off it", &Showcase::check, WM_MOUSELEAVE, skin::ControlHoverKind::Buttons, false},
    };
    // The steps depend on their order: each move onto a control must take the hot state away from
    // the previous one.
    for (const HoverStep& s : steps) {
        SCOPED_TRACE(s.what);
        HWND h = w.*s.control;
        SendMessageA(h, s.message, 0, MAKELPARAM(5, 5));
        const WindowSkinRecord& r = w.Record();
        EXPECT_EQ(r.HoverKind, s.kind);
        // The expected index comes from the control's own tag, so it matches whatever position the
        // installers gave it.
        EXPECT_EQ(r.HoverIndex, s.hotIndex ? skin::TagOf(h)->index : 0);
    }
}

TEST_F(Installers, MovingInsideOneControlPaintsItHotOnceAndAClickArmsItAgain) {
    Showcase w;
    // The leave runs first, so push2 starts out not hot wherever the real mouse happens to be.
    SendMessageA(w.push2, WM_MOUSELEAVE, 0, 0);
    // The number of GDI objects created while the action runs stands in for "it painted".
    auto paintsOf = [](auto&& action) {
        const long before = win::gdi_count::TotalCreated();
        action();
        return win::gdi_count::TotalCreated() - before;
    };
    const auto move = [&] { SendMessageA(w.push2, WM_MOUSEMOVE, 0, MAKELPARAM(6, 6)); };
    EXPECT_GT(paintsOf(move), 0) << "entering paints it hot";
    EXPECT_EQ(paintsOf(move), 0) << "moving inside paints nothing";
    // A release clears HoverIndex to 0, so the next move counts as entering again.
    SendMessageA(w.push2, WM_LBUTTONUP, 0, MAKELPARAM(6, 6));
    EXPECT_EQ(w.Record().HoverIndex, 0);
    EXPECT_GT(paintsOf(move), 0) << "after a click the next move paints it hot again";
    // Edit boxes note the parent of the one last painted hot (a combo's edit
    // lies on the combo).
    SendMessageA(w.edit, WM_MOUSEMOVE, 0, MAKELPARAM(6, 6));
    EXPECT_EQ(w.Record().HoverParent, w.hwnd);
    HWND inner = FindWindowExA(w.dropDown, nullptr, "Edit", nullptr);
    // The combo's inner edit lies on the combo rather than on the window, so its hover parent is
    // the combo.
    SendMessageA(inner, WM_MOUSEMOVE, 0, MAKELPARAM(3, 3));
    EXPECT_EQ(w.Record().HoverParent, w.dropDown);
}

// ---------------------------------------------------------- GDI objects

TEST_F(Installers, RepaintingEveryControlAHundredTimesLeavesNoObjectBehind) {
    Showcase w;
    HWND inner = FindWindowExA(w.dropDown, nullptr, "Edit", nullptr);
    ASSERT_TRUE(inner);
    // One pass covers every painting path: full redraws including frames, explicit button repaints
    // in focus and plain states, a hover enter and leave on three controls, and WM_CTLCOLOREDIT
    // sent to both edits' parents.
    auto repaintAll = [&] {
        for (HWND h : {w.push, w.push2, w.check, w.radio, w.edit, w.dropDown, w.dropDownList, w.bar,
                       w.vbar, w.track, inner})
            RedrawWindow(h, nullptr, nullptr,
                         RDW_INVALIDATE | RDW_ERASE | RDW_FRAME | RDW_UPDATENOW);
        skin::RepaintButton(w.push, skin::kStateFocus, true);
        skin::RepaintButton(w.check, 0, true);
        for (HWND h : {w.edit, w.track, w.dropDownList}) {
            SendMessageA(h, WM_MOUSEMOVE, 0, MAKELPARAM(4, 4));
            SendMessageA(h, WM_MOUSELEAVE, 0, 0);
        }
        // The see-through brushes of both edits, asked for again and again.
        HDC dc = GetDC(w.edit);
        SendMessageA(w.hwnd, WM_CTLCOLOREDIT, reinterpret_cast<WPARAM>(dc),
                     reinterpret_cast<LPARAM>(w.edit));
        ReleaseDC(w.edit, dc);
        dc = GetDC(inner);
        SendMessageA(w.dropDown, WM_CTLCOLOREDIT, reinterpret_cast<WPARAM>(dc),
                     reinterpret_cast<LPARAM>(inner));
        ReleaseDC(inner, dc);
    };
    // The first pass creates the see-through brush and bitmap each edit keeps, so the baseline is
    // counted only after it.
    repaintAll();  // the first see-through pairs are kept for the edits
    const long baseline = win::gdi_count::Live();
    for (int i = 0; i < 100; ++i) repaintAll();
    EXPECT_EQ(win::gdi_count::Live(), baseline);
    // The memory DC count returns to 0 after a hundred passes, so no paint kept a memory DC past
    // its end.
    EXPECT_EQ(skin::MemoryDcCount(), 0) << "every memory DC goes back within its paint";
    testing_support::SaveScreenshot(w.hwnd, "skin_controls_after_100_repaints.png");
}

TEST_F(Installers, AComboEditsBrushGoesWithTheEditAndEachNewPairReplacesTheOld) {
    Showcase w;
    HWND inner = FindWindowExA(w.dropDown, nullptr, "Edit", nullptr);
    ASSERT_TRUE(inner);
    // Painting the window may have handed out a pair already.
    const long pairsBefore = GetPropA(inner, skin::kPropSeeThroughBrush) ? 2 : 0;
    const long before = win::gdi_count::Live() - pairsBefore;
    HDC dc = GetDC(inner);
    const auto first = SendMessageA(w.dropDown, WM_CTLCOLOREDIT, reinterpret_cast<WPARAM>(dc),
                                    reinterpret_cast<LPARAM>(inner));
    ASSERT_NE(first, 0) << "a see-through brush in the see-through mode";
    EXPECT_EQ(reinterpret_cast<LRESULT>(GetPropA(inner, skin::kPropSeeThroughBrush)), first);
    EXPECT_TRUE(GetPropA(inner, skin::kPropSeeThroughBitmap));
    const long withOnePair = win::gdi_count::Live();
    EXPECT_EQ(withOnePair - before, 2) << "one brush and its bitmap";
    // Each further request replaces the pair. Five of them must leave the count unchanged, so each
    // old pair is freed as its new one is made.
    for (int i = 0; i < 5; ++i)
        SendMessageA(w.dropDown, WM_CTLCOLOREDIT, reinterpret_cast<WPARAM>(dc),
                     reinterpret_cast<LPARAM>(inner));
    ReleaseDC(inner, dc);
    EXPECT_EQ(win::gdi_count::Live(), withOnePair) << "at most one pair per edit";
    // Destroying the combo also destroys its edit child, and with that edit goes its last pair.
    DestroyWindow(w.dropDown);
    EXPECT_EQ(win::gdi_count::Live(), before) << "the last pair goes with the edit";
}

TEST_F(Installers, AnotherWindowGoingLeavesTheControlsWithTheirOwnRecords) {
    // Both windows are skinned, hidden, each with its own record.
    Showcase first(false), second(false);
    // Destroying the first window must not touch the second window's records or its controls'
    // tags.
    DestroyWindow(first.hwnd);
    ASSERT_TRUE(skin::RecordOfWindow(second.hwnd));
    for (HWND h :
         {second.push, second.check, second.edit, second.dropDown, second.bar, second.track}) {
        ASSERT_TRUE(skin::TagOf(h));
        EXPECT_EQ(skin::TagOf(h)->owner, &second.Record());
    }
    // The controls still find their records.
    SetWindowTextA(second.push, "新的");
    WindowSkinRecord& r = second.Record();
    EXPECT_EQ(r.Buttons.At(r.Buttons.IndexOf(second.push))->text, "新的");
}

}  // namespace
