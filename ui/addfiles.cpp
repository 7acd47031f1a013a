// The Add files command: the system's open-file dialog with seven filters
// and multiple selection, its hook (exported by name), and the rows appended
// for every picked file the list does not hold yet.
#include "ui.h"
#include "filelist.h"
#include "filerow_win.h"
#include "textlimit.h"
#include <commdlg.h>
#include <cderr.h>
#include <cstddef>
#include <cstring>
#include <deque>
#include <new>
#include <unordered_set>
#include <vector>

namespace {

constexpr int FILE_NAME_BUFFER = 16000;
constexpr int FILTER_BUFFER = 2048;
constexpr int FILE_TYPE_COMBO = 1136;         // cmb1 of the open dialog
constexpr int FILE_TYPE_LIST_HEIGHT = 200;    // pixels at 96 DPI, the dropped-down list included
constexpr int PUMPS_BEFORE_ADDING = 40;

constexpr const char *FILTER_PIECES[] = {
    "All Files   (*.*)|*.*|",
    "Program files   (*.EXE, *.DLL)|*.EXE;*.DLL|",
    "Data files   (*.DAT;, *.INI)|*.DAT;*.INI|",
    "Help files   (*.HLP)|*.HLP|",
    "Tevo Files   (*.BAS, *.INC)|*.BAS;*.INC|",
    "Text Files   (*.TXT, *.DIZ)|*.TXT;*.DIZ|",
    "Word Files   (*.DOC, *.RTF)|*.DOC;*.RTF|",
};

// The file name buffers of the dialog that is open: the first, and each
// larger one the hook gave it for a larger selection. All stay until the
// dialog has returned, since it may still hold the address of an earlier one.
std::deque<std::vector<char>> *g_fileBuffers;
// How many names the file name box held when Open was pressed (0 when no
// dialog of ours saw it).
size_t g_namesAtOpen;

constexpr DWORD ADD_FILES_FLAGS = OFN_EXPLORER | OFN_ALLOWMULTISELECT | OFN_HIDEREADONLY | OFN_FILEMUSTEXIST |
                              OFN_NODEREFERENCELINKS | OFN_ENABLEHOOK | OFN_ENABLESIZING;

// Copies text into a buffer of size characters, cut so the terminator stays.
void FILL_BUFFER(char *buffer, size_t size, const std::string &text)
{
    size_t n = text.size() < size - 1 ? text.size() : size - 1;
    memcpy(buffer, text.data(), n);
    buffer[n] = 0;
}

std::string CURRENT_DIRECTORY()
{
    char folder[TEXT_BYTES] = "";
    DWORD n = GetCurrentDirectoryA(sizeof folder, folder);
    if (n == 0 || n >= sizeof folder) folder[0] = 0;
    return folder;
}

std::string FILTER_TEXT()
{
    std::string filter;
    for (const char *piece : FILTER_PIECES) filter += piece;
    return filter;
}

// The dialog's result split at its NUL characters.
std::vector<std::string> RESULT_FIELDS(const std::string &result)
{
    std::vector<std::string> fields;
    size_t start = 0;
    for (;;) {
        size_t end = result.find('\0', start);
        fields.push_back(result.substr(start, end == std::string::npos ? std::string::npos : end - start));
        if (end == std::string::npos) return fields;
        start = end + 1;
    }
}

// The names in the file name box: quoted names one each, any other text one.
size_t NAMES_IN_BOX(const std::string &box)
{
    size_t first = box.find_first_not_of(' ');
    if (first == std::string::npos) return 0;
    if (box[first] != '"') return 1;
    size_t quotes = 0;
    for (char c : box) quotes += c == '"';
    return quotes / 2;
}

std::string DIALOG_TEXT(HWND openDlg, UINT message)
{
    LRESULT n = SendMessageA(openDlg, message, 0, 0);
    if (n <= 0) return std::string();
    std::vector<char> text((size_t)n + 1, 0);
    SendMessageA(openDlg, message, (WPARAM)text.size(), (LPARAM)text.data());
    return text.data();
}

// Gives the dialog a file name buffer large enough for what its file name
// box holds; true when it had to grow. The result is the folder, a NUL, then
// each name and its NUL: never longer than the folder and the box's text
// together, plus one path for a typed name that the dialog completes.
bool FIT_BUFFER_TO_SELECTION(HWND openDlg, OPENFILENAMEA *ofn)
{
    if (!g_fileBuffers || !ofn) return false;
    LRESULT boxText = SendMessageA(openDlg, CDM_GETSPEC, 0, 0), folder = SendMessageA(openDlg, CDM_GETFOLDERPATH, 0, 0);
    if (boxText < 0 || folder < 0) return false;
    size_t needed = (size_t)boxText + (size_t)folder + TEXT_LIMIT + 2;
    if (needed <= ofn->nMaxFile) return false;
    // Twice the size at least, so a selection that grows file by file
    // costs few buffers.
    if (needed < (size_t)ofn->nMaxFile * 2) needed = (size_t)ofn->nMaxFile * 2;
    if (needed > MAXDWORD) return false;
    try {
        g_fileBuffers->emplace_back(needed, 0);
    } catch (const std::bad_alloc &) {
        return false;   // the result is then cut or refused, and the command says so
    }
    ofn->lpstrFile = g_fileBuffers->back().data();
    ofn->nMaxFile = (DWORD)needed;
    return true;
}

// Open pressed. Some dialogs have written the result into the buffer before
// they ask the hook, cut to its size: with a buffer grown only now, Open is
// refused once and pressed again, so the result is written whole.
UINT_PTR ON_FILE_OK(HWND hook, HWND openDlg, OPENFILENAMEA *ofn)
{
    if (FIT_BUFFER_TO_SELECTION(openDlg, ofn)) {
        SetWindowLongPtrA(hook, DWLP_MSGRESULT, 1);
        PostMessageA(openDlg, WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED), (LPARAM)GetDlgItem(openDlg, IDOK));
        return 1;
    }
    if (g_fileBuffers) g_namesAtOpen = NAMES_IN_BOX(DIALOG_TEXT(openDlg, CDM_GETSPEC));
    return 0;
}

