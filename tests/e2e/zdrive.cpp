// Drives the real zelvan.exe from a separate process under the same Wine
// server, as a user would: it waits for windows, reads list boxes, list views
// and pickers, types, clicks, answers message boxes and the open-file dialog.
//
// Commands come from the command line (separated by a lone ";") or, without
// arguments, one per line from stdin ("#" starts a comment line). Tokens are
// separated by blanks; "double quotes" keep blanks inside a token. Every wait
// and every expectation polls until it holds or the timeout runs out (10 s
// unless "timeout" says otherwise); the first failure ends the run with exit
// code 1 and one line on stderr saying what was expected and what was seen.
// "zdrive help" lists the commands.
//
// Cross-process notes for Wine 8: list box texts are read with the W message
// (the A form hands back UTF-16 unconverted); picker, list view and header
// messages with pointers are not marshalled, so their structures live in
// memory allocated in the target; a sent WM_NOTIFY is dropped, so
// notifications are posted with their structure in the target as well.
#include <windows.h>
#include <commctrl.h>
#include <commdlg.h>
#include <shellapi.h>
#include <fcntl.h>
#include "resource.h"
#include <io.h>
#include <algorithm>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace {

typedef std::vector<std::string> TOKENS;

DWORD g_timeoutMs = 10000;
std::string g_exePath;         // when set, only windows of this program count
DWORD g_pid;                   // the target process, once its window was found
HANDLE g_process;
HWND g_main;                   // the target's main window
HWND g_context;                // the window whose controls the ids address
std::string g_command;         // the command being run, for messages
int g_line;

const int MSGBOX_TEXT_ID = 0xFFFF;   // the text of a message box
const int FILE_NAME_COMBO = 0x47C;   // cmb13 of the open-file dialog
const int FILE_NAME_EDIT = 0x480;    // edt1, older templates

void FAIL(const char *format, ...)
{
    char text[2048];
    va_list args;
    va_start(args, format);
    vsnprintf(text, sizeof text, format, args);
    va_end(args);
    fflush(stdout);
    if (g_line) fprintf(stderr, "zdrive: FAILED at line %d (%s): %s\n", g_line, g_command.c_str(), text);
    else fprintf(stderr, "zdrive: FAILED (%s): %s\n", g_command.c_str(), text);
    fflush(stderr);
    ExitProcess(1);
}

void SAY(const char *format, ...)
{
    va_list args;
    va_start(args, format);
    vprintf(format, args);
    va_end(args);
    fflush(stdout);
}

// ---------------------------------------------------------------- tokens

TOKENS SPLIT_LINE(const std::string &line)
{
    TOKENS out;
    size_t i = 0;
    while (i < line.size()) {
        while (i < line.size() && (line[i] == ' ' || line[i] == '\t' || line[i] == '\r' || line[i] == '\n')) i++;
        if (i >= line.size()) break;
        std::string token;
        if (line[i] == '"') {
            size_t end = line.find('"', i + 1);
            if (end == std::string::npos) FAIL("unterminated quote in: %s", line.c_str());
            token = line.substr(i + 1, end - i - 1);
            i = end + 1;
        } else {
            while (i < line.size() && line[i] != ' ' && line[i] != '\t' && line[i] != '\r' && line[i] != '\n')
                token += line[i++];
        }
        out.push_back(token);
    }
    return out;
}

long NUMBER(const TOKENS &t, size_t i)
{
    if (i >= t.size()) FAIL("argument %u missing", (unsigned)i);
    char *end = nullptr;
    long n = strtol(t[i].c_str(), &end, 0);
    if (!end || *end) FAIL("argument %u is not a number: '%s'", (unsigned)i, t[i].c_str());
    return n;
}

// Controls are named as the program names them (ui/resource.h); a number
// is taken as it is, for controls of other windows.
const struct { const char *name; int id; } CONTROL_NAMES[] = {
#define NAMED(id) {#id, id}
    NAMED(IDOK), NAMED(IDCANCEL), NAMED(IDYES), NAMED(IDNO),
    NAMED(IDC_STAMP), NAMED(IDC_ADD), NAMED(IDC_REMOVE), NAMED(IDC_SAVE), NAMED(IDC_INFO),
    NAMED(IDC_TODAY), NAMED(IDC_NOW), NAMED(IDC_SET_CREATED), NAMED(IDC_COLLECTIONS),
    NAMED(IDC_NAME_LABEL), NAMED(IDC_SUMMARY), NAMED(IDC_DATE_LABEL), NAMED(IDC_TIME_LABEL),
    NAMED(IDC_FILE_LIST), NAMED(IDC_NAME), NAMED(IDC_DATE), NAMED(IDC_TIME), NAMED(IDC_INFO_TEXT),
#undef NAMED
};

long ID(const TOKENS &t, size_t i)
{
    if (i < t.size())
        for (const auto &c : CONTROL_NAMES)
            if (t[i] == c.name) return c.id;
    if (i < t.size() && t[i].compare(0, 3, "IDC") == 0) FAIL("unknown control name '%s'", t[i].c_str());
    return NUMBER(t, i);
}

const std::string &ARG(const TOKENS &t, size_t i)
{
    if (i >= t.size()) FAIL("argument %u missing", (unsigned)i);
    return t[i];
}

std::string LOWER(std::string s)
{
    for (char &c : s)
        if (c >= 'A' && c <= 'Z') c = (char)(c - 'A' + 'a');
    return s;
}

// The driver's texts are UTF-8: its script (arguments and standard input)
// and what it prints. The windows get and give UTF-16.
std::string NARROW(const wchar_t *w)
{
    int n = WideCharToMultiByte(CP_UTF8, 0, w, -1, nullptr, 0, nullptr, nullptr);
    if (n <= 0) return "";
    std::string s(n, 0);
    WideCharToMultiByte(CP_UTF8, 0, w, -1, &s[0], n, nullptr, nullptr);
    s.resize(n - 1);
    return s;
}

std::wstring WIDE(const std::string &utf8)
{
    int n = MultiByteToWideChar(CP_UTF8, 0, utf8.data(), (int)utf8.size(), nullptr, 0);
    std::wstring w((size_t)(n > 0 ? n : 0), L'\0');
    if (n > 0) MultiByteToWideChar(CP_UTF8, 0, utf8.data(), (int)utf8.size(), &w[0], n);
    return w;
}

std::string NORMAL_PATH(std::string p)
{
    for (char &c : p)
        if (c == '/') c = '\\';
    if (p.rfind("\\\\?\\", 0) == 0 || p.rfind("\\??\\", 0) == 0) p = p.substr(4);
    while (p.size() > 3 && p.back() == '\\') p.pop_back();
    return LOWER(p);
}

// ---------------------------------------------------------------- the target

std::string EXE_OF(DWORD pid)
{
    HANDLE h = OpenProcess(PROCESS_QUERY_LIMITED_INFORMATION, FALSE, pid);
    if (!h) return "";
    char path[MAX_PATH * 2] = "";
    DWORD size = sizeof path;
    if (!QueryFullProcessImageNameA(h, 0, path, &size)) path[0] = 0;
    CloseHandle(h);
    return path;
}

