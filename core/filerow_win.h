// Rows from the disk: ADD_FILE_ROW looks one file up by its directory entry
// and appends its row to the file list; ADD_FILE_ROWS does the same for a
// list of files with one read of each folder that holds enough of them;
// FILE_TIME_TEXT writes a file time as the user's short date and 24-hour
// time. Windows only.
#pragma once
#include <string>
#include <vector>
#include <windows.h>

void ADD_FILE_ROW(const std::string &folder, const std::string &name);
// Appends, in order, exactly the rows ADD_FILE_ROW(folders[i], names[i])
// would append one by one; the zone is read once for the whole list.
void ADD_FILE_ROWS(const std::vector<std::string> &folders, const std::vector<std::string> &names);
std::string FILE_TIME_TEXT(const FILETIME &ft);

// When a folder is read. A folder with fewer listed files than minListed is
// not read: their own look-ups cost less than the read would. A read goes on
// while it has read at most entriesPerLookup entries per listed file plus
// entriesPerFound per listed name met so far; past that it is given up, the
// names it met exactly are settled by it and the rest are looked up one by
// one. It ends early once every listed name has been met exactly. A folder
// whose read was given up is not read again in this run for as many listed
// files or fewer. The tests lower minListed to reach the read with few files.
struct ROW_LOOKUP_RULE {
    size_t minListed, entriesPerLookup, entriesPerFound;
};
extern ROW_LOOKUP_RULE g_rowLookupRule;
// Folders given up are read again as if never seen (for the benchmark).
void FORGET_GIVEN_UP_FOLDERS();

// How the last ADD_FILE_ROWS settled its files, for the tests and the benchmark.
struct ROW_LOOKUP_COUNTS {
    int foldersRead;        // read whole
    int foldersNotRead;     // too few listed files to be worth a read, or given up before
    int foldersGivenUp;     // more entries than their files' own look-ups would cost
    int fromFolderRead;     // files settled by a folder read (found or certainly missing)
    int oneByOne;           // files looked up on their own
};
extern ROW_LOOKUP_COUNTS g_rowLookupCounts;
