// The file list of the collection on show: its rows (five tab-separated
// fields: name, folder ending in "\", blank-led size, modified text,
// attribute letters), their fields, total size, sort and removal.
// Platform-free: no <windows.h>. ADD_FILE_ROW and FILE_TIME_TEXT, which look
// at the disk, live in filerow_win.cpp.
#pragma once
#include <cstdint>
#include <string>
#include <string_view>
#include <unordered_set>
#include <vector>

// The five fields of a row, numbered from 1 as ROW_FIELD and the sort take them.
// Prefixed: FIELD_SIZE is also a macro of mingw-w64's driver headers.
enum RowFieldNumber {
    ROW_FIELD_NAME = 1, ROW_FIELD_FOLDER, ROW_FIELD_SIZE, ROW_FIELD_MODIFIED, ROW_FIELD_ATTRIBUTES
};

extern std::vector<std::string> g_fileRows;   // always at least one element
extern int32_t g_fileCount;

// Empties the list: one empty element, count 0.
void RESET_FILE_LIST();
// Appends a complete row text; returns 0 (and stores nothing) when memory runs out.
int APPEND_FILE_ROW(const std::string &row);
// Builds a row text from its parts.
std::string MAKE_FILE_ROW(const std::string &name, const std::string &folder, uint64_t size,
                          const std::string &modified, const std::string &attributes);
// A folder's row: the same fields, the size left empty (a folder has none of
// its own; it sorts before every file by size and adds 0 to the total).
std::string MAKE_FOLDER_ROW(const std::string &name, const std::string &folder, const std::string &modified,
                            const std::string &attributes);
// Field n (ROW_FIELD_NAME..ROW_FIELD_ATTRIBUTES) of a row; a field that does not exist is empty.
std::string_view ROW_FIELD(std::string_view row, int n);
// The folder followed by the name: the file's full path.
std::string ROW_PATH(std::string_view row);
// The full paths of rows 0 .. g_fileCount - 1, in list order.
std::vector<std::string> ROW_PATHS();
// Splits a path at its last "\": folder up to and including it, name after
// it. False (and both left as they were) when the path has no "\".
bool SPLIT_AT_LAST_BACKSLASH(std::string_view path, std::string &folder, std::string &name);
// Sum of the size fields of rows 0 .. g_fileCount - 1.
int64_t TOTAL_SIZE();
// Letters R H S A T for the attribute bits 1, 2, 4, 32, 256.
std::string ATTRIBUTE_TEXT(uint32_t attributes);
// Sort key of a row for one of its fields (the size right-aligned in 12).
std::string SORT_KEY(std::string_view row, int field);
// Sorts rows 0 .. g_fileCount - 1 by field with the program's quicksort.
void SORT_ROWS(int field, bool descending);
// The same sort, each row's entry of marks (one per row) moving with the row.
void SORT_ROWS_AND_MARKS(int field, bool descending, std::vector<char> &marks);
// Removes the rows whose entry in marked (one per row) is not 0, in one
// pass; the rows left keep their order and the array its one element.
void REMOVE_MARKED_ROWS(const std::vector<char> &marked);
// The full paths of the current rows, built once for duplicate tests.
std::unordered_set<std::string> KNOWN_PATHS();
