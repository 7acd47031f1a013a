// Rows built from the directory entries on disk.
#include "filerow_win.h"

#include <cstdint>
#include "filelist.h"
#include "textlimit.h"

enum { FORMAT_BUFFER = 64 };

std::string FILE_TIME_TEXT(const FILETIME &ft)
{
    // The zone's rules for the file's own date, not today's offset: a time
    // stamped in winter keeps its hour when read in summer.
    SYSTEMTIME utc = {}, local = {};
    char dateText[FORMAT_BUFFER] = "", timeText[FORMAT_BUFFER] = "";
    if (FileTimeToSystemTime(&ft, &utc) && SystemTimeToTzSpecificLocalTime(NULL, &utc, &local)) {
        if (GetDateFormatA(0, DATE_SHORTDATE, &local, NULL, dateText, FORMAT_BUFFER) == 0)
            dateText[0] = 0;
        if (GetTimeFormatA(0, TIME_NOSECONDS | TIME_FORCE24HOURFORMAT, &local, NULL, timeText,
                           FORMAT_BUFFER) == 0)
            timeText[0] = 0;
    }
    return std::string(dateText) + "  " + timeText;
}

void ADD_FILE_ROW(const std::string &folder, const std::string &name)
{
    std::string path = (folder + name).substr(0, TEXT_LIMIT - 1);
    WIN32_FIND_DATAA found;
    HANDLE search = FindFirstFileA(path.c_str(), &found);
    if (search == INVALID_HANDLE_VALUE)
        return;
    uint64_t size = (uint64_t)found.nFileSizeLow + ((uint64_t)found.nFileSizeHigh << 32);
    APPEND_FILE_ROW(MAKE_FILE_ROW(found.cFileName, folder, size,
                                  FILE_TIME_TEXT(found.ftLastWriteTime),
                                  ATTRIBUTE_TEXT(found.dwFileAttributes)));
    FindClose(search);
}
