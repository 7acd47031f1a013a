// The command line's commands: /list, /stamp, /check, /restore and /?. Each
// reads the settings file, does its one job without a window or a message
// box, prints one line per file that failed or differs on standard error and
// a closing summary on standard output, and returns the exit code.
#include "ui.h"
#include "cmdline.h"
#include "filelist.h"
#include "filerow_win.h"
#include "localtime_win.h"
#include "numtext.h"
#include "readonly.h"
#include "restore.h"
#include "stamp.h"
#include "stampchoice.h"
#include "winhelp_win.h"
#include <vector>

namespace {

// A file time as local "YYYY-MM-DD HH:MM:SS", converted as the rows'
// modified text converts it.
std::string LOCAL_TEXT(const FILETIME &ft) { return LOCAL_TIME_TEXT(ft, LOCAL_TEXT_PLAIN); }

// `why` is in UTF-8: it may quote the arguments.
int32_t BAD_COMMAND(const std::string &why)
{
    PRINT_ERR_UTF8("zelvan: " + why);
    PRINT_ERR("");
    PRINT_ERR(USAGE_TEXT());
    return EXIT_BAD_COMMAND;
}

// A missing settings file counts as one that cannot be read: a script run
// beside a copy of the program without its collections should say so, not
// that the collection is unknown.
bool LOAD_SETTINGS(IniFile &ini)
{
    if (INI_LOAD(ini, g_settingsPath)) return true;
    bool there = GetFileAttributesA(g_settingsPath) != INVALID_FILE_ATTRIBUTES;
    PRINT_ERR(std::string("zelvan: the settings file ") + g_settingsPath +
              (there ? " cannot be read" : " does not exist"));
    return false;
}

std::string UTF8_OF(const std::wstring &w) { return NARROW_TEXT(CP_UTF8, w); }

// The files of a collection exactly as the window lists them: a name the
// code page cannot hold is used by its short name, or left out and named
// (never as a pattern of "?"); every path is looked up by its directory
// entry, with one read of each folder that holds enough of them, so that
// the name takes the file's own letter case and a wildcard names the first
// file it matches. rows[i] is what c.files' path i found; a path that finds
// no file is missing. Returns the number of files left out.
int64_t RESOLVE_FILES(CliCollection &c, std::vector<PathRow> &rows, std::vector<std::string> &missing)
{
    SlotRecord &rec = c.files;
    std::vector<std::wstring> lost;
    RESOLVE_LOST_PATHS(rec, lost);
    for (const std::wstring &path : lost)
        PRINT_ERR_UTF8("left out, its name cannot be held by this system's code page and it has no short name that "
                       "can: " + UTF8_OF(path));
    rows = ROWS_OF_PATHS(rec.folders, rec.names, false);
    for (size_t i = 0; i < rows.size(); i++)
        if (!rows[i].found) missing.push_back(rec.folders[i] + rec.names[i]);
    // A Linux or relative path names no file here: named, and counted as a
    // file that could not be found or changed, so a script does not go on.
    for (const std::string &entry : rec.unusable) PRINT_ERR("not a Windows path: " + entry);
    return (int64_t)(lost.size() + rec.unusable.size());
}

// The path of a found file, in its entry's own letter case. A run joins it
// only where it needs it: /check over 100,000 files that carry the stamp
// needs none.
std::string FOUND_PATH(const SlotRecord &rec, const std::vector<PathRow> &rows, size_t i)
{
    return rec.folders[i] + rows[i].name;
}

// The collection's file entries, those that are no Windows path included.
int64_t ENTRY_COUNT(const CliCollection &c)
{
    return (int64_t)(c.pathCount + c.files.unusable.size());
}

// A file time carries the stamp as "Select the files changed since the
// stamp" compares: the same second, or within 2 seconds where the file
// system keeps 2-second times. The volume is asked only about a time that
// misses the second by less than that, the one case its answer changes.
bool TIME_CARRIES_STAMP(const std::string &folder, const std::string &name, const FILETIME &ft, uint64_t stamp)
{
    uint64_t t = FILETIME_TICKS(ft);
    if (MATCHES_STAMP(t, stamp, false)) return true;
    return MATCHES_STAMP(t, stamp, true) && IS_TWO_SECOND_VOLUME(folder + name);
}

// The stamp of a run: the collection's (or the one given), or, for a section
// without a date, the current time as the window would show it.
SYSTEMTIME RUN_STAMP_TIME(const CliCollection &c)
{
    SYSTEMTIME local = STAMP_SYSTEMTIME(c.time);
    if (!c.hasTime) GetLocalTime(&local);
    local.wMilliseconds = 0;
    local.wDayOfWeek = 0;
    return local;
}

// Whether a stamp could open the file as it does: for reading and writing,
// shared with nobody. A dry run changes nothing, so it only tries the open;
// a read-only file that /force would stamp is tried for reading alone, which
// still finds a file that another program holds.
bool OPENS_FOR_STAMPING(const std::string &path, bool readOnlyForced)
{
    DWORD access = readOnlyForced ? GENERIC_READ : GENERIC_READ | GENERIC_WRITE;
    HANDLE file = OPEN_EXCLUSIVE(path, access);
    if (file == INVALID_HANDLE_VALUE) return false;
    CloseHandle(file);
    return true;
}

void REPORT_REFUSED(const std::string &path)
{
    PRINT_ERR("Could not set date and time to " + path);
}

void REPORT_MARK_LEFT(const std::string &path)
{
    PRINT_ERR("Could not put the read-only mark back on " + path);
}

std::wstring WIDE_OF_UTF8(const std::string &s) { return WIDE_TEXT(CP_UTF8, s); }

typedef int(WINAPI *NormalizeProc)(int form, LPCWSTR source, int sourceLength, LPWSTR target, int targetLength);

// The composed normal form (NFC): "é" typed as one character or as "e" and
// a combining accent is one name. The call is in kernel32 from Windows 8
// on, in normaliz.dll (part of the system) on Windows 7.
std::wstring COMPOSED(const std::wstring &w)
{
    static NormalizeProc normalize = [] {
        FARPROC p = GetProcAddress(GetModuleHandleA("kernel32.dll"), "NormalizeString");
        if (!p) {
            HMODULE lib = LoadLibraryA("normaliz.dll");
            if (lib) p = GetProcAddress(lib, "NormalizeString");
        }
        return (NormalizeProc)(void *)p;
    }();
    if (!normalize || w.empty()) return w;
    constexpr int NFC = 1;   // NormalizationC
    int n = normalize(NFC, w.data(), (int)w.size(), nullptr, 0);
    for (int tries = 0; n > 0 && tries < 4; tries++) {
        std::wstring out((size_t)n, L'\0');
        int m = normalize(NFC, w.data(), (int)w.size(), &out[0], n);
        if (m > 0) return out.substr(0, (size_t)m);
        if (GetLastError() != ERROR_INSUFFICIENT_BUFFER) break;
        n = -m;   // the estimate was short: the call says how much more it needs
    }
    return w;
}

// Letter case aside in every script ("größe" names Größe), as the system
// compares names that differ only in case, and normal forms aside.
bool SAME_NAME_ANY_SCRIPT(const std::string &a, const std::string &b)
{
    std::wstring wa = COMPOSED(WIDE_OF_UTF8(a)), wb = COMPOSED(WIDE_OF_UTF8(b));
    return CompareStringOrdinal(wa.c_str(), (int)wa.size(), wb.c_str(), (int)wb.size(), TRUE) == CSTR_EQUAL;
}

// Reads the settings file and resolves the argument to a saved collection;
// 0 and the exit code set when the file cannot be read or names none.
int REQUESTED_SLOT(IniFile &ini, const CliRequest &request, int32_t &exitCode)
{
    if (!LOAD_SETTINGS(ini)) {
        exitCode = EXIT_UNREADABLE;
        return 0;
    }
    std::string error;
    int slot = RESOLVE_COLLECTION(ini, request.collection, error, SAME_NAME_ANY_SCRIPT);
    if (!slot) exitCode = BAD_COMMAND(error);
    return slot;
}

// The folder the program was started in (UTF-8), before it moved into its
// own: a relative path given on the command line is relative to it.
std::string g_callerFolder;

// A path given on the command line as a full path, in UTF-8.
std::string FROM_CALLER_FOLDER(const std::string &given)
{
    std::string path = given;
    bool hasDrive = given.size() >= 2 && given[1] == ':';
    bool unc = given.size() >= 2 && given[0] == '\\' && given[1] == '\\';
    if (!hasDrive && !unc && !g_callerFolder.empty()) {
        if (!given.empty() && given[0] == '\\') path = g_callerFolder.substr(0, 2) + given;   // the caller's drive
        else path = g_callerFolder + (g_callerFolder.back() == '\\' ? "" : "\\") + given;
    }
    std::wstring wide = WIDE_OF_UTF8(path);
    DWORD n = GetFullPathNameW(wide.c_str(), 0, nullptr, nullptr);
    if (n == 0) return path;
    std::wstring full(n, L'\0');
    n = GetFullPathNameW(wide.c_str(), n, &full[0], nullptr);
    if (n == 0 || n >= full.size()) return path;
    full.resize(n);
    return UTF8_OF(full);
}

// The last-write time of the file or folder given with /like (read wide:
// the argument may hold any character); 0 and the exit code set when it is
// missing or cannot be read.
bool REFERENCE_TIME(const std::string &given, FILETIME &stamp, int32_t &exitCode)
{
    std::string path = FROM_CALLER_FOLDER(given);
    bool pattern = path.find_first_of("*?") != std::string::npos;
    WIN32_FILE_ATTRIBUTE_DATA data = {};
    if (!pattern && GetFileAttributesExW(WIDE_OF_UTF8(path).c_str(), GetFileExInfoStandard, &data)) {
        stamp = data.ftLastWriteTime;
        return true;
    }
    DWORD error = GetLastError();
    bool missing = pattern || error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND || error == ERROR_INVALID_NAME;
    exitCode = BAD_COMMAND("the file given with /like, " + path + (missing ? ", does not exist" : ", cannot be read"));
    return false;
}

// The stamp of a run as a file time. A saved date that is no real date
// (month 0, 30 February: a settings file edited by hand) is refused rather
// than stamped as whatever the system makes of it; a time given with /at
// that has no file time is a bad command line.
bool RUN_STAMP_FILETIME(const CliRequest &request, const CliCollection &c, FILETIME &stamp, int32_t &exitCode)
{
    if (request.hasEpoch) {
        stamp = TICKS_TO_FILETIME(request.epochTicks);
        return true;
    }
    if (request.hasLike) return REFERENCE_TIME(request.like, stamp, exitCode);
    SYSTEMTIME local = STAMP_SYSTEMTIME(c.time);
    local.wMilliseconds = 0;
    if (IS_REAL_STAMP_TIME(c.time) && LOCAL_STAMP_TO_FILETIME(local, stamp)) return true;
    if (request.hasAt) {
        exitCode = BAD_COMMAND("the time " + STAMP_TEXT(c.time) + " given with /at has no file time here");
    } else {
        PRINT_ERR("zelvan: the date and time saved for collection " + PLAIN_FORM(c.slot) + ", " + STAMP_TEXT(c.time) +
                  ", is not a real date and time; give one with /at");
        exitCode = EXIT_UNREADABLE;
    }
    return false;
}

// The stamp as the summaries name it: the local date and time given or
// saved, or the instant in UTC that @SECONDS or /like gave.
std::string RUN_STAMP_TEXT(const CliRequest &request, const CliCollection &c, const FILETIME &stamp)
{
    return request.hasEpoch || request.hasLike ? UTC_STAMP_TEXT(FILETIME_TICKS(stamp)) : STAMP_TEXT(c.time);
}

// A time that carries the stamp, or, clamped, one at or before it.
bool TIME_IS_STAMPED(const std::string &folder, const std::string &name, const FILETIME &ft, uint64_t stamp,
                     bool clamp)
{
    return (clamp && FILETIME_TICKS(ft) <= stamp) || TIME_CARRIES_STAMP(folder, name, ft, stamp);
}

int32_t RUN_LIST()
{
    IniFile ini;
    if (!LOAD_SETTINGS(ini)) return EXIT_UNREADABLE;
    for (int n = 1; n <= SLOT_COUNT; n++)
        if (SLOT_IS_SAVED(ini, n)) PRINT_OUT_UTF8(LIST_LINE(ini, n));
    // A collection written under another section name is no slot's: said,
    // and the section is left in the file as it is.
    for (const std::string &name : MISNAMED_SECTIONS(ini))
        PRINT_ERR_UTF8("not a collection: [" + name + "] (its section must be named [Collection 1] to [Collection 50])");
    return EXIT_DONE;
}

int32_t RUN_CHECK(const CliRequest &request)
{
    IniFile ini;
    int32_t code = EXIT_DONE;
    int slot = REQUESTED_SLOT(ini, request, code);
    if (!slot) return code;
    CliCollection c = COLLECTION_FOR_REQUEST(ini, slot, request);
    if (!c.hasTime) return BAD_COMMAND("collection " + PLAIN_FORM(slot) + " has no saved date and time; give one with /at");

    FILETIME stampFt = {};
    if (!RUN_STAMP_FILETIME(request, c, stampFt, code)) return code;
    uint64_t stamp = FILETIME_TICKS(stampFt);

    std::vector<PathRow> rows;
    std::vector<std::string> missing;
    int64_t leftOut = RESOLVE_FILES(c, rows, missing);
    int64_t differing = 0;
    for (size_t i = 0; i < rows.size(); i++) {
        const PathRow &f = rows[i];
        if (!f.found) continue;
        const std::string &folder = c.files.folders[i];
        bool modifiedOk = TIME_IS_STAMPED(folder, f.name, f.written, stamp, request.clamp);
        bool createdOk = c.setCreated != 1 || TIME_IS_STAMPED(folder, f.name, f.created, stamp, request.clamp);
        if (modifiedOk && createdOk) continue;
        differing++;
        std::string why = "modified " + LOCAL_TEXT(f.written);
        if (c.setCreated == 1) why += ", created " + LOCAL_TEXT(f.created);
        PRINT_ERR("differs: " + FOUND_PATH(c.files, rows, i) + " (" + why + ")");
    }
    for (const std::string &path : missing) PRINT_ERR("missing: " + path);
    // A file left out could not be checked: it counts as missing.
    int64_t notThere = (int64_t)missing.size() + leftOut;
    PRINT_OUT(CHECK_SUMMARY(differing, ENTRY_COUNT(c), notThere, RUN_STAMP_TEXT(request, c, stampFt)));
    return differing || notThere ? EXIT_SOME_FAILED : EXIT_DONE;
}

// What a stamp would do to each file, without touching one: the files whose
// times would change on standard output, those it could not open on
// standard error.
int32_t DRY_RUN(const CliRequest &request, const CliCollection &c, const std::vector<PathRow> &rows,
                int64_t missing, int64_t leftOut, const FILETIME &stampFt)
{
    int64_t refused = leftOut, kept = 0, found = 0;
    uint64_t stamp = FILETIME_TICKS(stampFt);
    std::string to = request.hasEpoch || request.hasLike ? LOCAL_TEXT(stampFt) : STAMP_TEXT(c.time);
    for (size_t i = 0; i < rows.size(); i++) {
        const PathRow &f = rows[i];
        if (!f.found) continue;
        found++;
        const std::string &folder = c.files.folders[i];
        std::string path = FOUND_PATH(c.files, rows, i);
        TimesChosen chosen = CHOOSE_TIMES(FILETIME_TICKS(f.written), FILETIME_TICKS(f.created), stamp,
                                           c.setCreated == 1, request.clamp);
        // As the stamp does, a clamped file with nothing to set is not opened.
        if (!chosen.write && !chosen.creation) {
            kept++;
            continue;
        }
        if (!OPENS_FOR_STAMPING(path, request.force && (f.attributes & FILE_ATTRIBUTE_READONLY) &&
                                          !(f.attributes & FILE_ATTRIBUTE_DIRECTORY))) {
            refused++;
            REPORT_REFUSED(path);
            continue;
        }
        std::string change;
        if (chosen.write && !TIME_CARRIES_STAMP(folder, f.name, f.written, stamp))
            change = "modified " + LOCAL_TEXT(f.written) + " -> " + to;
        if (chosen.creation && !TIME_CARRIES_STAMP(folder, f.name, f.created, stamp))
            change += (change.empty() ? "" : ", ") + std::string("created ") + LOCAL_TEXT(f.created) + " -> " + to;
        if (!change.empty()) PRINT_OUT("would change: " + path + " (" + change + ")");
    }
    PRINT_OUT(STAMP_SUMMARY(found + leftOut - refused - kept, ENTRY_COUNT(c), refused, 0,
                            missing, true, kept));
    return refused || missing ? EXIT_SOME_FAILED : EXIT_DONE;
}

// Another copy stamping or restoring the collection is waited for, as long
// as this says on standard error; then the run gives up and changes nothing.
constexpr int COLLECTION_WAIT_SECONDS = 30;

CollectionLock LOCK_FOR_RUN(const std::string &restorePath, int slot, bool *waited = nullptr)
{
    std::string what = "zelvan: collection " + PLAIN_FORM(slot);
    bool told = false;
    CollectionLock lock = LOCK_COLLECTION(restorePath, slot - 1, COLLECTION_WAIT_SECONDS * 1000, [&] {
        if (!told)
            PRINT_ERR(what + " is being stamped or restored by another copy of the program; waiting up to " +
                      PLAIN_FORM(COLLECTION_WAIT_SECONDS) + " s");
        told = true;
    });
    if (!lock)
        PRINT_ERR(what + " is still being stamped or restored by another copy of the program after " +
                  PLAIN_FORM(COLLECTION_WAIT_SECONDS) + " s; nothing was done");
    if (waited) *waited = told;
    return lock;
}

int32_t RUN_STAMP(const CliRequest &request)
{
    IniFile ini;
    int32_t code = EXIT_DONE;
    int slot = REQUESTED_SLOT(ini, request, code);
    if (!slot) return code;
    CliCollection c = COLLECTION_FOR_REQUEST(ini, slot, request);
    if (!request.hasEpoch && !request.hasLike) {
        SYSTEMTIME local = RUN_STAMP_TIME(c);
        c.time.year = local.wYear; c.time.month = local.wMonth; c.time.day = local.wDay;
        c.time.hour = local.wHour; c.time.minute = local.wMinute; c.time.second = local.wSecond;
    }
    FILETIME stampFt = {};
    if (!RUN_STAMP_FILETIME(request, c, stampFt, code)) return code;
    if (!STAMP_CAN_BE_SET(stampFt)) {
        PRINT_ERR(std::string("zelvan: ") + UNSETTABLE_STAMP_TEXT);
        return request.hasAt || request.hasEpoch || request.hasLike ? EXIT_BAD_COMMAND : EXIT_UNREADABLE;
    }

    std::vector<PathRow> rows;
    std::vector<std::string> missing;
    int64_t leftOut = RESOLVE_FILES(c, rows, missing);
    for (const std::string &path : missing) PRINT_ERR("missing: " + path);
    if (request.dryRun) return DRY_RUN(request, c, rows, (int64_t)missing.size(), leftOut, stampFt);
    std::vector<std::string> found;
    std::vector<FileTimesNow> timesNow;
    found.reserve(rows.size() - missing.size());
    timesNow.reserve(rows.size() - missing.size());
    for (size_t i = 0; i < rows.size(); i++) {
        if (!rows[i].found) continue;
        found.push_back(FOUND_PATH(c.files, rows, i));
        timesNow.push_back(FileTimesNow{rows[i].created, rows[i].written});
    }

    StampTotals totals = {};
    // As in the window, a collection with no file on disk stamps nothing,
    // and so keeps the restore point of its last real stamp.
    if (!found.empty()) {
        std::string restorePath = RESTORE_FILE_PATH(g_settingsPath);
        StampCallbacks callbacks;
        RestorePoint taken{};
        bool waited = false;   // for the lock, below
        callbacks.beforeFirst = [&](const std::vector<std::string> &paths) {
            // The times of the folder read are the files' times now, unless
            // another copy stamped or restored them while this one waited.
            if (WRITE_RESTORE_POINT(restorePath, slot - 1, paths, stampFt, c.setCreated, &taken,
                                    waited ? nullptr : &timesNow))
                return true;
            PRINT_ERR("zelvan: the restore point cannot be written to " + restorePath + "; nothing was stamped");
            return false;
        };
        callbacks.refused = [](size_t, const std::string &path, SYSTEMTIME &) { REPORT_REFUSED(path); };
        callbacks.setOther = [](size_t, const std::string &path, const FILETIME &held) {
            PRINT_ERR(path + " was stamped as " + LOCAL_TEXT(held));
        };
        callbacks.markLeft = [](size_t, const std::string &path) { REPORT_MARK_LEFT(path); };
        StampRules rules;
        rules.clamp = request.clamp;
        rules.force = request.force;
        std::vector<StampReadBack> after(found.size());
        callbacks.readBack = [&after](size_t i, const StampReadBack &times) { after[i] = times; };
        CollectionLock lock = LOCK_FOR_RUN(restorePath, slot, &waited);
        if (!lock) return EXIT_UNREADABLE;
        rules.foundJustNow = !waited;
        totals = STAMP_FILES_AT(found, stampFt, c.setCreated, rules, callbacks);
        if (totals.started) RECORD_TIMES_AFTER_STAMP(restorePath, taken, found, after);
        UNLOCK_COLLECTION(lock);
        if (!totals.started) return EXIT_UNREADABLE;
    }
    int64_t gone = (int64_t)(missing.size() + totals.missing);
    // A file left out could not be changed.
    int64_t refused = (int64_t)totals.refused + leftOut;
    PRINT_OUT(STAMP_SUMMARY((int64_t)(totals.set + totals.setOther), ENTRY_COUNT(c), refused,
                            (int64_t)totals.setOther, gone, false, (int64_t)totals.kept));
    return refused || totals.setOther || totals.markLeft || gone ? EXIT_SOME_FAILED : EXIT_DONE;
}

void REPORT_RESTORE_EVENT(const RestoreEvent &e, const std::string &restorePath)
{
    switch (e.outcome) {
    case RESTORE_DONE:
    case RESTORE_ALREADY_OLD: break;
    case RESTORE_CHANGED:     PRINT_ERR("changed since the stamp; left as it is: " + e.path); break;
    case RESTORE_MISSING:     PRINT_ERR("missing: " + e.path); break;
    case RESTORE_REFUSED:     REPORT_REFUSED(e.path); break;
    case RESTORE_DAMAGED:     PRINT_ERR("damaged entry in " + restorePath + ": " + e.detail); break;
    }
    if (e.markLeft) REPORT_MARK_LEFT(e.path);
}

int32_t RUN_RESTORE(const CliRequest &request)
{
    // The restore file alone says what to put back: a slot number needs no
    // settings file (the window restores a slot whatever its section holds);
    // a name is looked up there.
    int32_t code = EXIT_DONE;
    int slot = SLOT_NUMBER(request.collection);
    if (!slot) {
        IniFile ini;
        slot = REQUESTED_SLOT(ini, request, code);
        if (!slot) return code;
    }

    std::string restorePath = RESTORE_FILE_PATH(g_settingsPath);
    RestoreTotals totals = {};
    CollectionLock lock = LOCK_FOR_RUN(restorePath, slot);
    if (!lock) return EXIT_UNREADABLE;
    int32_t result = RESTORE_COLLECTION_TIMES(
        restorePath, slot - 1, [&](const RestoreEvent &e) { REPORT_RESTORE_EVENT(e, restorePath); }, totals,
        request.force);
    UNLOCK_COLLECTION(lock);
    if (result == RESTORE_UNREADABLE) {
        PRINT_ERR("zelvan: the restore file " + restorePath + " cannot be read");
        return EXIT_UNREADABLE;
    }
    if (result == RESTORE_NO_POINT) {
        PRINT_ERR("zelvan: collection " + PLAIN_FORM(slot) + " has no restore point in " + restorePath);
        return EXIT_UNREADABLE;
    }
    PRINT_OUT(RESTORE_SUMMARY((int64_t)(totals.done + totals.alreadyOld), (int64_t)totals.entries, (int64_t)totals.changed,
                              (int64_t)totals.refused, (int64_t)totals.missing, (int64_t)totals.damaged));
    return result == RESTORE_ALL_BACK ? EXIT_DONE : EXIT_SOME_FAILED;
}

} // namespace

