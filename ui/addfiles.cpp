// (being written) the Add files command
#include "ui.h"
void ADD_FILES(HWND) {}
int32_t OPEN_FILE_DIALOG(HWND, const std::string &, std::string &, const std::string &, const std::string &,
                         const std::string &, DWORD &) { return 0; }
extern "C" __declspec(dllexport) UINT_PTR CALLBACK OPENCOMMDLG_PROC(HWND, UINT, WPARAM, LPARAM) { return 0; }
int32_t IS_WIN2000_OR_LATER() { return 0; }
