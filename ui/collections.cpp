// Collections between the settings file and the window: the list of slot
// labels, showing one slot in the controls and the file list, and writing
// what the window shows back into its section.
#include "ui.h"
#include "collection.h"
#include "filelist.h"
#include "filerow_win.h"
#include "listtext.h"
#include "textlimit.h"
#include "winhelp_win.h"
#include <vector>

namespace {

constexpr int LOAD_PUMPS = 20;

HWND ITEM(int id) { return GetDlgItem(g_hDlg, id); }

std::string ENTRY_TEXT(HWND list, int32_t index)
{
    LRESULT len = SendMessageA(list, LB_GETTEXTLEN, index, 0);
    if (len == LB_ERR) return std::string();
    std::vector<char> text((size_t)len + 1, 0);
    SendMessageA(list, LB_GETTEXT, index, (LPARAM)text.data());
    return text.data();
}

void REPLACE_ENTRY(HWND list, int32_t index, const std::string &text)
{
    SendMessageA(list, LB_DELETESTRING, index, 0);
    SendMessageA(list, LB_INSERTSTRING, index, (LPARAM)text.c_str());
}

// The text of the selected list entry, cut to the text limit.
std::string SELECTED_ENTRY_TEXT()
{
    HWND list = ITEM(IDC_COLLECTIONS);
    LRESULT sel = SendMessageA(list, LB_GETCURSEL, 0, 0);
    if (sel == LB_ERR) return std::string();
    return CUT_TO_LIMIT(ENTRY_TEXT(list, (int32_t)sel));
}

std::string WHOLE_TEXT(HWND control)
{
    int len = GetWindowTextLengthA(control);
    std::vector<char> text((size_t)(len > 0 ? len : 0) + 1, 0);
    GetWindowTextA(control, text.data(), (int)text.size());
    return text.data();
}

StampTime PICKER_TIME(int id)
{
    SYSTEMTIME s = {};
    SendMessageA(ITEM(id), DTM_GETSYSTEMTIME, 0, (LPARAM)&s);
    StampTime t = {};
    t.year = s.wYear; t.month = s.wMonth; t.day = s.wDay;
    t.hour = s.wHour; t.minute = s.wMinute; t.second = s.wSecond; t.milliseconds = s.wMilliseconds;
    return t;
}

// The slots this run has saved: their list entries hold what the user
// typed and stay as they are; the others follow the file.
bool g_savedThisRun[SLOT_COUNT];

// The list entry of a slot this run has not saved is refreshed from the
// file, so a name another copy of the program or a hand edit put there
// since start-up is the one shown, and the one a later save writes back.
void REFRESH_ENTRY(const IniFile &ini, int32_t index)
{
    if (index < 0 || index >= SLOT_COUNT || g_savedThisRun[index]) return;
    HWND list = ITEM(IDC_COLLECTIONS);
    std::string label = SLOT_LABEL(ini, index + 1);
    if (ENTRY_TEXT(list, index) == label) return;
    LRESULT sel = SendMessageA(list, LB_GETCURSEL, 0, 0);
    REPLACE_ENTRY(list, index, label);
    if (sel != LB_ERR) SendMessageA(list, LB_SETCURSEL, sel, 0);
}

// The question before a load. True: the load may go on; false: the user's
// Yes could not be saved, and the collection on show stays on show.
bool LOAD_MAY_GO_ON(int32_t index)
{
    if (g_changesPending == 0) return true;
    HWND list = ITEM(IDC_COLLECTIONS);
    if (MessageBoxA(g_hDlg, SAVE_QUESTION, MESSAGE_TITLE, MB_YESNO | MB_ICONQUESTION) == IDYES) {
        if (!SAVE_COLLECTION(g_currentCollection)) {
            REPORT_SAVE_FAILURE();
            SendMessageA(list, LB_SETCURSEL, g_currentCollection, 0);
            return false;
        }
        // Saving the entry that is selected (the reload after stamping)
        // clears the selection; the load reads its name from it.
        if (SendMessageA(list, LB_GETCURSEL, 0, 0) == LB_ERR) SendMessageA(list, LB_SETCURSEL, index, 0);
    }
    g_changesPending = 0;
    return true;
}

void SHOW_STAMP_TIME(const SlotRecord &rec)
{
    SYSTEMTIME value;
    if (rec.hasDate) value = STAMP_SYSTEMTIME(rec.time);
    else GetLocalTime(&value);
    // A value a picker refuses (month 0) leaves it showing what it showed.
    SendMessageA(ITEM(IDC_DATE), DTM_SETSYSTEMTIME, GDT_VALID, (LPARAM)&value);
    SendMessageA(ITEM(IDC_TIME), DTM_SETSYSTEMTIME, GDT_VALID, (LPARAM)&value);
    if (rec.setCreated >= 0) SendMessageA(ITEM(IDC_SET_CREATED), BM_SETCHECK, (WPARAM)rec.setCreated, 0);
}

// Entries that name no file the program can find, in one box once the
// collection is on show: a Linux path or a relative one would otherwise be
// dropped without a word, and a stamp would pass them by.
void REPORT_UNUSABLE_ENTRIES(const std::vector<std::string> &entries)
{
    if (entries.empty()) return;
    std::string text = "These entries of the collection are not Windows paths, so their files were left out:\n" +
                       LISTED_LINES(entries) +
                       "\n\nA file is named from its drive letter (C:\\Work\\app.exe; under Wine Z:\\home\\you\\app.exe "
                       "for /home/you/app.exe) or as a network path (\\\\server\\share\\app.exe). Saving the "
                       "collection drops these entries.";
    MessageBoxA(g_hDlg, text.c_str(), MESSAGE_TITLE, MB_OK | MB_ICONEXCLAMATION);
}

} // namespace

