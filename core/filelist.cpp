// The file list of the collection on show.
#include "filelist.h"

#include <cstdint>
#include <iterator>
#include <new>
#include <utility>
#include "numtext.h"

// Keeps the rows of the shown collection as tab-joined text in one global array, with the number
// of rows in use counted separately. Rows are built from parts, appended and read back by field
// position; paths, the total and sort keys are derived from that text when asked for. An emptied
// list still holds one blank element, so loops must run to g_fileCount and not to the array's
// size. Sorting and removal change the array in place, which makes earlier row indexes stale.
std::vector<std::string> g_fileRows(1);
int32_t g_fileCount = 0;

void RESET_FILE_LIST()
{
    // Swap with a fresh array so the memory of a large collection is given back.
    std::vector<std::string>(1).swap(g_fileRows);
    g_fileCount = 0;
}

int APPEND_FILE_ROW(const std::string &row)
{
    if (g_fileCount == INT32_MAX)
        return 0;
    size_t at = (size_t)g_fileCount;
    try {
        // Copied before the array can grow, so row may itself be an element of g_fileRows, and a
        // failed copy leaves the list untouched.
        std::string text(row);
        // After a reset the blank element is there with count 0, so the first row fills element 0
        // and only the second one grows the array.
        if (g_fileRows.size() < at + 1)
            g_fileRows.resize(at + 1);
        g_fileRows[at] = std::move(text);
    } catch (const std::bad_alloc &) {
        // A failed resize leaves the array as it was; the row is not stored.
        return 0;
    }
    g_fileCount++;
    return 1;
}

namespace {

// The tabs are the only field boundaries, so no part may contain one: it would shift every field
// after it. The 4 in the reserve is for the four tabs.
std::string JOIN_ROW(const std::string &name, const std::string &folder, const std::string &size,
                     const std::string &modified, const std::string &attributes)
{
    std::string row;
    row.reserve(name.size() + folder.size() + size.size() + modified.size() + attributes.size() + 4);
    row += name;
    row += '\t';
    row += folder;
    row += '\t';
    row += size;
    row += '\t';
    row += modified;
    row += '\t';
    row += attributes;
    return row;
}

} // namespace

std::string MAKE_FILE_ROW(const std::string &name, const std::string &folder, uint64_t size,
                          const std::string &modified, const std::string &attributes)
{
    return JOIN_ROW(name, folder, BLANK_LED_FORM_U(size, 15), modified, attributes);
}

std::string MAKE_FOLDER_ROW(const std::string &name, const std::string &folder, const std::string &modified,
                            const std::string &attributes)
{
    return JOIN_ROW(name, folder, std::string(), modified, attributes);
}

// The result is a view into row and is valid only while that text lives unchanged. For field 3 the
// loop passes two tabs, and the field then runs to the next tab or, for the last field, to the end
// of the row.
std::string_view ROW_FIELD(std::string_view row, int n)
{
    if (n < 1)
        return std::string_view();
    size_t start = 0;
    for (int k = 1; k < n; k++) {
        size_t tab = row.find('\t', start);
        if (tab == std::string_view::npos)
            return std::string_view();
        start = tab + 1;
    }
    size_t end = row.find('\t', start);
    if (end == std::string_view::npos)
        end = row.size();
    return row.substr(start, end - start);
}

std::string ROW_PATH(std::string_view row)
{
    // No separator is put between the two, because the folder field already ends in its backslash.
    std::string_view name = ROW_FIELD(row, ROW_FIELD_NAME), folder = ROW_FIELD(row, ROW_FIELD_FOLDER);
    std::string path;
    path.reserve(folder.size() + name.size());
    path.append(folder);
    path.append(name);
    return path;
}

std::vector<std::string> ROW_PATHS()
{
    std::vector<std::string> paths;
    paths.reserve((size_t)g_fileCount);
    for (int32_t i = 0; i < g_fileCount; i++)
        paths.push_back(ROW_PATH(g_fileRows[(size_t)i]));
    return paths;
}

bool SPLIT_AT_LAST_BACKSLASH(std::string_view path, std::string &folder, std::string &name)
{
    size_t slash = path.rfind('\\');
    if (slash == std::string_view::npos)
        return false;
    // The folder is overwritten before the name is read from path, so path must not be a view of
    // folder. "C:\Work\app.exe" gives "C:\Work\" and "app.exe"; a path ending in a backslash gives
    // an empty name.
    folder.assign(path.substr(0, slash + 1));
    name.assign(path.substr(slash + 1));
    return true;
}

int64_t TOTAL_SIZE()
{
    // Summed unsigned so that sizes near 2^64 wrap instead of overflowing a signed value.
    uint64_t total = 0;
    for (int32_t i = 0; i < g_fileCount; i++)
        total += TEXT_TO_SIZE(ROW_FIELD(g_fileRows[(size_t)i], ROW_FIELD_SIZE));
    return (int64_t)total;
}

std::string ATTRIBUTE_TEXT(uint32_t attributes)
{
    // Table order is letter order, and bits without an entry add nothing: 35 is 1 + 2 + 32 and
    // gives "RHA".
    static constexpr struct { uint32_t bit; char letter; } LETTERS[] = {
        { 1, 'R' }, { 2, 'H' }, { 4, 'S' }, { 32, 'A' }, { 256, 'T' },
    };
    std::string text;
    for (const auto &l : LETTERS)
        if (attributes & l.bit)
            text += l.letter;
    return text;
}

