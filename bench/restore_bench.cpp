// What a restore point costs next to the stamp it protects, on 10,000 files
// in a fresh temporary folder, rounds taken in turn: the stamp engine alone,
// the restore point written before it, a restore of the stamped files, and a
// second restore that finds every file already back. No window is needed:
// the engine and Restore are independent of it.
#include "stamp.h"
#include "restore.h"
#include "bench_support.h"
#include <cstdio>
#include <string>
#include <vector>

namespace {

enum { FILE_COUNT = 10000, ROUNDS = 5 };

double MICROS_PER_FILE(double seconds) { return seconds * 1e6 / FILE_COUNT; }

} // namespace

int main()
{
    std::string folder = NEW_BENCH_FOLDER("restore_bench"), restoreFile = folder + "zelvan.restore";
    std::vector<std::string> paths;
    char name[64];
    for (int i = 0; i < FILE_COUNT; i++) {
        snprintf(name, sizeof name, "file%05d.txt", i);
        paths.push_back(folder + name);
    }
    if (!MAKE_BENCH_FILES(paths)) {
        fprintf(stderr, "could not make the files in %s\n", folder.c_str());
        return 1;
    }
    std::vector<double> stamp, point, restore, again;
    for (int round = 0; round < ROUNDS; round++) {
        SYSTEMTIME local = {};
        local.wYear = (WORD)(2004 + round); local.wMonth = 3; local.wDay = 17; local.wHour = 5; local.wMinute = 20;
        FILETIME utc = {};
        LOCAL_STAMP_TO_FILETIME(local, utc);

        double t0 = SECONDS_NOW();
        if (!WRITE_RESTORE_POINT(restoreFile, 0, paths, utc, 1)) return 1;
        double t1 = SECONDS_NOW();
        StampTotals done = STAMP_FILES(paths, local, 1, StampCallbacks());
        double t2 = SECONDS_NOW();
        RestoreTotals totals;
        int32_t first = RESTORE_COLLECTION_TIMES(restoreFile, 0, nullptr, totals);
        double t3 = SECONDS_NOW();
        size_t restored = totals.done;
        int32_t second = RESTORE_COLLECTION_TIMES(restoreFile, 0, nullptr, totals);
        double t4 = SECONDS_NOW();
        if (done.set != FILE_COUNT || first != RESTORE_ALL_BACK || restored != FILE_COUNT || second != RESTORE_ALL_BACK ||
            totals.alreadyOld != FILE_COUNT) {
            fprintf(stderr, "round %d: stamped %zu, restored %zu, then %zu already back\n", round, done.set, restored,
                    totals.alreadyOld);
            return 1;
        }
        point.push_back(t1 - t0);
        stamp.push_back(t2 - t1);
        restore.push_back(t3 - t2);
        again.push_back(t4 - t3);
    }
    printf("%d files, median of %d rounds (us per file):\n", FILE_COUNT, ROUNDS);
    printf("  restore point %.1f, stamp %.1f (restore point / stamp %.2f)\n", MICROS_PER_FILE(MEDIAN(point)),
           MICROS_PER_FILE(MEDIAN(stamp)), MEDIAN(point) / MEDIAN(stamp));
    printf("  restore %.1f, a second restore (all back already) %.1f\n", MICROS_PER_FILE(MEDIAN(restore)),
           MICROS_PER_FILE(MEDIAN(again)));
    for (const std::string &p : paths) DeleteFileA(p.c_str());
    DeleteFileA(restoreFile.c_str());
    RemoveDirectoryA(folder.c_str());
    return 0;
}
