/*
 * Runs the program's main window inside the test process, works it through window messages and
 * answers its message boxes. START_MAIN_WINDOW resets the program's globals, writes the settings,
 * installs the hook that answers boxes and creates the window; the helpers that act on the window
 * then send or post messages and call PUMP, so the effects have settled before a test looks. The
 * hook takes answers from g_boxAnswers and records each box it answers in g_boxesSeen.
 * MainWindowTest gives every test its own folder and removes it after closing the window.
 */
#include "harness.h"
#include "filelist.h"
#include <gtest/gtest.h>
#include <algorithm>
#include <cstdio>

// Answers are used in the order queued; those left over stay until the next START_MAIN_WINDOW.
std::deque<int> g_boxAnswers;
std::vector<SEEN_BOX> g_boxesSeen;
// Called before the answer is chosen, so it can still queue one for the very box it is shown; the
// answer field it sees is 0.
std::function<void(const SEEN_BOX &)> g_whileBoxOpen;

namespace {

HHOOK g_cbtHook;

struct BUTTON_SET {
    UINT type;
    std::vector<int> ids;
};
// BUTTON_NAMES is read with the same index, so the two tables must keep the same order and length.
const BUTTON_SET BUTTON_SETS[] = {
    {MB_OK, {IDOK}},
    {MB_OKCANCEL, {IDOK, IDCANCEL}},
    {MB_ABORTRETRYIGNORE, {IDABORT, IDRETRY, IDIGNORE}},
    {MB_YESNOCANCEL, {IDYES, IDNO, IDCANCEL}},
    {MB_YESNO, {IDYES, IDNO}},
    {MB_RETRYCANCEL, {IDRETRY, IDCANCEL}},
};
const struct { UINT icon; LPCSTR system; const char *name; } ICONS[] = {
    {MB_ICONHAND, IDI_HAND, "MB_ICONHAND"},
    {MB_ICONQUESTION, IDI_QUESTION, "MB_ICONQUESTION"},
    {MB_ICONEXCLAMATION, IDI_EXCLAMATION, "MB_ICONEXCLAMATION"},
    {MB_ICONASTERISK, IDI_ASTERISK, "MB_ICONASTERISK"},
};
const char *const BUTTON_NAMES[] = {"MB_OK", "MB_OKCANCEL", "MB_ABORTRETRYIGNORE", "MB_YESNOCANCEL", "MB_YESNO",
                                    "MB_RETRYCANCEL"};

// Reads the control's own style, because IsWindowVisible would also be false while the box around
// it is still hidden.
bool SHOWS(HWND control) { return control && (GetWindowLongPtrA(control, GWL_STYLE) & WS_VISIBLE); }

// The buttons a box shows, as the MB_ type that gives them (0xFFFF when no
// type gives that set).
UINT BOX_BUTTONS(HWND box)
{
    // The ids are tried in ascending order of value, so each table set is sorted before comparing:
    // Yes, No, Cancel is 6, 7, 2 and becomes 2, 6, 7.
    std::vector<int> shown;
    for (int id : {IDOK, IDCANCEL, IDABORT, IDRETRY, IDIGNORE, IDYES, IDNO})
        if (SHOWS(GetDlgItem(box, id))) shown.push_back(id);
    for (const BUTTON_SET &set : BUTTON_SETS) {
        std::vector<int> ids = set.ids;
        std::sort(ids.begin(), ids.end());
        if (ids == shown) return set.type;
    }
    return 0xFFFF;
}

// The system icon a box shows in one of its static controls.
UINT BOX_ICON(HWND box)
{
    UINT found = 0;
    for (HWND c = GetWindow(box, GW_CHILD); c && !found; c = GetWindow(c, GW_HWNDNEXT)) {
        char cls[16] = "";
        GetClassNameA(c, cls, sizeof cls);
        if (lstrcmpiA(cls, "Static") != 0 || !SHOWS(c)) continue;
        HICON shown = (HICON)SendMessageA(c, STM_GETICON, 0, 0);
        if (!shown) continue;
        // System icons are shared, so loading one again gives the same handle and comparing
        // handles is enough. The result stays 0 when no entry matches.
        for (const auto &i : ICONS)
            if (shown == LoadIconA(nullptr, i.system)) found = i.icon;
    }
    return found;
}

bool HAS_BUTTON(HWND box, int id) { return SHOWS(GetDlgItem(box, id)); }

// The text of a message box is its static control with id 0xFFFF.
std::string BOX_TEXT(HWND box)
{
    HWND s = GetDlgItem(box, 0xFFFF);
    return s ? WINDOW_TEXT(s) : std::string();
}

// Declines where the box allows it: a Yes/No box gets IDNO, and a box with only OK gets IDOK.
int FALLBACK_ANSWER(HWND box)
{
    for (int id : {IDCANCEL, IDNO, IDOK})
        if (HAS_BUTTON(box, id)) return id;
    return IDOK;
}

LRESULT CALLBACK CBT_PROC(int code, WPARAM wp, LPARAM lp)
{
    // Activation comes after the box has its controls, so its text, buttons and icon can be read
    // here.
    if (code == HCBT_ACTIVATE) {
        HWND w = (HWND)wp;
        char cls[64] = "";
        GetClassNameA(w, cls, sizeof cls);
        // Message boxes share the class #32770 with other dialogs; the control with id 0xFFFF
        // tells them from dialogs without one. A box can be activated again, hence the mark in its
        // user data.
        if (strcmp(cls, "#32770") == 0 && GetDlgItem(w, 0xFFFF) && !GetWindowLongPtrA(w, GWLP_USERDATA)) {
            SetWindowLongPtrA(w, GWLP_USERDATA, 1);   // answer each box once
            SEEN_BOX seen{WINDOW_TEXT(w), BOX_TEXT(w), 0, false, GetWindow(w, GW_OWNER), BOX_BUTTONS(w), BOX_ICON(w)};
            if (g_whileBoxOpen) g_whileBoxOpen(seen);
            // Read only now, since the callback above may have queued an answer.
            seen.expected = !g_boxAnswers.empty();
            seen.answer = seen.expected ? g_boxAnswers.front() : FALLBACK_ANSWER(w);
            if (seen.expected) g_boxAnswers.pop_front();
            // An answer without a button would leave the box open and the test hanging, so it is
            // reported and replaced.
            if (!HAS_BUTTON(w, seen.answer)) {
                ADD_FAILURE() << "the answer " << seen.answer << " was queued for the box \"" << seen.text << "\", which has "
                              << BOX_STYLE_TEXT(seen.buttons, 0) << " buttons";
                seen.answer = FALLBACK_ANSWER(w);
            }
            g_boxesSeen.push_back(seen);
            // Posted rather than sent, so the box finishes its activation and closes from its own
            // message loop.
            PostMessageA(w, WM_COMMAND, MAKEWPARAM(seen.answer, BN_CLICKED), (LPARAM)GetDlgItem(w, seen.answer));
        }
    }
    return CallNextHookEx(g_cbtHook, code, wp, lp);
}

} // namespace

