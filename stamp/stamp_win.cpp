// Stamping: the date and time of the two pickers, as local time, become the
// last-write time (and on request the creation time) of every file of the
// collection on show; a file that cannot be changed is reported and skipped.
#include "ui.h"
#include "collection.h"
#include "filelist.h"
#include "filerow_win.h"
#include <vector>

namespace {

// The existence test looks at the whole path without its surrounding
// blanks, however long it is. A wildcard never names one file.
bool FILE_IS_THERE(const std::string &trimmed)
{
    if (trimmed.find_first_of("*?") != std::string::npos) return false;
    return GetFileAttributesA(trimmed.c_str()) != INVALID_FILE_ATTRIBUTES;
}

// GetDlgItem lists every child of the dialog, which under Wine costs about
// 25 us a call, a third as much as stamping a file: the two pickers are
// looked up again only when the handle kept is no longer that control.
struct PICKER_HANDLES {
    HWND date, time;
};
PICKER_HANDLES g_pickers;

HWND CONTROL_OF_MAIN_WINDOW(HWND &kept, int id)
{
    if (!kept || !IsWindow(kept) || GetParent(kept) != g_hDlg || GetDlgCtrlID(kept) != id)
        kept = GetDlgItem(g_hDlg, id);
    return kept;
}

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

void REPORT_UNSTAMPED(const std::string &path)
{
    MessageBoxA(g_hDlg, ("Could not set date and time to " + path).c_str(), "File is active!", MB_OK | MB_ICONEXCLAMATION);
}

// When the reload is refused because the user's Yes could not be saved, the
// edits stay on show; the rows are still built again from the disk, in
// their order, so that they show the new times.
void REBUILD_ROWS(const std::vector<std::string> &paths)
{
    RESET_FILE_LIST();
    std::string folder, name;
    for (const std::string &path : paths)
        if (SPLIT_AT_LAST_BACKSLASH(path, folder, name)) ADD_FILE_ROW(folder, name);
    REFRESH_FILE_LIST(g_fileCount > 0 ? LVSICF_NOINVALIDATEALL : 0);
    UPDATE_CONTROLS();
}

} // namespace

// The zone's rules for the stamped date itself, not today's offset, so that
// a winter date stamped in summer (or the other way round) reads back in the
// rows with the hour that was chosen: the rows convert back the same way.
// Without a zone given, the conversion applies the current zone's rules to
// the date; its Ex form aborts the process under Wine 8.
int32_t LOCAL_STAMP_TO_FILETIME(const SYSTEMTIME &local, FILETIME &utc)
{
    SYSTEMTIME universal = {};
    if (!TzSpecificLocalTimeToSystemTime(nullptr, &local, &universal)) return 0;
    return SystemTimeToFileTime(&universal, &utc) ? 1 : 0;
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
    for (const std::string &path : paths) STAMP_FILE(path, setCreated);

    if (!LOAD_COLLECTION((int32_t)SendDlgItemMessageA(g_hDlg, IDC_COLLECTIONS, LB_GETCURSEL, 0, 0)))
        REBUILD_ROWS(paths);
}

int32_t STAMP_FILE(const std::string &path, int32_t setCreated)
{
    std::string trimmed = TRIM_BLANKS(path);
    if (!trimmed.empty() && !FILE_IS_THERE(trimmed)) return 0;

    HANDLE file = CreateFileA(path.c_str(), GENERIC_READ | GENERIC_WRITE, 0, nullptr, OPEN_EXISTING,
                              FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file != INVALID_HANDLE_VALUE) {
        FILETIME stamp = {}, unchanged = {0, 0};
        // A stamp that cannot be converted would leave the file as it was
        // while passing for a success: it is reported like a refused one.
        BOOL set = LOCAL_STAMP_TO_FILETIME(PICKER_STAMP(), stamp) &&
                   SetFileTime(file, setCreated == 1 ? &stamp : &unchanged, &unchanged, &stamp);
        CloseHandle(file);
        if (set) return set;
    }
    REPORT_UNSTAMPED(path);
    return 0;
}
