// Entry point: COM around the program, then the main window until it closes.
#include "ui.h"
#include <objbase.h>

static int ZELVAN_MAIN(HINSTANCE instance)
{
    LOCATE_SETTINGS_FILE();
    CREATE_MAIN_WINDOW(instance);
    RUN_MODAL(g_hDlg, MAINDLG_PROC);
    return 0;
}

int WINAPI WinMain(HINSTANCE instance, HINSTANCE, LPSTR, int)
{
    CoInitialize(nullptr);
    int result = ZELVAN_MAIN(instance);
    CoUninitialize();
    ExitProcess((UINT)result);
}