void ANSWER_BOXES_WITH(std::initializer_list<int> answers)
{
    for (int a : answers) g_boxAnswers.push_back(a);
}

// MB_YESNO with MB_ICONQUESTION gives "MB_YESNO | MB_ICONQUESTION". A type outside the table, such
// as the 0xFFFF from BOX_BUTTONS, keeps "unknown buttons", and icon 0 adds nothing.
std::string BOX_STYLE_TEXT(UINT buttons, UINT icon)
{
    std::string text = "unknown buttons";
    for (size_t i = 0; i < sizeof BUTTON_SETS / sizeof *BUTTON_SETS; i++)
        if (BUTTON_SETS[i].type == buttons) text = BUTTON_NAMES[i];
    for (const auto &i : ICONS)
        if (i.icon == icon) text += std::string(" | ") + i.name;
    return text;
}

::testing::AssertionResult BOX_IS(const SEEN_BOX &box, UINT buttons, UINT icon)
{
    if (box.buttons == buttons && box.icon == icon) return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "the box \"" << box.text << "\" shows " << BOX_STYLE_TEXT(box.buttons, box.icon)
                                         << ", not " << BOX_STYLE_TEXT(buttons, icon);
}

// On success the caller owns the process and thread handles in pi and must close them. The path is
// quoted because it may contain spaces.
bool START_SELF(PROCESS_INFORMATION &pi, DWORD creationFlags)
{
    char self[MAX_PATH] = "";
    GetModuleFileNameA(nullptr, self, sizeof self);
    std::string commandLine = std::string("\"") + self + "\"";
    STARTUPINFOA si = {};
    si.cb = sizeof si;
    pi = {};
    return CreateProcessA(self, &commandLine[0], nullptr, nullptr, FALSE, creationFlags, nullptr, nullptr, &si, &pi) !=
           0;
}

