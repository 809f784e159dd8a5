// Imports GDI+, msimg32 and comctl32 the ordinary way, as the
// program did before it bound them late: the loader brings them in before any
// code of its own runs, looking in the program's folder first.
#include <windows.h>
#include <commctrl.h>

__declspec(dllimport) void WINAPI GdiplusShutdown(ULONG_PTR token);

int main(int argc, char** argv) {
    (void)argv;
    // Never taken: the calls are here only so that the libraries are imported.
    if (argc > 99) {
        GdiplusShutdown(0);
        TransparentBlt(NULL, 0, 0, 0, 0, NULL, 0, 0, 0, 0, 0);
        InitCommonControlsEx(NULL);
    }
    return 0;
}
