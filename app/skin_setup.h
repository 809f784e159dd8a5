#pragma once
// Every call by which the application switches its skin on. The only place
// of the application that knows the skin engine.
#include <windows.h>

#include <functional>
#include <memory>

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

// The main window's background, control options and frame. Nothing without a
// session (tests of the plain window).
void SkinMainWindow(HWND main);
// The help caption button's action, bound after the caption is set.
void SetMainWindowHelp(HWND main, std::function<void()> help);
// The settings window's frame, with the background picture at its top right.
void SkinSettingsWindow(HWND settings);
// The advanced settings window: framed like the settings window.
void SkinAdvancedWindow(HWND advanced);

// The accent the skin paints with (its start value without a session).
COLORREF SkinAccentColour();

// Takes a message box's dialog over unless it is skinned already;
// `activated` runs once, when the dialog is first activated. False when
// nothing was done (no session, or a window the skin already has).
bool SkinMessageBoxDialog(HWND dialog, std::function<void()> activated);

}  // namespace app
