// "Add a folder..." of the file list's menu: the system's folder picker,
// then a small dialog of three choices (subfolders, a name filter, the
// folders themselves), then the folder's tree added to the collection on
// show.
#include "ui.h"
#include <shlobj.h>
#include <vector>

std::string g_lastPickedFolder;

namespace {

constexpr int IDC_FOLDER_SHOWN = 3201;
constexpr int IDC_SUBFOLDERS = 3202;
constexpr int IDC_FILTER_LABEL = 3203;
constexpr int IDC_FILTER = 3204;
constexpr int IDC_FILTER_HINT = 3205;
constexpr int IDC_FOLDERS_TOO = 3206;

TreeChoices *g_asked;

std::string g_pickerStart;
int g_selectionsLeft;
bool g_startShown;
constexpr UINT_PTR RESELECT_TIMER = 1;
constexpr DWORD RESELECT_MS = 60;
constexpr int RESELECTIONS = 40;

// Wine's picker fills its tree one level at a time as a selection opens it,
// and a selection sent at once into a deep folder can stop a level or two
// above it: it is sent again until the picker shows the folder (at most
// about 2.4 s), then the picker gets its title.
void CALLBACK RESELECT(HWND picker, UINT, UINT_PTR, DWORD)
{
    if (!g_startShown && --g_selectionsLeft > 0) {
        SendMessageA(picker, BFFM_SETSELECTIONA, TRUE, (LPARAM)g_pickerStart.c_str());
        return;
    }
    KillTimer(picker, RESELECT_TIMER);
    SetWindowTextA(picker, "Choose a folder to add");
}

bool SAME_FOLDER(const std::string &a, const std::string &b)
{
    return CompareStringA(LOCALE_INVARIANT, NORM_IGNORECASE, a.c_str(), -1, b.c_str(), -1) == CSTR_EQUAL;
}

int CALLBACK PICKER_PROC(HWND picker, UINT msg, LPARAM lp, LPARAM)
{
    if (msg == BFFM_SELCHANGED) {
        char path[MAX_PATH] = "";
        if (lp && SHGetPathFromIDListA((PCIDLIST_ABSOLUTE)lp, path) && SAME_FOLDER(path, g_pickerStart))
            g_startShown = true;
        return 0;
    }
    if (msg != BFFM_INITIALIZED) return 0;
    if (g_pickerStart.empty()) {
        SetWindowTextA(picker, "Choose a folder to add");
        return 0;
    }
    g_startShown = false;
    g_selectionsLeft = RESELECTIONS;
    SendMessageA(picker, BFFM_SETSELECTIONA, TRUE, (LPARAM)g_pickerStart.c_str());
    SetTimer(picker, RESELECT_TIMER, RESELECT_MS, RESELECT);
    return 0;
}

// The folder picked, or "" when the picker was cancelled.
std::string PICK_FOLDER()
{
    std::string start = g_lastPickedFolder;
    if (start.empty()) {
        char current[TEXT_BYTES] = "";
        DWORD n = GetCurrentDirectoryA(sizeof current, current);
        if (n > 0 && n < sizeof current) start = current;
    }
    BROWSEINFOA info = {};
    char shown[MAX_PATH] = "";
    info.hwndOwner = g_hDlg;
    info.pszDisplayName = shown;
    info.lpszTitle = "Choose the folder whose files are to be added:";
    info.ulFlags = BIF_RETURNONLYFSDIRS | BIF_NEWDIALOGSTYLE;
    info.lpfn = PICKER_PROC;
    g_pickerStart = start;
    PIDLIST_ABSOLUTE picked = SHBrowseForFolderA(&info);
    if (!picked) return std::string();
    std::vector<char> path(32768, 0);
    BOOL ok = SHGetPathFromIDListA(picked, path.data());
    CoTaskMemFree(picked);
    return ok ? std::string(path.data()) : std::string();
}

bool CHECKED(HWND dlg, int id) { return SendDlgItemMessageA(dlg, id, BM_GETCHECK, 0, 0) == BST_CHECKED; }

void ON_OK(HWND dlg)
{
    g_asked->subfolders = CHECKED(dlg, IDC_SUBFOLDERS);
    g_asked->foldersToo = CHECKED(dlg, IDC_FOLDERS_TOO);
    int length = GetWindowTextLengthA(GetDlgItem(dlg, IDC_FILTER));
    std::vector<char> filter((size_t)(length > 0 ? length : 0) + 1, 0);
    GetDlgItemTextA(dlg, IDC_FILTER, filter.data(), (int)filter.size());
    g_asked->filter = filter.data();
    g_asked = nullptr;   // confirmed
    END_MODAL(dlg);
}

void ON_COMMAND(HWND dlg, int id)
{
    if (id == IDOK) ON_OK(dlg);
    else if (id == IDCANCEL) END_MODAL(dlg);
}

void ON_INIT(HWND dlg)
{
    SendDlgItemMessageA(dlg, IDC_SUBFOLDERS, BM_SETCHECK, BST_CHECKED, 0);
    SendDlgItemMessageA(dlg, IDC_FOLDERS_TOO, BM_SETCHECK, BST_CHECKED, 0);
    SetFocus(GetDlgItem(dlg, IDOK));
}

} // namespace

