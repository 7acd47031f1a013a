// Events and state of the main window: the dialog procedure, the
// unsaved-changes flag, the two questions that offer to save, Today and Now,
// and the enable rules with the summary line.
#include "ui.h"
#include "filelist.h"
#include "numtext.h"
#include <algorithm>
#include <string>
#include <vector>

int32_t g_changesPending;
int32_t g_currentCollection;

namespace {

// What each BEGIN_BUSY not yet ended is up for, outermost first; the guard
// is up while it is not empty. And what arrived while it was up.
std::vector<BusyWith> g_busy;
bool g_editHeld, g_closeHeld, g_selectionHeld;

constexpr int ENABLED_ONCE_SELECTED[] = {IDC_NAME, IDC_DATE,        IDC_TIME,      IDC_TODAY,
                                     IDC_NOW,  IDC_SET_CREATED, IDC_FILE_LIST, IDC_ADD};

// A control that loses its enabled state while it has the focus hands the
// focus on first, so the keyboard keeps working in the dialog.
void ENABLE(int id, bool on)
{
    HWND control = GetDlgItem(g_hDlg, id);
    if (!on && GetFocus() == control) SendMessageA(g_hDlg, WM_NEXTDLGCTL, 0, FALSE);
    EnableWindow(control, on ? TRUE : FALSE);
}

void FOCUS(int id) { SetFocus(GetDlgItem(g_hDlg, id)); }

LRESULT SEND_TO(int id, UINT msg, WPARAM wp, LPARAM lp) { return SendDlgItemMessageA(g_hDlg, id, msg, wp, lp); }

void FORWARD_TO_CONTROLS(std::initializer_list<int> ids, UINT msg, WPARAM wp, LPARAM lp)
{
    for (int id : ids) SEND_TO(id, msg, wp, lp);
}

// The list box stays disabled and undrawn while a collection loads, so a
// second change of selection cannot start in the middle of the first.
void CHANGE_OF_SELECTION()
{
    BEGIN_BUSY();
    HWND list = GetDlgItem(g_hDlg, IDC_COLLECTIONS);
    SendMessageA(list, WM_SETREDRAW, FALSE, 0);
    EnableWindow(list, FALSE);
    int32_t index = (int32_t)SendMessageA(list, LB_GETCURSEL, 0, 0);
    // A load refused by a failed save leaves the collection on show current.
    if (index != LB_ERR && LOAD_COLLECTION(index)) {
        g_currentCollection = index;
        ADD_WAITING_PATHS();
    }
    EnableWindow(list, TRUE);
    SendMessageA(list, WM_SETREDRAW, TRUE, 0);
    RedrawWindow(list, nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_ALLCHILDREN | RDW_UPDATENOW);
    SetFocus(list);
    END_BUSY();
}

void SAVE_CHANGES()
{
    int32_t index = (int32_t)SEND_TO(IDC_COLLECTIONS, LB_GETCURSEL, 0, 0);
    if (index == LB_ERR) return;
    int32_t saved = SAVE_COLLECTION(index);
    SEND_TO(IDC_COLLECTIONS, LB_SETCURSEL, index, 0);
    if (saved) g_changesPending = 0;
    else REPORT_SAVE_FAILURE();
    UPDATE_CONTROLS();
}

void ON_NAME(WORD code)
{
    if (IS_BUSY_WITH(BUSY_LOADING) || code != EN_CHANGE) return;
    if (IS_BUSY()) g_editHeld = true;
    else if (g_changesPending == 0) MARK_CHANGED();
}

// While busy, a command that would act on the collection on show is not
// carried out: the rows may be those of the collection shown before, or
// half built. A close request and a change of selection are carried out
// when the guard goes down; an edit the control has already made counts
// then; the rest is ignored, as a click on a disabled button would be.
bool HELD_BACK(int id, WORD code)
{
    if (!IS_BUSY()) return false;
    switch (id) {
    case IDC_NAME_LABEL:
    case IDC_DATE_LABEL:
    case IDC_TIME_LABEL:
    case IDC_NAME:        return false;
    case IDCANCEL:        g_closeHeld = true;      return true;
    case IDC_COLLECTIONS: g_selectionHeld |= code == LBN_SELCHANGE;  return true;
    case IDC_SET_CREATED: g_editHeld = true;       return true;
    }
    return true;
}

void ON_CLOSE_COMMAND()
{
    if (ASK_SAVE_CHANGES() == 0) END_MODAL(g_hDlg);
}

void ON_COMMAND(int id, WORD code)
{
    if (HELD_BACK(id, code)) return;
    switch (id) {
    case IDC_SET_CREATED: MARK_CHANGED();                                       break;
    case IDC_NAME_LABEL:  FOCUS(IDC_NAME);                                      break;
    case IDC_DATE_LABEL:  FOCUS(IDC_DATE);                                      break;
    case IDC_TIME_LABEL:  FOCUS(IDC_TIME);                                      break;
    case IDC_COLLECTIONS: if (code == LBN_SELCHANGE) CHANGE_OF_SELECTION();     break;
    case IDC_NAME:        ON_NAME(code);                                        break;
    case IDC_TODAY:       SET_CURRENT_TIME(1);                                  break;
    case IDC_NOW:         SET_CURRENT_TIME(0);                                  break;
    case IDC_STAMP:       STAMP_COLLECTION();                                   break;
    case IDC_ADD:         ADD_FILES(g_hDlg);                                    break;
    case IDC_REMOVE:      REMOVE_SELECTED_FILES();                              break;
    case IDC_SAVE:        SAVE_CHANGES();                                       break;
    case IDC_INFO:        SHOW_INFORMATION(g_hDlg);                             break;
    case IDCANCEL:        ON_CLOSE_COMMAND();                                   break;
    case IDM_RESTORE_TIMES:  RESTORE_COLLECTION_ON_SHOW();                      break;
    case IDM_SELECT_CHANGED: SELECT_CHANGED_SINCE_STAMP();                      break;
    case IDM_ADD_FOLDER:     ADD_A_FOLDER();                                    break;
    }
}

void ON_PICKER_CHANGE()
{
    if (IS_BUSY()) g_editHeld = true;
    else if (g_changesPending == 0) MARK_CHANGED();
}

void ON_DOUBLE_CLICK(const NMITEMACTIVATE *hit)
{
    if (hit->iItem >= 0 && hit->iItem < g_fileCount) SHOW_PROPERTIES(ROW_PATH(g_fileRows[hit->iItem]), g_hDlg);
}

void ON_COLUMN_CLICK(const NMLISTVIEW *hit)
{
    if (hit->iSubItem >= 0) SORT_FILE_LIST(hit->iSubItem + ROW_FIELD_NAME);
}

void ON_LIST_NOTIFY(NMHDR *hdr)
{
    // The cells are always answered: the list view's count stays in step
    // with the rows whenever messages are handled.
    if (IS_BUSY() && hdr->code != LVN_GETDISPINFOA) return;
    switch (hdr->code) {
    case LVN_GETDISPINFOA: FILE_CELL_TEXT((NMLVDISPINFOA *)hdr);          break;
    case NM_CLICK:         UPDATE_CONTROLS();                             break;
    case NM_DBLCLK:        ON_DOUBLE_CLICK((const NMITEMACTIVATE *)hdr);  break;
    case LVN_COLUMNCLICK:  ON_COLUMN_CLICK((const NMLISTVIEW *)hdr);      break;
    }
}

void ON_NOTIFY(NMHDR *hdr)
{
    switch (hdr->idFrom) {
    case IDC_DATE:
    case IDC_TIME:      if (hdr->code == DTN_DATETIMECHANGE) ON_PICKER_CHANGE(); break;
    case IDC_FILE_LIST: ON_LIST_NOTIFY(hdr);                                     break;
    }
}

INT_PTR ON_SYSCOMMAND(WPARAM wp)
{
    if ((wp & 0xFFF0) != SC_CLOSE) return 0;
    if (IS_BUSY()) {
        g_closeHeld = true;
        return 1;
    }
    return ASK_SAVE_CHANGES() ? 1 : 0;
}

void ON_TIMER(WPARAM id)
{
    if (id != TOOLTIP_TIMER) return;
    KillTimer(g_hDlg, TOOLTIP_TIMER);
    if (!g_hTooltip) ADD_MAIN_TOOLTIPS();
}

void ON_DESTROY()
{
    if (g_oldListProc) SetWindowLongPtrA(g_hFileList, GWLP_WNDPROC, (LONG_PTR)g_oldListProc);
    DROP_WINDOW_ICONS(g_hDlg);
}

// The dialog builder has laid the controls out again for the new DPI.
void ON_DPI_CHANGED(UINT dpi)
{
    SIZE_FILE_LIST_COLUMNS();
    SET_WINDOW_ICONS(g_hDlg, GetModuleHandleA(nullptr), "ZELVAN", dpi);
}

} // namespace