void REMEMBER_CALLER_FOLDER()
{
    DWORD n = GetCurrentDirectoryW(0, nullptr);
    if (n == 0) return;
    std::wstring folder(n, L'\0');
    n = GetCurrentDirectoryW((DWORD)folder.size(), &folder[0]);
    if (n == 0 || n >= folder.size()) return;
    folder.resize(n);
    g_callerFolder = UTF8_OF(folder);
}

std::string COMMAND_LINE_ARGUMENTS()
{
    // The program's name first, by the C runtime's rule: in quotes up to
    // the closing quote, else up to the first blank or tab.
    const wchar_t *p = GetCommandLineW();
    if (!p) return std::string();
    if (*p == L'"') {
        p++;
        while (*p && *p != L'"') p++;
        if (*p) p++;
    } else {
        while (*p && *p != L' ' && *p != L'\t') p++;
    }
    while (*p == L' ' || *p == L'\t') p++;
    return UTF8_OF(p);
}

int32_t RUN_COMMAND_LINE(const std::string &arguments)
{
    CliRequest request = PARSE_COMMAND_LINE(SPLIT_COMMAND_LINE(arguments));
    if (request.action == CLI_WINDOW) return -1;
    // No system box for a drive without a disk: a script must not hang on it.
    SetErrorMode(SEM_FAILCRITICALERRORS | SEM_NOOPENFILEERRORBOX);
    OPEN_CONSOLE_OUTPUT();
    switch (request.action) {
    case CLI_HELP:    PRINT_OUT(USAGE_TEXT());       return EXIT_DONE;
    case CLI_LIST:    return RUN_LIST();
    case CLI_STAMP:   return RUN_STAMP(request);
    case CLI_CHECK:   return RUN_CHECK(request);
    case CLI_RESTORE: return RUN_RESTORE(request);
    default:          return BAD_COMMAND(request.error);
    }
}

std::string FULL_PATH_FROM_CALLER(const std::string &given) { return FROM_CALLER_FOLDER(given); }
