// Stamping 10,000 files through STAMP_FILES, the run every stamp of the
// window and of the command line makes, against the bare platform calls it
// cannot do without (existence test, exclusive open, SetFileTime, the times
// read back, close), in the same run and on the same files in a fresh
// temporary folder, rounds taken in turn.
#include "stamp.h"
#include "bench_support.h"
#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>


namespace {

enum { FILE_COUNT = 10000, ROUNDS = 9 };

// The same calls the engine makes on a file, with the stamp worked out once:
// the read-back of the times that were set is one of them.
int BARE_STAMP(const std::vector<std::string> &paths, const FILETIME &stamp)
{
    int failures = 0;
    FILETIME unchanged = {0, 0};
    for (const std::string &p : paths) {
        if (GetFileAttributesA(p.c_str()) == INVALID_FILE_ATTRIBUTES) { failures++; continue; }
        HANDLE h = CreateFileA(p.c_str(), GENERIC_READ | GENERIC_WRITE, 0, nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL,
                               nullptr);
        if (h == INVALID_HANDLE_VALUE) { failures++; continue; }
        FILETIME creation, write;
        if (!SetFileTime(h, &stamp, &unchanged, &stamp) || !GetFileTime(h, &creation, nullptr, &write)) failures++;
        CloseHandle(h);
    }
    return failures;
}

// The files a stamp could not change (a time the file system keeps
// otherwise, such as the creation time on ext4, still counts as set).
int ENGINE_STAMP(const std::vector<std::string> &paths, const SYSTEMTIME &local)
{
    StampTotals totals = STAMP_FILES(paths, local, 1, StampCallbacks());
    return (int)(totals.missing + totals.refused);
}

double PER_FILE_US(double seconds) { return seconds * 1e6 / FILE_COUNT; }

} // namespace

int main()
{
    std::string folder = NEW_BENCH_FOLDER("stamp_bench");
    SYSTEMTIME stampLocal = {2004, 3, 0, 17, 5, 20, 0, 0};

    std::vector<std::string> paths;
    for (int i = 0; i < FILE_COUNT; i++) paths.push_back(folder + "file" + std::to_string(i) + ".dat");
    if (!MAKE_BENCH_FILES(paths)) {
        fprintf(stderr, "could not create the files in %s\n", folder.c_str());
        return 1;
    }
    FILETIME stamp = {};
    LOCAL_STAMP_TO_FILETIME(stampLocal, stamp);
    // The bare calls must succeed on every file before the engine runs.
    if (BARE_STAMP(paths, stamp) != 0) {
        fprintf(stderr, "some files cannot be stamped\n");
        return 1;
    }

    // Rounds in turn, each pair in the other order than the last, so that a
    // machine busy with something else weighs on both sides alike.
    std::vector<double> bare, engine, ratio;
    for (int round = 0; round < ROUNDS; round++) {
        double bareTime = 0, engineTime = 0;
        int failures = 0;
        for (int side = 0; side < 2; side++) {
            bool engineSide = (side == 0) == (round % 2 == 1);
            double t0 = SECONDS_NOW();
            failures += engineSide ? ENGINE_STAMP(paths, stampLocal) : BARE_STAMP(paths, stamp);
            (engineSide ? engineTime : bareTime) = SECONDS_NOW() - t0;
        }
        if (failures) {
            fprintf(stderr, "%d files failed in round %d\n", failures, round);
            return 1;
        }
        bare.push_back(bareTime);
        engine.push_back(engineTime);
        ratio.push_back(engineTime / bareTime);
        printf("round %2d: bare %.1f us, STAMP_FILES %.1f us per file, ratio %.3f\n", round + 1, PER_FILE_US(bareTime),
               PER_FILE_US(engineTime), ratio.back());
    }

    printf("files per round:            %d, rounds: %d\n", FILE_COUNT, ROUNDS);
    printf("bare calls, per file:       median %.1f us, best %.1f us\n", PER_FILE_US(MEDIAN(bare)),
           PER_FILE_US(*std::min_element(bare.begin(), bare.end())));
    printf("STAMP_FILES, per file:      median %.1f us, best %.1f us\n", PER_FILE_US(MEDIAN(engine)),
           PER_FILE_US(*std::min_element(engine.begin(), engine.end())));
    printf("ratio STAMP_FILES / bare:   median of rounds %.3f (rounds %.3f-%.3f), of best times %.3f (goal: within 1.1)\n",
           MEDIAN(ratio), *std::min_element(ratio.begin(), ratio.end()), *std::max_element(ratio.begin(), ratio.end()),
           *std::min_element(engine.begin(), engine.end()) / *std::min_element(bare.begin(), bare.end()));

    for (const std::string &p : paths) DeleteFileA(p.c_str());
    RemoveDirectoryA(folder.c_str());
    return 0;
}
