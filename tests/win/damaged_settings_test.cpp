// Damaged settings files: the program must start on any of them, list its 50
// collections, load every one, and a save of one collection must leave every
// line outside that collection's section byte for byte as it was. The small
// files live in tests/data/damaged/ ("<DIR>" in them stands for the test's
// folder, which holds a.txt, b.txt and c.txt); the big ones are made here.
#include "harness.h"
#include "ini.h"
#include "filelist.h"
#include <gtest/gtest.h>
#include <cctype>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

namespace {

// Two characters past ASCII (in UTF-8, the program's code page): the name is
// written in the file's own encoding, UTF-8 for a file without a mark.
const char NEW_NAME[] = "Saved after damage \xC3\xA9\xC3\xBC";
const char QUESTION[] = "Save recent changes?";

// --- the corpus ------------------------------------------------------------

// tests/data/damaged/ seen from Wine: this source file's own folder is
// tests/win/, and Wine shows the Unix root as drive Z:.
std::string DATA_FOLDER()
{
    std::string f = __FILE__;
    for (char &c : f)
        if (c == '/') c = '\\';
    size_t cut = f.rfind("\\tests\\win\\");
    if (cut == std::string::npos) return std::string();
    return (f[0] == '\\' ? "Z:" : "") + f.substr(0, cut) + "\\tests\\data\\damaged\\";
}

std::string UTF16_OF(const std::string &ascii, bool bigEndian)
{
    std::string out;
    for (char c : ascii) {
        out += bigEndian ? '\0' : c;
        out += bigEndian ? c : '\0';
    }
    return out;
}

void REPLACE_ALL(std::string &s, const std::string &from, const std::string &to)
{
    for (size_t at = s.find(from); at != std::string::npos; at = s.find(from, at + to.size())) s.replace(at, from.size(), to);
}

// "<DIR>" becomes the test's folder, in the file's own encoding.
std::string PLACE_FOLDER(std::string bytes, const std::string &folder)
{
    bool le = bytes.compare(0, 2, "\xFF\xFE") == 0, be = bytes.compare(0, 2, "\xFE\xFF") == 0;
    if (le || be) REPLACE_ALL(bytes, UTF16_OF("<DIR>", be), UTF16_OF(folder, be));
    else REPLACE_ALL(bytes, "<DIR>", folder);
    return bytes;
}

// Reproducible noise.
std::string NOISE(uint64_t seed, size_t size)
{
    std::string s(size, '\0');
    uint64_t x = seed;
    for (char &c : s) {
        x ^= x << 13;
        x ^= x >> 7;
        x ^= x << 17;
        c = (char)(x >> 24);
    }
    return s;
}

// 128 KB of noise with one sound section in the middle.
std::string GARBAGE_AROUND_A_SECTION(const std::string &folder)
{
    return NOISE(7, 64 * 1024) + "\r\n[Collection 2]\r\nzvName=survivor\r\nF1=" + folder + "a.txt\r\n" + NOISE(8, 64 * 1024);
}

// Lines made of the pieces the format is built from, in random order.
std::string SHUFFLED_PIECES(const std::string &folder)
{
    const std::string PIECES[] = {"[", "]", "=", "Collection 1", "Collection 2", "zvName", "F1", "F2", "\r", "\n",
                                  "\r\n", " ", "\t", std::string(1, '\0'), "x", folder + "a.txt", ";", "\xFF"};
    std::string noise = NOISE(99, 40000), out;
    for (unsigned char r : noise) out += PIECES[r % (sizeof PIECES / sizeof PIECES[0])];
    return out;
}

// A 10 MB file path in slot 1, the slot that is saved; a 64 KB name in
// slot 2 and a 64 KB key without a value in slot 3.
std::string TEN_MB_LINE(const std::string &folder)
{
    const size_t KB = 1024;
    return "[Collection 1]\r\nzvName=one\r\nF1=C:\\" + std::string(10 * KB * KB, 'z') + "\r\n[Collection 2]\r\nzvName=" +
           std::string(64 * KB, 'x') + "\r\nF1=" + folder + "a.txt\r\n[Collection 3]\r\n" + std::string(64 * KB, 'y') +
           "\r\nzvName=three\r\n";
}

// Sections 0 to 200 in reverse order: only 1 to 50 are read.
std::string MANY_SECTIONS(const std::string &)
{
    std::string s;
    for (int n = 200; n >= 0; n--) s += "[Collection " + std::to_string(n) + "]\r\nzvName=name " + std::to_string(n) + "\r\n";
    return s + "[Collection -1]\r\nzvName=minus one\r\n";
}

// File keys F1..F20000 with gaps: slot 1 stops at the missing F7, slot 3 at
// the missing F10000; slot 4 (F1..F20) at the empty F2. The first keys of
// each name real files; the others name files in a folder that does not
// exist.
std::string FILE_KEYS_WITH_GAPS(const std::string &folder)
{
    const char *REAL[] = {"a.txt", "b.txt", "c.txt"};
    auto keys = [&](int realCount, int gap, bool emptyGap, int count = 20000) {
        std::string s;
        for (int k = 1; k <= count; k++) {
            std::string key = "F" + std::to_string(k) + "=";
            if (k == gap) {
                if (emptyGap) s += key + "\r\n";
                continue;
            }
            s += key + (k <= realCount ? folder + REAL[(k - 1) % 3] : "C:\\zelvan missing\\" + std::to_string(k) + ".txt") + "\r\n";
        }
        return s;
    };
    return "[Collection 1]\r\nzvName=gap at 7\r\n" + keys(6, 7, false) + "[Collection 3]\r\nzvName=gap at 10000\r\n" +
           keys(3, 10000, false) + "[Collection 4]\r\nzvName=empty F2\r\n" + keys(1, 2, true, 20);
}

std::string LONG_FILE_NAME(const std::string &folder, size_t pathLength, char fill)
{
    return folder + std::string(pathLength - folder.size(), fill);
}

// Names of 259, 260 and 5000 characters; file paths of 259 (a real file),
// 260 and 5000 characters.
std::string LONG_VALUES(const std::string &folder)
{
    std::string real = LONG_FILE_NAME(folder, 259, 'r');
    WRITE_BYTES(real, "259");
    return "[Collection 1]\r\nzvName=" + std::string(259, 'a') + "\r\n[Collection 2]\r\nzvName=" + std::string(260, 'b') +
           "\r\n[Collection 3]\r\nzvName=" + std::string(5000, 'c') + "\r\n[Collection 4]\r\nF1=" + real +
           "\r\n[Collection 5]\r\nF1=" + LONG_FILE_NAME(folder, 260, 's') + "\r\n[Collection 6]\r\nF1=" +
           LONG_FILE_NAME(folder, 5000, 't') + "\r\n";
}

// 50,000 lines that hold nothing or next to nothing, between sections.
std::string TINY_LINES(const std::string &folder)
{
    const char *FILLER[] = {"", "=", " ", "\t", ";", "[]", "= ="};
    std::string s;
    for (int i = 0; i < 50000; i++) {
        if (i % 10000 == 5000) s += "[Collection " + std::to_string(i / 10000 + 1) + "]\r\nF1=" + folder + "b.txt\r\n";
        s += std::string(FILLER[i % 7]) + "\r\n";
    }
    return s;
}

struct SLOT_EXPECT {
    int entry;            // list entry (slot - 1)
    std::string label;    // "" when not checked
    int rows;             // -1 when not checked
};

struct DAMAGED {
    const char *name;     // the file in tests/data/damaged/, or the name of a made case
    std::string (*make)(const std::string &folder);   // null: the file
    std::vector<SLOT_EXPECT> expect;
};

const DAMAGED CASES[] = {
    {"empty.ini", nullptr, {{0, "Collection 1", 0}, {49, "Collection 50", 0}}},
    {"only_line_ends.ini", nullptr, {{0, "Collection 1", 0}}},
    // A NUL ends a name or a value but not its line.
    {"nul_bytes.ini", nullptr, {{0, "before", 1}, {1, "Collection 2", 0}, {2, "three", 0}, {3, "four", 0}, {4, "Collection 5", 0}}},
    // Read back in the program's code page, UTF-8.
    {"utf8_bom.ini", nullptr, {{0, "Z\xC3\xBCrich caf\xC3\xA9", 1}, {1, "", 2}}},
    {"utf8_bom_invalid.ini", nullptr, {{0, "plain", 0}}},
    // The second mark is part of the first line, which is then no header.
    {"utf8_bom_twice.ini", nullptr, {{0, "Collection 1", 0}, {1, "two", 0}, {2, "Collection 3", 0}}},
    {"utf16le.ini", nullptr, {{0, "sixteen", 2}, {1, "Z\xC3\xBCrich", 0}}},
    {"utf16be.ini", nullptr, {{0, "one", 0}, {1, "big end", 1}}},
    // An odd byte count: the last half unit ends the last line.
    {"utf16le_odd.ini", nullptr, {{0, "odd", 1}, {1, "two", 0}}},
    {"utf16le_odd_other.ini", nullptr, {{0, "one", 0}}},
    {"utf16_without_mark.ini", nullptr, {{0, "Collection 1", 0}, {1, "Collection 2", 0}}},
    {"bom_only_utf16.ini", nullptr, {{0, "Collection 1", 0}}},
    {"broken_headers.ini", nullptr, {{0, "Collection 1", 0}, {1, "Collection 2", 0}, {2, "Collection 3", 0}, {3, "four", 0},
                                     {4, "Collection 5", 0}, {5, "Collection 6", 0}, {6, "seven", 0}}},
    {"header_junk.ini", nullptr, {{0, "one", 0}, {1, "Collection 2", 0}, {2, "Collection 3", 0}, {3, "Collection 4", 0}, {4, "Collection 5", 0},
                                  {5, "Collection 6", 0}, {6, "seven", 0}, {7, "eight", 0}, {8, "nine", 0}, {9, "Collection 10", 0}, {10, "Collection 11", 0}}},
    {"header_in_value.ini", nullptr, {{0, "abc [Collection 2] def", 0}, {1, "real two", 0}, {2, "three", 0}}},
    // The first of two sections with one name is the one read and written.
    {"duplicate_sections.ini", nullptr, {{0, "first one", 1}, {1, "two A", 0}}},
    {"duplicate_keys.ini", nullptr, {{0, "one", 2}, {1, "upper", 1}}},
    {"cr_only.ini", nullptr, {{0, "mac one", 1}, {1, "mac two", 2}}},
    {"lf_only.ini", nullptr, {{0, "unix one", 1}, {1, "unix two", 1}}},
    {"mixed_line_ends.ini", nullptr, {{0, "mixed", 1}, {1, "two", 0}, {2, "three", 1}}},
    {"lone_cr_and_lf_in_values.ini", nullptr, {{0, "left", 3}, {1, "two", 0}, {2, "three", 0}, {3, "four after a lone CR", 0},
                                               {4, "up", 0}, {5, "six", 0}, {6, "seven after a lone LF", 0}}},
    {"no_final_line_end.ini", nullptr, {{0, "last without line end", 0}, {1, "two", 0}}},
    {"no_final_line_end_other.ini", nullptr, {{0, "one", 0}, {1, "two without line end", 0}}},
    {"section_header_only.ini", nullptr, {{0, "Collection 1", 0}}},
    // A key without "=" hides a later line of the same key.
    {"keys_and_equals.ini", nullptr, {{0, "Collection 1", 0}, {1, "a=b=c", 1}, {2, "=starts with equals", 0}}},
    {"blanks_tabs_and_controls.ini", nullptr, {{0, "spaced name", 1}, {1, "vt ff", 0}, {2, "three", 0}}},
    {"comments.ini", nullptr, {{0, "real", 1}, {1, "two ; not a comment", 0}, {2, "Collection 3", 0}}},
    {"ctrl_z.ini", nullptr, {{0, "before the mark", 0}, {1, "after the mark", 0}, {2, "three", 0}}},
    // No mark and not UTF-8: Windows-1252, the legacy code page here.
    {"high_ansi.ini", nullptr, {{0, "Caf\xC3\xA9 \xC2\xA9 \xC3\xBF", 0}}},
    // Edited by two tools: each line in its own encoding, Windows-1252,
    // UTF-8, and an emoji as CESU-8 (read as Windows-1252); marked or not.
    {"mixed_1252_and_utf8.ini", nullptr, {{0, "Caf\xC3\xA9", 1}, {1, "\xD0\xA2\xD0\xB5\xD1\x81\xD1\x82", 2},
                                          {2, "smile \xC3\xAD\xC2\xA0\xC2\xBD\xC3\xAD\xC2\xB8\xE2\x82\xAC", 0}}},
    {"mixed_1252_and_utf8_bom.ini", nullptr, {{0, "Caf\xC3\xA9", 1}, {1, "\xD0\xA2\xD0\xB5\xD1\x81\xD1\x82", 2},
                                              {2, "smile \xC3\xAD\xC2\xA0\xC2\xBD\xC3\xAD\xC2\xB8\xE2\x82\xAC", 0}}},
    {"numbers_out_of_range.ini", nullptr, {}},
    {"keys_before_any_section.ini", nullptr, {{0, "one", 0}}},
    // One pair of quotes around a value is dropped; a blank value is empty.
    {"quoted_and_empty_values.ini", nullptr, {{0, "quoted name", 1}, {1, "single", 0}, {2, "\"unmatched", 0}, {3, "Collection 4", 0},
                                              {4, "\"", 0}, {5, "\"mixed'", 0}, {6, "Collection 7", 1}, {7, "Collection 8", 0}}},
    // F01, "F 1", F-1 and F0 are other keys; F1 with a blank before "=" is F1;
    // F4, the folder itself with its closing "\", is a row of its own.
    {"file_key_forms.ini", nullptr, {{0, "Collection 1", 4}}},
    {"binary_garbage_around_a_section", GARBAGE_AROUND_A_SECTION, {{1, "survivor", 1}}},
    {"shuffled_pieces", SHUFFLED_PIECES, {}},
    {"ten_mb_line", TEN_MB_LINE, {{0, "one", 0}, {1, std::string(259, 'x'), 1}, {2, "three", 0}}},
    {"many_sections", MANY_SECTIONS, {{0, "name 1", 0}, {25, "name 26", 0}, {49, "name 50", 0}}},
    {"file_keys_with_gaps", FILE_KEYS_WITH_GAPS, {{0, "gap at 7", 6}, {2, "gap at 10000", 3}, {3, "empty F2", 1}}},
    {"long_values", LONG_VALUES, {{0, std::string(259, 'a'), 0}, {1, std::string(259, 'b'), 0}, {2, std::string(259, 'c'), 0},
                                  {3, "Collection 4", 1}, {4, "Collection 5", 0}, {5, "Collection 6", 0}}},
    {"tiny_lines", TINY_LINES, {{0, "Collection 1", 1}, {4, "Collection 5", 1}}},
};

// --- lines of a settings file, as bytes ----------------------------------

struct Line {
    std::string body, end;   // raw bytes in the file's encoding
};

struct SPLIT_TEXT {
    std::string mark;        // byte-order mark
    int unit = 1;            // 2 for UTF-16
    bool bigEndian = false;
    std::vector<Line> lines;
};

SPLIT_TEXT SPLIT_LINES(const std::string &bytes)
{
    SPLIT_TEXT t;
    if (bytes.compare(0, 3, "\xEF\xBB\xBF") == 0) t.mark = bytes.substr(0, 3);
    else if (bytes.compare(0, 2, "\xFF\xFE") == 0 || bytes.compare(0, 2, "\xFE\xFF") == 0) {
        t.mark = bytes.substr(0, 2);
        t.unit = 2;
        t.bigEndian = bytes[0] == '\xFE';
    }
    auto unitAt = [&](size_t i) -> int {
        if (i + t.unit > bytes.size()) return -1;   // half a unit at the end
        if (t.unit == 1) return (unsigned char)bytes[i];
        unsigned char a = (unsigned char)bytes[i], b = (unsigned char)bytes[i + 1];
        return t.bigEndian ? a << 8 | b : b << 8 | a;
    };
    size_t i = t.mark.size(), start = i;
    while (i < bytes.size()) {
        int u = unitAt(i);
        if (u != '\r' && u != '\n') {
            i += u < 0 ? bytes.size() - i : (size_t)t.unit;
            continue;
        }
        size_t endLength = (size_t)t.unit;
        if (u == '\r' && unitAt(i + t.unit) == '\n') endLength *= 2;
        t.lines.push_back({bytes.substr(start, i - start), bytes.substr(i, endLength)});
        i += endLength;
        start = i;
    }
    if (start < bytes.size()) t.lines.push_back({bytes.substr(start), std::string()});
    return t;
}

// The line as 8-bit text for finding headers: characters past ASCII become 0x80.
std::string ASCII_VIEW(const SPLIT_TEXT &t, const Line &line)
{
    if (t.unit == 1) return line.body;
    std::string v;
    for (size_t i = 0; i + 1 < line.body.size(); i += 2) {
        unsigned char a = (unsigned char)line.body[i], b = (unsigned char)line.body[i + 1];
        int u = t.bigEndian ? a << 8 | b : b << 8 | a;
        v += u < 0x80 ? (char)u : '\x80';
    }
    return v;
}

// The platform's reading of a header: after blanks, tabs, vertical tabs,
// form feeds and Ctrl-Z, "[" up to the last "]"; the name between them
// trimmed the same way and ended by a NUL.
bool IS_SPACE(char c) { return c == ' ' || c == '\t' || c == '\v' || c == '\f' || c == '\x1a'; }

std::string TRIMMED(const std::string &s)
{
    size_t a = 0, b = s.size();
    while (a < b && IS_SPACE(s[a])) a++;
    while (b > a && IS_SPACE(s[b - 1])) b--;
    return s.substr(a, b - a);
}

bool HEADER_NAME(const std::string &view, std::string &name)
{
    std::string t = TRIMMED(view);
    size_t close = t.rfind(']');
    if (t.empty() || t[0] != '[' || close == std::string::npos) return false;
    name = TRIMMED(t.substr(1, close - 1));
    name = name.substr(0, name.find('\0'));
    return true;
}

bool SAME_NAME(const std::string &a, const std::string &b)
{
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); i++)
        if (tolower((unsigned char)a[i]) != tolower((unsigned char)b[i])) return false;
    return true;
}

