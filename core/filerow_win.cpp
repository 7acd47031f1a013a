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

RowLookupCounts g_rowLookupCounts;
RowLookupRule g_rowLookupRule = {256, 2, 24};

namespace {

// Folders whose read was given up in this run, with the number of listed
// files it was given up for. Under Wine the first call of a read costs about
// 1.4 us for every entry of the folder, however few are then read, so a
// folder found too big once is not read again for as few files (the reload
// after stamping, the same collection shown again); the look-ups one by one
// give the same rows, so a folder that has shrunk since costs only time.
std::unordered_map<std::string, size_t> g_givenUpFor;

uint64_t SIZE_OF(DWORD high, DWORD low) { return (uint64_t)low + ((uint64_t)high << 32); }

} // namespace

PathRow FOUND_ENTRY(const char *name, const WIN32_FIND_DATAA &d)
{
    PathRow r;
    r.found = true;
    r.name = name;
    r.attributes = d.dwFileAttributes;
    r.size = SIZE_OF(d.nFileSizeHigh, d.nFileSizeLow);
    r.created = d.ftCreationTime;
    r.written = d.ftLastWriteTime;
    return r;
}

namespace {

// What FindFirstFileA of folder + name finds; not found when it finds nothing.
PathRow LOOK_UP_ONE(const std::string &folder, const std::string &name)
{
    std::string path = CUT_TO_LIMIT(folder + name);
    WIN32_FIND_DATAA found;
    HANDLE search = FindFirstFileA(path.c_str(), &found);
    if (search == INVALID_HANDLE_VALUE) return PathRow();
    FindClose(search);
    // A name the code page cannot hold comes back with "?" (no real name has
    // one): the row takes the file's short name, so that "?" is never shown,
    // stamped as a pattern or stored.
    const char *entryName = found.cFileName;
    if (strchr(entryName, '?')) {
        if (!found.cAlternateFileName[0] || strchr(found.cAlternateFileName, '?')) return PathRow();
        entryName = found.cAlternateFileName;
    }
    return FOUND_ENTRY(entryName, found);
}

// A character of a name NAME_SETTLED_BY_READ allows (see there).
bool IS_PLAIN_NAME_CHARACTER(unsigned char c)
{
    if (c < 32 || c >= 127) return false;
    switch (c) {
    case '*': case '?': case '<': case '>': case '"': case '|': case ':': case '/': case '\\': case '~': return false;
    default: return true;
    }
}

// A name the path rules take for a device (CON, NUL.txt, com1.log ...):
// a search of it finds the device whether or not such a file exists.
// Asked for every listed name, so it copies nothing.
bool IS_DEVICE_NAME(const std::string &name)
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
    if (name.empty() || folder.size() + name.size() > TEXT_LIMIT - 1) return false;
    // One pass over the name, asked for every listed file: find_first_of
    // would make a call for each of its characters.
    for (unsigned char c : name)
        if (!IS_PLAIN_NAME_CHARACTER(c)) return false;
    return name.back() != '.' && name.back() != ' ' && !IS_DEVICE_NAME(name);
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

// The listed names of one folder in one open-addressing table, found by
// their upper-cased ASCII form (the table holds only names whose match does
// not depend on any other letter's case rules) without a copy of any name: a read hashes
// each entry's name once, where two tables of strings cost it a copy, two
// look-ups and a row built for every match (about half the read itself
// over 100,000 names under Wine).
uint8_t UPPER(char c) { return (uint8_t)(c >= 'a' && c <= 'z' ? c - 'a' + 'A' : c); }

uint64_t KEY_HASH(const char *s, size_t n)
{
    uint64_t h = 14695981039346656037ull;
    for (size_t i = 0; i < n; i++) h = (h ^ UPPER(s[i])) * 1099511628211ull;
    return h;
}

bool SAME_KEY(const char *a, size_t an, const std::string &b)
{
    if (an != b.size()) return false;
    for (size_t i = 0; i < an; i++)
        if (UPPER(a[i]) != UPPER(b[i])) return false;
    return true;
}

// One distinct listed name; the names of one key are chained.
struct ListedName {
    const std::string *name;
    int32_t exact = -1;         // entry index of that exact name
    int32_t nextOfKey = -1;
};
// One key of the listed names: the entries of the read whose names match it
// without regard to case; the others are only counted.
struct ListedKey {
    int32_t firstName;          // its first ListedName
    int32_t firstEntry = -1;    // entry index of the first match
    int count = 0;
};
// What the read keeps of a matching entry; its name lies in `names`.
struct ReadEntry {
    uint32_t attributes, nameAt, nameLength;
    uint64_t size;
    FILETIME created, written;
};
struct FolderRead {
    bool whole = false;        // every entry read
    bool otherLetters = false; // an entry name beyond plain ASCII: its case rules are not ours
    bool exactOnly = false;    // read until every listed name was met exactly
    size_t entriesRead = 0;
    std::vector<ReadEntry> entries;
    std::string names;
    std::vector<ListedName> listedNames;
    std::vector<ListedKey> keys;
    std::vector<int32_t> table;       // key index, -1 where empty; a power of two long
    std::vector<int32_t> nameOfListed; // for each listed file, its ListedName
};

// The table slot of the key of s, or the empty one where it would go.
size_t KEY_SLOT(const FolderRead &read, const char *s, size_t n)
{
    size_t mask = read.table.size() - 1, i = (size_t)KEY_HASH(s, n) & mask;
    while (read.table[i] >= 0 &&
           !SAME_KEY(s, n, *read.listedNames[(size_t)read.keys[(size_t)read.table[i]].firstName].name))
        i = (i + 1) & mask;
    return i;
}

void ADD_LISTED(FolderRead &read, const std::string &name)
{
    size_t slot = KEY_SLOT(read, name.data(), name.size());
    int32_t *link = nullptr;
    if (read.table[slot] < 0) {
        read.table[slot] = (int32_t)read.keys.size();
        read.keys.push_back(ListedKey{(int32_t)read.listedNames.size()});
    } else {
        int32_t at = read.keys[(size_t)read.table[slot]].firstName;
        for (;;) {
            ListedName &l = read.listedNames[(size_t)at];
            if (*l.name == name) {
                read.nameOfListed.push_back(at);
                return;
            }
            if (l.nextOfKey < 0) break;
            at = l.nextOfKey;
        }
        link = &read.listedNames[(size_t)at].nextOfKey;
    }
    if (link) *link = (int32_t)read.listedNames.size();
    read.nameOfListed.push_back((int32_t)read.listedNames.size());
    read.listedNames.push_back(ListedName{&name});
}

// Reads the folder for the listed names. A search of an exact name that is
// there finds that entry (under Wine on a case-sensitive disk too, where it
// is preferred to entries differing only in case), so the read ends early
// once every listed name has been met exactly; it is given up once it has
// read more entries than the rule allows for the matches met so far.
FolderRead READ_FOLDER(const std::string &folder, const std::vector<const std::string *> &listed)
{
    FolderRead read;
    size_t tableSize = 16;
    while (tableSize < listed.size() * 2) tableSize *= 2;
    read.table.assign(tableSize, -1);
    read.listedNames.reserve(listed.size());
    read.keys.reserve(listed.size());
    read.nameOfListed.reserve(listed.size());
    for (const std::string *name : listed) ADD_LISTED(read, *name);
    size_t wanted = read.listedNames.size();
    read.entries.reserve(listed.size());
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
        const char *name = d.cFileName;
        size_t length = 0;
        bool plain = true;
        for (; name[length]; length++)
            if ((unsigned char)name[length] < 32 || (unsigned char)name[length] >= 127) plain = false;
        // Listed names are plain ASCII: an entry beyond it matches none.
        if (!plain || memchr(name, '?', length)) read.otherLetters = true;
        int32_t k = plain ? read.table[KEY_SLOT(read, name, length)] : -1;
        if (k >= 0) {
            ListedKey &key = read.keys[(size_t)k];
            int32_t at = (int32_t)read.entries.size();
            read.entries.push_back(ReadEntry{d.dwFileAttributes, (uint32_t)read.names.size(), (uint32_t)length,
                                              SIZE_OF(d.nFileSizeHigh, d.nFileSizeLow), d.ftCreationTime,
                                              d.ftLastWriteTime});
            read.names.append(name, length);
            if (key.count++ == 0) key.firstEntry = at, hits++;
            for (int32_t n = key.firstName; n >= 0; n = read.listedNames[(size_t)n].nextOfKey) {
                ListedName &l = read.listedNames[(size_t)n];
                if (l.name->size() == length && memcmp(l.name->data(), name, length) == 0) {
                    if (l.exact < 0) l.exact = at, exactMet++;
                    break;
                }
            }
        }
        more = FindNextFileA(search, &d) != 0;
    }
    read.whole = !more && GetLastError() == ERROR_NO_MORE_FILES;
    read.exactOnly = !read.whole && exactMet == wanted;
    FindClose(search);
    return read;
}

