#pragma once
// Every call by which the application switches its skin on. The only place
// of the application that knows the skin engine.
#include <windows.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "app/appearance.h"

namespace app {

// From program start to its end: the skin engine, the GDI+ session and the
// engine's start-up settings. Going out of scope destroys the engine, then
// frees the window records and the memory-DC registry that are left.
class SkinSession {
  public:
    SkinSession();
    ~SkinSession();
    SkinSession(const SkinSession&) = delete;
    SkinSession& operator=(const SkinSession&) = delete;

  private:
    struct Engine;
    std::unique_ptr<Engine> engine_;
};

// From here to the end of the program no deactivation empties the program's
// own working set: the program is ending.
void EndSelfTrimOnDeactivation();

// The main window's background, control options and frame. Nothing without a
// session (tests of the plain window).
void SkinMainWindow(HWND main);
// The help caption button's action, bound after the caption is set.
void SetMainWindowHelp(HWND main, std::function<void()> help);
// The settings window's frame, with the background picture at its top right.
void SkinSettingsWindow(HWND settings);
// The advanced settings window: framed like the settings window.
void SkinAdvancedWindow(HWND advanced);

// The face of every text the skin draws (empty: the skin's own faces) and
// the caption buttons' tooltips, in the language in use.
void SkinLanguage(const std::string& face);

// The accent the skin paints with (its start value without a session).
COLORREF SkinAccentColour();

// Every skinned window drawn in `appearance` from now on (nothing without a
// session); whether the system's high contrast is on, as the skin sees it.
void SkinAppearance(Appearance appearance);
bool SkinHighContrastOn();

// Takes a message box's dialog over unless it is skinned already;
// `activated` runs once, when the dialog is first activated. False when
// nothing was done (no session, or a window the skin already has).
bool SkinMessageBoxDialog(HWND dialog, std::function<void()> activated);

// The release history window: framed like the settings window; its list view
// and header take the skin's look.
void SkinHistoryWindow(HWND history);

// A picture drawn once per size and key and kept (the chart's axes and grid):
// the skin's kept layer, for drawings of the application.
class KeptPicture {
  public:
    KeptPicture();
    ~KeptPicture();
    KeptPicture(const KeptPicture&) = delete;
    KeptPicture& operator=(const KeptPicture&) = delete;

    // The picture's DC (32-bit, premultiplied, cleared to transparent before
    // `draw` runs); null when no bitmap could be made.
    HDC Get(int width, int height, std::uint64_t key,
            const std::function<void(HDC, int, int)>& draw);
    // Pictures drawn process-wide: tests see whether a paint drew or copied.
    static long Redraws();

  private:
    struct Layer;
    std::unique_ptr<Layer> layer_;
};

// The skin's tooltip over one rectangle of `owner` at a time, shown while the
// mouse rests there.
class SkinTip {
  public:
    explicit SkinTip(HWND owner);
    ~SkinTip();
    SkinTip(const SkinTip&) = delete;
    SkinTip& operator=(const SkinTip&) = delete;

    // An empty rectangle shows nothing.
    void Set(const RECT& area, const std::string& text);
    HWND Window() const;

  private:
    struct Tip;
    std::unique_ptr<Tip> tip_;
};

}  // namespace app
