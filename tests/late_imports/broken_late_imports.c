// Bound late the way the program once was: through a delay-import library
// made by dlltool, whose thunks the 32-bit linker drops when the code calls
// only through __imp_ (the slots then hold 0), and with TrackMouseEvent bound
// to comctl32, which exports only _TrackMouseEvent. Never run: the import
// check must find both faults in it.
#include <windows.h>
#include <commctrl.h>

int main(int argc, char** argv) {
    (void)argv;
    if (argc > 99) {
        INITCOMMONCONTROLSEX controls = {sizeof controls, ICC_BAR_CLASSES};
        InitCommonControlsEx(&controls);
        TRACKMOUSEEVENT track = {sizeof track, TME_LEAVE, NULL, 0};
        TrackMouseEvent(&track);
    }
    return 0;
}
