// The virtual file list view: its columns and subclassing, the cell texts
// cut out of the file rows on request, sorting by a clicked column, removing
// the selected rows, and the shell's properties sheet of one file.
#include "ui.h"
#include "filelist.h"
#include "numtext.h"
#include "textlimit.h"
#include <shellapi.h>
#include <cstring>
#include <vector>

HWND g_hFileList;
WNDPROC g_oldListProc;
int32_t g_sortDescending;

namespace {

// The list view reads the text after the notification has returned, so the
// buffer must outlive the handler.
char g_cellText[TEXT_BYTES];

struct ColumnRow {
    const char *title;
    int thousandths;   // of the list view's width
    int format;
};

constexpr ColumnRow COLUMNS[] = {
    {"Name",       230, LVCFMT_LEFT},
    {"In folder",  350, LVCFMT_LEFT},
    {"Size",       115, LVCFMT_RIGHT},
    {"Modified",   170, LVCFMT_LEFT},
    {"Attributes", 100, LVCFMT_RIGHT},
};

// The control's left edge sits 4 dialog units in, a whole number of pixels,
// so its outer width is exactly its dialog-unit width mapped by MapDialogRect.
int LIST_WIDTH(HWND list)
{
    RECT r;
    GetWindowRect(list, &r);
    return r.right - r.left;
}

// Integer arithmetic, so that a half pixel always rounds up whatever the
// floating-point form of the fraction.
int ROUNDED_SHARE(int width, int thousandths)
{
    return (int)(((long long)width * thousandths * 2 + 1000) / 2000);
}

void PUT_CELL_TEXT(std::string_view text)
{
    size_t n = CUT_TO_LIMIT(std::string(text)).size();
    memcpy(g_cellText, text.data(), n);
    g_cellText[n] = 0;
}

void REPAINT_FILE_LIST()
{
    InvalidateRect(g_hFileList, nullptr, FALSE);
    UpdateWindow(g_hFileList);
}

// The control keeps its selection and focus by row number, so after rows
// move they would mark other files. Each row's state is taken as marks that
// travel with the row (see SORT_ROWS_AND_MARKS) and put back where it went.
constexpr char MARK_SELECTED = 1, MARK_FOCUSED = 2, MARK_ANCHOR = 4;

void SET_STATE(int32_t index, UINT state, UINT mask)
{
    LVITEMA item = {};
    item.state = state;
    item.stateMask = mask;
    SendMessageA(g_hFileList, LVM_SETITEMSTATE, (WPARAM)index, (LPARAM)&item);
}

} // namespace

// Nothing selected or focused; index -1 reaches every row.
void CLEAR_SELECTION()
{
    SET_STATE(-1, 0, LVIS_SELECTED | LVIS_FOCUSED);
    SendMessageA(g_hFileList, LVM_SETSELECTIONMARK, 0, -1);
}

namespace {

std::vector<char> SELECTION_MARKS()
{
    std::vector<char> marks((size_t)g_fileCount, 0);
    for (int i = (int)SendMessageA(g_hFileList, LVM_GETNEXTITEM, (WPARAM)-1, LVNI_SELECTED);
         i >= 0 && i < g_fileCount; i = (int)SendMessageA(g_hFileList, LVM_GETNEXTITEM, (WPARAM)i, LVNI_SELECTED))
        marks[(size_t)i] |= MARK_SELECTED;
    int focused = (int)SendMessageA(g_hFileList, LVM_GETNEXTITEM, (WPARAM)-1, LVNI_FOCUSED);
    if (focused >= 0 && focused < g_fileCount) marks[(size_t)focused] |= MARK_FOCUSED;
    int anchor = (int)SendMessageA(g_hFileList, LVM_GETSELECTIONMARK, 0, 0);
    if (anchor >= 0 && anchor < g_fileCount) marks[(size_t)anchor] |= MARK_ANCHOR;
    return marks;
}

void SHOW_SELECTION_MARKS(const std::vector<char> &marks)
{
    CLEAR_SELECTION();
    for (size_t i = 0; i < marks.size(); i++) {
        if (!marks[i]) continue;
        UINT state = (marks[i] & MARK_SELECTED ? LVIS_SELECTED : 0) | (marks[i] & MARK_FOCUSED ? LVIS_FOCUSED : 0);
        if (state) SET_STATE((int32_t)i, state, state);
        if (marks[i] & MARK_ANCHOR) SendMessageA(g_hFileList, LVM_SETSELECTIONMARK, 0, (LPARAM)i);
    }
}

} // namespace

void SETUP_FILE_LIST(HWND list)
{
    g_hFileList = list;
    DWORD ex = (DWORD)SendMessageA(list, LVM_GETEXTENDEDLISTVIEWSTYLE, 0, 0);
    SendMessageA(list, LVM_SETEXTENDEDLISTVIEWSTYLE, 0, (LPARAM)(ex | LVS_EX_FULLROWSELECT | LVS_EX_INFOTIP));
    g_oldListProc = (WNDPROC)SetWindowLongPtrA(list, GWLP_WNDPROC, (LONG_PTR)LISTVIEW_PROC);

    int width = LIST_WIDTH(list);
    int k = 0;
    for (const ColumnRow &c : COLUMNS) {
        LVCOLUMNA col = {};
        col.mask = LVCF_FMT | LVCF_WIDTH | LVCF_TEXT | LVCF_SUBITEM;
        col.fmt = c.format;
        col.cx = ROUNDED_SHARE(width, c.thousandths);
        col.pszText = (LPSTR)c.title;
        col.iSubItem = k;
        SendMessageA(list, LVM_INSERTCOLUMNA, (WPARAM)k, (LPARAM)&col);
        k++;
    }
}

