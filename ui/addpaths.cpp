// Paths added to the collection on show, as Add files adds files: a file as
// its row, a folder with its whole tree (the folder first, then its files,
// then each subfolder with its contents), no path the list holds already,
// the unsaved mark, the new rows at the end. While a large tree is read the
// window paints and the summary line counts. With no collection on show the
// paths wait for the first collection picked. The paths given on the
// command line arrive here too; those not found are named in one box.
#include "ui.h"
#include "codepage.h"
#include "filelist.h"
#include "foldertree.h"
#include "listtext.h"
#include "textlimit.h"
#include "winhelp_win.h"
#include <unordered_set>
#include <vector>

namespace {

constexpr DWORD PROGRESS_INTERVAL_MS = 150;

std::vector<std::string> g_waitingPaths;
std::vector<std::string> g_missingPaths;   // from the command line, for the box once the window shows

bool IS_COLLECTION_ON_SHOW() { return SendDlgItemMessageA(g_hDlg, IDC_COLLECTIONS, LB_GETCURSEL, 0, 0) != LB_ERR; }

void SHOW_WAITING()
{
    std::string text = std::to_string(g_waitingPaths.size()) + " item(s) waiting: pick a collection to add them";
    SetDlgItemTextA(g_hDlg, IDC_SUMMARY, text.c_str());
}

// "C:\Work\bin\" names the folder C:\Work\bin; a drive's root keeps its "\".
std::string WITHOUT_CLOSING_BACKSLASH(std::string path)
{
    while (path.size() > 3 && path.back() == '\\') path.pop_back();
    return path;
}

bool TOO_LONG(const std::string &path) { return CUT_TO_LIMIT(path).size() < path.size(); }

// The rows of the paths as they would be added, in order.
void FIND_ROWS(const std::vector<std::string> &paths, const TreeChoices &choices, TreeFindings &found,
               std::vector<std::string> &missing)
{
    ULONGLONG lastShown = GetTickCount64();
    auto counting = [&lastShown](const TreeFindings &f) {
        if (GetTickCount64() - lastShown < PROGRESS_INTERVAL_MS) return;
        std::string text = "Adding files: " + std::to_string(f.rows.size()) + " found in " +
                           std::to_string(f.foldersRead) + " folder(s)";
        SetDlgItemTextA(g_hDlg, IDC_SUMMARY, text.c_str());
        SetCursor(LoadCursorA(nullptr, IDC_WAIT));
        LET_MESSAGES_THROUGH();
        lastShown = GetTickCount64();
    };
    for (const std::string &given : paths) {
        std::string path = WITHOUT_CLOSING_BACKSLASH(given);
        if (TOO_LONG(path)) {
            found.tooLong.push_back(path);
            continue;
        }
        DWORD attributes = path.find_first_of("*?") == std::string::npos ? GetFileAttributesA(path.c_str())
                                                                          : INVALID_FILE_ATTRIBUTES;
        std::string row;
        if (attributes == INVALID_FILE_ATTRIBUTES) missing.push_back(path);
        else if (attributes & FILE_ATTRIBUTE_DIRECTORY) WALK_TREE(path, choices, found, counting);
        else if (ROW_OF_PATH(path, row)) found.rows.push_back(row);
        else missing.push_back(path);
    }
}

// "heading:" and its lines, after a blank line when the text has a part already.
void ADD_PART(std::string &text, const std::string &heading, const std::vector<std::string> &lines)
{
    if (lines.empty()) return;
    if (!text.empty()) text += "\n\n";
    text += heading + ":" + LISTED_LINES(lines);
}

std::string COUNTED(size_t n, const char *one, const char *many) { return std::to_string(n) + " " + (n == 1 ? one : many); }

// What could not be added, in one box at the end.
void REPORT_LEFT_OUT(const TreeFindings &found, const std::vector<std::string> &missing)
{
    std::string text;
    ADD_PART(text, COUNTED(found.unreadable.size(), "folder", "folders") + " could not be read", found.unreadable);
    ADD_PART(text, "Not found", missing);
    ADD_PART(text, "Longer than the " + std::to_string(TEXT_LIMIT - 1) + " characters a path may have here, so not added",
             found.tooLong);
    if (!text.empty()) MessageBoxA(g_hDlg, text.c_str(), MESSAGE_TITLE, MB_OK | MB_ICONEXCLAMATION);
}

// Names the code page lost reach their files by their short names, as a
// collection's do; the rest are named in the box of names left out.
void ADD_LOST(const TreeFindings &found, std::vector<std::string> &rows, std::vector<std::wstring> &refused)
{
    for (const auto &lost : found.lost) {
        std::wstring shown;
        std::string shortName = SHORT_NAME_OF_LOST(lost.first, lost.second, shown), row;
        if (!shortName.empty() && ROW_OF_PATH(lost.first + shortName, row)) rows.push_back(row);
        else refused.push_back(shown);
    }
}

// A full path in UTF-8 as the program's text; a path the code page cannot
// hold takes its short form, or is "" when it has none the code page holds.
std::string PROGRAM_TEXT_OF_PATH(const std::string &utf8)
{
    bool lossy = false;
    std::string text = UTF8_TO_ANSI(utf8, &lossy);
    if (!lossy) return text;
    std::wstring wide = WIDE_TEXT(CP_UTF8, utf8);
    std::vector<wchar_t> shortForm(32768, 0);
    DWORD length = GetShortPathNameW(wide.c_str(), shortForm.data(), (DWORD)shortForm.size());
    if (length == 0 || length >= shortForm.size()) return std::string();
    bool used = false;
    std::string result = NARROW_TEXT(CP_ACP, std::wstring(shortForm.data(), length), &used);
    return used ? std::string() : result;
}

} // namespace

