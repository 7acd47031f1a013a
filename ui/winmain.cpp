// Entry point: COM around the program, then a command of the command line,
// or the main window until it closes.
#include "ui.h"
#include "cmdline.h"
#include <objbase.h>

static int ZELVAN_MAIN(HINSTANCE instance)
{
    REMEMBER_CALLER_FOLDER();
    LOCATE_SETTINGS_FILE();
    int32_t commandResult = RUN_COMMAND_LINE(COMMAND_LINE_ARGUMENTS());
    if (commandResult >= 0) return commandResult;
    CREATE_MAIN_WINDOW(instance);
    WAIT_FOR_COLLECTION(PATH_ARGUMENTS(SPLIT_COMMAND_LINE(COMMAND_LINE_ARGUMENTS())));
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
