// Building the main window: where the settings file is, the common
// controls, the nineteen controls in creation (and tab) order, the tooltips.
#include "ui.h"
#include "collection.h"
#include "filelist.h"
#include <cstring>

char g_settingsPath[SETTINGS_PATH_BUFFER];
HWND g_hDlg;
HWND g_hTooltip;

namespace {

constexpr int LAYOUT_FULL_WIDTH = -1;   // width W - 12, W measured at start-up

struct ControlRow {
    int kind;              // a ControlKind, or -1 for a class name
    const char *cls;
    int id;
    const char *caption;
    int x, y, cx, cy;
    DWORD style, exStyle;
};

constexpr int BY_CLASS = -1;

// The main window's controls but the summary label and the file list, which
// follow. The controls that wait for a collection to be selected are made
// disabled, as the four command buttons (Stamp files, Add files, Remove,
// Save changes) are, instead of being disabled one by one afterwards: the
// same window, without a round of WM_ENABLE messages.
constexpr ControlRow MAIN_CONTROLS[] = {
 /* kind          class                id               caption                                  x    y   cx   cy  style */
 { K_FRAME,      nullptr,             -1,               "File collections",                      4,   2, LAYOUT_FULL_WIDTH, 110, 0, 0 },
 { K_LISTBOX,    nullptr,             IDC_COLLECTIONS,  "",                                     10,  12, 145,  72, WS_VSCROLL | WS_TABSTOP | LBS_NOTIFY, WS_EX_CLIENTEDGE },
 { K_LABEL,      nullptr,             IDC_NAME_LABEL,   "Name",                                 11,  84,  50,   9, SS_NOTIFY, 0 },
 { K_LABEL,      nullptr,             IDC_DATE_LABEL,   "Date:",                               168,  13,  22,  10, SS_NOTIFY, 0 },
 { K_LABEL,      nullptr,             IDC_TIME_LABEL,   "Time:",                               168,  31,  22,  10, SS_NOTIFY, 0 },
 { K_TEXTBOX,    nullptr,             IDC_NAME,         "",                                     10,  93, 145,  13, WS_TABSTOP | ES_AUTOHSCROLL | WS_DISABLED, WS_EX_CLIENTEDGE },
 { BY_CLASS,     "SysDateTimePick32", IDC_DATE,         "",                                    190,  11,  70,  14, WS_CHILD | WS_VISIBLE | WS_TABSTOP | DTS_SHORTDATEFORMAT | WS_DISABLED, 0 },
 { BY_CLASS,     "SysDateTimePick32", IDC_TIME,         "",                                    190,  29,  70,  14, WS_CHILD | WS_VISIBLE | WS_TABSTOP | DTS_TIMEFORMAT | WS_DISABLED, 0 },
 { K_PUSHBUTTON, nullptr,             IDC_TODAY,        "Today",                               263,  12,  30,  13, WS_TABSTOP | WS_DISABLED, 0 },
 { K_PUSHBUTTON, nullptr,             IDC_NOW,          "Now",                                 263,  30,  30,  13, WS_TABSTOP | WS_DISABLED, 0 },
 { K_CHECKBOX,   nullptr,             IDC_SET_CREATED,  "Set Created date and time to same ",  170,  50, 130,  14, WS_TABSTOP | WS_DISABLED, 0 },
 { K_PUSHBUTTON, nullptr,             IDC_STAMP,        "Stam&p files",                        317,  12,  70,  14, WS_DISABLED | WS_TABSTOP, 0 },
 { K_PUSHBUTTON, nullptr,             IDC_ADD,          "&Add files",                          317,  31,  70,  14, WS_DISABLED | WS_TABSTOP, 0 },
 { K_PUSHBUTTON, nullptr,             IDC_REMOVE,       "&Remove",                             317,  45,  70,  14, WS_DISABLED | WS_TABSTOP, 0 },
 { K_PUSHBUTTON, nullptr,             IDC_SAVE,         "&Save changes",                       317,  59,  70,  14, WS_DISABLED | WS_TABSTOP, 0 },
 { K_PUSHBUTTON, nullptr,             IDC_INFO,         "&Information",                        317,  78,  70,  14, 0, 0 },
 { K_PUSHBUTTON, nullptr,             IDCANCEL,         "E&xit",                               317,  92,  70,  14, 0, 0 },
};

constexpr struct { int id; const char *text; } TOOLTIPS[] = {
    { IDC_STAMP,       " Set date and time to the file(s) in selected collection" },
    { IDC_ADD,         " Add file(s) to selected collection " },
    { IDC_REMOVE,      " Remove selected file(s) from the list below" },
    { IDC_SAVE,        " Save recent changes " },
    { IDC_TODAY,       " Set current date to the date field " },
    { IDC_NOW,         " Set current time to the time field " },
    { IDC_SET_CREATED, " Set both created and modified date and time " },
    { IDC_INFO,        " Show some information of how to use the program " },
    { IDCANCEL,        " Close the program " },
};

HWND ADD_ROW(HWND dlg, const ControlRow &r, int fullWidth)
{
    int cx = r.cx == LAYOUT_FULL_WIDTH ? fullWidth : r.cx;
    if (r.kind == BY_CLASS) return ADD_CONTROL(r.cls, dlg, r.id, r.caption, r.x, r.y, cx, r.cy, r.style, r.exStyle);
    return ADD_CONTROL((ControlKind)r.kind, dlg, r.id, r.caption, r.x, r.y, cx, r.cy, r.style, r.exStyle);
}

} // namespace

