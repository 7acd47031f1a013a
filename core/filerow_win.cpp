// Rows built from the directory entries on disk.
//
// A look-up of one exact path costs about 50 times what one entry of a
// folder read costs (measured under Wine; on a network share the gap is far
// larger), so ROWS_OF_PATHS reads each folder once and finds the listed
// names in a table. It gives a file's row from that read only where the read
// settles for certain what FindFirstFileA of the path would find; everything
// else is looked up on its own as ADD_FILE_ROW does.
#include "filerow_win.h"

#include <cstdint>
#include <cstring>
#include <new>
#include <unordered_map>
#include "filelist.h"
#include "localtime_win.h"
#include "textlimit.h"
#include "winhelp_win.h"

ROW_LOOKUP_COUNTS g_rowLookupCounts;
ROW_LOOKUP_RULE g_rowLookupRule = {256, 2, 24};

namespace {

// Folders whose read was given up in this run, with the number of listed
// files it was given up for. Under Wine the first call of a read costs about
// 1.4 us for every entry of the folder, however few are then read, so a
// folder found too big once is not read again for as few files (the reload
// after stamping, the same collection shown again); the look-ups one by one
// give the same rows, so a folder that has shrunk since costs only time.
std::unordered_map<std::string, size_t> g_givenUpFor;

uint64_t SIZE_OF(DWORD high, DWORD low) { return (uint64_t)low + ((uint64_t)high << 32); }

PATH_ROW FOUND_ENTRY(const char *name, const WIN32_FIND_DATAA &d)
{
    PATH_ROW r;
    r.found = true;
    r.name = name;
    r.attributes = d.dwFileAttributes;
    r.size = SIZE_OF(d.nFileSizeHigh, d.nFileSizeLow);
    r.created = d.ftCreationTime;
    r.written = d.ftLastWriteTime;
    return r;
}

// What FindFirstFileA of folder + name finds; not found when it finds nothing.
PATH_ROW LOOK_UP_ONE(const std::string &folder, const std::string &name)
{
    std::string path = CUT_TO_LIMIT(folder + name);
    WIN32_FIND_DATAA found;
    HANDLE search = FindFirstFileA(path.c_str(), &found);
    if (search == INVALID_HANDLE_VALUE) return PATH_ROW();
    FindClose(search);
    // A name the code page cannot hold comes back with "?" (no real name has
    // one): the row takes the file's short name, so that "?" is never shown,
    // stamped as a pattern or stored.
    const char *entryName = found.cFileName;
    if (strchr(entryName, '?')) {
        if (!found.cAlternateFileName[0] || strchr(found.cAlternateFileName, '?')) return PATH_ROW();
        entryName = found.cAlternateFileName;
    }
    return FOUND_ENTRY(entryName, found);
}

// Upper case of the ASCII letters only: the table is used only for names
// whose match does not depend on any other letter's case rules.
std::string KEY_OF(const std::string &name)
{
    std::string key(name);
    for (char &c : key)
        if (c >= 'a' && c <= 'z') c = (char)(c - 'a' + 'A');
    return key;
}

bool PLAIN_ASCII(const std::string &text)
{
    for (unsigned char c : text)
        if (c < 32 || c >= 127) return false;
    return true;
}

// A name the path rules take for a device (CON, NUL.txt, com1.log ...):
// a search of it finds the device whether or not such a file exists.
// Asked for every listed name, so it copies nothing.
bool DEVICE_NAME(const std::string &name)
{
    size_t n = name.find('.');
    if (n == std::string::npos) n = name.size();
    while (n > 0 && name[n - 1] == ' ') n--;
    auto startsAs = [&](const char *device, size_t length) {
        for (size_t i = 0; i < length; i++) {
            char c = name[i];
            if (c >= 'a' && c <= 'z') c = (char)(c - 'a' + 'A');
            if (c != device[i]) return false;
        }
        return true;
    };
    for (const char *device : {"CON", "PRN", "AUX", "NUL", "CONIN$", "CONOUT$"})
        if (n == strlen(device) && startsAs(device, n)) return true;
    return n == 4 && (startsAs("COM", 3) || startsAs("LPT", 3)) && name[3] >= '0' && name[3] <= '9';
}

// Names a folder read can settle: plain ASCII (case rules beyond A to Z are
// the file system's), no wildcard of any kind (the DOS ones < > " included),
// no stream or device syntax, no "~" (a short name looks like that), nothing
// the path rules would cut (a last dot or blank), and no path that the
// 260-character limit cuts.
bool NAME_SETTLED_BY_READ(const std::string &folder, const std::string &name)
{
    if (name.empty() || folder.size() + name.size() > TEXT_LIMIT - 1 || !PLAIN_ASCII(name)) return false;
    if (name.find_first_of("*?<>\"|:/\\~") != std::string::npos) return false;
    return name.back() != '.' && name.back() != ' ' && !DEVICE_NAME(name);
}

// A name that may be some file's short (8.3) name: not finding it among the
// long names does not prove the file missing.
bool COULD_BE_SHORT_NAME(const std::string &name)
{
    size_t dot = name.find('.');
    if (dot == std::string::npos) return name.size() <= 8;
    return dot <= 8 && name.size() - dot - 1 <= 3 && name.find('.', dot + 1) == std::string::npos;
}

// Folders whose "folder*" pattern names the same folder the path look-ups
// search: ending in "\", no wildcard, no component ending in a dot or blank
// (such a component is cut by the path rules), room left for the pattern.
bool FOLDER_CAN_BE_READ(const std::string &folder)
{
    if (folder.empty() || folder.back() != '\\' || folder.size() + 1 > TEXT_LIMIT - 1) return false;
    if (folder.find_first_of("*?<>\"|") != std::string::npos) return false;
    for (size_t i = 1; i < folder.size(); i++)
        if (folder[i] == '\\' && (folder[i - 1] == '.' || folder[i - 1] == ' ')) return false;
    return true;
}

// The entries of one folder read whose names match a listed name without
// regard to case; the others are only counted.
struct KEY_HITS {
    int32_t first = -1;   // entry index of the first match
    int count = 0;
};
struct FOLDER_READ {
    bool whole = false;        // every entry read
    bool otherLetters = false; // an entry name beyond plain ASCII: its case rules are not ours
    bool exactOnly = false;    // read until every listed name was met exactly
    size_t entriesRead = 0;
    std::vector<PATH_ROW> entries;
    std::unordered_map<std::string, KEY_HITS> byKey;    // one per listed name's key
    std::unordered_map<std::string, int32_t> byName;    // listed names: the entry of that exact name, or -1
};

// Reads the folder for the listed names. A search of an exact name that is
// there finds that entry (under Wine on a case-sensitive disk too, where it
// is preferred to entries differing only in case), so the read ends early
// once every listed name has been met exactly; it is given up once it has
// read more entries than the rule allows for the matches met so far.
FOLDER_READ READ_FOLDER(const std::string &folder, const std::vector<const std::string *> &listed)
{
    FOLDER_READ read;
    read.byKey.reserve(listed.size());
    read.byName.reserve(listed.size());
    for (const std::string *name : listed) {
        read.byKey.emplace(KEY_OF(*name), KEY_HITS());
        read.byName.emplace(*name, -1);
    }
    size_t wanted = read.byName.size();
    std::string key;   // one buffer for every entry's key
    size_t exactMet = 0, hits = 0;
    size_t allowance = listed.size() * g_rowLookupRule.entriesPerLookup;
    WIN32_FIND_DATAA d;
    HANDLE search = FindFirstFileExA((folder + "*").c_str(), FindExInfoBasic, &d, FindExSearchNameMatch, nullptr,
                                     FIND_FIRST_EX_LARGE_FETCH);
    if (search == INVALID_HANDLE_VALUE) {
        // A folder that is not there holds no file under any name. Any other
        // refusal (a folder that can be entered but not listed) leaves each
        // name to its own search; Wine 8 refuses that search too, so no test
        // here can show this rule at work.
        read.whole = GetLastError() == ERROR_PATH_NOT_FOUND;
        return read;
    }
    bool more = true;
    while (more && exactMet < wanted && read.entriesRead <= allowance + hits * g_rowLookupRule.entriesPerFound) {
        read.entriesRead++;
        if (!PLAIN_ASCII(d.cFileName) || strchr(d.cFileName, '?')) read.otherLetters = true;
        key.assign(d.cFileName);
        for (char &c : key)
            if (c >= 'a' && c <= 'z') c = (char)(c - 'a' + 'A');
        auto hit = read.byKey.find(key);
        if (hit != read.byKey.end()) {
            int32_t at = (int32_t)read.entries.size();
            read.entries.push_back(FOUND_ENTRY(d.cFileName, d));
            if (hit->second.count++ == 0) hit->second.first = at, hits++;
            auto exact = read.byName.find(read.entries.back().name);
            if (exact != read.byName.end() && exact->second < 0) exact->second = at, exactMet++;
        }
        more = FindNextFileA(search, &d) != 0;
    }
    read.whole = !more && GetLastError() == ERROR_NO_MORE_FILES;
    read.exactOnly = !read.whole && exactMet == wanted;
    FindClose(search);
    return read;
}

enum OUTCOME { NOT_SETTLED, SETTLED_MISSING, SETTLED_FOUND };

// A name met exactly is settled by any read, whole or given up; a match
// without regard to case, and a name not met, only by a whole read.
OUTCOME SETTLE_FROM_READ(const FOLDER_READ &read, const std::string &folder, const std::string &name, PATH_ROW &row)
{
    if (!NAME_SETTLED_BY_READ(folder, name)) return NOT_SETTLED;
    const PATH_ROW *e = nullptr;
    auto exact = read.byName.find(name);
    if (exact != read.byName.end() && exact->second >= 0) {
        e = &read.entries[(size_t)exact->second];
    } else {
        if (!read.whole) return NOT_SETTLED;
        auto it = read.byKey.find(KEY_OF(name));
        int count = it == read.byKey.end() ? 0 : it->second.count;
        if (count == 0) return read.otherLetters || COULD_BE_SHORT_NAME(name) ? NOT_SETTLED : SETTLED_MISSING;
        // Two entries: which one a search gives is the file system's choice;
        // an entry beyond plain ASCII may match too under its case rules.
        // Under Wine 8 the search gives the read's first entry of the pair,
        // so no test here can show this rule at work.
        if (count > 1 || read.otherLetters) return NOT_SETTLED;
        e = &read.entries[(size_t)it->second.first];
    }
    // A folder, or a link whose target a search may describe in its stead.
    if (e->attributes & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_REPARSE_POINT)) return NOT_SETTLED;
    row = *e;
    return SETTLED_FOUND;
}