// Process id 1234, tick count 5678901 and a first call give zt1234_78901_1 in the temporary
// folder. The closing backslash is part of the result, so callers append file names directly.
std::string NEW_TEST_FOLDER()
{
    static int counter;
    char base[MAX_PATH];
    GetTempPathA(sizeof base, base);
    char name[MAX_PATH];
    snprintf(name, sizeof name, "%szt%lu_%d_%d\\", base, (unsigned long)GetCurrentProcessId(), (int)(GetTickCount() % 100000), ++counter);
    CreateDirectoryA(name, nullptr);
    return name;
}

// ASSERT_NE leaves only this function, so after a failed open the test is marked failed but its
// caller carries on.
void WRITE_BYTES(const std::string &path, const std::string &bytes)
{
    FILE *f = fopen(path.c_str(), "wb");
    ASSERT_NE(f, nullptr) << path;
    fwrite(bytes.data(), 1, bytes.size(), f);
    fclose(f);
}

// A file that cannot be opened reads as an empty string, the same as an empty file.
std::string READ_BYTES(const std::string &path)
{
    std::string s;
    FILE *f = fopen(path.c_str(), "rb");
    if (!f) return s;
    char buf[65536];
    size_t n;
    while ((n = fread(buf, 1, sizeof buf, f)) > 0) s.append(buf, n);
    fclose(f);
    return s;
}

bool FILE_EXISTS(const std::string &path) { return GetFileAttributesA(path.c_str()) != INVALID_FILE_ATTRIBUTES; }

void START_MAIN_WINDOW(const std::string &folder, const char *settingsText)
{
    // Each test starts from the state of a newly started program.
    g_hDlg = nullptr; g_hTooltip = nullptr; g_hFileList = nullptr; g_oldListProc = nullptr;
    g_changesPending = 0; g_currentCollection = 0; g_sortDescending = 0;
    RESET_FILE_LIST();
    g_boxAnswers.clear();
    g_boxesSeen.clear();
    g_whileBoxOpen = nullptr;
    std::string ini = folder + "zelvan.ini";
    // A null text writes no settings file, while an empty string writes an empty one.
    if (settingsText) WRITE_BYTES(ini, settingsText);
    // Installed once for the thread and kept, so later tests reuse it.
    if (!g_cbtHook) g_cbtHook = SetWindowsHookExA(WH_CBT, CBT_PROC, nullptr, GetCurrentThreadId());
    SetCurrentDirectoryA(folder.c_str());
    lstrcpynA(g_settingsPath, ini.c_str(), sizeof g_settingsPath);
    CREATE_MAIN_WINDOW(GetModuleHandleA(nullptr));
    BEGIN_MODAL(g_hDlg, MAINDLG_PROC);
    PUMP();
    // The tooltips come once the window has been painted: a test starts
    // from the window as the user first meets it.
    for (DWORD since = GetTickCount(); !g_hTooltip && GetTickCount() - since < 5000;) PUMP();
}

