// Rows from the disk: ROWS_OF_PATHS gives, for a list of paths, what the
// directory entry of each one says, with one read of each folder that holds
// enough of them; ADD_FILE_ROW and ADD_FILE_ROWS append such rows to the
// file list; FILE_TIME_TEXT writes a file time as the user's short date and
// 24-hour time. Windows only.
#pragma once
#include <cstdint>
#include <string>
#include <vector>
#include <windows.h>

// What FindFirstFileA of one path finds: the entry's own name (its letter
// case; the short name where the code page cannot hold the long one), its
// attributes, size and times, and with `text` asked for, its row text.
struct PathRow {
    bool found = false;
    std::string name;
    uint32_t attributes = 0;
    uint64_t size = 0;
    FILETIME created = {0, 0}, written = {0, 0};
    std::string text;
};

// The row of a directory entry the platform found, under `name` (the entry's
// own name, or its short name where the code page cannot hold that).
PathRow FOUND_ENTRY(const char *name, const WIN32_FIND_DATAA &d);

// The rows of these paths, one result per path in their order:
// folders[i] + names[i] looked up exactly as FindFirstFileA of the path
// would, with one read of each folder that holds enough of them. The row
// texts are built only when withText is true (the zone read once).
std::vector<PathRow> ROWS_OF_PATHS(const std::vector<std::string> &folders, const std::vector<std::string> &names,
                                    bool withText);
// The row text of a found entry of folder.
std::string ROW_TEXT(const std::string &folder, const PathRow &row);

void ADD_FILE_ROW(const std::string &folder, const std::string &name);
// Appends the rows of ROWS_OF_PATHS that were found, in order: exactly the
// rows ADD_FILE_ROW(folders[i], names[i]) would append one by one.
void ADD_FILE_ROWS(const std::vector<std::string> &folders, const std::vector<std::string> &names);
std::string FILE_TIME_TEXT(const FILETIME &ft);
// Many row texts in a row: the zone read once and the text of the last
// minute kept from ROW_TEXTS_BEGIN to ROW_TEXTS_END.
void ROW_TEXTS_BEGIN();
void ROW_TEXTS_END();

// When a folder is read. A folder with fewer listed files than minListed is
// not read: their own look-ups cost less than the read would. A read goes on
// while it has read at most entriesPerLookup entries per listed file plus
// entriesPerFound per listed name met so far; past that it is given up, the
// names it met exactly are settled by it and the rest are looked up one by
// one. It ends early once every listed name has been met exactly. A folder
// whose read was given up is not read again in this run for as many listed
// files or fewer. The tests lower minListed to reach the read with few files.
struct RowLookupRule {
    size_t minListed, entriesPerLookup, entriesPerFound;
};
extern RowLookupRule g_rowLookupRule;
// Folders given up are read again as if never seen (for the benchmark).
void FORGET_GIVEN_UP_FOLDERS();

// How the last ROWS_OF_PATHS settled its files, for the tests and the benchmark.
struct RowLookupCounts {
    int foldersRead;        // read whole
    int foldersNotRead;     // too few listed files to be worth a read, or given up before
    int foldersGivenUp;     // more entries than their files' own look-ups would cost
    int fromFolderRead;     // files settled by a folder read (found or certainly missing)
    int oneByOne;           // files looked up on their own
};
extern RowLookupCounts g_rowLookupCounts;
