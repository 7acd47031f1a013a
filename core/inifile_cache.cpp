// The parsed settings file kept between loads. Selecting a collection reads
// one small section; parsing the whole file again each time would cost
// seconds for a large file. The file is read again only when its size,
// last-write time or identity changed on disk, so saves of other copies of
// the program and hand edits are still seen.
#include "ini.h"
#include <string>

namespace {

IniFile g_kept;
std::string g_keptPath;
bool g_keptValid = false;
ReadResult g_keptResult = READ_MISSING;

} // namespace

ReadResult INI_CURRENT(const char *path, const IniFile *&ini)
{
    std::string p = path ? path : "";
    IniStamp now;
    ReadResult there = INI_STAMP_OF(path, now);
    bool same = g_keptValid && p == g_keptPath &&
                (there == READ_MISSING ? g_keptResult == READ_MISSING
                                       : there == READ_OK && g_keptResult == READ_OK && SAME_STAMP(now, g_kept.stamp));
    if (!same) {
        g_keptValid = false;
        IniFile fresh;
        int read = INI_LOAD(fresh, path);
        g_kept = std::move(fresh);
        g_keptPath = p;
        g_keptResult = read ? READ_OK : there == READ_MISSING ? READ_MISSING : READ_UNREADABLE;
        // A file that changed while it was read has no stamp and is read again next time.
        g_keptValid = g_keptResult == READ_MISSING || (g_keptResult == READ_OK && g_kept.stamp.exists);
        if (g_keptResult == READ_UNREADABLE) g_kept = IniFile();
    }
    ini = &g_kept;
    return g_keptResult;
}

IniFile &INI_KEPT() { return g_kept; }

void INI_SAVED(const char *path, bool saved)
{
    IniStamp now;
    g_keptValid = saved && INI_STAMP_OF(path, now) == READ_OK;
    if (g_keptValid) {
        g_kept.stamp = now;
        g_keptResult = READ_OK;
        g_keptPath = path ? path : "";
    } else {
        INI_FORGET();
    }
}

void INI_FORGET()
{
    g_keptValid = false;
    g_kept = IniFile();
    g_keptPath.clear();
    g_keptResult = READ_MISSING;
}