void CLOSE_MAIN_WINDOW()
{
    if (g_hDlg && IsWindow(g_hDlg)) DestroyWindow(g_hDlg);
    PUMP();
}

// Returns once the queue stays empty over a few 1 ms pauses, which gives work that arrives late a
// chance. A round that handled messages counts as the first, so two empty rounds must follow it; a
// steady stream of messages keeps the loop going.
void PUMP()
{
    MSG m;
    for (int idle = 0; idle < 3; idle++) {
        while (PeekMessageA(&m, nullptr, 0, 0, PM_REMOVE)) {
            idle = 0;
            // IsDialogMessageA has already dispatched what it accepts, so such a message must not
            // be dispatched again.
            if (g_hDlg && IsWindow(g_hDlg) && IsDialogMessageA(g_hDlg, &m)) continue;
            TranslateMessage(&m);
            DispatchMessageA(&m);
        }
        Sleep(1);
    }
}

std::string WINDOW_TEXT(HWND w)
{
    // The reported length can exceed the real one, so the text is cut to the count actually
    // copied; the extra character holds the terminator.
    int n = GetWindowTextLengthA(w);
    std::string text((size_t)(n > 0 ? n : 0) + 1, '\0');
    text.resize((size_t)GetWindowTextA(w, &text[0], (int)text.size()));
    return text;
}

HWND ITEM(int id) { return GetDlgItem(g_hDlg, id); }
std::string TEXT_OF(int id) { return WINDOW_TEXT(ITEM(id)); }
bool ENABLED(int id) { return IsWindowEnabled(ITEM(id)) != 0; }

void CLICK(int id)
{
    SendMessageA(ITEM(id), BM_CLICK, 0, 0);
    PUMP();
}

void SELECT_SLOT(int index)
{
    // LB_SETCURSEL does not notify the parent, so the selection change is sent by hand as a user's
    // click would cause it.
    SendMessageA(ITEM(IDC_COLLECTIONS), LB_SETCURSEL, index, 0);
    SendMessageA(g_hDlg, WM_COMMAND, MAKEWPARAM(IDC_COLLECTIONS, LBN_SELCHANGE), (LPARAM)ITEM(IDC_COLLECTIONS));
    PUMP();
}

void TYPE_TEXT(int id, const std::string &text)
{
    HWND w = ITEM(id);
    SetFocus(w);
    // One character a message, as the keyboard sends them: UTF-16 units of
    // the text, which is in the program's code page.
    int n = text.empty() ? 0 : MultiByteToWideChar(CP_ACP, 0, text.data(), (int)text.size(), NULL, 0);
    std::wstring wide((size_t)(n > 0 ? n : 0), L'\0');
    if (n > 0) MultiByteToWideChar(CP_ACP, 0, text.data(), (int)text.size(), &wide[0], n);
    // The wide send keeps each value a UTF-16 unit; a character outside the basic plane arrives as
    // two messages.
    for (wchar_t c : wide) SendMessageW(w, WM_CHAR, (WPARAM)c, 1);
    PUMP();
}

// Setting the time and telling the dialog are separate steps: the notification is built here with
// the same time, so the dialog's handler runs as for a user's change.
void SET_PICKER(int id, const SYSTEMTIME &t)
{
    SendMessageA(ITEM(id), DTM_SETSYSTEMTIME, GDT_VALID, (LPARAM)&t);
    NMDATETIMECHANGE n = {};
    n.nmhdr.hwndFrom = ITEM(id);
    n.nmhdr.idFrom = (UINT_PTR)id;
    n.nmhdr.code = DTN_DATETIMECHANGE;
    n.dwFlags = GDT_VALID;
    n.st = t;
    SendMessageA(g_hDlg, WM_NOTIFY, id, (LPARAM)&n);
    PUMP();
}

SYSTEMTIME PICKER(int id)
{
    SYSTEMTIME t = {};
    SendMessageA(ITEM(id), DTM_GETSYSTEMTIME, 0, (LPARAM)&t);
    return t;
}

