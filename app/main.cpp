#include <windows.h>

#include "app/main_window.h"
#include "app/skin_setup.h"
#include "toolkit/form.h"

int WINAPI WinMain(HINSTANCE, HINSTANCE, LPSTR, int) {
    // The skin outlives every window: made first, ended last.
    app::SkinSession skin;
    app::MainWindow main;
    return tk::Run(main);
}
