// The command line's commands: /list, /stamp, /check, /restore and /?. Each
// reads the settings file, does its one job without a window or a message
// box, prints one line per file that failed or differs on standard error and
// a closing summary on standard output, and returns the exit code.
#include "ui.h"
#include "cmdline.h"
#include "filelist.h"
#include "filerow_win.h"
#include "numtext.h"
#include "stamp.h"
#include <vector>

namespace {

uint64_t FILETIME_VALUE(const FILETIME &ft)
{
    return ((uint64_t)ft.dwHighDateTime << 32) | ft.dwLowDateTime;
}

SYSTEMTIME TO_SYSTEMTIME(const STAMP_TIME &t)
{
    SYSTEMTIME s = {};
    s.wYear = t.year; s.wMonth = t.month; s.wDay = t.day;
    s.wHour = t.hour; s.wMinute = t.minute; s.wSecond = t.second;
    return s;
}

// A file time as local "YYYY-MM-DD HH:MM:SS", under the zone's rules for
// that date, the way a stamp converted it.
std::string LOCAL_TEXT(const FILETIME &ft)
{
    SYSTEMTIME utc = {}, local = {};
    if (!FileTimeToSystemTime(&ft, &utc) || !SystemTimeToTzSpecificLocalTime(nullptr, &utc, &local)) return "?";
    STAMP_TIME t = {};
    t.year = local.wYear; t.month = local.wMonth; t.day = local.wDay;
    t.hour = local.wHour; t.minute = local.wMinute; t.second = local.wSecond;
    return STAMP_TEXT(t);
}

int32_t BAD_COMMAND(const std::string &why)
{
    PRINT_ERR("zelvan: " + why);
    PRINT_ERR("");
    PRINT_ERR(USAGE_TEXT());
    return EXIT_BAD_COMMAND;
}

// A missing settings file counts as one that cannot be read: a script run
// beside a copy of the program without its collections should say so, not
// that the collection is unknown.
bool LOAD_SETTINGS(INI_FILE &ini)
{
    if (INI_LOAD(ini, g_settingsPath)) return true;
    bool there = GetFileAttributesA(g_settingsPath) != INVALID_FILE_ATTRIBUTES;
    PRINT_ERR(std::string("zelvan: the settings file ") + g_settingsPath +
              (there ? " cannot be read" : " does not exist"));
    return false;
}

// The files of a collection as the window lists them: each stored path looked
// up by its directory entry, so that the name takes the file's own letter
// case and a wildcard names the first file it matches. A path that finds no
// file is missing.
void RESOLVE_FILES(const std::vector<std::string> &stored, std::vector<std::string> &found,
                   std::vector<std::string> &missing)
{
    RESET_FILE_LIST();
    for (const std::string &path : stored) {
        std::string folder, name;
        if (!SPLIT_AT_LAST_BACKSLASH(path, folder, name)) continue;
        int32_t before = g_fileCount;
        ADD_FILE_ROW(folder, name);
        if (g_fileCount > before) found.push_back(ROW_PATH(g_fileRows[(size_t)before]));
        else missing.push_back(path);
    }
    RESET_FILE_LIST();
}

// Whether the volume of a path keeps file times in 2-second steps (the FAT
// family); asked once per volume.
bool TWO_SECOND_VOLUME(const std::string &path)
{
    static std::string lastRoot;
    static bool lastAnswer;
    char root[MAX_PATH] = "";
    if (!GetVolumePathNameA(path.c_str(), root, sizeof root)) return false;
    if (lastRoot == root) return lastAnswer;
    char fs[MAX_PATH] = "";
    lastAnswer = GetVolumeInformationA(root, nullptr, 0, nullptr, nullptr, nullptr, fs, sizeof fs) &&
                 _strnicmp(fs, "FAT", 3) == 0;
    lastRoot = root;
    return lastAnswer;
}

// The volume is asked only about a time that misses the stamp's second by
// less than 2 seconds, the one case its answer changes.
bool TIME_CARRIES_STAMP(const std::string &path, const FILETIME &ft, uint64_t stamp)
{
    uint64_t t = FILETIME_VALUE(ft);
    if (CARRIES_STAMP(t, stamp, false)) return true;
    return CARRIES_STAMP(t, stamp, true) && TWO_SECOND_VOLUME(path);
}

// Resolves the argument to a saved collection; 0 and the exit code set when
// it names none.
int RESOLVED_SLOT(const INI_FILE &ini, const CLI_REQUEST &request, int32_t &exitCode)
{
    std::string error;
    int slot = RESOLVE_COLLECTION(ini, request.collection, error);
    if (!slot) exitCode = BAD_COMMAND(error);
    return slot;
}

int32_t RUN_LIST()
{
    INI_FILE ini;
    if (!LOAD_SETTINGS(ini)) return EXIT_UNREADABLE;
    for (int n = 1; n <= SLOT_COUNT; n++)
        if (SLOT_IS_SAVED(ini, n)) PRINT_OUT(LIST_LINE(ini, n));
    return EXIT_DONE;
}

int32_t RUN_CHECK(const CLI_REQUEST &request)
{
    INI_FILE ini;
    if (!LOAD_SETTINGS(ini)) return EXIT_UNREADABLE;
    int32_t code = EXIT_DONE;
    int slot = RESOLVED_SLOT(ini, request, code);
    if (!slot) return code;
    CLI_COLLECTION c = COLLECTION_FOR_REQUEST(ini, slot, request);
    if (!c.hasTime) return BAD_COMMAND("collection " + PLAIN_FORM(slot) + " has no saved date and time; give one with /at");

    FILETIME stampFt = {};
    if (!LOCAL_STAMP_TO_FILETIME(TO_SYSTEMTIME(c.time), stampFt))
        return BAD_COMMAND("the stamp " + STAMP_TEXT(c.time) + " is not a local time that exists here");
    uint64_t stamp = FILETIME_VALUE(stampFt);

    std::vector<std::string> found, missing;
    RESOLVE_FILES(c.paths, found, missing);
    int64_t differing = 0;
    for (const std::string &path : found) {
        WIN32_FILE_ATTRIBUTE_DATA data = {};
        if (!GetFileAttributesExA(path.c_str(), GetFileExInfoStandard, &data)) {
            missing.push_back(path);
            continue;
        }
        bool modifiedOk = TIME_CARRIES_STAMP(path, data.ftLastWriteTime, stamp);
        bool createdOk = c.setCreated != 1 || TIME_CARRIES_STAMP(path, data.ftCreationTime, stamp);
        if (modifiedOk && createdOk) continue;
        differing++;
        std::string why = "modified " + LOCAL_TEXT(data.ftLastWriteTime);
        if (c.setCreated == 1) why += ", created " + LOCAL_TEXT(data.ftCreationTime);
        PRINT_ERR("differs: " + path + " (" + why + ")");
    }
    for (const std::string &path : missing) PRINT_ERR("missing: " + path);
    PRINT_OUT(CHECK_SUMMARY(differing, (int64_t)c.paths.size(), (int64_t)missing.size(), STAMP_TEXT(c.time)));
    return differing || !missing.empty() ? EXIT_SOME_FAILED : EXIT_DONE;
}

int32_t RUN_STAMP(const CLI_REQUEST &request)
{
    INI_FILE ini;
    if (!LOAD_SETTINGS(ini)) return EXIT_UNREADABLE;
    int32_t code = EXIT_DONE;
    int slot = RESOLVED_SLOT(ini, request, code);
    if (!slot) return code;
    PRINT_ERR("zelvan: /stamp is not available yet");
    return EXIT_BAD_COMMAND;
}

int32_t RUN_RESTORE(const CLI_REQUEST &request)
{
    INI_FILE ini;
    if (!LOAD_SETTINGS(ini)) return EXIT_UNREADABLE;
    int32_t code = EXIT_DONE;
    int slot = RESOLVED_SLOT(ini, request, code);
    if (!slot) return code;
    PRINT_ERR("zelvan: /restore is not available yet");
    return EXIT_BAD_COMMAND;
}

} // namespace

int32_t RUN_COMMAND_LINE(const char *commandLine)
{
    CLI_REQUEST request = PARSE_COMMAND_LINE(SPLIT_COMMAND_LINE(commandLine ? commandLine : ""));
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