void REPORT_SELECTION_TOO_LARGE(HWND owner)
{
    MessageBoxA(owner, "The selected files could not all be taken from the Add files dialog, so none was added. "
                       "Please add them in smaller groups.",
                MESSAGE_TITLE, MB_OK | MB_ICONEXCLAMATION);
}

// One file picked: the result is its full path. Returns false when there is
// nothing to add or to refresh; `changed` says whether the name was new (a
// name that passes counts as a change even if the file is gone by now).
bool ADD_ONE(const std::string &path, bool &changed)
{
    std::string folder, name;
    if (!SPLIT_AT_LAST_BACKSLASH(path, folder, name)) return false;
    std::unordered_set<std::string> known = KNOWN_PATHS();
    changed = known.empty() || !known.count(folder + name);
    if (changed) ADD_FILE_ROW(folder, name);
    return true;
}

// True when a name was new.
bool ADD_MANY(const std::vector<std::string> &fields)
{
    std::string folder = fields[0];
    if (folder.empty() || folder.back() != '\\') folder += '\\';   // a drive's root already ends with it
    for (int i = 0; i < PUMPS_BEFORE_ADDING; i++) PUMP_MESSAGE();
    // Taken after the pumping: a message handled there may have changed the
    // list, and no message is handled from here to the refresh.
    std::unordered_set<std::string> known = KNOWN_PATHS();
    SetCursor(LoadCursorA(nullptr, IDC_WAIT));
    // One look-up for the whole selection: its folder is read once.
    std::vector<std::string> folders, names;
    for (size_t k = 1; k < fields.size(); k++)
        if (known.empty() || !known.count(folder + fields[k])) folders.push_back(folder), names.push_back(fields[k]);
    ADD_FILE_ROWS(folders, names);
    SetCursor(LoadCursorA(nullptr, IDC_ARROW));
    return !names.empty();
}

} // namespace

void ADD_FILES(HWND owner)
{
    std::string fileName = "*.*";
    DWORD flags = ADD_FILES_FLAGS;
    g_namesAtOpen = 0;
    if (!OPEN_FILE_DIALOG(owner, "Press Ctrl or Shift to select multiple files", fileName, CURRENT_DIRECTORY(),
                          FILTER_TEXT(), "*", flags)) {
        if (CommDlgExtendedError() == FNERR_BUFFERTOOSMALL) REPORT_SELECTION_TOO_LARGE(owner);
        return;
    }
    std::vector<std::string> fields = RESULT_FIELDS(fileName);
    // Never a silent part of the selection: a result with fewer names than
    // the file name box held was cut short.
    size_t names = fields.size() == 1 ? 1 : fields.size() - 1;
    if (names < g_namesAtOpen) {
        REPORT_SELECTION_TOO_LARGE(owner);
        return;
    }
    // A "?" the code page put in for a character it lacks is no wildcard.
    std::vector<std::wstring> refused;
    if (!KEEP_FINDABLE_NAMES(fields, refused)) {
        REPORT_LOST_NAMES(refused);
        return;
    }
    bool changed = false;
    if (fields.size() == 1) {
        if (!ADD_ONE(fields[0], changed)) return;
    } else {
        changed = ADD_MANY(fields);
    }
    REFRESH_FILE_LIST(LVSICF_NOINVALIDATEALL);
    if (changed) MARK_CHANGED();
    else UPDATE_CONTROLS();
    REPORT_LOST_NAMES(refused);
}