void LOAD_COLLECTION_NAMES()
{
    const IniFile *ini;
    INI_CURRENT(g_settingsPath, ini);
    HWND list = ITEM(IDC_COLLECTIONS);
    // One redraw for the whole list, not one per entry.
    SendMessageA(list, WM_SETREDRAW, FALSE, 0);
    SendMessageA(list, LB_RESETCONTENT, 0, 0);
    for (int n = 1; n <= SLOT_COUNT; n++) SendMessageA(list, LB_ADDSTRING, 0, (LPARAM)SLOT_LABEL(*ini, n).c_str());
    SendMessageA(list, WM_SETREDRAW, TRUE, 0);
    for (bool &saved : g_savedThisRun) saved = false;
}

int32_t LOAD_COLLECTION(int32_t index)
{
    // Up before the question: its box lets queued messages through while
    // the selection already names the new slot and the window the old one.
    BEGIN_BUSY();
    if (!LOAD_MAY_GO_ON(index)) {
        END_BUSY();
        return 0;
    }
    BEGIN_BUSY(BUSY_LOADING);
    const IniFile *ini;
    // Only a file that was read says what a slot's name is now: one that
    // is gone or cannot be read for the moment leaves the entry as it is.
    if (INI_CURRENT(g_settingsPath, ini) == READ_OK) REFRESH_ENTRY(*ini, index < 0 ? 0 : index);
    SetWindowTextA(ITEM(IDC_NAME), SELECTED_ENTRY_TEXT().c_str());

    SlotRecord rec;
    READ_SLOT(*ini, index, rec);
    std::vector<std::wstring> refused;
    RESOLVE_LOST_PATHS(rec, refused);
    SHOW_STAMP_TIME(rec);

    for (int i = 0; i < LOAD_PUMPS; i++) PUMP_MESSAGE();

    REBUILD_FILE_ROWS(rec.folders, rec.names);
    END_BUSY();
    END_BUSY();
    REPORT_LOST_NAMES(refused);
    REPORT_UNUSABLE_ENTRIES(rec.unusable);
    return 1;
}

void REBUILD_FILE_ROWS(const std::vector<std::string> &folders, const std::vector<std::string> &names)
{
    RESET_FILE_LIST();
    ADD_FILE_ROWS(folders, names);
    CLEAR_SELECTION();
    REFRESH_FILE_LIST(g_fileCount > 0 ? LVSICF_NOINVALIDATEALL : 0);
    UPDATE_CONTROLS();
}

void REBUILD_ROWS_OF_PATHS(const std::vector<std::string> &paths)
{
    std::vector<std::string> folders, names;
    std::string folder, name;
    for (const std::string &path : paths)
        if (SPLIT_AT_LAST_BACKSLASH(path, folder, name)) folders.push_back(folder), names.push_back(name);
    REBUILD_FILE_ROWS(folders, names);
}

int32_t SAVE_COLLECTION(int32_t index)
{
    if (index < 0) index = 0;
    std::string name = WHOLE_TEXT(ITEM(IDC_NAME));
    HWND list = ITEM(IDC_COLLECTIONS);
    std::string oldEntry = ENTRY_TEXT(list, index);
    REPLACE_ENTRY(list, index, name);

    StampTime date = PICKER_TIME(IDC_DATE);
    StampTime time = PICKER_TIME(IDC_TIME);
    int checkState = (int)SendMessageA(ITEM(IDC_SET_CREATED), BM_GETCHECK, 0, 0);
    std::vector<std::string> paths = ROW_PATHS();
    // Read, change and replace under the lock, from the file as it is now,
    // so a save of another copy in between is kept. A settings file that
    // is there but cannot be read would come back empty, and saving that
    // would drop every other collection: it counts as one that cannot be
    // written.
    bool saved = false;
    IniLock lock = INI_LOCK_FILE(g_settingsPath);
    const IniFile *current;
    if (lock && INI_CURRENT(g_settingsPath, current) != READ_UNREADABLE) {
        WRITE_SLOT(INI_KEPT(), index, name, date, time, checkState, paths);
        saved = INI_SAVE(INI_KEPT(), g_settingsPath) != 0;
        INI_SAVED(g_settingsPath, saved);
    }
    INI_UNLOCK_FILE(lock);
    if (saved && index < SLOT_COUNT) g_savedThisRun[index] = true;
    // An entry that showed the unsaved name would later pass it off as
    // saved once the edits are dropped, since loading reads the name there.
    if (!saved) REPLACE_ENTRY(list, index, oldEntry);
    return saved ? 1 : 0;
}