// Within one list of rows the zone and the formats stay as they are, and
// files often share their minute (a stamped collection all of it): the
// text of the last minute is kept while ROWS_OF_PATHS builds the texts.
struct MINUTE_TEXT {
    bool kept;
    uint64_t minute;
    std::string text;
};
MINUTE_TEXT g_lastMinute;

} // namespace

std::string FILE_TIME_TEXT(const FILETIME &ft)
{
    uint64_t minute = FILETIME_TICKS(ft) / 600000000ull;
    if (g_lastMinute.kept && g_lastMinute.minute == minute) return g_lastMinute.text;
    // The zone's rules for the file's own date, not today's offset: a time
    // stamped in winter keeps its hour when read in summer.
    std::string text = LOCAL_TIME_TEXT(ft, LOCAL_TEXT_ROW);
    if (g_lastMinute.kept) g_lastMinute.minute = minute, g_lastMinute.text = text;
    return text;
}

void ROW_TEXTS_BEGIN()
{
    FORGET_TIME_ZONE();
    g_lastMinute = MINUTE_TEXT{true, ~0ull, std::string()};
}

void ROW_TEXTS_END() { g_lastMinute.kept = false; }

void FORGET_GIVEN_UP_FOLDERS() { g_givenUpFor.clear(); }

std::string ROW_TEXT(const std::string &folder, const PATH_ROW &row)
{
    if (row.attributes & FILE_ATTRIBUTE_DIRECTORY)
        return MAKE_FOLDER_ROW(row.name, folder, FILE_TIME_TEXT(row.written), ATTRIBUTE_TEXT(row.attributes));
    return MAKE_FILE_ROW(row.name, folder, row.size, FILE_TIME_TEXT(row.written), ATTRIBUTE_TEXT(row.attributes));
}

