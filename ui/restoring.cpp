// Restore points in the main window: the restore point taken before a stamp
// (with the question when it cannot be written), the file list's context
// menu, Restore with its question and its boxes, and selecting the rows
// whose files have changed since the stamp the pickers show.
#include "ui.h"
#include "restore.h"
#include "stamp.h"
#include "filelist.h"
#include "filerow_win.h"
#include "listtext.h"
#include "localtime_win.h"
#include "winhelp_win.h"
#include <vector>

namespace {

std::string RESTORE_FILE() { return RESTORE_FILE_PATH(g_settingsPath); }

int32_t SELECTED_ENTRY() { return (int32_t)SendDlgItemMessageA(g_hDlg, IDC_COLLECTIONS, LB_GETCURSEL, 0, 0); }

// A file time as the boxes show it: the user's short date and 24-hour time
// with seconds, by the zone's rules for that date (as the rows show times).
std::string LOCAL_TEXT(uint64_t ticks) { return LOCAL_TIME_TEXT(TICKS_TO_FILETIME(ticks), LOCAL_TEXT_BOX); }

// The rows built again from the disk in their order, as a load builds them,
// so that they show the times put back; edits not yet saved stay as they
// are. A file gone since drops out, so no selection is kept: row numbers
// would point at other files.
void RELOAD_ROWS() { REBUILD_ROWS_OF_PATHS(ROW_PATHS()); }

// "heading:" and the lines, twenty at most, then a count.
void ADD_PART(std::string &text, const std::string &heading, const std::vector<std::string> &lines)
{
    if (lines.empty()) return;
    if (!text.empty()) text += "\n\n";
    text += heading + ":";
    text += LISTED_LINES(lines);
}

void REPORT_UNRESTORED(const std::string &path)
{
    MessageBoxA(g_hDlg, ("Could not set date and time to " + path).c_str(), "File is active!", MB_OK | MB_ICONEXCLAMATION);
}

bool ASK_TO_RESTORE(const RestoreRead &r)
{
    FORGET_TIME_ZONE();
    std::string text = "Restore the times that " + std::to_string(r.point.entries.size()) +
                       " file(s) had before the stamp of " + LOCAL_TEXT(r.point.stamp) + ", made on " +
                       LOCAL_TEXT(r.point.taken) + "?";
    return MessageBoxA(g_hDlg, text.c_str(), MESSAGE_TITLE, MB_YESNO | MB_ICONQUESTION) == IDYES;
}

void SET_ROW_SELECTED(int32_t row, bool on)
{
    LVITEMA item = {};
    item.stateMask = LVIS_SELECTED;
    item.state = on ? LVIS_SELECTED : 0;
    SendMessageA(g_hFileList, LVM_SETITEMSTATE, (WPARAM)row, (LPARAM)&item);
}

POINT MENU_PLACE(HWND list, LPARAM where)
{
    POINT at = {(short)LOWORD(where), (short)HIWORD(where)};
    if (where != (LPARAM)-1) return at;
    // From the keyboard: beside the focused row, or the list's corner.
    RECT r = {};
    int row = (int)SendMessageA(list, LVM_GETNEXTITEM, (WPARAM)-1, LVNI_FOCUSED);
    r.left = LVIR_BOUNDS;
    if (row < 0 || !SendMessageA(list, LVM_GETITEMRECT, (WPARAM)row, (LPARAM)&r)) SetRect(&r, 0, 0, 0, 0);
    at.x = r.left + 8;
    at.y = r.bottom;
    ClientToScreen(list, &at);
    return at;
}

} // namespace

bool TAKE_RESTORE_POINT(const std::vector<std::string> &paths, const SYSTEMTIME &local, int32_t setCreated,
                        RestorePoint &taken)
{
    taken = RestorePoint{};
    FILETIME stamp = {};
    // A stamp that cannot be converted touches no file: nothing to keep.
    if (!LOCAL_STAMP_TO_FILETIME(local, stamp)) return true;
    std::string file = RESTORE_FILE();
    if (WRITE_RESTORE_POINT(file, SELECTED_ENTRY(), paths, stamp, setCreated, &taken)) return true;
    std::string text = "The restore point could not be written to " + file +
                       ", so the times these files have now could not be kept for Restore.\n\n"
                       "Stamp the files anyway, without a restore point?";
    return MessageBoxA(g_hDlg, text.c_str(), MESSAGE_TITLE, MB_YESNO | MB_ICONEXCLAMATION | MB_DEFBUTTON2) == IDYES;
}

CollectionLock LOCK_COLLECTION_ON_SHOW()
{
    bool waited = false;
    CollectionLock lock = LOCK_COLLECTION(RESTORE_FILE(), SELECTED_ENTRY(), INI_WAIT_FOREVER, [&waited] {
        if (!waited)
            SetDlgItemTextA(g_hDlg, IDC_SUMMARY,
                            "Waiting for another copy of the program to finish stamping or restoring this collection...");
        waited = true;
        LET_MESSAGES_THROUGH();
    });
    if (waited) UPDATE_CONTROLS();
    return lock;
}

int32_t HAS_RESTORE_POINT(int32_t index)
{
    RestoreRead r;
    READ_RESTORE_POINT(RESTORE_FILE(), index, r);
    return r.found ? 1 : 0;
}

