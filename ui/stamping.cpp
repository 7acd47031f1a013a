// The Stamp files command: the question, the stamp read from the two pickers
// and the check box, the stamp engine run over the rows' paths with its
// reports shown as message boxes (one per file that cannot be changed, at
// once; one for all the files that hold another time, after the last file)
// and its progress in the summary line, and the reload that shows the new
// times.
#include "ui.h"
#include "stamp.h"
#include "restore.h"
#include "collection.h"
#include "filelist.h"
#include "filerow_win.h"
#include "listtext.h"
#include <vector>

namespace {

// GetDlgItem lists every child of the dialog, which under Wine costs about
// 25 us a call, a third as much as stamping a file: the two pickers are
// looked up again only when the handle kept is no longer that control.
struct PickerHandles {
    HWND date, time;
};
PickerHandles g_pickers;

HWND CONTROL_OF_MAIN_WINDOW(HWND &kept, int id)
{
    if (!kept || !IsWindow(kept) || GetParent(kept) != g_hDlg || GetDlgCtrlID(kept) != id)
        kept = GetDlgItem(g_hDlg, id);
    return kept;
}

void REPORT_UNSTAMPED(const std::string &path)
{
    MessageBoxA(g_hDlg, ("Could not set date and time to " + path).c_str(), "File is active!", MB_OK | MB_ICONEXCLAMATION);
}

// Files whose file system keeps another time than the stamp, listed in one
// box after the run.
void REPORT_HELD_OTHER(const std::vector<std::string> &lines)
{
    if (lines.empty()) return;
    std::string text = "These files cannot hold the chosen date and time:\n" + LISTED_LINES(lines);
    MessageBoxA(g_hDlg, text.c_str(), MESSAGE_TITLE, MB_OK | MB_ICONEXCLAMATION);
}

// A long stamp keeps the window alive: the wait cursor over it, the count
// done in the summary line, and the messages let through so it paints. The
// busy guard keeps every command off the collection until the run ends, and
// the collection list box is disabled as during a load, so the reload finds
// the stamped collection still selected.
constexpr DWORD PUMP_LIMIT_MS = 30;

} // namespace

void LET_MESSAGES_THROUGH()
{
    ULONGLONG start = GetTickCount64();
    MSG m;
    while (GetTickCount64() - start < PUMP_LIMIT_MS && PeekMessageA(&m, nullptr, 0, 0, PM_REMOVE)) {
        if (m.message == WM_QUIT) {
            PostQuitMessage((int)m.wParam);
            return;
        }
        if (IsDialogMessageA(g_hDlg, &m)) continue;
        TranslateMessage(&m);
        DispatchMessageA(&m);
    }
}

namespace {

// The count stays on show until the reload writes the summary again; a
// short stamp (one call, all done) leaves the summary as it is.
void SHOW_PROGRESS(size_t done, size_t total)
{
    static bool shown;
    if (done >= total && !shown) return;
    std::string text = "Stamping files: " + std::to_string(done) + " of " + std::to_string(total) + " done";
    SetDlgItemTextA(g_hDlg, IDC_SUMMARY, text.c_str());
    shown = done < total;
    if (!shown) return;
    SetCursor(LoadCursorA(nullptr, IDC_WAIT));
    LET_MESSAGES_THROUGH();
}

// The controls that say what a stamp sets take no edit while it runs: the
// stamp's instant and option were fixed when it started, and the window
// must not show another time than the one every file gets.
constexpr int STAMP_SETTINGS_CONTROLS[] = {IDC_NAME, IDC_DATE, IDC_TIME, IDC_TODAY, IDC_NOW, IDC_SET_CREATED};

void HOLD_STAMP_SETTINGS(bool hold)
{
    HWND focus = GetFocus();
    for (int id : STAMP_SETTINGS_CONTROLS) {
        HWND control = GetDlgItem(g_hDlg, id);
        // The focus leaves a control before it is disabled, so the keyboard
        // keeps working in the window.
        if (hold && (focus == control || IsChild(control, focus))) SetFocus(GetDlgItem(g_hDlg, IDC_FILE_LIST));
        EnableWindow(control, hold ? FALSE : TRUE);
    }
}

} // namespace

// The date of the date picker with the hour, minute and second of the time
// picker; the time of day the date picker holds and any milliseconds are not
// part of a stamp.
SYSTEMTIME PICKER_STAMP()
{
    SYSTEMTIME date = {}, time = {};
    SendMessageA(CONTROL_OF_MAIN_WINDOW(g_pickers.date, IDC_DATE), DTM_GETSYSTEMTIME, 0, (LPARAM)&date);
    SendMessageA(CONTROL_OF_MAIN_WINDOW(g_pickers.time, IDC_TIME), DTM_GETSYSTEMTIME, 0, (LPARAM)&time);
    date.wHour = time.wHour;
    date.wMinute = time.wMinute;
    date.wSecond = time.wSecond;
    date.wMilliseconds = 0;
    return date;
}