enum Outcome { NOT_SETTLED, SETTLED_MISSING, SETTLED_FOUND };

// For listed file k of the read (its name one a read can settle): a name
// met exactly is settled by any read, whole or given up; a match without
// regard to case, and a name not met, only by a whole read.
Outcome SETTLE_FROM_READ(const FolderRead &read, size_t k, PathRow &row)
{
    const ListedName &l = read.listedNames[(size_t)read.nameOfListed[k]];
    const ReadEntry *e = nullptr;
    if (l.exact >= 0) {
        e = &read.entries[(size_t)l.exact];
    } else {
        if (!read.whole) return NOT_SETTLED;
        const ListedKey &key = read.keys[(size_t)read.table[KEY_SLOT(read, l.name->data(), l.name->size())]];
        if (key.count == 0)
            return read.otherLetters || COULD_BE_SHORT_NAME(*l.name) ? NOT_SETTLED : SETTLED_MISSING;
        // Two entries: which one a search gives is the file system's choice;
        // an entry beyond plain ASCII may match too under its case rules.
        // Under Wine 8 the search gives the read's first entry of the pair,
        // so no test here can show this rule at work.
        if (key.count > 1 || read.otherLetters) return NOT_SETTLED;
        e = &read.entries[(size_t)key.firstEntry];
    }
    // A folder, or a link whose target a search may describe in its stead.
    if (e->attributes & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_REPARSE_POINT)) return NOT_SETTLED;
    row.found = true;
    row.name.assign(read.names, e->nameAt, e->nameLength);
    row.attributes = e->attributes;
    row.size = e->size;
    row.created = e->created;
    row.written = e->written;
    return SETTLED_FOUND;
}