// The keys are posted so that PUMP passes them through IsDialogMessageA, where Tab, Enter and
// Alt+letter get their dialog meaning; sent directly to the control they would skip it.
void PRESS_KEY(HWND target, UINT vk, bool alt)
{
    SetFocus(target);
    LPARAM flags = alt ? (1 << 29) : 0;
    if (alt) PostMessageA(target, WM_SYSKEYDOWN, VK_MENU, 1 | flags);
    PostMessageA(target, alt ? WM_SYSKEYDOWN : WM_KEYDOWN, vk, 1 | flags);
    if (alt && vk >= 'A' && vk <= 'Z') PostMessageA(target, WM_SYSCHAR, vk - 'A' + 'a', 1 | flags);
    PostMessageA(target, alt ? WM_SYSKEYUP : WM_KEYUP, vk, 1 | flags | (1u << 30) | (1u << 31));
    if (alt) PostMessageA(target, WM_KEYUP, VK_MENU, 1 | (1u << 30) | (1u << 31));
    PUMP();
}

// Changes only this thread's key table, which GetKeyState reads; 0x80 is the bit for a key held
// down. The state lasts until it is set back, so a test that presses Shift must release it.
void SET_SHIFT(bool down)
{
    BYTE keys[256];
    GetKeyboardState(keys);
    keys[VK_SHIFT] = keys[VK_LSHIFT] = down ? 0x80 : 0;
    SetKeyboardState(keys);
}

void SELECT_ROWS(std::initializer_list<int> rows)
{
    LVITEMA item = {};
    // The mask limits the change to the selection, so the focused row stays as it was. Index -1
    // means every row, which clears the old selection before the given rows are added.
    item.stateMask = LVIS_SELECTED;
    item.state = 0;
    SendMessageA(g_hFileList, LVM_SETITEMSTATE, (WPARAM)-1, (LPARAM)&item);
    item.state = LVIS_SELECTED;
    for (int r : rows) SendMessageA(g_hFileList, LVM_SETITEMSTATE, r, (LPARAM)&item);
    PUMP();
}

void NOTIFY_LIST(UINT code, int item, int subItem)
{
    NMLISTVIEW n = {};
    n.hdr.hwndFrom = g_hFileList;
    n.hdr.idFrom = IDC_FILE_LIST;
    n.hdr.code = code;
    n.iItem = item;
    n.iSubItem = subItem;
    // Clicks carry an NMITEMACTIVATE, which is larger than NMLISTVIEW, so a handler that reads its
    // further fields needs the full structure.
    if (code == (UINT)NM_CLICK || code == (UINT)NM_DBLCLK) {
        NMITEMACTIVATE a = {};
        a.hdr = n.hdr;
        a.iItem = item;
        a.iSubItem = subItem;
        SendMessageA(g_hDlg, WM_NOTIFY, IDC_FILE_LIST, (LPARAM)&a);
    } else {
        SendMessageA(g_hDlg, WM_NOTIFY, IDC_FILE_LIST, (LPARAM)&n);
    }
    PUMP();
}

std::string SLOT_ENTRY(int index)
{
    char buf[1024] = "";
    HWND lb = ITEM(IDC_COLLECTIONS);
    // The length leaves out the terminator, so 1023 characters still fit and 1024 do not. A longer
    // entry gives an empty string, as does an index out of range.
    if (SendMessageA(lb, LB_GETTEXTLEN, index, 0) < (LRESULT)sizeof buf) SendMessageA(lb, LB_GETTEXT, index, (LPARAM)buf);
    return buf;
}

SYSTEMTIME MAKE_TIME(int year, int month, int day, int hour, int minute, int second, int ms)
{
    SYSTEMTIME t = {};
    t.wYear = (WORD)year; t.wMonth = (WORD)month; t.wDay = (WORD)day;
    t.wHour = (WORD)hour; t.wMinute = (WORD)minute; t.wSecond = (WORD)second; t.wMilliseconds = (WORD)ms;
    return t;
}

