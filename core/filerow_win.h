// Rows from the disk: ADD_FILE_ROW looks a file up by its directory entry and
// appends its row to the file list; FILE_TIME_TEXT writes a file time as the
// user's short date and 24-hour time. Windows only.
#pragma once
#include <string>
#include <windows.h>

void ADD_FILE_ROW(const std::string &folder, const std::string &name);
std::string FILE_TIME_TEXT(const FILETIME &ft);