// Within one list of rows the zone and the formats stay as they are, and
// files often share their minute (a stamped collection all of it): the
// text of the last minute is kept while ROWS_OF_PATHS builds the texts.
struct MinuteText {
    bool kept;
    uint64_t minute;
    std::string text;
};
MinuteText g_lastMinute;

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
    g_lastMinute = MinuteText{true, ~0ull, std::string()};
}

void ROW_TEXTS_END() { g_lastMinute.kept = false; }

void FORGET_GIVEN_UP_FOLDERS() { g_givenUpFor.clear(); }

std::string ROW_TEXT(const std::string &folder, const PathRow &row)
{
    if (row.attributes & FILE_ATTRIBUTE_DIRECTORY)
        return MAKE_FOLDER_ROW(row.name, folder, FILE_TIME_TEXT(row.written), ATTRIBUTE_TEXT(row.attributes));
    return MAKE_FILE_ROW(row.name, folder, row.size, FILE_TIME_TEXT(row.written), ATTRIBUTE_TEXT(row.attributes));
}

void ADD_FILE_ROW(const std::string &folder, const std::string &name)
{
    PathRow row = LOOK_UP_ONE(folder, name);
    if (row.found) APPEND_FILE_ROW(ROW_TEXT(folder, row));
}

std::vector<PathRow> ROWS_OF_PATHS(const std::vector<std::string> &folders, const std::vector<std::string> &names,
                                    bool withText)
{
    g_rowLookupCounts = RowLookupCounts();
    size_t n = folders.size() < names.size() ? folders.size() : names.size();

    // The listed files of each folder a read can settle, in list order.
    std::unordered_map<std::string, std::vector<size_t>> byFolder;
    std::vector<const std::string *> folderOrder;
    auto placed = byFolder.end();
    for (size_t i = 0; i < n; i++) {
        if (!NAME_SETTLED_BY_READ(folders[i], names[i])) continue;
        // Files of one folder mostly follow each other: no hash for them.
        if (placed == byFolder.end() || placed->first != folders[i]) placed = byFolder.find(folders[i]);
        if (placed == byFolder.end()) {
            if (!FOLDER_CAN_BE_READ(folders[i])) continue;
            placed = byFolder.emplace(folders[i], std::vector<size_t>()).first;
            folderOrder.push_back(&placed->first);
        }
        placed->second.push_back(i);
    }

    std::vector<PathRow> rows(n);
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
        FolderRead read = READ_FOLDER(*folder, listedNames);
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
        for (size_t k = 0; k < listed.size(); k++) {
            size_t i = listed[k];
            if (SETTLE_FROM_READ(read, k, rows[i]) == NOT_SETTLED) continue;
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
    std::vector<PathRow> rows = ROWS_OF_PATHS(folders, names, true);
    try {
        g_fileRows.reserve((size_t)g_fileCount + rows.size() + 1);
    } catch (const std::bad_alloc &) {
        // APPEND_FILE_ROW grows the array itself and stops storing when it cannot.
    }
    for (const PathRow &row : rows)
        if (row.found) APPEND_FILE_ROW(row.text);
}