void RESTORE_COLLECTION_ON_SHOW()
{
    int32_t entry = SELECTED_ENTRY();
    if (entry == LB_ERR) return;
    std::string file = RESTORE_FILE();
    RestoreRead r;
    if (!READ_RESTORE_POINT(file, entry, r)) {
        MessageBoxA(g_hDlg, ("The restore file " + file + " cannot be read; no time was restored.").c_str(),
                    MESSAGE_TITLE, MB_OK | MB_ICONEXCLAMATION);
        return;
    }
    if (!r.found || !ASK_TO_RESTORE(r)) return;

    BEGIN_BUSY();
    CollectionLock lock = LOCK_COLLECTION_ON_SHOW();
    std::vector<std::string> changed, missing, damaged;
    RestoreTotals totals;
    RESTORE_COLLECTION_TIMES(file, entry, [&](const RestoreEvent &e) {
        switch (e.outcome) {
        case RESTORE_CHANGED: changed.push_back(e.path);                                 break;
        case RESTORE_MISSING: missing.push_back(e.path);                                 break;
        case RESTORE_REFUSED: REPORT_UNRESTORED(e.path);                                 break;
        case RESTORE_DAMAGED: damaged.push_back(e.path.empty() ? e.detail : e.path + ": " + e.detail); break;
        default:                                                                         break;
        }
    }, totals);
    UNLOCK_COLLECTION(lock);

    std::string text;
    ADD_PART(text, "Changed since the stamp; left as it is", changed);
    ADD_PART(text, "Not found", missing);
    ADD_PART(text, "The restore file " + file + " is damaged; these entries were left alone", damaged);
    if (!text.empty()) MessageBoxA(g_hDlg, text.c_str(), MESSAGE_TITLE, MB_OK | MB_ICONINFORMATION);
    RELOAD_ROWS();
    END_BUSY();
}

void SELECT_CHANGED_SINCE_STAMP()
{
    FILETIME stamp = {};
    if (!LOCAL_STAMP_TO_FILETIME(PICKER_STAMP(), stamp)) return;
    bool creationToo = SendDlgItemMessageA(g_hDlg, IDC_SET_CREATED, BM_GETCHECK, 0, 0) == BST_CHECKED;
    SET_ROW_SELECTED(-1, false);
    FatFolders fatFolders;
    int32_t first = -1;
    for (int32_t i = 0; i < g_fileCount; i++) {
        std::string path = ROW_PATH(g_fileRows[(size_t)i]);
        WIN32_FILE_ATTRIBUTE_DATA data;
        bool differs = true;   // a file no longer there differs from any stamp
        if (GetFileAttributesExA(path.c_str(), GetFileExInfoStandard, &data)) {
            bool fat = IS_TWO_SECOND_FOLDER(fatFolders, path);
            differs = !MATCHES_STAMP(FILETIME_TICKS(data.ftLastWriteTime), FILETIME_TICKS(stamp), fat) ||
                      (creationToo && !MATCHES_STAMP(FILETIME_TICKS(data.ftCreationTime), FILETIME_TICKS(stamp), fat));
        }
        if (!differs) continue;
        SET_ROW_SELECTED(i, true);
        if (first < 0) first = i;
    }
    if (first >= 0) SendMessageA(g_hFileList, LVM_ENSUREVISIBLE, (WPARAM)first, FALSE);
    UPDATE_CONTROLS();
}

void SHOW_FILE_LIST_MENU(HWND list, LPARAM where)
{
    // No menu opens while a load or a stamp is under way; its commands go
    // through the window's command filter like every other.
    if (!IsWindowEnabled(list) || IS_BUSY()) return;
    int32_t entry = SELECTED_ENTRY();
    HMENU menu = CreatePopupMenu();
    UINT restoreState = entry != LB_ERR && HAS_RESTORE_POINT(entry) ? MF_ENABLED : MF_GRAYED;
    // The wide call keeps the ellipsis one character whatever the code page.
    AppendMenuW(menu, MF_STRING | restoreState, IDM_RESTORE_TIMES, L"Restore the times from before the last stamp\u2026");
    AppendMenuW(menu, MF_STRING | (entry != LB_ERR ? MF_ENABLED : MF_GRAYED), IDM_SELECT_CHANGED,
                L"Select the files changed since the stamp");
    AppendMenuW(menu, MF_SEPARATOR, 0, nullptr);
    AppendMenuW(menu, MF_STRING | (entry != LB_ERR ? MF_ENABLED : MF_GRAYED), IDM_ADD_FOLDER, L"Add a folder\u2026");
    POINT at = MENU_PLACE(list, where);
    // The chosen item is posted to the window as its WM_COMMAND.
    TrackPopupMenu(menu, TPM_RIGHTBUTTON, at.x, at.y, 0, g_hDlg, nullptr);
    DestroyMenu(menu);
}

int32_t FILE_LIST_MENU_MESSAGE(HWND list, UINT msg, WPARAM wp, LPARAM lp)
{
    if (msg == WM_CONTEXTMENU) {
        SHOW_FILE_LIST_MENU(list, lp);
        return 1;
    }
    // The menu key is taken here, down and up, so that the menu opens once
    // on its release: Wine's default handling opens none for it.
    if ((msg == WM_KEYDOWN || msg == WM_KEYUP) && wp == VK_APPS) {
        if (msg == WM_KEYUP) SHOW_FILE_LIST_MENU(list, (LPARAM)-1);
        return 1;
    }
    return 0;
}