std::string SHOWN(const std::string &s)
{
    std::string out;
    for (size_t i = 0; i < s.size() && out.size() < 120; i++) {
        unsigned char c = (unsigned char)s[i];
        char hex[8];
        snprintf(hex, sizeof hex, "\\x%02X", c);
        out += c >= 32 && c < 127 ? std::string(1, (char)c) : std::string(hex);
    }
    return s.size() > 120 ? out + "... (" + std::to_string(s.size()) + " bytes)" : out;
}

std::string SHOWN(const Line &l) { return "\"" + SHOWN(l.body) + "\" + \"" + SHOWN(l.end) + "\""; }

bool SAME_LINE(const Line &a, const Line &b) { return a.body == b.body && a.end == b.end; }

// Every line outside the first section named `section` is unchanged, and
// the lines the save wrote hold no header. Without such a section, the
// section is appended: the old last line may only gain a line end (after
// completing its half UTF-16 unit with a zero byte).
::testing::AssertionResult ONLY_SECTION_CHANGED(const std::string &before, const std::string &after, const char *section)
{
    SPLIT_TEXT b = SPLIT_LINES(before), a = SPLIT_LINES(after);
    if (a.mark != b.mark) return ::testing::AssertionFailure() << "byte-order mark \"" << SHOWN(b.mark) << "\" became \"" << SHOWN(a.mark) << "\"";
    size_t n = b.lines.size(), m = a.lines.size(), first = n, next = n;
    std::string name;
    for (size_t i = 0; i < n; i++) {
        if (!HEADER_NAME(ASCII_VIEW(b, b.lines[i]), name)) continue;
        if (first == n && SAME_NAME(name, section)) first = i;
        else if (first != n) { next = i; break; }
    }
    auto headerIn = [&](size_t from, size_t to) -> size_t {
        for (size_t i = from; i < to; i++)
            if (HEADER_NAME(ASCII_VIEW(a, a.lines[i]), name)) return i;
        return to;
    };
    if (first == n) {
        // Appended: lines 0 .. n-2 as they were, then the last one, then a new section.
        for (size_t i = 0; i + 1 < n; i++)
            if (i >= m || !SAME_LINE(b.lines[i], a.lines[i]))
                return ::testing::AssertionFailure() << "line " << i + 1 << " " << SHOWN(b.lines[i]) << " changed to "
                                                     << (i < m ? SHOWN(a.lines[i]) : "(nothing)");
        if (n > 0) {
            const Line &old = b.lines[n - 1];
            if (n > m) return ::testing::AssertionFailure() << "the last line " << SHOWN(old) << " is gone";
            const Line &now = a.lines[n - 1];
            bool completed = now.body == old.body || now.body == old.body + '\0';
            bool endKept = old.end.empty() ? !now.end.empty() : now.end == old.end;
            if (!completed || !endKept || (now.body != old.body && old.body.size() % 2 == 0))
                return ::testing::AssertionFailure() << "the last line " << SHOWN(old) << " became " << SHOWN(now);
        }
        std::string added;
        if (m == n || !HEADER_NAME(ASCII_VIEW(a, a.lines[n]), added) || !SAME_NAME(added, section))
            return ::testing::AssertionFailure() << "no [" << section << "] appended after line " << n;
        if (headerIn(n + 1, m) != m) return ::testing::AssertionFailure() << "a second header was appended: " << SHOWN(a.lines[headerIn(n + 1, m)]);
        return ::testing::AssertionSuccess();
    }
    size_t p = 0, s = 0;
    while (p < n && p < m && SAME_LINE(b.lines[p], a.lines[p])) p++;
    while (s < n - p && s < m - p && SAME_LINE(b.lines[n - 1 - s], a.lines[m - 1 - s])) s++;
    if (p < first)
        return ::testing::AssertionFailure() << "line " << p + 1 << " before the section changed: " << SHOWN(b.lines[p]) << " became "
                                             << (p < m ? SHOWN(a.lines[p]) : "(nothing)");
    if (n - s > next)
        return ::testing::AssertionFailure() << "line " << n - s << " after the section changed: " << SHOWN(b.lines[n - 1 - s])
                                             << " became " << (m > s ? SHOWN(a.lines[m - 1 - s]) : "(nothing)");
    if (p == first && p < m && a.lines[p].body != b.lines[p].body)
        return ::testing::AssertionFailure() << "the header " << SHOWN(b.lines[p]) << " became " << SHOWN(a.lines[p]);
    size_t from = p == first ? p + 1 : p;
    if (headerIn(from, m - s) != m - s) return ::testing::AssertionFailure() << "the save wrote a header: " << SHOWN(a.lines[headerIn(from, m - s)]);
    return ::testing::AssertionSuccess();
}

