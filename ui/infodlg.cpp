// (being written) the Information dialog
#include "ui.h"
HFONT g_infoFont;
WNDPROC g_oldInfoTextProc;
void SHOW_INFORMATION(HWND) {}
INT_PTR CALLBACK INFODLG_PROC(HWND, UINT, WPARAM, LPARAM) { return 0; }
LRESULT CALLBACK INFOTEXT_PROC(HWND w, UINT m, WPARAM wp, LPARAM lp) { return CallWindowProcA(g_oldInfoTextProc, w, m, wp, lp); }
void CENTER_ON_PARENT(HWND, HWND, int32_t) {}
std::string HELP_TEXT() { return ""; }
