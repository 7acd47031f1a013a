// Sorting a long file list: the program's quicksort (SORT_ROWS) against
// std::sort doing the same work (keys built the same way, rows moved with
// their keys), on 100,000 rows in several starting orders. Prints the best
// of a few runs of each; platform-free. The middle-key pivot makes an
// organ-pipe order quadratic: that case runs once and is shown apart.
#include "filelist.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <random>
#include <string>
#include <utility>
#include <vector>

namespace {

enum { ROWS = 100000, RUNS = 5 };

std::string UPPER_AZ(std::string key)
{
    for (char &c : key)
        if (c >= 'a' && c <= 'z') c = (char)(c - 'a' + 'A');
    return key;
}

std::vector<std::string> MAKE_ROWS(std::mt19937_64 &rng)
{
    static const char *const EXTENSIONS[] = {".txt", ".doc", ".JPG", ".exe", ".dll", ".log"};
    static const char *const ATTRIBUTES[] = {"A", "", "RA", "HA", "RHSA"};
    std::vector<std::string> rows;
    rows.reserve(ROWS);
    for (int i = 0; i < ROWS; i++) {
        std::string name;
        int length = 4 + (int)(rng() % 16);
        for (int k = 0; k < length; k++) name += (char)((rng() % 2 ? 'a' : 'A') + rng() % 26);
        name += EXTENSIONS[rng() % 6];
        std::string folder = "C:\\Users\\someone\\Projects\\p" + std::to_string(rng() % 300) + "\\src\\";
        uint64_t size = rng() % 5 == 0 ? rng() % 100 : rng() % 4000000000ull;
        char modified[32];
        snprintf(modified, sizeof modified, "%02d.%02d.%04d  %02d:%02d", (int)(1 + rng() % 28), (int)(1 + rng() % 12),
                 (int)(1995 + rng() % 30), (int)(rng() % 24), (int)(rng() % 60));
        rows.push_back(MAKE_FILE_ROW(name, folder, size, modified, ATTRIBUTES[rng() % 5]));
    }
    return rows;
}

bool COMES_BEFORE(const std::string &a, const std::string &b, bool descending)
{
    int c = a.compare(b);
    return descending ? c > 0 : c < 0;
}

// The same job as SORT_ROWS done with std::sort: one key per row, the rows
// moved with their keys.
void STD_SORT_ROWS(int field, bool descending)
{
    std::vector<std::pair<std::string, std::string>> keyed;
    keyed.reserve((size_t)g_fileCount);
    for (int32_t i = 0; i < g_fileCount; i++)
        keyed.emplace_back(UPPER_AZ(SORT_KEY(g_fileRows[(size_t)i], field)), std::move(g_fileRows[(size_t)i]));
    std::sort(keyed.begin(), keyed.end(),
              [descending](const auto &a, const auto &b) { return COMES_BEFORE(a.first, b.first, descending); });
    for (int32_t i = 0; i < g_fileCount; i++) g_fileRows[(size_t)i] = std::move(keyed[(size_t)i].second);
}

void LOAD(const std::vector<std::string> &rows)
{
    RESET_FILE_LIST();
    for (const std::string &r : rows) APPEND_FILE_ROW(r);
}

bool ORDERED(int field, bool descending)
{
    for (int32_t i = 1; i < g_fileCount; i++) {
        std::string a = UPPER_AZ(SORT_KEY(g_fileRows[(size_t)i - 1], field));
        std::string b = UPPER_AZ(SORT_KEY(g_fileRows[(size_t)i], field));
        if (COMES_BEFORE(b, a, descending)) return false;
    }
    return true;
}

template <class SORT>
double BEST_MS(const std::vector<std::string> &start, int field, bool descending, int runs, SORT sort)
{
    double best = 1e300;
    for (int run = 0; run < runs; run++) {
        LOAD(start);
        auto t0 = std::chrono::steady_clock::now();
        sort(field, descending);
        auto t1 = std::chrono::steady_clock::now();
        best = std::min(best, std::chrono::duration<double, std::milli>(t1 - t0).count());
        if (!ORDERED(field, descending)) {
            printf("not ordered: field %d\n", field);
            exit(1);
        }
    }
    return best;
}

// The rows in order of field, ascending, as a previous click leaves them.
std::vector<std::string> SORTED_BY(const std::vector<std::string> &rows, int field)
{
    LOAD(rows);
    STD_SORT_ROWS(field, false);
    return std::vector<std::string>(g_fileRows.begin(), g_fileRows.begin() + g_fileCount);
}

// Ascending then descending by field: the pivot of the first range is the largest key.
std::vector<std::string> ORGAN_PIPE(const std::vector<std::string> &rows, int field)
{
    std::vector<std::string> sorted = SORTED_BY(rows, field), pipe;
    for (size_t i = 0; i < sorted.size(); i += 2) pipe.push_back(sorted[i]);
    for (size_t i = sorted.size() - 1 - (sorted.size() % 2 == 0 ? 0 : 1); i < sorted.size(); i -= 2) pipe.push_back(sorted[i]);
    return pipe;
}

} // namespace

int main()
{
    std::mt19937_64 rng(20040317);
    std::vector<std::string> rows = MAKE_ROWS(rng);

    struct CASE {
        const char *what;
        std::vector<std::string> start;
        int field;
        bool descending;
        bool typical;   // counts toward the goal; runs RUNS times
    };
    std::vector<CASE> cases = {
        {"random, Name descending", rows, 1, true, true},
        {"random, In folder descending", rows, 2, true, true},
        {"random, Size descending", rows, 3, true, true},
        {"random, Modified ascending", rows, 4, false, true},
        {"random, Attributes ascending", rows, 5, false, true},
        {"Name ascending, sorted again descending", SORTED_BY(rows, 1), 1, true, true},
        {"Size ascending, sorted again ascending", SORTED_BY(rows, 3), 3, false, true},
        {"organ pipe by Name, ascending (1 run)", ORGAN_PIPE(rows, 1), 1, false, false},
    };

    printf("%d rows, best of %d runs\n", ROWS, RUNS);
    printf("%-42s %12s %12s %7s\n", "case", "SORT_ROWS ms", "std::sort ms", "ratio");
    double worst = 0;
    for (const CASE &c : cases) {
        int runs = c.typical ? RUNS : 1;
        double ours = BEST_MS(c.start, c.field, c.descending, runs, SORT_ROWS);
        double theirs = BEST_MS(c.start, c.field, c.descending, runs, STD_SORT_ROWS);
        double ratio = ours / theirs;
        if (c.typical) worst = std::max(worst, ratio);
        printf("%-42s %12.1f %12.1f %7.2f\n", c.what, ours, theirs, ratio);
    }
    printf("worst ratio of the typical orders %.2f (goal: 2.00 or less)\n", worst);
    return 0;
}