std::string CLASS_OF(HWND w)
{
    char name[256] = "";
    GetClassNameA(w, name, sizeof name);
    return name;
}

std::string CAPTION_OF(HWND w)
{
    wchar_t text[1024] = L"";
    GetWindowTextW(w, text, 1024);
    return NARROW(text);
}

// WM_GETTEXT is marshalled across processes; the answer must come in time.
std::string TEXT_OF_WINDOW(HWND w)
{
    DWORD_PTR length = 0;
    if (!SendMessageTimeoutW(w, WM_GETTEXTLENGTH, 0, 0, SMTO_NORMAL, g_timeoutMs, &length))
        FAIL("the window %p did not answer WM_GETTEXTLENGTH", (void *)w);
    std::vector<wchar_t> text(length + 2);
    DWORD_PTR got = 0;
    if (!SendMessageTimeoutW(w, WM_GETTEXT, length + 1, (LPARAM)text.data(), SMTO_NORMAL, g_timeoutMs, &got))
        FAIL("the window %p did not answer WM_GETTEXT", (void *)w);
    text[length + 1] = 0;
    return NARROW(text.data());
}

LRESULT SEND(HWND w, UINT msg, WPARAM wp, LPARAM lp)
{
    DWORD_PTR result = 0;
    if (!SendMessageTimeoutW(w, msg, wp, lp, SMTO_NORMAL, g_timeoutMs, &result))
        FAIL("message 0x%X to window %p got no answer within %lu ms", msg, (void *)w, g_timeoutMs);
    return (LRESULT)result;
}

void POST(HWND w, UINT msg, WPARAM wp, LPARAM lp)
{
    if (!PostMessageW(w, msg, wp, lp)) FAIL("could not post message 0x%X to window %p", msg, (void *)w);
}

bool OF_TARGET(HWND w)
{
    DWORD pid = 0;
    GetWindowThreadProcessId(w, &pid);
    if (g_pid) return pid == g_pid;
    if (g_exePath.empty()) return true;
    return NORMAL_PATH(EXE_OF(pid)) == NORMAL_PATH(g_exePath);
}

std::vector<HWND> TOP_WINDOWS()
{
    std::vector<HWND> all;
    EnumWindows([](HWND w, LPARAM lp) -> BOOL {
        ((std::vector<HWND> *)lp)->push_back(w);
        return TRUE;
    }, (LPARAM)&all);
    std::vector<HWND> mine;
    for (HWND w : all)
        if (IsWindowVisible(w) && OF_TARGET(w)) mine.push_back(w);
    return mine;
}

HWND FIND_TOP(const std::string &caption)
{
    for (HWND w : TOP_WINDOWS())
        if (CAPTION_OF(w) == caption) return w;
    return nullptr;
}

bool IS_MESSAGE_BOX(HWND w)
{
    if (CLASS_OF(w) != "#32770" || w == g_main) return false;
    HWND text = GetDlgItem(w, MSGBOX_TEXT_ID);
    return text && LOWER(CLASS_OF(text)) == "static";
}

HWND FIND_BOX()
{
    for (HWND w : TOP_WINDOWS())
        if (IS_MESSAGE_BOX(w)) return w;
    return nullptr;
}

std::string BOX_TEXT(HWND box) { return TEXT_OF_WINDOW(GetDlgItem(box, MSGBOX_TEXT_ID)); }

// A message box that nobody expected ends the run with what it says.
void NO_UNEXPECTED_BOX()
{
    HWND box = FIND_BOX();
    if (box) FAIL("unexpected message box \"%s\": \"%s\"", CAPTION_OF(box).c_str(), BOX_TEXT(box).c_str());
}

void ATTACH(HWND w)
{
    DWORD pid = 0;
    GetWindowThreadProcessId(w, &pid);
    if (g_pid && g_pid != pid) FAIL("window belongs to process %lu, not to %lu", pid, g_pid);
    if (!g_process) {
        g_process = OpenProcess(PROCESS_VM_OPERATION | PROCESS_VM_READ | PROCESS_VM_WRITE |
                                    PROCESS_QUERY_INFORMATION | SYNCHRONIZE, FALSE, pid);
        if (!g_process) FAIL("cannot open process %lu (error %lu)", pid, GetLastError());
    }
    g_pid = pid;
}

void NEED_MAIN()
{
    if (!g_main || !IsWindow(g_main)) FAIL("no target window: run wait-window first (or the window is gone)");
}

HWND CONTROL(long id)
{
    NEED_MAIN();
    HWND parent = g_context && IsWindow(g_context) ? g_context : g_main;
    HWND c = GetDlgItem(parent, (int)id);
    if (!c) FAIL("no control with id %ld in \"%s\"", id, CAPTION_OF(parent).c_str());
    return c;
}

// Polls test() until it holds; on timeout fails with what() as the last value seen.
template <class TEST, class WHAT>
void WAIT_FOR(const char *expected, TEST test, WHAT what, bool boxesAllowed = false)
{
    DWORD start = GetTickCount();
    for (;;) {
        if (test()) return;
        if (!boxesAllowed) NO_UNEXPECTED_BOX();
        if (GetTickCount() - start > g_timeoutMs)
            FAIL("timed out after %lu ms waiting for %s; last seen: %s", g_timeoutMs, expected, what().c_str());
        Sleep(20);
    }
}

std::string QUOTED(const std::string &s) { return "\"" + s + "\""; }

// ---------------------------------------------------------------- memory in the target

void *REMOTE_ALLOC(size_t size)
{
    void *p = VirtualAllocEx(g_process, nullptr, size, MEM_COMMIT | MEM_RESERVE, PAGE_READWRITE);
    if (!p) FAIL("VirtualAllocEx failed (error %lu)", GetLastError());
    return p;
}

void REMOTE_WRITE(void *remote, const void *data, size_t size)
{
    SIZE_T done = 0;
    if (!WriteProcessMemory(g_process, remote, data, size, &done) || done != size)
        FAIL("WriteProcessMemory failed (error %lu)", GetLastError());
}

void REMOTE_READ(const void *remote, void *data, size_t size)
{
    SIZE_T done = 0;
    if (!ReadProcessMemory(g_process, remote, data, size, &done) || done != size)
        FAIL("ReadProcessMemory failed (error %lu)", GetLastError());
}

void REMOTE_FREE(void *remote) { VirtualFreeEx(g_process, remote, 0, MEM_RELEASE); }

// ---------------------------------------------------------------- controls

std::vector<std::string> LIST_BOX_ENTRIES(HWND box)
{
    std::vector<std::string> out;
    LRESULT n = SEND(box, LB_GETCOUNT, 0, 0);
    for (LRESULT i = 0; i < n; i++) {
        LRESULT length = SEND(box, LB_GETTEXTLEN, i, 0);
        if (length < 0) length = 0;
        std::vector<wchar_t> text(length + 2);
        SEND(box, LB_GETTEXT, i, (LPARAM)text.data());
        text[length] = 0;
        out.push_back(NARROW(text.data()));
    }
    return out;
}