int32_t STAMP_CURSOR()
{
    if (!IS_BUSY_WITH(BUSY_STAMPING)) return 0;
    SetCursor(LoadCursorA(nullptr, IDC_WAIT));
    return 1;
}

void STAMP_COLLECTION()
{
    if (g_fileCount == 0) return;
    if (MessageBoxA(g_hDlg, "Set given date and time to the file(s) in selected collection?", MESSAGE_TITLE,
                    MB_YESNO | MB_ICONQUESTION) != IDYES)
        return;
    int32_t setCreated = (int32_t)SendDlgItemMessageA(g_hDlg, IDC_SET_CREATED, BM_GETCHECK, 0, 0);

    // The paths are taken before the first file: a failure message runs its
    // own message loop, and the run must not depend on what that loop does
    // to the list.
    std::vector<std::string> paths = ROW_PATHS();

    StampCallbacks callbacks;
    // Every file gets the stamp read at the start, also the files after a
    // box (whose message loop lets the window paint meanwhile).
    callbacks.refused = [](size_t, const std::string &path, SYSTEMTIME &) { REPORT_UNSTAMPED(path); };
    std::vector<std::string> heldOther;
    callbacks.setOther = [&heldOther](size_t, const std::string &path, const FILETIME &held) {
        heldOther.push_back(path + " was stamped as " + FILE_TIME_TEXT(held));
    };
    callbacks.progress = SHOW_PROGRESS;
    // The restore point is on disk before the first file is touched; the
    // times each file holds right after the stamp join it at the end.
    SYSTEMTIME local = PICKER_STAMP();
    RestorePoint taken{};
    callbacks.beforeFirst = [&](const std::vector<std::string> &all) {
        return TAKE_RESTORE_POINT(all, local, setCreated, taken);
    };
    std::vector<StampReadBack> after(paths.size());
    callbacks.readBack = [&after](size_t i, const StampReadBack &times) { after[i] = times; };

    BEGIN_BUSY();
    HWND list = GetDlgItem(g_hDlg, IDC_COLLECTIONS), focus = GetFocus();
    EnableWindow(list, FALSE);
    BEGIN_BUSY(BUSY_STAMPING);
    HOLD_STAMP_SETTINGS(true);
    HCURSOR cursor = SetCursor(LoadCursorA(nullptr, IDC_WAIT));
    // No other stamp or restore of the collection runs meanwhile, in this
    // copy of the program or another, from the restore point to the times
    // recorded after the last file.
    CollectionLock lock = LOCK_COLLECTION_ON_SHOW();
    StampTotals totals = STAMP_FILES(paths, local, setCreated, callbacks);
    bool started = totals.started;
    if (taken.slot) RECORD_TIMES_AFTER_STAMP(RESTORE_FILE_PATH(g_settingsPath), taken, paths, after);
    UNLOCK_COLLECTION(lock);
    END_BUSY();
    HOLD_STAMP_SETTINGS(false);
    SetCursor(cursor);
    EnableWindow(list, TRUE);
    if (focus == list) SetFocus(list);
    if (totals.unsettable) MessageBoxA(g_hDlg, UNSETTABLE_STAMP_TEXT, MESSAGE_TITLE, MB_OK | MB_ICONEXCLAMATION);
    if (!started) {
        END_BUSY();
        return;
    }
    REPORT_HELD_OTHER(heldOther);

    // A reload refused because the user's Yes could not be saved leaves the
    // edits on show; their rows are still built again to show the new times.
    if (!LOAD_COLLECTION((int32_t)SendDlgItemMessageA(g_hDlg, IDC_COLLECTIONS, LB_GETCURSEL, 0, 0)))
        REBUILD_ROWS_OF_PATHS(paths);
    END_BUSY();
}

int32_t STAMP_FILE(const std::string &path, int32_t setCreated)
{
    // The run a whole stamp makes, for one file.
    StampCallbacks callbacks;
    callbacks.refused = [](size_t, const std::string &refused, SYSTEMTIME &) { REPORT_UNSTAMPED(refused); };
    StampTotals totals = STAMP_FILES({path}, PICKER_STAMP(), setCreated, callbacks);
    if (totals.unsettable) MessageBoxA(g_hDlg, UNSETTABLE_STAMP_TEXT, MESSAGE_TITLE, MB_OK | MB_ICONEXCLAMATION);
    return totals.set + totals.setOther > 0 ? 1 : 0;
}