// The check itself, on pairs of texts whose verdict is known.
template <size_t N> std::string B(const char (&s)[N]) { return std::string(s, N - 1); }

std::string U16(const std::string &ascii) { return UTF16_OF(ascii, false); }

struct CHECK_CASE {
    const char *what;
    std::string before, after;
    bool passes;
};

TEST(SectionCheck, PassesChangesInsideTheSectionOnly)
{
    const std::string HEAD = "[A]\r\nk=1\r\n", MID = "[Collection 1]\r\nzvName=x\r\n", TAIL = "[B]\r\nk=2\r\n";
    const CHECK_CASE CHECKS[] = {
        {"a value in the section", HEAD + MID + TAIL, HEAD + "[Collection 1]\r\nzvName=y\r\nF1=C:\\a\r\n" + TAIL, true},
        {"a line before it", HEAD + MID + TAIL, "[A]\r\nk=3\r\n" + MID + TAIL, false},
        {"a line after it", HEAD + MID + TAIL, HEAD + MID + "[B]\r\nk=3\r\n", false},
        {"a line ending after it", HEAD + MID + TAIL, HEAD + MID + "[B]\r\nk=2\n", false},
        {"a line removed after it", HEAD + MID + TAIL, HEAD + MID + "[B]\r\n", false},
        {"a line added after it", HEAD + MID + TAIL, HEAD + MID + TAIL + "k=4\r\n", false},
        {"a header written into it", HEAD + MID + TAIL, HEAD + MID + "[Collection 9]\r\n" + TAIL, false},
        {"its header changed", HEAD + MID + TAIL, HEAD + "[Collection 1] \r\nzvName=x\r\n" + TAIL, false},
        {"its header gains a line end", "[Collection 1]", "[Collection 1]\r\nzvName=x\r\n", true},
        {"only the first of two sections", MID + TAIL + MID, MID + TAIL + "[Collection 1]\r\nzvName=y\r\n", false},
        {"appended after a last line without end", "[A]\r\nk=1", "[A]\r\nk=1\r\n" + MID, true},
        {"appended, the last line changed", "[A]\r\nk=1", "[A]\r\nk=2\r\n" + MID, false},
        {"appended with a second header", HEAD, HEAD + MID + "[Collection 2]\r\n", false},
        {"appended to nothing", "", MID, true},
        {"the mark dropped", "\xEF\xBB\xBF" + HEAD + MID, HEAD + MID, false},
        {"half a unit completed", "\xFF\xFE" + U16("[A]\r\nk=1") + "A", "\xFF\xFE" + U16("[A]\r\nk=1") + B("A\0") + U16("\r\n" + MID), true},
        {"half a unit dropped", "\xFF\xFE" + U16("[A]\r\nk=1") + "A", "\xFF\xFE" + U16("[A]\r\nk=1\r\n" + MID), false},
        {"a NUL in the line before", HEAD + MID, B("[A]\r\nk=1\0\r\n") + MID, false},
    };
    for (const CHECK_CASE &c : CHECKS) EXPECT_EQ((bool)ONLY_SECTION_CHANGED(c.before, c.after, "Collection 1"), c.passes) << c.what;
}