SYSTEMTIME PICKER_VALUE(HWND picker)
{
    SYSTEMTIME t = {};
    void *remote = REMOTE_ALLOC(sizeof t);
    LRESULT r = SEND(picker, DTM_GETSYSTEMTIME, 0, (LPARAM)remote);
    REMOTE_READ(remote, &t, sizeof t);
    REMOTE_FREE(remote);
    if (r != GDT_VALID) FAIL("the picker holds no valid value (answer %ld)", (long)r);
    return t;
}

// The value is set as the picker would take it from the user, and the dialog
// hears of it the way the picker tells it: a posted DTN_DATETIMECHANGE.
void SET_PICKER(long id, const SYSTEMTIME &value)
{
    HWND picker = CONTROL(id);
    SYSTEMTIME t = value;
    void *remote = REMOTE_ALLOC(sizeof t);
    REMOTE_WRITE(remote, &t, sizeof t);
    LRESULT ok = SEND(picker, DTM_SETSYSTEMTIME, GDT_VALID, (LPARAM)remote);
    REMOTE_FREE(remote);
    if (!ok) FAIL("the picker %ld refused %04u-%02u-%02u %02u:%02u:%02u", id, t.wYear, t.wMonth, t.wDay, t.wHour,
                  t.wMinute, t.wSecond);
    NMDATETIMECHANGE n = {};
    n.nmhdr.hwndFrom = picker;
    n.nmhdr.idFrom = (UINT_PTR)id;
    n.nmhdr.code = DTN_DATETIMECHANGE;
    n.dwFlags = GDT_VALID;
    n.st = t;
    void *note = REMOTE_ALLOC(sizeof n);   // stays: the target reads it when it gets to the posted message
    REMOTE_WRITE(note, &n, sizeof n);
    POST(GetParent(picker), WM_NOTIFY, (WPARAM)id, (LPARAM)note);
}

int ROW_COUNT(HWND list) { return (int)SEND(list, LVM_GETITEMCOUNT, 0, 0); }

std::string CELL(HWND list, int row, int column)
{
    const int size = 1024;
    char *remote = (char *)REMOTE_ALLOC(sizeof(LVITEMA) + size);
    LVITEMA item = {};
    item.mask = LVIF_TEXT;
    item.iItem = row;
    item.iSubItem = column;
    item.pszText = remote + sizeof(LVITEMA);
    item.cchTextMax = size;
    char zero = 0;
    REMOTE_WRITE(remote, &item, sizeof item);
    REMOTE_WRITE(item.pszText, &zero, 1);
    SEND(list, LVM_GETITEMTEXTA, (WPARAM)row, (LPARAM)remote);
    std::vector<char> text(size + 1, 0);
    REMOTE_READ(remote + sizeof(LVITEMA), text.data(), size);
    REMOTE_FREE(remote);
    text[size] = 0;
    return text.data();
}

std::string SELECTED_INDEXES(HWND list)
{
    std::string s;
    int n = ROW_COUNT(list);
    for (int r = 0; r < n; r++)
        if (SEND(list, LVM_GETITEMSTATE, (WPARAM)r, LVIS_SELECTED)) s += (s.empty() ? "" : " ") + std::to_string(r);
    return s.empty() ? "none" : s;
}

int COLUMN_COUNT(HWND list)
{
    HWND header = (HWND)SEND(list, LVM_GETHEADER, 0, 0);
    return header ? (int)SEND(header, HDM_GETITEMCOUNT, 0, 0) : 1;
}

std::string ROW_TEXT(HWND list, int row)
{
    std::string s;
    int columns = COLUMN_COUNT(list);
    for (int c = 0; c < columns; c++) s += (c ? "\t" : "") + CELL(list, row, c);
    return s;
}

std::string ALL_ROWS(HWND list)
{
    std::string s;
    int n = ROW_COUNT(list);
    for (int r = 0; r < n; r++) s += (r ? " | " : "") + ROW_TEXT(list, r);
    return "[" + s + "]";
}

RECT REMOTE_RECT(HWND w, UINT msg, WPARAM wp, LONG left)
{
    RECT r = {left, 0, 0, 0};
    void *remote = REMOTE_ALLOC(sizeof r);
    REMOTE_WRITE(remote, &r, sizeof r);
    LRESULT ok = SEND(w, msg, wp, (LPARAM)remote);
    REMOTE_READ(remote, &r, sizeof r);
    REMOTE_FREE(remote);
    if (!ok) FAIL("the control gave no rectangle for item %ld", (long)wp);
    return r;
}

POINT g_lastClick = {-10000, -10000};
DWORD g_lastClickTime;

// A real click: the pointer moves there and the button goes down and up, so
// the control gets its own mouse messages and sends its own notifications.
// Two clicks on one spot are kept apart so they never make a double-click;
// afterwards the pointer rests in a corner, so no hover effect or tip shows
// in a screenshot.
void REAL_CLICK(HWND w, POINT client, bool ctrl)
{
    POINT p = client;
    ClientToScreen(w, &p);
    DWORD since = GetTickCount() - g_lastClickTime, gap = GetDoubleClickTime() + 50;
    if (labs(p.x - g_lastClick.x) <= GetSystemMetrics(SM_CXDOUBLECLK) &&
        labs(p.y - g_lastClick.y) <= GetSystemMetrics(SM_CYDOUBLECLK) && since < gap)
        Sleep(gap - since);
    if (!SetCursorPos(p.x, p.y)) FAIL("SetCursorPos(%ld, %ld) failed", p.x, p.y);
    Sleep(30);
    std::vector<INPUT> in;
    INPUT i = {};
    if (ctrl) {
        i.type = INPUT_KEYBOARD;
        i.ki.wVk = VK_CONTROL;
        in.push_back(i);
    }
    i = {};
    i.type = INPUT_MOUSE;
    i.mi.dwFlags = MOUSEEVENTF_LEFTDOWN;
    in.push_back(i);
    i.mi.dwFlags = MOUSEEVENTF_LEFTUP;
    in.push_back(i);
    if (ctrl) {
        i = {};
        i.type = INPUT_KEYBOARD;
        i.ki.wVk = VK_CONTROL;
        i.ki.dwFlags = KEYEVENTF_KEYUP;
        in.push_back(i);
    }
    if (SendInput((UINT)in.size(), in.data(), sizeof(INPUT)) != in.size()) FAIL("SendInput failed");
    g_lastClick = p;
    g_lastClickTime = GetTickCount();
    Sleep(30);
    SetCursorPos(GetSystemMetrics(SM_CXSCREEN) - 1, GetSystemMetrics(SM_CYSCREEN) - 1);
}

POINT CENTRE(const RECT &r) { return {(r.left + r.right) / 2, (r.top + r.bottom) / 2}; }

// ---------------------------------------------------------------- keys

struct KEY_NAME {
    const char *name;
    UINT vk;
};

const KEY_NAME KEYS[] = {
    {"delete", VK_DELETE}, {"escape", VK_ESCAPE}, {"esc", VK_ESCAPE}, {"enter", VK_RETURN}, {"return", VK_RETURN},
    {"tab", VK_TAB},       {"space", VK_SPACE},   {"f4", VK_F4},      {"up", VK_UP},         {"down", VK_DOWN},
    {"home", VK_HOME},     {"end", VK_END},       {"apps", VK_APPS},
};

