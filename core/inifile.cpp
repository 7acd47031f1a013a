// The settings file read into the engine's model and saved from it, through
// the whole-file calls of the platform's file (ini_win.cpp on Windows,
// ini_posix.cpp natively). Platform-free.
#include "ini.h"
#include <string>
#include <utility>

int INI_LOAD(IniFile &ini, const char *path)
{
    std::string bytes;
    ReadResult read = LOAD_WHOLE_FILE(path, bytes, &ini.stamp);
    INI_PARSE(ini, std::move(bytes));
    return read == READ_OK ? 1 : 0;
}

int INI_SAVE(const IniFile &ini, const char *path)
{
    return SAVE_WHOLE_FILE(path, INI_TEXT(ini));
}