int32_t OPEN_FILE_DIALOG(HWND owner, const std::string &title, std::string &fileName, const std::string &initialDir,
                         const std::string &filter, const std::string &defExt, DWORD &flags)
{
    std::deque<std::vector<char>> buffers(1, std::vector<char>(FILE_NAME_BUFFER, 0));
    FILL_BUFFER(buffers[0].data(), buffers[0].size(), fileName);
    g_fileBuffers = &buffers;
    // Label and patterns alternate, each ended by its NUL; the list ends
    // with one more NUL.
    char filterBuffer[FILTER_BUFFER] = {};
    FILL_BUFFER(filterBuffer, sizeof filterBuffer - 1, filter);
    for (char &c : filterBuffer)
        if (c == '|') c = 0;
    char folderBuffer[TEXT_BYTES], extBuffer[TEXT_BYTES], titleBuffer[TEXT_BYTES];
    char fileTitle[TEXT_BYTES] = "";
    FILL_BUFFER(folderBuffer, sizeof folderBuffer, initialDir.empty() ? CURRENT_DIRECTORY() : initialDir);
    FILL_BUFFER(extBuffer, sizeof extBuffer, defExt);
    FILL_BUFFER(titleBuffer, sizeof titleBuffer, title);

    OPENFILENAMEA ofn = {};
    // Systems before Windows 2000 know the structure without its last three members.
    ofn.lStructSize = IS_WIN2000_OR_LATER() ? sizeof(OPENFILENAMEA) : offsetof(OPENFILENAMEA, pvReserved);
    ofn.hwndOwner = owner;
    ofn.lpstrFilter = filterBuffer;
    ofn.nFilterIndex = 1;
    ofn.lpstrFile = buffers[0].data();
    ofn.nMaxFile = FILE_NAME_BUFFER;
    ofn.lpstrFileTitle = fileTitle;
    ofn.nMaxFileTitle = sizeof fileTitle;
    ofn.lpstrInitialDir = folderBuffer;
    ofn.lpstrTitle = title.empty() ? nullptr : titleBuffer;
    ofn.Flags = flags;
    ofn.lpstrDefExt = extBuffer;
    ofn.lpfnHook = OPENCOMMDLG_PROC;
    int32_t result = GetOpenFileNameA(&ofn) ? 1 : 0;
    g_fileBuffers = nullptr;

    // The result is in the buffer the structure names now: the last one given.
    size_t length = ofn.nMaxFile;
    while (length > 0 && ofn.lpstrFile[length - 1] == 0) length--;
    fileName.assign(ofn.lpstrFile, length);
    flags = ofn.Flags;
    return result;
}

extern "C" __declspec(dllexport) UINT_PTR CALLBACK OPENCOMMDLG_PROC(HWND dlg, UINT msg, WPARAM, LPARAM lp)
{
    if (msg != WM_NOTIFY) return 0;
    // The hook runs in a child of the open dialog, whose owner is the main dialog.
    HWND openDlg = GetParent(dlg);
    UINT code = ((NMHDR *)lp)->code;
    // A selection larger than the file name buffer: the buffer grows to it
    // as it changes and once more when Open is pressed (a typed or pasted
    // list sends no selection change).
    if (code == (UINT)CDN_SELCHANGE) {
        FIT_BUFFER_TO_SELECTION(openDlg, ((OFNOTIFYA *)lp)->lpOFN);
        return 0;
    }
    if (code == (UINT)CDN_FILEOK) return ON_FILE_OK(dlg, openDlg, ((OFNOTIFYA *)lp)->lpOFN);
    if (code != (UINT)CDN_INITDONE) return 0;
    RECT owner, own;
    if (GetWindowRect(GetParent(openDlg), &owner) && GetWindowRect(openDlg, &own)) {
        int cx = owner.left + (owner.right - owner.left) / 2;
        int cy = owner.top + (owner.bottom - owner.top) / 2;
        // Centred even when that puts part of it off the screen.
        SetWindowPos(openDlg, nullptr, cx - (own.right - own.left) / 2, cy - (own.bottom - own.top) / 2, 0, 0,
                     SWP_NOSIZE | SWP_NOZORDER);
    }
    HWND combo = GetDlgItem(openDlg, FILE_TYPE_COMBO);
    RECT client;
    if (combo && GetClientRect(combo, &client))
        SetWindowPos(combo, nullptr, 0, 0, client.right - client.left, SCALED(FILE_TYPE_LIST_HEIGHT, WINDOW_DPI(openDlg)),
                     SWP_NOMOVE | SWP_NOZORDER);
    return 1;
}

int32_t IS_WIN2000_OR_LATER()
{
    OSVERSIONINFOA info = {};
    info.dwOSVersionInfoSize = sizeof info;
    if (!GetVersionExA(&info)) return 0;
    return info.dwPlatformId == VER_PLATFORM_WIN32_NT && info.dwMajorVersion > 4 ? -1 : 0;
}
