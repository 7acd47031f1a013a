// The parsed settings file kept between loads: a large settings file (50
// slots of 20,000 file keys, about 59 MB; "settings_cache_bench 3.6" makes it
// 3.6 times longer, about 211 MB) is parsed once; then a load of an
// unchanged file only looks at its stamp. Prints the file size, the memory
// the parsed form holds (private bytes after the parse, the file's own
// bytes freed) and at its peak, and the time of the first parse against a
// load of the unchanged file and a load after another copy replaced it.
#include "ini.h"
#include "bench_support.h"
#include <psapi.h>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

size_t PRIVATE_BYTES()
{
    PROCESS_MEMORY_COUNTERS_EX c = {};
    c.cb = sizeof c;
    GetProcessMemoryInfo(GetCurrentProcess(), (PROCESS_MEMORY_COUNTERS *)&c, sizeof c);
    // Wine leaves PrivateUsage at 0; the committed private bytes are the same figure.
    return c.PagefileUsage;
}

size_t PEAK_BYTES()
{
    PROCESS_MEMORY_COUNTERS c = {};
    c.cb = sizeof c;
    GetProcessMemoryInfo(GetCurrentProcess(), &c, sizeof c);
    return c.PeakPagefileUsage;
}

std::string SETTINGS_TEXT(int keysPerSlot)
{
    std::string s;
    char line[160];
    for (int n = 1; n <= 50; n++) {
        snprintf(line, sizeof line, "[Collection %d]\r\nzvName=Slot %d\r\nzvDate=2004 3 17\r\nzvTime=5 20 0 0\r\nzvSetC=1\r\n", n, n);
        s += line;
        for (int k = 1; k <= keysPerSlot; k++) {
            snprintf(line, sizeof line, "F%d=C:\\Work\\release %02d\\folder %03d\\file %06d.txt\r\n", k, n, k / 1000, k);
            s += line;
        }
        s += "\r\n";
    }
    return s;
}

} // namespace

int main(int argc, char **argv)
{
    double scale = argc > 1 ? atof(argv[1]) : 1.0;
    char temp[MAX_PATH];
    GetTempPathA(sizeof temp, temp);
    std::string path = std::string(temp) + "zelvan_cache_bench_" + std::to_string(GetCurrentProcessId()) + ".ini";
    size_t fileSize;
    {
        std::string text = SETTINGS_TEXT((int)(20000 * scale));
        fileSize = text.size();
        if (!WRITE_ALL(path, text)) return 1;
    }
    size_t before = PRIVATE_BYTES(), peakBefore = PEAK_BYTES();
    const IniFile *ini = nullptr;
    double t0 = SECONDS_NOW();
    INI_CURRENT(path.c_str(), ini);
    double parse = SECONDS_NOW() - t0;
    size_t held = PRIVATE_BYTES() - before, peak = PEAK_BYTES() > peakBefore ? PEAK_BYTES() - before : held;

    std::vector<double> kept;
    for (int i = 0; i < 20; i++) {
        t0 = SECONDS_NOW();
        INI_CURRENT(path.c_str(), ini);
        kept.push_back(SECONDS_NOW() - t0);
    }
    char buf[TEXT_LIMIT];
    int n = INI_READ(*ini, "Collection 50", "zvName", "", buf, sizeof buf);

    // Another copy's save: a new file in its place.
    IniFile changed = *ini;
    INI_WRITE(changed, "Collection 1", "zvName", "Changed");
    INI_SAVE(changed, path.c_str());
    t0 = SECONDS_NOW();
    INI_CURRENT(path.c_str(), ini);
    double reread = SECONDS_NOW() - t0;
    n = INI_READ(*ini, "Collection 1", "zvName", "", buf, sizeof buf);

    printf("settings file %.1f MB (%d keys per slot)\n", fileSize / 1e6, (int)(20000 * scale));
    printf("parsed form held: %.1f MB = %.2f x the file; peak while parsing %.1f MB = %.2f x\n", held / 1e6,
           (double)held / fileSize, peak / 1e6, (double)peak / fileSize);
    printf("first load (parse) %.0f ms; load of the unchanged file %.3f ms (median of 20); after a replace by "
           "another copy %.0f ms (read back: %.*s)\n",
           parse * 1e3, MEDIAN(kept) * 1e3, reread * 1e3, n, buf);
    DeleteFileA(path.c_str());
    return 0;
}