UINT VK_OF(const std::string &name)
{
    for (const KEY_NAME &k : KEYS)
        if (name == k.name) return k.vk;
    if (name.size() == 1 && isalnum((unsigned char)name[0])) return (UINT)toupper((unsigned char)name[0]);
    FAIL("unknown key '%s'", name.c_str());
    return 0;
}

LPARAM KEY_LPARAM(UINT vk, bool up, bool alt)
{
    LPARAM lp = 1 | ((LPARAM)MapVirtualKeyW(vk, MAPVK_VK_TO_VSC) << 16);
    if (alt) lp |= (LPARAM)1 << 29;
    if (up) lp |= ((LPARAM)1 << 30) | ((LPARAM)1 << 31);
    return lp;
}

// The key goes to the window as the message loop would take it from the
// queue, so the dialog manager sees it first (Esc, Tab, access keys).
// The rest of a keystroke after its key press: a key that closes the window
// (Esc, Alt+F4, Alt+X) may have destroyed it by then, and the rest of a real
// keystroke would go elsewhere.
void POST_REST(HWND w, UINT msg, WPARAM wp, LPARAM lp)
{
    if (!PostMessageW(w, msg, wp, lp) && IsWindow(w)) FAIL("could not post message 0x%X to window %p", msg, (void *)w);
}

void POST_KEY(HWND w, const std::string &keyName)
{
    std::string name = LOWER(keyName);
    bool alt = name.rfind("alt+", 0) == 0;
    if (alt) name = name.substr(4);
    UINT vk = VK_OF(name);
    if (alt) {
        POST(w, WM_SYSKEYDOWN, VK_MENU, KEY_LPARAM(VK_MENU, false, true));
        POST(w, WM_SYSKEYDOWN, vk, KEY_LPARAM(vk, false, true));
        if (vk >= 'A' && vk <= 'Z') POST_REST(w, WM_SYSCHAR, (WPARAM)(vk - 'A' + 'a'), KEY_LPARAM(vk, false, true));
        POST_REST(w, WM_SYSKEYUP, vk, KEY_LPARAM(vk, true, true));
        POST_REST(w, WM_KEYUP, VK_MENU, KEY_LPARAM(VK_MENU, true, false));
        return;
    }
    POST(w, WM_KEYDOWN, vk, KEY_LPARAM(vk, false, false));
    if (vk == VK_RETURN || vk == VK_ESCAPE || vk == VK_TAB || vk == VK_SPACE)
        POST_REST(w, WM_CHAR, vk == VK_RETURN ? '\r' : vk == VK_ESCAPE ? 27 : vk == VK_TAB ? '\t' : ' ',
                  KEY_LPARAM(vk, false, false));
    POST_REST(w, WM_KEYUP, vk, KEY_LPARAM(vk, true, false));
}

HWND FOCUS_OF_TARGET()
{
    NEED_MAIN();
    GUITHREADINFO info = {};
    info.cbSize = sizeof info;
    DWORD thread = GetWindowThreadProcessId(g_main, nullptr);
    if (!GetGUIThreadInfo(thread, &info) || !info.hwndFocus) return g_context ? g_context : g_main;
    return info.hwndFocus;
}

// ---------------------------------------------------------------- message boxes

struct BUTTON_NAME {
    const char *name;
    int id;
};

const BUTTON_NAME BUTTONS[] = {
    {"yes", IDYES}, {"no", IDNO}, {"ok", IDOK}, {"cancel", IDCANCEL},
    {"abort", IDABORT}, {"retry", IDRETRY}, {"ignore", IDIGNORE},
};

// The visible buttons, in the order of the table above.
std::string BUTTONS_OF(HWND box)
{
    std::string s;
    for (const BUTTON_NAME &b : BUTTONS) {
        HWND w = GetDlgItem(box, b.id);
        if (w && IsWindowVisible(w)) s += (s.empty() ? "" : ",") + std::string(b.name);
    }
    return s;
}

std::string SORTED_LIST(const std::string &commaList)
{
    std::vector<std::string> items;
    std::string item;
    for (char c : commaList + ",") {
        if (c != ',') { item += c; continue; }
        if (!item.empty()) items.push_back(item);
        item.clear();
    }
    std::sort(items.begin(), items.end());
    std::string s;
    for (const std::string &i : items) s += (s.empty() ? "" : ",") + i;
    return s;
}

int BUTTON_ID(const std::string &name)
{
    for (const BUTTON_NAME &b : BUTTONS)
        if (LOWER(name) == b.name) return b.id;
    FAIL("unknown button '%s'", name.c_str());
    return 0;
}

void CMD_ANSWER_BOX(const TOKENS &t)
{
    NEED_MAIN();
    const std::string &caption = ARG(t, 1), &prefix = ARG(t, 2), &answer = ARG(t, 3);
    HWND box = nullptr;
    WAIT_FOR(("a message box \"" + caption + "\"").c_str(), [&] { return (box = FIND_BOX()) != nullptr; },
             [] { return std::string("no message box"); }, true);
    std::string seenCaption = CAPTION_OF(box), text = BOX_TEXT(box), buttons = BUTTONS_OF(box);
    if (seenCaption != caption)
        FAIL("message box caption \"%s\", expected \"%s\" (text \"%s\")", seenCaption.c_str(), caption.c_str(),
             text.c_str());
    if (text.compare(0, prefix.size(), prefix) != 0)
        FAIL("message box text \"%s\" does not start with \"%s\"", text.c_str(), prefix.c_str());
    if (t.size() > 4 && SORTED_LIST(LOWER(t[4])) != SORTED_LIST(buttons))
        FAIL("message box \"%s\" has the buttons %s, expected %s", text.c_str(), buttons.c_str(), t[4].c_str());
    HWND button = GetDlgItem(box, BUTTON_ID(answer));
    if (!button || !IsWindowVisible(button))
        FAIL("message box \"%s\" has no %s button (it has %s)", text.c_str(), answer.c_str(), buttons.c_str());
    SAY("box \"%s\": \"%s\" [%s] -> %s\n", seenCaption.c_str(), text.c_str(), buttons.c_str(), answer.c_str());
    POST(button, BM_CLICK, 0, 0);
    WAIT_FOR("the message box to close", [&] { return !IsWindow(box) || !IsWindowVisible(box); },
             [] { return std::string("still open"); }, true);
}

// ---------------------------------------------------------------- open-file dialog

HWND FILE_NAME_BOX(HWND dlg)
{
    HWND combo = GetDlgItem(dlg, FILE_NAME_COMBO);
    if (combo && IsWindowVisible(combo)) {
        HWND edit = FindWindowExA(combo, nullptr, "Edit", nullptr);
        if (!edit) {
            HWND inner = FindWindowExA(combo, nullptr, "ComboBox", nullptr);
            if (inner) edit = FindWindowExA(inner, nullptr, "Edit", nullptr);
        }
        return edit ? edit : combo;
    }
    HWND edit = GetDlgItem(dlg, FILE_NAME_EDIT);
    if (edit) return edit;
    FAIL("the open-file dialog has no file name box");
    return nullptr;
}

