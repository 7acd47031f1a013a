// (being written) events and state of the main window
#include "ui.h"
int32_t g_changesPending;
int32_t g_loading;
int32_t g_currentCollection;
INT_PTR CALLBACK MAINDLG_PROC(HWND, UINT, WPARAM, LPARAM) { return 0; }
int32_t ASK_SAVE_CHANGES() { return 0; }
void SET_CURRENT_TIME(int32_t) {}
void UPDATE_CONTROLS() {}
void REPORT_SAVE_FAILURE() {}