INT_PTR CALLBACK MAINDLG_PROC(HWND, UINT msg, WPARAM wp, LPARAM lp)
{
    switch (msg) {
    case WM_COMMAND:        ON_COMMAND(LOWORD(wp), HIWORD(wp));                                         return 0;
    case WM_NOTIFY:         ON_NOTIFY((NMHDR *)lp);                                                     return 0;
    case WM_SYSCOMMAND:     return ON_SYSCOMMAND(wp);
    case WM_DESTROY:        ON_DESTROY();                                                               return 0;
    case WM_DPICHANGED:     ON_DPI_CHANGED(HIWORD(wp));                                                 return 0;
    case WM_TIMER:          ON_TIMER(wp);                                                               return 0;
    case WM_SETCURSOR:      return STAMP_CURSOR() || ADDING_CURSOR();
    case WM_DROPFILES:      ON_DROP_FILES((HDROP)wp);                                                   return 0;
    case WM_MISSING_PATHS:  REPORT_MISSING_PATHS();                                                     return 0;
    case WM_SYSCOLORCHANGE: FORWARD_TO_CONTROLS({IDC_DATE, IDC_TIME, IDC_FILE_LIST}, msg, wp, lp);      return 0;
    case WM_SETTINGCHANGE:  FORWARD_TO_CONTROLS({IDC_DATE, IDC_TIME}, msg, wp, lp);                     return 0;
    }
    return 0;
}

