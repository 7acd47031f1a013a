// (being written) the virtual file list view
#include "ui.h"
HWND g_hFileList;
WNDPROC g_oldListProc;
int32_t g_sortDescending;
void SETUP_FILE_LIST(HWND list) { g_hFileList = list; }
void FILE_CELL_TEXT(NMLVDISPINFOA *) {}
void SORT_FILE_LIST(int32_t) {}
void REMOVE_SELECTED_FILES() {}
LRESULT CALLBACK LISTVIEW_PROC(HWND w, UINT m, WPARAM wp, LPARAM lp) { return CallWindowProcA(g_oldListProc, w, m, wp, lp); }
INT_PTR SHOW_PROPERTIES(const std::string &, HWND) { return 0; }
void SET_ITEM_COUNT(HWND, int32_t, DWORD) {}
int32_t SELECTED_COUNT(HWND) { return 0; }
UINT ITEM_STATE(HWND, int32_t, UINT) { return 0; }
void REFRESH_FILE_LIST(DWORD) {}
