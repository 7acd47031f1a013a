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

// How the last ADD_FILE_ROWS settled its files, for the tests and the benchmark.
struct ROW_LOOKUP_COUNTS {
    int foldersRead;        // read whole
    int foldersGivenUp;     // more entries than their files' own look-ups would cost
    int fromFolderRead;     // files settled by a folder read (found or certainly missing)
    int oneByOne;           // files looked up on their own
};
extern ROW_LOOKUP_COUNTS g_rowLookupCounts;