// --- the test ---------------------------------------------------------------

std::vector<std::string> LABELS()
{
    std::vector<std::string> labels;
    int count = (int)SendMessageA(ITEM(IDC_COLLECTIONS), LB_GETCOUNT, 0, 0);
    for (int i = 0; i < count; i++) labels.push_back(SLOT_ENTRY(i));
    return labels;
}

// The labels the platform's own profile functions give for a file: the
// trimmed zvName of each slot, or its section name.
std::vector<std::string> PLATFORM_LABELS(const std::string &path)
{
    std::vector<std::string> labels;
    for (int n = 1; n <= 50; n++) {
        std::string section = "Collection " + std::to_string(n);
        char buf[260] = "";
        DWORD got = GetPrivateProfileStringA(section.c_str(), "zvName", "", buf, sizeof buf, path.c_str());
        std::string name(buf, got);
        size_t a = name.find_first_not_of(' '), b = name.find_last_not_of(' ');
        labels.push_back(got == 0 ? section : a == std::string::npos ? std::string() : name.substr(a, b - a + 1));
    }
    return labels;
}

// Wine 8 reads the half unit that ends a UTF-16 file of odd length together
// with a byte from past the file's end, so its last character varies from
// one read to the next (with the same file); such a file has no platform
// reading to compare with.
bool PLATFORM_READS_THE_SAME_TWICE(const std::string &bytes)
{
    bool utf16 = bytes.compare(0, 2, "\xFF\xFE") == 0 || bytes.compare(0, 2, "\xFE\xFF") == 0;
    return !utf16 || bytes.size() % 2 == 0;
}