int32_t INIT_COMMON_CONTROLS(DWORD classes)
{
    HMODULE lib = LoadLibraryA("COMCTL32.DLL");
    if (!lib) return 0;
    typedef BOOL (WINAPI *InitExProc)(const INITCOMMONCONTROLSEX *);
    InitExProc initEx = (InitExProc)(void *)GetProcAddress(lib, "InitCommonControlsEx");
    int32_t result = 0;
    if (initEx) {
        INITCOMMONCONTROLSEX icc = {sizeof icc, classes};
        initEx(&icc);
        result = 1;
    } else {
        InitCommonControls();
    }
    FreeLibrary(lib);
    return result;
}

// The program's folder is taken whole, however long: a cut path would read
// and write another file (the first 259 characters of a deep folder's path
// name a file "zelv..." somewhere). The settings engine uses the long form
// of the path where the old limit would stop it.
void LOCATE_SETTINGS_FILE()
{
    std::string folder(SETTINGS_PATH_BUFFER, '\0');
    DWORD n = GetModuleFileNameA(GetModuleHandleA(nullptr), &folder[0], (DWORD)folder.size());
    g_settingsPath[0] = 0;
    // A name that did not fit is never used: loads then find no file and
    // saves fail with the box that names the (empty) path.
    if (n == 0 || n >= folder.size()) return;
    folder.resize(n);
    std::string programFolder, programName;
    folder = SPLIT_AT_LAST_BACKSLASH(folder, programFolder, programName) ? programFolder : std::string();
    SetCurrentDirectoryA(folder.c_str());
    std::string path = folder;
    if (path.empty() || path.back() != '\\') path += '\\';
    path += "zelvan.ini";
    if (path.size() < sizeof g_settingsPath) memcpy(g_settingsPath, path.c_str(), path.size() + 1);
}

int32_t OUTER_WIDTH_UNITS(HWND dlg)
{
    RECT outer;
    GetWindowRect(dlg, &outer);
    RECT thousand = DIALOG_RECT(dlg, 0, 0, 1000, 0);
    long pixelsPer1000 = thousand.right - thousand.left;
    if (pixelsPer1000 <= 0) return 0;
    long width = outer.right - outer.left;
    return (int32_t)((width * 1000 * 2 + pixelsPer1000) / (2 * pixelsPer1000));
}

int32_t ADD_TOOLTIP(HWND control, const char *text)
{
    if (!g_hTooltip)
        g_hTooltip = CreateWindowExA(0, TOOLTIPS_CLASSA, "", TTS_ALWAYSTIP | TTS_BALLOON, 0, 0, 0, 0, control, nullptr,
                                     GetModuleHandleA(nullptr), nullptr);
    TOOLINFOA ti = {};
    ti.cbSize = sizeof ti;
    ti.uFlags = TTF_IDISHWND | TTF_SUBCLASS;
    ti.hwnd = GetParent(control);
    ti.uId = (UINT_PTR)control;
    if (SendMessageA(g_hTooltip, TTM_GETTOOLINFOA, 0, (LPARAM)&ti)) SendMessageA(g_hTooltip, TTM_DELTOOLA, 0, (LPARAM)&ti);
    ti.lpszText = (LPSTR)text;
    return (int32_t)SendMessageA(g_hTooltip, TTM_ADDTOOLA, 0, (LPARAM)&ti);
}

HWND CREATE_MAIN_WINDOW(HINSTANCE instance)
{
    INIT_COMMON_CONTROLS(ICC_DATE_CLASSES | ICC_BAR_CLASSES | ICC_LISTVIEW_CLASSES);
    // Files and folders dropped on it are added (WM_DROPFILES).
    g_hDlg = NEW_DIALOG(nullptr, ZELVAN_TITLE, -1, -1, 398, 199, WS_CAPTION | WS_SYSMENU | WS_MINIMIZEBOX,
                        WS_EX_ACCEPTFILES);
    SET_WINDOW_ICONS(g_hDlg, instance, "ZELVAN", WINDOW_DPI(g_hDlg));
    int fullWidth = OUTER_WIDTH_UNITS(g_hDlg) - 12;

    for (const ControlRow &row : MAIN_CONTROLS) {
        HWND control = ADD_ROW(g_hDlg, row, fullWidth);
        if (row.id == IDC_SET_CREATED) SendMessageA(control, BM_SETCHECK, BST_CHECKED, 0);
    }
    ADD_CONTROL(K_LABEL, g_hDlg, IDC_SUMMARY, "Files in collection:", 5, 118, 270, 10, 0, 0);
    HWND list = ADD_CONTROL("SysListView32", g_hDlg, IDC_FILE_LIST, "", 4, 128, fullWidth, 67,
                            WS_CHILD | WS_VISIBLE | WS_DISABLED | WS_TABSTOP | LVS_REPORT | LVS_SHOWSELALWAYS |
                                LVS_OWNERDATA,
                            WS_EX_CLIENTEDGE);
    SETUP_FILE_LIST(list);

    LOAD_COLLECTION_NAMES();
    // Tooltips are invisible until the mouse rests on a control, so they
    // need not hold up the window's first appearance: a timer message comes
    // only after every pending paint, and the dialog registers them then.
    SetTimer(g_hDlg, TOOLTIP_TIMER, USER_TIMER_MINIMUM, nullptr);
    return g_hDlg;
}

void ADD_MAIN_TOOLTIPS()
{
    for (const auto &tip : TOOLTIPS) ADD_TOOLTIP(GetDlgItem(g_hDlg, tip.id), tip.text);
}
