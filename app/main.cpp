#include <windows.h>

#include "app/main_window.h"
#include "toolkit/form.h"

int WINAPI WinMain(HINSTANCE, HINSTANCE, LPSTR, int) {
    app::MainWindow main;
    return tk::Run(main);
}