void ADD_PATHS(const std::vector<std::string> &paths, const TreeChoices &choices)
{
    if (paths.empty()) return;
    if (!IS_COLLECTION_ON_SHOW()) {
        g_waitingPaths.insert(g_waitingPaths.end(), paths.begin(), paths.end());
        SHOW_WAITING();
        return;
    }
    // As during a stamp: no command acts on the collection and no other
    // collection can be picked until the rows are in.
    BEGIN_BUSY();
    HWND list = GetDlgItem(g_hDlg, IDC_COLLECTIONS);
    bool listWasEnabled = IsWindowEnabled(list) != FALSE;
    EnableWindow(list, FALSE);
    BEGIN_BUSY(BUSY_ADDING);
    HCURSOR cursor = SetCursor(LoadCursorA(nullptr, IDC_WAIT));

    TreeFindings found;
    std::vector<std::string> missing;
    std::vector<std::wstring> refused;
    FIND_ROWS(paths, choices, found, missing);
    ADD_LOST(found, found.rows, refused);

    // From here to the refresh no message is handled: the list and the
    // list view stay in step.
    std::unordered_set<std::string> known = KNOWN_PATHS();
    bool added = false;
    for (const std::string &row : found.rows) {
        if (!known.insert(ROW_PATH(row)).second) continue;
        if (!APPEND_FILE_ROW(row)) break;
        added = true;
    }
    REFRESH_FILE_LIST(LVSICF_NOINVALIDATEALL);

    END_BUSY();
    SetCursor(cursor);
    if (listWasEnabled) EnableWindow(list, TRUE);
    if (added) MARK_CHANGED();
    else UPDATE_CONTROLS();
    REPORT_LEFT_OUT(found, missing);
    REPORT_LOST_NAMES(refused);
    END_BUSY();
}

void WAIT_FOR_COLLECTION(const std::vector<std::string> &arguments)
{
    for (const std::string &given : arguments) {
        std::string path = WITHOUT_CLOSING_BACKSLASH(PROGRAM_TEXT_OF_PATH(FULL_PATH_FROM_CALLER(given)));
        if (!path.empty() && !TOO_LONG(path) && path.find_first_of("*?") == std::string::npos &&
            GetFileAttributesA(path.c_str()) != INVALID_FILE_ATTRIBUTES)
            g_waitingPaths.push_back(path);
        else
            g_missingPaths.push_back(UTF8_TO_ANSI(given));
    }
    if (!g_waitingPaths.empty()) SHOW_WAITING();
    // The box comes once the window shows, as its first message.
    if (!g_missingPaths.empty()) PostMessageA(g_hDlg, WM_MISSING_PATHS, 0, 0);
}

void REPORT_MISSING_PATHS()
{
    if (g_missingPaths.empty()) return;
    std::string text = "Not found, so not added:" + LISTED_LINES(g_missingPaths);
    g_missingPaths.clear();
    MessageBoxA(g_hDlg, text.c_str(), MESSAGE_TITLE, MB_OK | MB_ICONEXCLAMATION);
}

void ADD_WAITING_PATHS()
{
    if (g_waitingPaths.empty() || !IS_COLLECTION_ON_SHOW()) return;
    std::vector<std::string> paths;
    paths.swap(g_waitingPaths);
    ADD_PATHS(paths, TreeChoices());
}

int32_t ADDING_CURSOR()
{
    if (!IS_BUSY_WITH(BUSY_ADDING)) return 0;
    SetCursor(LoadCursorA(nullptr, IDC_WAIT));
    return 1;
}
