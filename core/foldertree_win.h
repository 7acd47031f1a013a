// The walk of a folder tree for adding it to a collection: one directory
// read per folder, the rows built from the read itself, in a stable order
// (each folder, then its files, then each subfolder with its contents).
// Links to folders (reparse points) are listed but never entered, so a link
// loop ends; the folder the walk starts from is entered even when it is a
// link. Windows only.
#pragma once
#include <functional>
#include <string>
#include <utility>
#include <vector>

struct TreeChoices {
    bool subfolders = true;   // walk into the folders under the first
    bool foldersToo = true;   // each folder is a row of its own, before its contents
    std::string filter;       // file names taken ("*.exe;*.dll"); empty for all
};

struct TreeFindings {
    std::vector<std::string> rows;         // in the order they are to be added
    std::vector<std::string> unreadable;   // folders whose read failed (whole or part way)
    std::vector<std::string> tooLong;      // paths longer than the program takes: neither added nor entered
    // Names the code page could not hold (folder, name as read): left for
    // the window side to reach by their short names.
    std::vector<std::pair<std::string, std::string>> lost;
    size_t foldersRead = 0;                // directory reads made
};

// The tree of `folder` (a full path, with or without its closing "\"),
// appended to `found`. `afterEachRead`, when given, is called after every
// directory read: the window lets its messages through there.
void WALK_TREE(const std::string &folder, const TreeChoices &choices, TreeFindings &found,
               const std::function<void(const TreeFindings &)> &afterEachRead = nullptr);

// The row of one path as its directory entry gives it (a file, or a folder
// without its contents); false when there is none.
bool ROW_OF_PATH(const std::string &path, std::string &row);