// While the handle is open, others can open the file for reading but not for writing, which makes
// a save fail. The caller closes the handle.
HANDLE HOLD_SETTINGS_FILE()
{
    HANDLE h = CreateFileA(g_settingsPath, GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
    EXPECT_NE(h, INVALID_HANDLE_VALUE);
    return h;
}

// Uses the current g_settingsPath, so the path must be set before the call.
std::string SAVE_FAILURE_TEXT()
{
    return std::string("The changes were not saved: the settings file ") + g_settingsPath + " could not be written.";
}

void REMOVE_TREE(const std::string &folder)
{
    std::string base = folder;
    if (!base.empty() && base.back() != '\\') base += '\\';
    WIN32_FIND_DATAA f;
    HANDLE h = FindFirstFileA((base + "*").c_str(), &f);
    if (h != INVALID_HANDLE_VALUE) {
        do {
            std::string name = f.cFileName, path = base + name;
            if (name == "." || name == "..") continue;
            // DeleteFileA refuses a read-only file, so the attributes are cleared first.
            SetFileAttributesA(path.c_str(), FILE_ATTRIBUTE_NORMAL);
            // A link to a folder is never entered: one that points above
            // it would never end (the test that made it removes it).
            bool link = (f.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0;
            if ((f.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) && !link) REMOVE_TREE(path);
            else DeleteFileA(path.c_str());
        } while (FindNextFileA(h, &f));
        // An open search handle keeps the folder in use, and RemoveDirectoryA takes only an empty
        // folder, so both the contents and the search must be done with first.
        FindClose(h);
    }
    RemoveDirectoryA(base.c_str());
}

// A copy of the fixture's folder for code outside the class; it keeps its value after the test
// ends.
std::string g_testFolder;

void MainWindowTest::SetUp() { g_testFolder = folder = NEW_TEST_FOLDER(); }

void MainWindowTest::TearDown()
{
    // The window goes first, while its folder and settings file still exist.
    CLOSE_MAIN_WINDOW();
    // The folder must not stay the current directory, or it cannot go.
    char temp[MAX_PATH] = "";
    GetTempPathA(sizeof temp, temp);
    SetCurrentDirectoryA(temp);
    REMOVE_TREE(folder);
}

std::string MainWindowTest::MAKE_FILE(const std::string &name, const std::string &bytes)
{
    std::string path = folder + name;
    WRITE_BYTES(path, bytes);
    return path;
}

// The size comes from moving the end of the file, without writing the data, so large sizes need no
// buffer. CREATE_NEW fails if the file exists; that is reported, and the path is returned all the
// same.
std::string MAKE_SIZED_FILE(const std::string &path, uint64_t size)
{
    HANDLE h = CreateFileA(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr);
    EXPECT_NE(h, INVALID_HANDLE_VALUE) << path;
    if (h == INVALID_HANDLE_VALUE) return path;
    if (size) {
        LARGE_INTEGER at;
        at.QuadPart = (LONGLONG)size;
        EXPECT_TRUE(SetFilePointerEx(h, at, nullptr, FILE_BEGIN));
        EXPECT_TRUE(SetEndOfFile(h));
    }
    CloseHandle(h);
    return path;
}

std::string ZELVAN_EXE()
{
    char path[MAX_PATH] = "";
    GetModuleFileNameA(nullptr, path, sizeof path);
    std::string p = path;
    // Keeps the folder with its backslash and swaps the file name, which finds a program lying
    // beside the test program.
    p = p.substr(0, p.rfind('\\') + 1) + "zelvan.exe";
    if (FILE_EXISTS(p)) return p;
    // The build folder as a Unix path, seen through Wine's drive Z:.
    const char *build = getenv("ZELVAN_BUILD");
    // Without the variable the path beside the test program is returned even though no file is
    // there. With /home/build it becomes Z:\home\build\zelvan.exe, which is not checked for
    // existence.
    if (!build) return p;
    std::string z = std::string("Z:") + build + "/zelvan.exe";
    for (char &c : z)
        if (c == '/') c = '\\';
    return z;
}
