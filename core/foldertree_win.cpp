// The folder tree walk: FindFirstFileExA over each folder once, with the
// large fetch and without short names, the entries sorted by name and
// turned into rows on the spot.
#include "foldertree_win.h"
#include "codepage.h"
#include "filelist.h"
#include "filerow_win.h"
#include "foldertree.h"
#include "textlimit.h"
#include <windows.h>
#include <algorithm>
#include <cstdint>
#include <cstring>

namespace {

bool TOO_LONG(const std::string &path) { return CUT_TO_LIMIT(path).size() < path.size(); }

// A "?" in a name the system gave is a character the code page lost.
bool LOST(const std::string &name) { return !PROGRAM_TEXT_IS_UTF8() && name.find_first_of("?*") != std::string::npos; }

bool IS_FOLDER(DWORD attributes) { return (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0; }

// Every entry of one folder but "." and ".."; false when the read failed,
// whole or part way (what it read is kept).
bool READ_FOLDER(const std::string &folder, std::vector<PathRow> &entries)
{
    WIN32_FIND_DATAA d;
    HANDLE search = FindFirstFileExA((folder + "*").c_str(), FindExInfoBasic, &d, FindExSearchNameMatch, nullptr,
                                     FIND_FIRST_EX_LARGE_FETCH);
    if (search == INVALID_HANDLE_VALUE) return GetLastError() == ERROR_FILE_NOT_FOUND;
    do {
        if (strcmp(d.cFileName, ".") == 0 || strcmp(d.cFileName, "..") == 0) continue;
        entries.push_back(FOUND_ENTRY(d.cFileName, d));
    } while (FindNextFileA(search, &d));
    bool whole = GetLastError() == ERROR_NO_MORE_FILES;
    FindClose(search);
    return whole;
}

// `folder` ends in "\". Its own row is already in place.
void WALK_FOLDER(const std::string &folder, const TreeChoices &choices, TreeFindings &found,
                 const std::function<void(const TreeFindings &)> &afterEachRead)
{
    std::vector<PathRow> entries;
    bool whole = READ_FOLDER(folder, entries);
    found.foldersRead++;
    if (!whole) found.unreadable.push_back(folder.substr(0, folder.size() - 1));
    std::sort(entries.begin(), entries.end(),
              [](const PathRow &a, const PathRow &b) { return TREE_NAME_BEFORE(a.name, b.name); });
    if (afterEachRead) afterEachRead(found);

    for (const PathRow &e : entries) {
        if (IS_FOLDER(e.attributes) || !NAME_MATCHES_FILTER(e.name, choices.filter)) continue;
        if (LOST(e.name)) found.lost.emplace_back(folder, e.name);
        else if (TOO_LONG(folder + e.name)) found.tooLong.push_back(folder + e.name);
        else found.rows.push_back(ROW_TEXT(folder, e));
    }
    if (!choices.subfolders) return;
    for (const PathRow &e : entries) {
        if (!IS_FOLDER(e.attributes)) continue;
        if (LOST(e.name)) {
            found.lost.emplace_back(folder, e.name);
            continue;
        }
        // A folder whose path is too long for the program is neither listed
        // nor entered: every path under it would be longer still.
        if (TOO_LONG(folder + e.name)) {
            found.tooLong.push_back(folder + e.name);
            continue;
        }
        if (choices.foldersToo) found.rows.push_back(ROW_TEXT(folder, e));
        // A link to a folder (a junction, a symbolic link) is listed, never
        // entered: a link to a folder above it would never end.
        if (!(e.attributes & FILE_ATTRIBUTE_REPARSE_POINT)) WALK_FOLDER(folder + e.name + "\\", choices, found, afterEachRead);
    }
}

} // namespace

bool ROW_OF_PATH(const std::string &path, std::string &row)
{
    std::string folder, name;
    if (!SPLIT_AT_LAST_BACKSLASH(path, folder, name)) return false;
    std::vector<PathRow> rows = ROWS_OF_PATHS({folder}, {name}, true);
    if (rows.empty() || !rows[0].found) return false;
    row = rows[0].text;
    return true;
}

void WALK_TREE(const std::string &folder, const TreeChoices &choices, TreeFindings &found,
               const std::function<void(const TreeFindings &)> &afterEachRead)
{
    std::string top = folder;
    // "C:\" keeps its "\"; any other folder is named without it.
    while (top.size() > 3 && top.back() == '\\') top.pop_back();
    if (TOO_LONG(top)) {
        found.tooLong.push_back(top);
        return;
    }
    std::string row;
    if (choices.foldersToo && top.back() != '\\' && ROW_OF_PATH(top, row)) found.rows.push_back(row);
    ROW_TEXTS_BEGIN();
    WALK_FOLDER(top.back() == '\\' ? top : top + "\\", choices, found, afterEachRead);
    ROW_TEXTS_END();
}