bool IS_UTF8(const std::string &bytes)
{
    return bytes.empty() || MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, bytes.data(), (int)bytes.size(), NULL, 0) > 0;
}

std::string FROM_1252(const std::string &bytes)
{
    int n = MultiByteToWideChar(1252, 0, bytes.data(), (int)bytes.size(), NULL, 0);
    std::wstring wide((size_t)n, L'\0');
    MultiByteToWideChar(1252, 0, bytes.data(), (int)bytes.size(), &wide[0], n);
    int m = WideCharToMultiByte(CP_UTF8, 0, wide.data(), n, NULL, 0, NULL, NULL);
    std::string utf8((size_t)m, '\0');
    WideCharToMultiByte(CP_UTF8, 0, wide.data(), n, &utf8[0], m, NULL, NULL);
    return utf8;
}

const std::string UTF8_MARK = "\xEF\xBB\xBF";

// The bytes after a UTF-8 mark, or all of them.
std::string BODY(const std::string &bytes)
{
    return bytes.compare(0, 3, UTF8_MARK) == 0 ? bytes.substr(3) : bytes;
}

// An 8-bit file, marked or not, that is not UTF-8 throughout is read line by
// line: a line that is UTF-8 as such, any other in Windows-1252 (the legacy
// code page here); the program saves it as that text in UTF-8 behind a
// mark, as it saves a file without a mark once it holds more than ASCII.
// This is the file as such a save begins it.
std::string AS_SAVED(const std::string &bytes)
{
    bool utf16 = bytes.compare(0, 2, "\xFF\xFE") == 0 || bytes.compare(0, 2, "\xFE\xFF") == 0;
    std::string body = BODY(bytes);
    if (utf16 || (IS_UTF8(body) && body.size() < bytes.size())) return bytes;
    if (IS_UTF8(body)) return UTF8_MARK + body;
    std::string out = UTF8_MARK;
    size_t i = 0;
    while (i < body.size()) {
        size_t e = body.find_first_of("\r\n", i);
        if (e == std::string::npos) e = body.size();
        std::string line = body.substr(i, e - i);
        out += IS_UTF8(line) ? line : FROM_1252(line);
        size_t next = body.find_first_not_of("\r\n", e);
        if (next == std::string::npos) next = body.size();
        out += body.substr(e, next - e);
        i = next;
    }
    return out;
}