void ADD_FILE_ROW(const std::string &folder, const std::string &name)
{
    PATH_ROW row = LOOK_UP_ONE(folder, name);
    if (row.found) APPEND_FILE_ROW(ROW_TEXT(folder, row));
}

std::vector<PATH_ROW> ROWS_OF_PATHS(const std::vector<std::string> &folders, const std::vector<std::string> &names,
                                    bool withText)
{
    g_rowLookupCounts = ROW_LOOKUP_COUNTS();
    size_t n = folders.size() < names.size() ? folders.size() : names.size();

    // The listed files of each folder a read can settle, in list order.
    std::unordered_map<std::string, std::vector<size_t>> byFolder;
    std::vector<const std::string *> folderOrder;
    for (size_t i = 0; i < n; i++) {
        if (!NAME_SETTLED_BY_READ(folders[i], names[i])) continue;
        auto placed = byFolder.find(folders[i]);
        if (placed == byFolder.end()) {
            if (!FOLDER_CAN_BE_READ(folders[i])) continue;
            placed = byFolder.emplace(folders[i], std::vector<size_t>()).first;
            folderOrder.push_back(&placed->first);
        }
        placed->second.push_back(i);
    }

    std::vector<PATH_ROW> rows(n);
    std::vector<char> settled(n, 0);
    for (const std::string *folder : folderOrder) {
        const std::vector<size_t> &listed = byFolder[*folder];
        auto givenUp = g_givenUpFor.find(*folder);
        if (listed.size() < g_rowLookupRule.minListed || (givenUp != g_givenUpFor.end() && listed.size() <= givenUp->second)) {
            g_rowLookupCounts.foldersNotRead++;
            continue;
        }
        std::vector<const std::string *> listedNames;
        listedNames.reserve(listed.size());
        for (size_t i : listed) listedNames.push_back(&names[i]);
        FOLDER_READ read = READ_FOLDER(*folder, listedNames);
        if (read.whole || read.exactOnly) {
            g_rowLookupCounts.foldersRead++;
            g_givenUpFor.erase(*folder);
        } else {
            g_rowLookupCounts.foldersGivenUp++;
            try {
                g_givenUpFor[*folder] = listed.size();
            } catch (const std::bad_alloc &) {
                // Only a later load's speed depends on it.
            }
        }
        for (size_t i : listed) {
            if (SETTLE_FROM_READ(read, *folder, names[i], rows[i]) == NOT_SETTLED) continue;
            settled[i] = 1;
            g_rowLookupCounts.fromFolderRead++;
        }
    }
    for (size_t i = 0; i < n; i++) {
        if (settled[i]) continue;
        g_rowLookupCounts.oneByOne++;
        rows[i] = LOOK_UP_ONE(folders[i], names[i]);
    }

    if (withText) {
        ROW_TEXTS_BEGIN();
        for (size_t i = 0; i < n; i++)
            if (rows[i].found) rows[i].text = ROW_TEXT(folders[i], rows[i]);
        ROW_TEXTS_END();
    }
    return rows;
}

void ADD_FILE_ROWS(const std::vector<std::string> &folders, const std::vector<std::string> &names)
{
    std::vector<PATH_ROW> rows = ROWS_OF_PATHS(folders, names, true);
    try {
        g_fileRows.reserve((size_t)g_fileCount + rows.size() + 1);
    } catch (const std::bad_alloc &) {
        // APPEND_FILE_ROW grows the array itself and stops storing when it cannot.
    }
    for (const PATH_ROW &row : rows)
        if (row.found) APPEND_FILE_ROW(row.text);
}