std::string SORT_KEY(std::string_view row, int field)
{
    std::string_view f = ROW_FIELD(row, field);
    std::string key;
    if (field == ROW_FIELD_SIZE) {
        // Blanks sort below digits, so padding makes a text comparison follow the numbers: " 2048"
        // has 5 characters and gets 7 more blanks. An empty size becomes 12 blanks.
        size_t blanks = f.size() <= 11 ? 12 - f.size() : 1;
        key.assign(blanks, ' ');
    }
    key.append(f);
    return key;
}

// Keys are kept with a to z already raised, so that comparing them is a plain
// comparison of unsigned bytes, shorter prefix first (std::string::compare).
static std::string COMPARE_FORM(std::string key)
{
    // Bytes outside a to z stay as they are, so accented letters are ordered by their byte values
    // and their case still counts.
    for (char &c : key)
        if (c >= 'a' && c <= 'z')
            c = (char)(c - 'a' + 'A');
    return key;
}

// Equal keys give false in both directions, which is what stops the partition's scans at keys
// equal to the pivot.
static bool COMES_BEFORE(const std::string &a, const std::string &b, bool descending)
{
    int c = a.compare(b);
    return descending ? c > 0 : c < 0;
}

// Sorts keys lo .. hi (and the rows with them): a Hoare-style partition
// around the middle key, then each side. Both sides are disjoint, so taking
// the smaller one by recursion and the larger one by the loop gives the same
// order as sorting them left then right, with a stack depth that stays
// logarithmic.
static void SORT_RANGE(std::vector<std::string> &keys, int32_t lo, int32_t hi, bool descending,
                       std::vector<char> *marks)
{
    while (lo < hi) {
        // The pivot is a copy because the swaps below may move the middle key. Keys 3 1 2 have
        // pivot 1: the first pass swaps to 1 3 2, and the right side then becomes 2 3.
        std::string p = keys[(size_t)(lo + (hi - lo) / 2)];
        int32_t i = lo, j = hi;
        while (i <= j) {
            while (i < hi && COMES_BEFORE(keys[(size_t)i], p, descending))
                i++;
            while (j > lo && COMES_BEFORE(p, keys[(size_t)j], descending))
                j--;
            if (i > j)
                break;
            if (i < j) {
                std::swap(keys[(size_t)i], keys[(size_t)j]);
                std::swap(g_fileRows[(size_t)i], g_fileRows[(size_t)j]);
                if (marks)
                    std::swap((*marks)[(size_t)i], (*marks)[(size_t)j]);
            }
            // Both indexes step on even after equal keys, or two equal keys would be swapped
            // forever. Such swaps also mean that rows with equal keys may change their order.
            i++;
            j--;
        }
        // Here nothing in lo .. j comes after the pivot and nothing in i .. hi comes before it; a
        // key left between the two sides equals the pivot and is in place.
        bool left = lo < j, right = i < hi;
        if (left && right) {
            if (j - lo < hi - i) {
                SORT_RANGE(keys, lo, j, descending, marks);
                lo = i;
            } else {
                SORT_RANGE(keys, i, hi, descending, marks);
                hi = j;
            }
        } else if (left) {
            hi = j;
        } else if (right) {
            lo = i;
        } else {
            return;
        }
    }
}

static void SORT_WITH(int field, bool descending, std::vector<char> *marks)
{
    if (g_fileCount < 2)
        return;
    // The sort swaps marks by row index, so a shorter array is filled up with 0 first. With fewer
    // than two rows the return above leaves marks as it was.
    if (marks)
        marks->resize((size_t)g_fileCount, 0);
    std::vector<std::string> keys;
    keys.reserve((size_t)g_fileCount);
    // Each key is built once here, not at each comparison; from then on keys[i] must belong to row
    // i, so the two are swapped together.
    for (int32_t i = 0; i < g_fileCount; i++)
        keys.push_back(COMPARE_FORM(SORT_KEY(g_fileRows[(size_t)i], field)));
    SORT_RANGE(keys, 0, g_fileCount - 1, descending, marks);
}

void SORT_ROWS(int field, bool descending)
{
    SORT_WITH(field, descending, nullptr);
}

void SORT_ROWS_AND_MARKS(int field, bool descending, std::vector<char> &marks)
{
    SORT_WITH(field, descending, &marks);
}

void REMOVE_MARKED_ROWS(const std::vector<char> &marked)
{
    // Rows beyond the end of a shorter marked array count as unmarked and stay.
    size_t n = marked.size() < (size_t)g_fileCount ? marked.size() : (size_t)g_fileCount;
    size_t kept = 0;
    for (size_t i = 0; i < (size_t)g_fileCount; i++) {
        if (i < n && marked[i])
            continue;
        // Rows ahead of the first removed one are skipped, as moving a string onto itself need not
        // keep its text.
        if (kept != i)
            g_fileRows[kept] = std::move(g_fileRows[i]);
        kept++;
    }
    // With rows A B C and B marked, C has moved to index 1 and only index 2 is erased. For an
    // empty list the range is empty, so the blank element survives.
    g_fileRows.erase(g_fileRows.begin() + (std::ptrdiff_t)kept, g_fileRows.begin() + g_fileCount);
    if (g_fileRows.empty())
        g_fileRows.emplace_back();
    g_fileCount = (int32_t)kept;
}

std::unordered_set<std::string> KNOWN_PATHS()
{
    std::vector<std::string> list = ROW_PATHS();
    // The set is a snapshot that rows appended later do not enter. Paths match byte for byte, so
    // two spellings differing in case are separate entries.
    return std::unordered_set<std::string>(std::make_move_iterator(list.begin()), std::make_move_iterator(list.end()));
}