// The platform reads a copy, so that nothing it may keep of a file it has
// read touches the program's settings file. It reads a file without a mark
// in the active code page (UTF-8) and a broken sequence as U+FFFD, so a file
// that is not UTF-8 throughout is given to it as the text the program reads.
std::vector<std::string> PLATFORM_LABELS_OF(const std::string &bytes, const std::string &folder)
{
    std::string copy = folder + "platform_copy.ini";
    WRITE_BYTES(copy, AS_SAVED(bytes));
    std::vector<std::string> labels = PLATFORM_LABELS(copy);
    DeleteFileA(copy.c_str());
    return labels;
}

// The boxes seen, but the one that names entries which are no Windows
// path: damaged files hold many, and a load says so without asking.
std::vector<std::string> BOXES()
{
    std::vector<std::string> seen;
    for (const SEEN_BOX &b : g_boxesSeen)
        if (b.text.rfind("These entries of the collection are not Windows paths", 0) != 0)
            seen.push_back(b.caption + " | " + b.text + (b.expected ? "" : " (unanswered)"));
    return seen;
}

int LIST_VIEW_COUNT() { return (int)SendMessageA(g_hFileList, LVM_GETITEMCOUNT, 0, 0); }
int CHECK_STATE() { return (int)SendMessageA(ITEM(IDC_SET_CREATED), BM_GETCHECK, 0, 0); }

