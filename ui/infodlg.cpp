// The Information dialog: the help text in a read-only box coloured like a
// tooltip and set in the menu font, centred over the main window, closed by
// its one button, Esc or the close box.
#include "ui.h"
#include <cstddef>

HFONT g_infoFont;
WNDPROC g_oldInfoTextProc;

namespace {

// A macro, not a constant: it is joined to the help text's literals.
#define CRLF "\r\n"

// A piece without a line break runs on into the next one.
constexpr const char *HELP_PIECES[] = {
    "Quillet Zelvane enables you to gather collections of files ",
    "under user-defined titles and set your own date and time stamp ",
    "to all files in a selected collection in one smooth operation." CRLF CRLF,
    "All settings and file lists, etc. are stored between sessions." CRLF,
    "The program can handle up to 50 collections of files." CRLF CRLF,
    "How to get started:" CRLF,
    " 1:  Select a collection in the listbox." CRLF,
    " 2:  Set a proper name for the collection in the text field." CRLF,
    " 3:  Set desired date and time." CRLF,
    " 4:  Add file(s) to the collection." CRLF,
    " 5:  Save changes to the collection." CRLF,
    " 6:  Stamp the files." CRLF CRLF,
    "That's all there is to it.  A checkbox enables you to decide ",
    "if you want to set both created and last write date & time. ",
    "Unchecked, only last write date and time will be set." CRLF CRLF,
    "Multiple files can be added in one take from the Add files ",
    "dialog, and multiple files can also be selected and removed ",
    "from a file collection. If you double-click on a file in the ",
    "file list, selected file's properties will be shown in a dialog." CRLF CRLF,
    "Tips:  A final distribution looks more professional if all ",
    "the files in it has same date and time set. Also, one can use ",
    "the time as a version stamp.  Like, if your program has version ",
    "number 5.2, you can set the time to 05.20.00, etc." CRLF CRLF,
    "The collections are kept in the file zelvan.ini, in the same folder as the program. "
    "Copy that file to keep a backup of them." CRLF,
};

// The form of the structure without iPaddedBorderWidth, which every system
// since Windows 2000 accepts.
constexpr UINT METRICS_SIZE = offsetof(NONCLIENTMETRICSA, iPaddedBorderWidth);
static_assert(METRICS_SIZE == 340, "the structure holds no pointer: one size on every platform");

// The text box gets the system's menu font, made for the dialog's DPI.
void SET_TEXT_FONT(HWND dlg, UINT dpi)
{
    NONCLIENTMETRICSA metrics = {};
    metrics.cbSize = METRICS_SIZE;
    SystemParametersInfoA(SPI_GETNONCLIENTMETRICS, METRICS_SIZE, &metrics, 0);
    SCALE_FONT_TO_DPI(metrics.lfMenuFont, dpi);
    HFONT old = g_infoFont;
    g_infoFont = CreateFontIndirectA(&metrics.lfMenuFont);
    if (g_infoFont) SendMessageA(GetDlgItem(dlg, IDC_INFO_TEXT), WM_SETFONT, (WPARAM)g_infoFont, TRUE);
    if (old) DeleteObject(old);
}

void ON_INIT(HWND dlg)
{
    g_infoFont = nullptr;
    SET_TEXT_FONT(dlg, WINDOW_DPI(dlg));
    SetFocus(GetDlgItem(dlg, IDC_INFO_TEXT));
}

void ON_DESTROY(HWND dlg)
{
    if (g_infoFont) DeleteObject(g_infoFont);
    if (g_oldInfoTextProc) SetWindowLongPtrA(GetDlgItem(dlg, IDC_INFO_TEXT), GWLP_WNDPROC, (LONG_PTR)g_oldInfoTextProc);
}

// Moves a coordinate so that [v, v + size) lies inside [low, high), the low
// edge first: something larger than the range ends flush with its high edge.
int KEEP_INSIDE(int v, int size, LONG low, LONG high)
{
    if (v < low) v = low;
    if (v + size > high) v = high - size;
    return v;
}

} // namespace

std::string HELP_TEXT()
{
    std::string text;
    for (const char *piece : HELP_PIECES) text += piece;
    return text;
}

void SHOW_INFORMATION(HWND owner)
{
    HWND d = NEW_DIALOG(owner, "Information", 0, 0, 275, 164, WS_CAPTION | WS_SYSMENU | DS_MODALFRAME, 0);
    if (!d) return;
    CENTER_ON_PARENT(owner, d, 0);
    ADD_CONTROL(K_PUSHBUTTON, d, IDCANCEL, "&Ok", 220, 146, 50, 14, WS_TABSTOP, 0);
    HWND text = ADD_CONTROL(K_TEXTBOX, d, IDC_INFO_TEXT, HELP_TEXT().c_str(), 4, 4, 267, 136,
                            WS_VSCROLL | WS_TABSTOP | ES_READONLY | ES_MULTILINE, WS_EX_CLIENTEDGE);
    SET_CONTROL_COLORS(d, IDC_INFO_TEXT, GetSysColor(COLOR_INFOTEXT), GetSysColor(COLOR_INFOBK));
    g_oldInfoTextProc = (WNDPROC)SetWindowLongPtrA(text, GWLP_WNDPROC, (LONG_PTR)INFOTEXT_PROC);
    RUN_MODAL(d, INFODLG_PROC);
}

INT_PTR CALLBACK INFODLG_PROC(HWND dlg, UINT msg, WPARAM wp, LPARAM)
{
    switch (msg) {
    case WM_INITDIALOG: ON_INIT(dlg);                             return 0;
    case WM_COMMAND:    if (LOWORD(wp) == IDCANCEL) END_MODAL(dlg); return 0;
    case WM_DESTROY:    ON_DESTROY(dlg);                          return 0;
    case WM_DPICHANGED: SET_TEXT_FONT(dlg, HIWORD(wp));           return 0;
    }
    return 0;
}

// However the focus arrives, the dialog manager's select-all included, the
// box shows no selection and the caret at the start.
LRESULT CALLBACK INFOTEXT_PROC(HWND wnd, UINT msg, WPARAM wp, LPARAM lp)
{
    if (msg == WM_SETFOCUS) SendMessageA(wnd, EM_SETSEL, 0, 0);
    return CallWindowProcA(g_oldInfoTextProc, wnd, msg, wp, lp);
}

void CENTER_ON_PARENT(HWND parent, HWND wnd, int32_t offset)
{
    RECT p = {}, own = {}, work = {};
    GetWindowRect(parent, &p);
    GetWindowRect(wnd, &own);
    int w = own.right - own.left, h = own.bottom - own.top;
    int x = p.left + (p.right - p.left) / 2 - w / 2;
    int y = p.top + (p.bottom - p.top) / 2 - h / 2 + offset;
    x = KEEP_INSIDE(x, w, p.left, p.right);
    y = KEEP_INSIDE(y, h, p.top, p.bottom);
    SystemParametersInfoA(SPI_GETWORKAREA, 0, &work, 0);
    x = KEEP_INSIDE(x, w, work.left, work.right);
    y = KEEP_INSIDE(y, h, work.top, work.bottom);
    SetWindowPos(wnd, nullptr, x, y, 0, 0, SWP_NOSIZE | SWP_NOZORDER);
}