// After a change of DPI the list has its new width: each column its share again.
void SIZE_FILE_LIST_COLUMNS()
{
    int width = LIST_WIDTH(g_hFileList);
    for (size_t k = 0; k < sizeof COLUMNS / sizeof COLUMNS[0]; k++)
        SendMessageA(g_hFileList, LVM_SETCOLUMNWIDTH, (WPARAM)k, MAKELPARAM(ROUNDED_SHARE(width, COLUMNS[k].thousandths), 0));
}

void FILE_CELL_TEXT(NMLVDISPINFOA *info)
{
    if (!(info->item.mask & LVIF_TEXT)) return;
    // Columns are the row's fields in order, from column 0.
    int r = info->item.iItem, field = info->item.iSubItem + ROW_FIELD_NAME;
    // A request for a row the list no longer has gets an empty cell.
    if (r < 0 || r >= g_fileCount) {
        g_cellText[0] = 0;
    } else {
        PUT_CELL_TEXT(ROW_FIELD(g_fileRows[(size_t)r], field));
        // A folder's row has no size: its cell stays empty.
        if (field == ROW_FIELD_SIZE && g_cellText[0]) PUT_CELL_TEXT(SIZE_CELL_FORM_U(TEXT_TO_SIZE(g_cellText)));
    }
    info->item.pszText = g_cellText;
}

void SORT_FILE_LIST(int32_t field)
{
    g_sortDescending = ~g_sortDescending;
    // The same files stay selected, wherever they moved.
    std::vector<char> marks = SELECTION_MARKS();
    SORT_ROWS_AND_MARKS(field, g_sortDescending != 0, marks);
    SHOW_SELECTION_MARKS(marks);
    REPAINT_FILE_LIST();
}

void REMOVE_SELECTED_FILES()
{
    if (g_fileCount == 0 || SELECTED_COUNT(g_hFileList) == 0) return;
    std::vector<char> marked((size_t)g_fileCount, 0);
    for (int32_t i = g_fileCount - 1; i >= 0; i--) {
        if (ITEM_STATE(g_hFileList, i, LVIS_SELECTED) == 0) continue;
        marked[(size_t)i] = 1;
    }
    REMOVE_MARKED_ROWS(marked);
    // After a removal nothing is selected: the rows the selection named are gone.
    CLEAR_SELECTION();
    REFRESH_FILE_LIST(g_fileCount > 0 ? LVSICF_NOINVALIDATEALL : 0);
    MARK_CHANGED();
}

LRESULT CALLBACK LISTVIEW_PROC(HWND wnd, UINT msg, WPARAM wp, LPARAM lp)
{
    // On the key's release, not its press; the window's command filter
    // decides, as for the Remove button.
    if (msg == WM_KEYUP && wp == VK_DELETE)
        PostMessageA(g_hDlg, WM_COMMAND, MAKEWPARAM(IDC_REMOVE, BN_CLICKED), (LPARAM)GetDlgItem(g_hDlg, IDC_REMOVE));
    if (FILE_LIST_MENU_MESSAGE(wnd, msg, wp, lp)) return 0;
    return CallWindowProcA(g_oldListProc, wnd, msg, wp, lp);
}

INT_PTR SHOW_PROPERTIES(const std::string &path, HWND owner)
{
    SHELLEXECUTEINFOA info = {};
    info.cbSize = sizeof info;
    info.fMask = SEE_MASK_INVOKEIDLIST | SEE_MASK_NOCLOSEPROCESS | SEE_MASK_FLAG_NO_UI;
    info.hwnd = owner;
    info.lpVerb = "properties";
    info.lpFile = path.c_str();
    ShellExecuteExA(&info);
    if ((UINT_PTR)info.hInstApp <= 32) MessageBoxA(nullptr, "Unable to display properties", "Quillet Zelvane", MB_OK);
    if (info.hProcess) CloseHandle(info.hProcess);
    return (INT_PTR)info.hInstApp;
}

void SET_ITEM_COUNT(HWND list, int32_t count, DWORD flags)
{
    SendMessageA(list, LVM_SETITEMCOUNT, (WPARAM)count, (LPARAM)flags);
}

int32_t SELECTED_COUNT(HWND list) { return (int32_t)SendMessageA(list, LVM_GETSELECTEDCOUNT, 0, 0); }

UINT ITEM_STATE(HWND list, int32_t index, UINT mask)
{
    return (UINT)SendMessageA(list, LVM_GETITEMSTATE, (WPARAM)index, (LPARAM)mask);
}

void REFRESH_FILE_LIST(DWORD flags)
{
    SET_ITEM_COUNT(g_hFileList, g_fileCount, flags);
    REPAINT_FILE_LIST();
}