void BEGIN_BUSY(BusyWith what) { g_busy.push_back(what); }

// What was held is posted, not run here: the caller of the outermost
// END_BUSY (a change of selection) still has its own last steps to take.
void END_BUSY()
{
    if (!g_busy.empty()) g_busy.pop_back();
    if (!g_busy.empty()) return;
    if (g_editHeld) {
        g_editHeld = false;
        if (g_changesPending == 0) MARK_CHANGED();
    }
    HWND list = GetDlgItem(g_hDlg, IDC_COLLECTIONS);
    if (g_selectionHeld) PostMessageA(g_hDlg, WM_COMMAND, MAKEWPARAM(IDC_COLLECTIONS, LBN_SELCHANGE), (LPARAM)list);
    if (g_closeHeld) PostMessageA(g_hDlg, WM_COMMAND, MAKEWPARAM(IDCANCEL, BN_CLICKED), 0);
    g_selectionHeld = g_closeHeld = false;
}

int32_t IS_BUSY() { return (int32_t)g_busy.size(); }

bool IS_BUSY_WITH(BusyWith what) { return std::find(g_busy.begin(), g_busy.end(), what) != g_busy.end(); }

void MARK_CHANGED()
{
    g_changesPending = -1;
    UPDATE_CONTROLS();
}

int32_t ASK_SAVE_CHANGES()
{
    if (g_changesPending == 0) return 0;
    int answer = MessageBoxA(g_hDlg, SAVE_QUESTION, MESSAGE_TITLE, MB_YESNOCANCEL | MB_ICONQUESTION);
    if (answer == IDCANCEL) return 1;
    if (answer == IDYES) {
        int32_t saved = SAVE_COLLECTION(g_currentCollection);
        // The save replaced the entry and with it the selection; a window
        // that stays open keeps showing its collection as the selected one.
        SendDlgItemMessageA(g_hDlg, IDC_COLLECTIONS, LB_SETCURSEL, g_currentCollection, 0);
        if (!saved) {
            REPORT_SAVE_FAILURE();
            return 1;
        }
    }
    g_changesPending = 0;
    return 0;
}

void SET_CURRENT_TIME(int32_t which)
{
    SYSTEMTIME now;
    GetLocalTime(&now);
    SEND_TO(which ? IDC_DATE : IDC_TIME, DTM_SETSYSTEMTIME, GDT_VALID, (LPARAM)&now);
    MARK_CHANGED();
}

void UPDATE_CONTROLS()
{
    int64_t total = 0;
    if (g_fileCount != 0) total = TOTAL_SIZE();
    ENABLE(IDC_STAMP, g_fileCount != 0);
    ENABLE(IDC_REMOVE, SELECTED_COUNT(g_hFileList) != 0);
    ENABLE(IDC_SAVE, g_changesPending != 0);
    if (SEND_TO(IDC_COLLECTIONS, LB_GETCURSEL, 0, 0) == LB_ERR) {
        ENABLE(IDC_ADD, false);
        return;
    }
    for (int id : ENABLED_ONCE_SELECTED) ENABLE(id, true);
    std::string summary = "Files in collection: " + PLAIN_FORM(g_fileCount) + " file(s), with a total size of " +
                          GROUPED_FORM(total) + " bytes";
    SetDlgItemTextA(g_hDlg, IDC_SUMMARY, summary.c_str());
}

void REPORT_SAVE_FAILURE()
{
    std::string text = std::string("The changes were not saved: the settings file ") + g_settingsPath +
                       " could not be written.";
    MessageBoxA(g_hDlg, text.c_str(), MESSAGE_TITLE, MB_OK | MB_ICONEXCLAMATION);
}