std::string FOLDER_OF_DIALOG(HWND dlg)
{
    const int size = 1024;
    char *remote = (char *)REMOTE_ALLOC(size);
    char zero = 0;
    REMOTE_WRITE(remote, &zero, 1);
    SEND(dlg, CDM_GETFOLDERPATH, size, (LPARAM)remote);
    std::vector<char> text(size + 1, 0);
    REMOTE_READ(remote, text.data(), size);
    REMOTE_FREE(remote);
    return text.data();
}

HWND FILE_DIALOG()
{
    for (HWND w : TOP_WINDOWS())
        if (w != g_main && CLASS_OF(w) == "#32770" && !IS_MESSAGE_BOX(w) && GetDlgItem(w, IDOK) &&
            (GetDlgItem(w, FILE_NAME_COMBO) || GetDlgItem(w, FILE_NAME_EDIT)))
            return w;
    return nullptr;
}

HWND WAIT_FILE_DIALOG()
{
    HWND dlg = nullptr;
    WAIT_FOR("the open-file dialog", [&] { return (dlg = FILE_DIALOG()) != nullptr; },
             [] { return std::string("no open-file dialog"); });
    return dlg;
}

void ENTER_FILE_NAME(HWND dlg, const std::string &text)
{
    HWND box = FILE_NAME_BOX(dlg);
    std::wstring wide = WIDE(text);
    SEND(box, WM_SETTEXT, 0, (LPARAM)wide.c_str());
    POST(GetDlgItem(dlg, IDOK), BM_CLICK, 0, 0);
}

// pick-files FOLDER NAME...: goes to the folder through the file name box,
// as a user typing it would, then confirms the names in one take.
void CMD_PICK_FILES(const TOKENS &t)
{
    const std::string &folder = ARG(t, 1);
    if (t.size() < 3) FAIL("pick-files needs a folder and at least one name");
    HWND dlg = WAIT_FILE_DIALOG();
    SAY("open-file dialog \"%s\" in %s\n", CAPTION_OF(dlg).c_str(), FOLDER_OF_DIALOG(dlg).c_str());
    if (NORMAL_PATH(FOLDER_OF_DIALOG(dlg)) != NORMAL_PATH(folder)) {
        ENTER_FILE_NAME(dlg, folder);
        WAIT_FOR(("the dialog to show " + folder).c_str(),
                 [&] { return NORMAL_PATH(FOLDER_OF_DIALOG(dlg)) == NORMAL_PATH(folder); },
                 [&] { return FOLDER_OF_DIALOG(dlg); });
    }
    std::string names;
    if (t.size() == 3) names = t[2];
    else
        for (size_t i = 2; i < t.size(); i++) names += (names.empty() ? "" : " ") + QUOTED(t[i]);
    ENTER_FILE_NAME(dlg, names);
    WAIT_FOR("the open-file dialog to close", [&] { return !IsWindow(dlg) || !IsWindowVisible(dlg); },
             [&] { return std::string("still open in ") + FOLDER_OF_DIALOG(dlg); });
}

// ---------------------------------------------------------------- files

std::string TIME_TEXT(const FILETIME &utc)
{
    FILETIME local;
    SYSTEMTIME s;
    FileTimeToLocalFileTime(&utc, &local);
    FileTimeToSystemTime(&local, &s);
    char text[64];
    snprintf(text, sizeof text, "%04u-%02u-%02u %02u:%02u:%02u", s.wYear, s.wMonth, s.wDay, s.wHour, s.wMinute,
             s.wSecond);
    return text;
}

void FILE_TIMES(const std::string &path, FILETIME &created, FILETIME &written)
{
    WIN32_FILE_ATTRIBUTE_DATA d;
    if (!GetFileAttributesExA(path.c_str(), GetFileExInfoStandard, &d)) FAIL("no file %s", path.c_str());
    created = d.ftCreationTime;
    written = d.ftLastWriteTime;
}