bool ASK_FOLDER_CHOICES(const std::string &folder, TreeChoices &choices)
{
    HWND d = NEW_DIALOG(g_hDlg, "Add a folder", 0, 0, 230, 100, WS_CAPTION | WS_SYSMENU | DS_MODALFRAME, 0);
    if (!d) return false;
    CENTER_ON_PARENT(g_hDlg, d, 0);
    // The whole path, on as many lines as it needs: never cut.
    ADD_CONTROL(K_LABEL, d, IDC_FOLDER_SHOWN, folder.c_str(), 7, 6, 216, 18, SS_NOPREFIX, 0);
    ADD_CONTROL(K_CHECKBOX, d, IDC_SUBFOLDERS, "Include &subfolders", 7, 27, 150, 10, WS_TABSTOP, 0);
    ADD_CONTROL(K_LABEL, d, IDC_FILTER_LABEL, "&Names:", 7, 43, 30, 9, 0, 0);
    ADD_CONTROL(K_TEXTBOX, d, IDC_FILTER, "", 40, 41, 183, 13, WS_TABSTOP | ES_AUTOHSCROLL, WS_EX_CLIENTEDGE);
    ADD_CONTROL(K_LABEL, d, IDC_FILTER_HINT, "such as *.exe;*.dll; empty for all files", 40, 56, 183, 9, 0, 0);
    ADD_CONTROL(K_CHECKBOX, d, IDC_FOLDERS_TOO, "Add the &folders themselves", 7, 68, 150, 10, WS_TABSTOP, 0);
    ADD_CONTROL(K_PUSHBUTTON, d, IDOK, "&Add", 118, 82, 50, 14, WS_TABSTOP | BS_DEFPUSHBUTTON, 0);
    ADD_CONTROL(K_PUSHBUTTON, d, IDCANCEL, "Cancel", 173, 82, 50, 14, WS_TABSTOP, 0);
    TreeChoices asked;
    g_asked = &asked;
    RUN_MODAL(d, ADDFOLDER_PROC);
    bool confirmed = g_asked == nullptr;
    g_asked = nullptr;
    if (confirmed) choices = asked;
    return confirmed;
}

INT_PTR CALLBACK ADDFOLDER_PROC(HWND dlg, UINT msg, WPARAM wp, LPARAM)
{
    switch (msg) {
    case WM_INITDIALOG: ON_INIT(dlg);                                       return 0;
    case WM_COMMAND:    ON_COMMAND(dlg, LOWORD(wp));                        return 0;
    }
    return 0;
}

void ADD_A_FOLDER()
{
    std::string folder = PICK_FOLDER();
    if (folder.empty()) return;
    g_lastPickedFolder = folder;
    std::vector<std::string> one(1, folder);
    std::vector<std::wstring> refused;
    TreeChoices choices;
    if (KEEP_FINDABLE_NAMES(one, refused) && ASK_FOLDER_CHOICES(one[0], choices)) ADD_PATHS(one, choices);
    REPORT_LOST_NAMES(refused);
}