// Test names and messages show the case by its name.
void PrintTo(const DAMAGED &c, std::ostream *os) { *os << c.name; }

class DamagedSettings : public ::testing::TestWithParam<DAMAGED> {
protected:
    std::string settings;   // kept after a failure, for a look
    void TearDown() override
    {
        CLOSE_MAIN_WINDOW();
        if (!HasFailure() && !settings.empty()) DeleteFileA(settings.c_str());
    }
};

TEST_P(DamagedSettings, EverySlotLoadsAndASaveChangesOnlyItsOwnSection)
{
    const DAMAGED &c = GetParam();
    std::string folder = NEW_TEST_FOLDER(), ini = folder + "zelvan.ini";
    settings = ini;
    for (const char *f : {"a.txt", "b.txt", "c.txt"}) WRITE_BYTES(folder + f, std::string("content of ") + f);
    std::string before;
    if (c.make) {
        before = c.make(folder);
    } else {
        std::string source = DATA_FOLDER() + c.name;
        ASSERT_TRUE(FILE_EXISTS(source)) << source;
        before = PLACE_FOLDER(READ_BYTES(source), folder);
    }
    WRITE_BYTES(ini, before);

    START_MAIN_WINDOW(folder);
    ASSERT_TRUE(IsWindow(g_hDlg));
    std::vector<std::string> labels = LABELS();
    ASSERT_EQ(labels.size(), 50u);
    bool compared = PLATFORM_READS_THE_SAME_TWICE(before);
    if (compared) {
        EXPECT_EQ(labels, PLATFORM_LABELS_OF(before, folder)) << "the platform reads other names from this file";
    }
    std::vector<int> rows(50);
    for (int i = 0; i < 50; i++) {
        SELECT_SLOT(i);
        ASSERT_TRUE(IsWindow(g_hDlg)) << "slot " << i + 1;
        EXPECT_EQ(SendMessageA(ITEM(IDC_COLLECTIONS), LB_GETCURSEL, 0, 0), i);
        EXPECT_EQ(TEXT_OF(IDC_NAME), labels[(size_t)i]) << "slot " << i + 1;
        EXPECT_EQ(LIST_VIEW_COUNT(), g_fileCount) << "slot " << i + 1;
        rows[(size_t)i] = g_fileCount;
    }
    for (const SLOT_EXPECT &e : c.expect) {
        if (!e.label.empty()) {
            EXPECT_EQ(SHOWN(labels[(size_t)e.entry]), SHOWN(e.label)) << "label of slot " << e.entry + 1;
        }
        if (e.rows >= 0) {
            EXPECT_EQ(rows[(size_t)e.entry], e.rows) << "rows of slot " << e.entry + 1;
        }
    }
    EXPECT_EQ(BOXES(), std::vector<std::string>{}) << "loading asked something";
    EXPECT_TRUE(READ_BYTES(ini) == before) << "loading changed the settings file";

    // Slot 1 gets a new name; moving to slot 2 asks, and Yes saves slot 1.
    SELECT_SLOT(0);
    SendMessageA(ITEM(IDC_NAME), EM_SETSEL, 0, -1);
    TYPE_TEXT(IDC_NAME, NEW_NAME);
    ASSERT_EQ(SHOWN(TEXT_OF(IDC_NAME)), SHOWN(NEW_NAME));
    ASSERT_NE(g_changesPending, 0);
    SYSTEMTIME date = PICKER(IDC_DATE), time = PICKER(IDC_TIME);
    int check = CHECK_STATE(), savedRows = g_fileCount;
    ANSWER_BOXES_WITH({IDYES});
    SELECT_SLOT(1);
    EXPECT_EQ(BOXES(), std::vector<std::string>{std::string(MESSAGE_TITLE) + " | " + QUESTION});
    EXPECT_EQ(SLOT_ENTRY(0), NEW_NAME);
    std::string after = READ_BYTES(ini);
    EXPECT_NE(after, before) << "nothing was saved";
    EXPECT_TRUE(ONLY_SECTION_CHANGED(AS_SAVED(before), after, "Collection 1"));
    EXPECT_FALSE(FILE_EXISTS(INI_TEMP_PATH(ini.c_str())));

    // A new start reads the same labels but the saved one, and the saved slot
    // as it was saved.
    CLOSE_MAIN_WINDOW();
    START_MAIN_WINDOW(folder);
    std::vector<std::string> expected = labels;
    expected[0] = NEW_NAME;
    EXPECT_EQ(LABELS(), expected);
    if (PLATFORM_READS_THE_SAME_TWICE(after)) {
        EXPECT_EQ(PLATFORM_LABELS_OF(after, folder), expected) << "the platform reads the saved file otherwise";
    } else {
        compared = false;
    }
    SELECT_SLOT(0);
    EXPECT_EQ(TEXT_OF(IDC_NAME), NEW_NAME);
    SYSTEMTIME d = PICKER(IDC_DATE), t = PICKER(IDC_TIME);
    EXPECT_EQ(d.wYear * 10000 + d.wMonth * 100 + d.wDay, date.wYear * 10000 + date.wMonth * 100 + date.wDay);
    EXPECT_EQ(t.wHour * 10000000 + t.wMinute * 100000 + t.wSecond * 1000 + t.wMilliseconds,
              time.wHour * 10000000 + time.wMinute * 100000 + time.wSecond * 1000 + time.wMilliseconds);
    EXPECT_EQ(CHECK_STATE(), check);
    EXPECT_EQ(g_fileCount, savedRows);
    EXPECT_EQ(BOXES(), std::vector<std::string>{});
    if (!compared && !HasFailure())
        GTEST_SKIP() << "every other check ran; the names were not compared with the platform's reading, which varies "
                        "from one read to the next for a UTF-16 file of odd length (Wine 8)";
}

std::string CASE_NAME(const ::testing::TestParamInfo<DAMAGED> &info)
{
    std::string s = info.param.name;
    if (s.size() > 4 && s.compare(s.size() - 4, 4, ".ini") == 0) s.resize(s.size() - 4);
    for (char &ch : s)
        if (!isalnum((unsigned char)ch)) ch = '_';
    return s;
}

INSTANTIATE_TEST_SUITE_P(Corpus, DamagedSettings, ::testing::ValuesIn(CASES), CASE_NAME);

} // namespace