// Whether this file system keeps a creation time that differs from the
// last-write time (ext4 under Wine does not).
bool CREATION_TIME_KEPT(const std::string &folder)
{
    std::string probe = folder + "\\zdrive-probe.tmp";
    HANDLE h = CreateFileA(probe.c_str(), GENERIC_READ | GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
    if (h == INVALID_HANDLE_VALUE) FAIL("cannot create %s", probe.c_str());
    SYSTEMTIME s = {2001, 2, 0, 3, 4, 5, 6, 0};
    FILETIME created, written;
    SystemTimeToFileTime(&s, &created);
    s.wYear = 2002;
    SystemTimeToFileTime(&s, &written);
    SetFileTime(h, &created, nullptr, &written);
    CloseHandle(h);
    FILETIME c2, w2;
    FILE_TIMES(probe, c2, w2);
    DeleteFileA(probe.c_str());
    return CompareFileTime(&c2, &created) == 0;
}

// ---------------------------------------------------------------- commands
// One procedure per command; the table at the end names them with their
// arguments, and "help" prints it.

HWND WINDOW_ARG(const TOKENS &t, size_t i)
{
    NEED_MAIN();
    if (t.size() <= i) return g_context ? g_context : g_main;
    if (t[i] == "open-file-dialog") return WAIT_FILE_DIALOG();
    HWND w = FIND_TOP(t[i]);
    if (!w) FAIL("no window \"%s\"", t[i].c_str());
    return w;
}

void WAIT_ENABLED(HWND w, const char *what)
{
    WAIT_FOR(what, [&] { return IsWindowEnabled(w) != 0; }, [] { return std::string("disabled"); });
}

void CMD_TIMEOUT(const TOKENS &t) { g_timeoutMs = (DWORD)(NUMBER(t, 1) * 1000); }
void CMD_EXE(const TOKENS &t) { g_exePath = ARG(t, 1); }
void CMD_SLEEP(const TOKENS &t) { Sleep((DWORD)NUMBER(t, 1)); }

// A first top-level window makes Wine start the desktop process and wait
// until it is up; the desktop ends a few seconds after the last program with
// a window has gone. scripts/wine-env.sh runs "desktop keep" in the
// background with its output detached: the desktop then stays up for the
// whole test run, instead of being started again by whichever test shows
// the first window after a pause, holding that test's output pipe (and
// ctest with it) for as long as other tests keep the desktop busy.
void CMD_DESKTOP(const TOKENS &t)
{
    HWND w = CreateWindowExA(0, "STATIC", "", WS_POPUP, 0, 0, 1, 1, nullptr, nullptr, GetModuleHandleA(nullptr), nullptr);
    if (!w) FAIL("could not create a window (error %lu)", GetLastError());
    if (t.size() > 1 && t[1] == "keep") {
        MSG m;
        while (GetMessageA(&m, nullptr, 0, 0) > 0) DispatchMessageA(&m);
    }
    DestroyWindow(w);
}
void CMD_SAY(const TOKENS &t) { SAY("%s\n", ARG(t, 1).c_str()); }

void CMD_WAIT_WINDOW(const TOKENS &t)
{
    const std::string &caption = ARG(t, 1);
    HWND w = nullptr;
    WAIT_FOR(QUOTED(caption).c_str(), [&] { return (w = FIND_TOP(caption)) != nullptr; }, [] {
        std::string s;
        for (HWND x : TOP_WINDOWS()) s += QUOTED(CAPTION_OF(x)) + " ";
        return s.empty() ? std::string("no window of the program") : s;
    }, true);
    ATTACH(w);
    g_main = w;
    g_context = nullptr;
}

void CMD_IN(const TOKENS &t)
{
    NEED_MAIN();
    const std::string &caption = ARG(t, 1);
    if (caption == "main") {
        g_context = nullptr;
        return;
    }
    HWND w = nullptr;
    WAIT_FOR(QUOTED(caption).c_str(), [&] { return (w = FIND_TOP(caption)) != nullptr; },
             [] { return std::string("not there"); });
    g_context = w;
}

void CMD_WAIT_GONE(const TOKENS &)
{
    if (!g_main) FAIL("no target window: run wait-window first");
    HWND w = g_context ? g_context : g_main;
    WAIT_FOR("the window to close", [&] { return !IsWindow(w); }, [] { return std::string("still open"); });
    if (w == g_context) g_context = nullptr;
}

// The window is still there after the given time, and no box came up.
void CMD_STAYS_OPEN(const TOKENS &t)
{
    NEED_MAIN();
    DWORD start = GetTickCount(), span = (DWORD)NUMBER(t, 1);
    while (GetTickCount() - start < span) {
        if (!IsWindow(g_main)) FAIL("the window closed");
        NO_UNEXPECTED_BOX();
        Sleep(20);
    }
}

void CMD_NO_BOX(const TOKENS &) { NO_UNEXPECTED_BOX(); }

// Lets the target finish painting before a screenshot.
void CMD_IDLE(const TOKENS &t)
{
    NEED_MAIN();
    WaitForInputIdle(g_process, g_timeoutMs);
    SEND(g_main, WM_NULL, 0, 0);
    Sleep(t.size() > 1 ? (DWORD)NUMBER(t, 1) : 200);
}

void CMD_COUNT_ENTRIES(const TOKENS &t)
{
    HWND box = CONTROL(ID(t, 1));
    long n = NUMBER(t, 2);
    WAIT_FOR((std::to_string(n) + " entries").c_str(), [&] { return SEND(box, LB_GETCOUNT, 0, 0) == n; },
             [&] { return std::to_string((long)SEND(box, LB_GETCOUNT, 0, 0)); });
}

void CMD_ENTRY(const TOKENS &t)
{
    HWND box = CONTROL(ID(t, 1));
    long i = NUMBER(t, 2);
    const std::string &want = ARG(t, 3);
    auto seen = [&] {
        std::vector<std::string> all = LIST_BOX_ENTRIES(box);
        return i < (long)all.size() ? QUOTED(all[i]) : std::string("(no such entry)");
    };
    WAIT_FOR(("entry " + std::to_string(i) + " " + QUOTED(want)).c_str(), [&] { return seen() == QUOTED(want); },
             seen);
}

void CMD_ENTRIES(const TOKENS &t)
{
    for (const std::string &e : LIST_BOX_ENTRIES(CONTROL(ID(t, 1)))) SAY("%s\n", e.c_str());
}

void CMD_SELECTED_ENTRY(const TOKENS &t)
{
    HWND box = CONTROL(ID(t, 1));
    long n = NUMBER(t, 2);
    WAIT_FOR(("selection " + std::to_string(n)).c_str(), [&] { return SEND(box, LB_GETCURSEL, 0, 0) == n; },
             [&] { return std::to_string((long)SEND(box, LB_GETCURSEL, 0, 0)); });
}

// As a user's click on an entry: the selection moves and the list box tells
// its dialog LBN_SELCHANGE.
void CMD_SELECT(const TOKENS &t)
{
    long id = ID(t, 1), index = NUMBER(t, 2);
    HWND box = CONTROL(id);
    WAIT_ENABLED(box, "the list box to be enabled");
    if (SEND(box, LB_SETCURSEL, index, 0) == LB_ERR) FAIL("no entry %ld", index);
    POST(GetParent(box), WM_COMMAND, MAKEWPARAM(id, LBN_SELCHANGE), (LPARAM)box);
}

void CMD_TEXT(const TOKENS &t)
{
    HWND w = CONTROL(ID(t, 1));
    const std::string &want = ARG(t, 2);
    WAIT_FOR(QUOTED(want).c_str(), [&] { return TEXT_OF_WINDOW(w) == want; },
             [&] { return QUOTED(TEXT_OF_WINDOW(w)); });
}

void CMD_PRINT_TEXT(const TOKENS &t) { SAY("%s\n", TEXT_OF_WINDOW(CONTROL(ID(t, 1))).c_str()); }

// Typed over the whole text, one character message per UTF-16 unit, as
// the keyboard of any script sends them (a character past U+FFFF as its two
// surrogates).
void CMD_TYPE(const TOKENS &t)
{
    HWND w = CONTROL(ID(t, 1));
    WAIT_ENABLED(w, "the text box to be enabled");
    SEND(w, EM_SETSEL, 0, -1);
    for (wchar_t c : WIDE(ARG(t, 2))) POST(w, WM_CHAR, (WPARAM)c, 1);
}

void CMD_ENABLED(const TOKENS &t)
{
    HWND w = CONTROL(ID(t, 1));
    bool want = NUMBER(t, 2) != 0;
    WAIT_FOR(want ? "enabled" : "disabled", [&] { return (IsWindowEnabled(w) != 0) == want; },
             [&] { return std::string(IsWindowEnabled(w) ? "enabled" : "disabled"); });
}

void CMD_CHECKED(const TOKENS &t)
{
    HWND w = CONTROL(ID(t, 1));
    long want = NUMBER(t, 2);
    WAIT_FOR(("check state " + std::to_string(want)).c_str(), [&] { return SEND(w, BM_GETCHECK, 0, 0) == want; },
             [&] { return std::to_string((long)SEND(w, BM_GETCHECK, 0, 0)); });
}

// BM_CLICK is posted because the command may open a modal box that this
// process must then answer. A user cannot reach a button while its window
// is disabled by a modal box or dialog, so neither can this click.
void CMD_CLICK(const TOKENS &t)
{
    HWND w = CONTROL(ID(t, 1));
    HWND top = GetAncestor(w, GA_ROOT);
    WAIT_FOR(("button " + t[1] + " enabled").c_str(), [&] { return IsWindowEnabled(w) && IsWindowEnabled(top); },
             [&] { return std::string(IsWindowEnabled(w) ? "its window is disabled" : "disabled"); });
    POST(w, BM_CLICK, 0, 0);
}

void CMD_KEY(const TOKENS &t)
{
    HWND w = ARG(t, 1) == "focus" ? FOCUS_OF_TARGET() : CONTROL(ID(t, 1));
    POST_KEY(w, ARG(t, 2));
}

void CMD_CLOSE(const TOKENS &)
{
    NEED_MAIN();
    POST(g_context ? g_context : g_main, WM_SYSCOMMAND, SC_CLOSE, 0);
}

void CMD_SET_DATE(const TOKENS &t)
{
    long id = ID(t, 1);
    SYSTEMTIME v = PICKER_VALUE(CONTROL(id));
    v.wYear = (WORD)NUMBER(t, 2);
    v.wMonth = (WORD)NUMBER(t, 3);
    v.wDay = (WORD)NUMBER(t, 4);
    v.wDayOfWeek = 0;
    SET_PICKER(id, v);
}

void CMD_SET_TIME(const TOKENS &t)
{
    long id = ID(t, 1);
    SYSTEMTIME v = PICKER_VALUE(CONTROL(id));
    v.wHour = (WORD)NUMBER(t, 2);
    v.wMinute = (WORD)NUMBER(t, 3);
    v.wSecond = (WORD)(t.size() > 4 ? NUMBER(t, 4) : 0);
    v.wMilliseconds = 0;
    SET_PICKER(id, v);
}

void EXPECT_PICKER(const TOKENS &t, bool date)
{
    HWND w = CONTROL(ID(t, 1));
    std::string want = std::to_string(NUMBER(t, 2)) + " " + std::to_string(NUMBER(t, 3)) + " " +
                       std::to_string(NUMBER(t, 4));
    auto value = [&] {
        SYSTEMTIME v = PICKER_VALUE(w);
        char s[64];
        if (date) snprintf(s, sizeof s, "%u %u %u", v.wYear, v.wMonth, v.wDay);
        else snprintf(s, sizeof s, "%u %u %u", v.wHour, v.wMinute, v.wSecond);
        return std::string(s);
    };
    WAIT_FOR(want.c_str(), [&] { return value() == want; }, value);
}

void CMD_DATE(const TOKENS &t) { EXPECT_PICKER(t, true); }
void CMD_TIME(const TOKENS &t) { EXPECT_PICKER(t, false); }

void CMD_COUNT_ROWS(const TOKENS &t)
{
    HWND list = CONTROL(ID(t, 1));
    long n = NUMBER(t, 2);
    WAIT_FOR((std::to_string(n) + " rows").c_str(), [&] { return ROW_COUNT(list) == n; },
             [&] { return std::to_string(ROW_COUNT(list)) + " rows " + ALL_ROWS(list); });
}

void CMD_ROWS(const TOKENS &t)
{
    HWND list = CONTROL(ID(t, 1));
    int n = ROW_COUNT(list);
    for (int r = 0; r < n; r++) SAY("%s\n", ROW_TEXT(list, r).c_str());
}

void CMD_NAMES(const TOKENS &t)
{
    HWND list = CONTROL(ID(t, 1));
    std::string want;
    for (size_t i = 2; i < t.size(); i++) want += (i > 2 ? " " : "") + QUOTED(t[i]);
    auto seen = [&] {
        std::string s;
        int n = ROW_COUNT(list);
        for (int r = 0; r < n; r++) s += (r ? " " : "") + QUOTED(CELL(list, r, 0));
        return s;
    };
    WAIT_FOR(want.empty() ? "no rows" : want.c_str(), [&] { return seen() == want; }, seen);
}

void CMD_CELL(const TOKENS &t)
{
    HWND list = CONTROL(ID(t, 1));
    int row = (int)NUMBER(t, 2), column = (int)NUMBER(t, 3);
    const std::string &want = ARG(t, 4);
    WAIT_FOR(QUOTED(want).c_str(), [&] { return CELL(list, row, column) == want; },
             [&] { return QUOTED(CELL(list, row, column)); });
}

void CMD_SELECTED_ROWS(const TOKENS &t)
{
    HWND list = CONTROL(ID(t, 1));
    std::string want;
    for (size_t i = 2; i < t.size(); i++) want += (i > 2 ? " " : "") + t[i];
    if (want.empty()) FAIL("selected-rows needs row indexes or none");
    WAIT_FOR(("rows " + want + " selected").c_str(), [&] { return SELECTED_INDEXES(list) == want; },
             [&] { return SELECTED_INDEXES(list); });
}

void CMD_CLICK_ROW(const TOKENS &t)
{
    HWND list = CONTROL(ID(t, 1));
    int row = (int)NUMBER(t, 2);
    if (row >= ROW_COUNT(list)) FAIL("no row %d (%d rows)", row, ROW_COUNT(list));
    RECT r = REMOTE_RECT(list, LVM_GETITEMRECT, (WPARAM)row, LVIR_LABEL);
    REAL_CLICK(list, CENTRE(r), t.size() > 3 && t[3] == "ctrl");
}

void CMD_CLICK_HEADER(const TOKENS &t)
{
    HWND list = CONTROL(ID(t, 1));
    HWND header = (HWND)SEND(list, LVM_GETHEADER, 0, 0);
    if (!header) FAIL("the list view has no header");
    RECT r = REMOTE_RECT(header, HDM_GETITEMRECT, (WPARAM)NUMBER(t, 2), 0);
    REAL_CLICK(header, CENTRE(r), false);
}

void CMD_CANCEL_FILES(const TOKENS &)
{
    HWND dlg = WAIT_FILE_DIALOG();
    POST(GetDlgItem(dlg, IDCANCEL), BM_CLICK, 0, 0);
    WAIT_FOR("the open-file dialog to close", [&] { return !IsWindow(dlg); }, [] { return std::string("still open"); });
}

// The X window behind a top-level window, for a screenshot of it alone.
void CMD_XID(const TOKENS &t)
{
    HWND w = WINDOW_ARG(t, 1);
    HANDLE x = GetPropA(w, "__wine_x11_whole_window");
    if (!x) FAIL("no X window known for \"%s\"", CAPTION_OF(w).c_str());
    SAY("0x%lx\n", (unsigned long)(ULONG_PTR)x);
}

void CMD_RECT(const TOKENS &t)
{
    RECT r;
    GetWindowRect(WINDOW_ARG(t, 1), &r);
    SAY("%ldx%ld+%ld+%ld\n", r.right - r.left, r.bottom - r.top, r.left, r.top);
}

// The window chosen with "in" has its centre on the main window's, within a pixel.
void CMD_CENTERED(const TOKENS &)
{
    NEED_MAIN();
    if (!g_context) FAIL("centered needs a window chosen with 'in'");
    RECT m, c;
    GetWindowRect(g_main, &m);
    GetWindowRect(g_context, &c);
    long dx = (c.left + c.right) / 2 - (m.left + m.right) / 2, dy = (c.top + c.bottom) / 2 - (m.top + m.bottom) / 2;
    if (labs(dx) > 1 || labs(dy) > 1) FAIL("off centre by %ld, %ld pixels", dx, dy);
}

void CMD_FILE_TIMES(const TOKENS &t)
{
    FILETIME c, w;
    FILE_TIMES(ARG(t, 1), c, w);
    SAY("created %s modified %s\n", TIME_TEXT(c).c_str(), TIME_TEXT(w).c_str());
}

void CMD_FILE_TIME(const TOKENS &t)
{
    FILETIME c, w;
    FILE_TIMES(ARG(t, 1), c, w);
    bool created = ARG(t, 2) == "created";
    if (!created && t[2] != "modified") FAIL("created or modified, not '%s'", t[2].c_str());
    std::string seen = TIME_TEXT(created ? c : w);
    if (seen != ARG(t, 3))
        FAIL("%s time of %s is %s, expected %s", t[2].c_str(), t[1].c_str(), seen.c_str(), t[3].c_str());
}

void CMD_CREATION_KEPT(const TOKENS &t) { SAY("%s\n", CREATION_TIME_KEPT(ARG(t, 1)) ? "kept" : "not-kept"); }

void CMD_HELP(const TOKENS &);

struct COMMAND_ROW {
    const char *name;
    void (*run)(const TOKENS &);
    const char *arguments;
};

// ID is a control of the main window, or of the window chosen with "in": its
// IDC_ name from ui/resource.h, IDOK, IDCANCEL, IDYES, IDNO, or a number.
const COMMAND_ROW COMMANDS[] = {
 /* name              procedure           arguments and what holds afterwards */
 { "timeout",         CMD_TIMEOUT,        "SECONDS: limit of every later wait" },
 { "exe",             CMD_EXE,            "PATH: only windows of this program count" },
 { "wait-window",     CMD_WAIT_WINDOW,    "CAPTION: the program's main window is shown" },
 { "in",              CMD_IN,             "CAPTION|main: later ids address that window" },
 { "wait-gone",       CMD_WAIT_GONE,      ": the window (main or the one of \"in\") is gone" },
 { "stays-open",      CMD_STAYS_OPEN,     "MS: the main window stays, no box appears" },
 { "no-box",          CMD_NO_BOX,         ": no message box of the program is open" },
 { "idle",            CMD_IDLE,           "[MS]: the program has painted" },
 { "sleep",           CMD_SLEEP,          "MS" },
 { "desktop",         CMD_DESKTOP,        "[keep]: the Wine desktop is up; keep: and stays up until killed" },
 { "say",             CMD_SAY,            "TEXT: printed" },
 { "count-entries",   CMD_COUNT_ENTRIES,  "ID N: the list box has N entries" },
 { "entry",           CMD_ENTRY,          "ID INDEX TEXT: that entry shows TEXT" },
 { "entries",         CMD_ENTRIES,        "ID: prints the entries, one a line" },
 { "selected-entry",  CMD_SELECTED_ENTRY, "ID INDEX: that entry is selected (-1: none)" },
 { "select",          CMD_SELECT,         "ID INDEX: selects the entry as a click would" },
 { "text",            CMD_TEXT,           "ID TEXT: the control's text" },
 { "print-text",      CMD_PRINT_TEXT,     "ID: prints the control's text" },
 { "type",            CMD_TYPE,           "ID TEXT: types TEXT over the text box's text" },
 { "enabled",         CMD_ENABLED,        "ID 1|0: the control is enabled or disabled" },
 { "checked",         CMD_CHECKED,        "ID STATE: the check box state" },
 { "click",           CMD_CLICK,          "ID: clicks the button once it can be reached" },
 { "key",             CMD_KEY,            "ID|focus KEY: delete, escape, enter, tab, f4, alt+x, ..." },
 { "close",           CMD_CLOSE,          ": the close box (SC_CLOSE)" },
 { "set-date",        CMD_SET_DATE,       "ID Y M D: the date picker, with its notification" },
 { "set-time",        CMD_SET_TIME,       "ID H M [S]: the time picker, with its notification" },
 { "date",            CMD_DATE,           "ID Y M D: the picker's date" },
 { "time",            CMD_TIME,           "ID H M S: the picker's time" },
 { "count-rows",      CMD_COUNT_ROWS,     "ID N: the list view has N rows" },
 { "rows",            CMD_ROWS,           "ID: prints the rows, cells separated by tabs" },
 { "names",           CMD_NAMES,          "ID NAME...: the first column, in order" },
 { "cell",            CMD_CELL,           "ID ROW COLUMN TEXT: one cell" },
 { "selected-rows",   CMD_SELECTED_ROWS,  "ID INDEX...|none: exactly these rows are selected" },
 { "click-row",       CMD_CLICK_ROW,      "ID ROW [ctrl]: a real mouse click on the row" },
 { "click-header",    CMD_CLICK_HEADER,   "ID COLUMN: a real mouse click on the column header" },
 { "answer-box",      CMD_ANSWER_BOX,     "CAPTION TEXT-START BUTTON [BUTTONS]: checks and answers a message box" },
 { "pick-files",      CMD_PICK_FILES,     "FOLDER NAME...: picks files in the open-file dialog" },
 { "cancel-files",    CMD_CANCEL_FILES,   ": cancels the open-file dialog" },
 { "xid",             CMD_XID,            "[CAPTION|open-file-dialog]: prints the X window id" },
 { "rect",            CMD_RECT,           "[CAPTION]: prints WxH+X+Y" },
 { "centered",        CMD_CENTERED,       ": the window of \"in\" is centred on the main window" },
 { "file-times",      CMD_FILE_TIMES,     "PATH: prints creation and last-write time, local" },
 { "file-time",       CMD_FILE_TIME,      "PATH created|modified \"YYYY-MM-DD HH:MM:SS\": local time" },
 { "creation-kept",   CMD_CREATION_KEPT,  "FOLDER: prints kept or not-kept for this file system" },
 { "help",            CMD_HELP,           ": this list" },
};

void CMD_HELP(const TOKENS &)
{
    for (const COMMAND_ROW &c : COMMANDS) SAY("%-16s %s\n", c.name, c.arguments);
    SAY("ID is a number or a name:");
    for (const auto &c : CONTROL_NAMES) SAY(" %s", c.name);
    SAY("\n");
}

void RUN_LINE(const TOKENS &t, int line)
{
    if (t.empty()) return;
    g_line = line;
    g_command.clear();
    for (const std::string &s : t) g_command += (g_command.empty() ? "" : " ") + s;
    for (const COMMAND_ROW &c : COMMANDS)
        if (t[0] == c.name) return c.run(t);
    FAIL("unknown command '%s' (try help)", t[0].c_str());
}

} // namespace

int main(int argc, char **)
{
    _setmode(_fileno(stdout), _O_BINARY);
    if (const char *s = getenv("ZDRIVE_TIMEOUT")) g_timeoutMs = (DWORD)(atof(s) * 1000);
    if (argc > 1) {
        // Read wide: the ANSI arguments would have lost what the code page
        // cannot hold.
        int wargc = 0;
        LPWSTR *wargv = CommandLineToArgvW(GetCommandLineW(), &wargc);
        if (!wargv) FAIL("cannot read the command line");
        TOKENS command;
        for (int i = 1; i <= wargc; i++) {
            std::string arg = i < wargc ? NARROW(wargv[i]) : std::string();
            if (i == wargc || arg == ";") {
                RUN_LINE(command, 0);
                command.clear();
            } else {
                command.push_back(arg);
            }
        }
        LocalFree(wargv);
        return 0;
    }
    char buffer[8192];
    int line = 0;
    while (fgets(buffer, sizeof buffer, stdin)) {
        line++;
        std::string text = buffer;
        size_t first = text.find_first_not_of(" \t\r\n");
        if (first == std::string::npos || text[first] == '#') continue;
        RUN_LINE(SPLIT_LINE(text), line);
    }
    return 0;
}
