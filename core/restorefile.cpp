// The restore file's text: times as exact UTC texts, one section per
// collection, and a reader that keeps what it can and says what it could
// not read, line by line.
#include "restorefile.h"
#include "ini.h"

#include <algorithm>
#include <utility>

using std::string;
using std::string_view;

namespace {

// File times count 100 ns steps, so 10,000,000 make a second. The second constant is the 369 years
// from 1601 to 1970: 369 * 365 + 89 leap days = 134774.
constexpr uint64_t TICKS_PER_SECOND = 10000000;
constexpr int64_t DAYS_1601_TO_1970 = 134774;

constexpr char NOTE[] =
    "; Restore points: the times the files of each collection had just before its last stamp.\r\n"
    "; Times are UTC to the 100 nanoseconds. A file line: F<n>=created|last written|path, or once the stamp\r\n"
    "; has ended F<n>=created|last written|created after|last written after|path\r\n"
    "\r\n";

// Days since 1970-01-01 and the calendar date, in the proleptic Gregorian
// calendar the file times use (era arithmetic, valid far beyond 64-bit ticks).
void CIVIL_FROM_DAYS(int64_t z, int64_t &y, unsigned &m, unsigned &d)
{
    // Counting from 0000-03-01 puts the leap day at the end of a counted year, so month lengths
    // need no leap test. Day 0 (1970-01-01) becomes 719468: era 4, day 135080 of it, year 369 of
    // the era, day 306 of that year, which gives month index 10, hence January 1; the year is 369
    // + 1600 + 1 = 1970.
    z += 719468;
    // 146097 is the number of days in 400 years. Division truncates toward zero, so a negative day
    // is first moved down to make the era round down and keep doe within 0..146096.
    int64_t era = (z >= 0 ? z : z - 146096) / 146097;
    unsigned doe = (unsigned)(z - era * 146097);
    unsigned yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    unsigned doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    // Month index 0 is March and 11 is February. The months from March repeat a pattern of 153
    // days per five months, which is what the 153 and 5 here and in the next line encode.
    unsigned mp = (5 * doy + 2) / 153;
    d = doy - (153 * mp + 2) / 5 + 1;
    m = mp < 10 ? mp + 3 : mp - 9;
    y = (int64_t)yoe + era * 400 + (m <= 2 ? 1 : 0);
}

// The inverse of CIVIL_FROM_DAYS, with the same March-based year; it does not check the date, so
// PARSE_TICKS does that first. For 2004-03-17: era 5, year 4 of it, day 16 of that year, so 5 *
// 146097 + 1477 - 719468 = 12494.
int64_t DAYS_FROM_CIVIL(int64_t y, unsigned m, unsigned d)
{
    y -= m <= 2 ? 1 : 0;
    int64_t era = (y >= 0 ? y : y - 399) / 400;
    unsigned yoe = (unsigned)(y - era * 400);
    unsigned doy = (153 * (m > 2 ? m - 3 : m + 9) + 2) / 5 + d - 1;
    unsigned doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    return era * 146097 + (int64_t)doe - 719468;
}

bool IS_LEAP_YEAR(int64_t y) { return (y % 4 == 0 && y % 100 != 0) || y % 400 == 0; }

// The month must already be within 1..12, since it indexes the table directly.
unsigned MONTH_DAYS(int64_t y, unsigned m)
{
    static constexpr unsigned DAYS[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    return m == 2 && IS_LEAP_YEAR(y) ? 29 : DAYS[m - 1];
}

// Appends v in decimal with zeros in front up to width, which is a minimum and not a limit: 7 at
// width 2 gives "07", 12004 at width 4 keeps its five digits. The buffer holds the 20 digits of
// the largest 64-bit value, and width must not exceed its 24 characters.
void PUT_DIGITS(string &out, uint64_t v, int width)
{
    char buf[24];
    int n = 0;
    // The digits come out lowest first and are appended in reverse below. Testing at the end of
    // the loop lets 0 produce one digit.
    do {
        buf[n++] = (char)('0' + v % 10);
        v /= 10;
    } while (v > 0);
    while (n < width) buf[n++] = '0';
    while (n > 0) out += buf[--n];
}

// Exactly `width` decimal digits at `at`.
bool DIGITS(string_view s, size_t at, size_t width, uint64_t &v)
{
    // A field that would run past the text is refused before a character is read. After a failure
    // at a later character v holds a partial number, so callers must go by the result.
    if (at + width > s.size()) return false;
    v = 0;
    for (size_t i = at; i < at + width; i++) {
        if (s[i] < '0' || s[i] > '9') return false;
        v = v * 10 + (uint64_t)(s[i] - '0');
    }
    return true;
}

// A plain decimal number without sign or leading zero, below 2^31.
bool PLAIN_NUMBER(string_view s, uint64_t &v)
{
    // Ten digits at most keep the sum in DIGITS far from overflow before the range test. "0"
    // passes, "007" does not, so a number has just one accepted spelling.
    if (s.empty() || s.size() > 10 || (s[0] == '0' && s.size() > 1)) return false;
    if (!DIGITS(s, 0, s.size(), v)) return false;
    return v <= 0x7fffffff;
}

struct Line {
    string_view text;   // without its line end
    bool ended;         // it had a line end
    size_t number;      // from 1
    size_t start, end;  // bytes of the whole line, line end included
};

// The texts are views into bytes, so the string must stay alive and unchanged while the lines are
// used. A final line end does not open another empty line, and a "\r" is dropped only when a "\n"
// follows it.
std::vector<Line> LINES(const string &bytes)
{
    std::vector<Line> out;
    size_t at = 0, number = 1;
    while (at < bytes.size()) {
        size_t lf = bytes.find('\n', at);
        bool ended = lf != string::npos;
        size_t stop = ended ? lf + 1 : bytes.size();
        size_t textEnd = ended ? lf : bytes.size();
        if (ended && textEnd > at && bytes[textEnd - 1] == '\r') textEnd--;
        out.push_back({string_view(bytes).substr(at, textEnd - at), ended, number++, at, stop});
        at = stop;
    }
    return out;
}

// The slot a "[Collection N]" heading names, 0 for any other line.
int HEADING_SLOT(string_view text)
{
    const string_view head = "[Collection ";
    // The 2 stands for at least one digit and the closing bracket. The match is exact:
    // "[Collection 3]" gives 3, while "[Collection 03]", a slot above SLOT_COUNT or a blank after
    // the bracket gives 0.
    if (text.size() < head.size() + 2 || text.substr(0, head.size()) != head || text.back() != ']') return 0;
    uint64_t n = 0;
    if (!PLAIN_NUMBER(text.substr(head.size(), text.size() - head.size() - 1), n)) return 0;
    return n >= 1 && n <= SLOT_COUNT ? (int)n : 0;
}

// A part of the file: the lines from one line starting with "[" up to the
// next one (or, for the first part, the lines before any of them).
struct Part {
    int slot;           // the collection whose heading starts it; 0 for others
    size_t first, last; // line indexes, last excluded
};

// The parts cover the lines without gaps or overlap, so copying them in order reproduces the file.
// The first part is empty when the file starts with a heading; callers test first against last
// before using a part's lines.
std::vector<Part> PARTS(const std::vector<Line> &lines)
{
    std::vector<Part> parts;
    parts.push_back({0, 0, 0});
    for (size_t i = 0; i < lines.size(); i++) {
        if (!lines[i].text.empty() && lines[i].text[0] == '[') {
            // The part just started gets its real end when the next heading or the end of the file
            // is reached.
            parts.back().last = i;
            parts.push_back({HEADING_SLOT(lines[i].text), i, i});
        }
    }
    parts.back().last = lines.size();
    return parts;
}

bool IS_USABLE_PATH(string_view path)
{
    if (path.empty()) return false;
    // The unsigned type matters: with a signed char, bytes from 128 up would be negative and
    // accented names would count as control characters.
    for (unsigned char c : path)
        if (c < 32 || c == 127) return false;
    return true;
}

struct Numbered {
    uint64_t k;
    size_t line;
    RestoreEntry entry;
};

void DAMAGE(RestoreRead &out, size_t line, string what) { out.damage.push_back({line, std::move(what)}); }

string KEY_NAME(uint64_t k)
{
    string s = "F";
    PUT_DIGITS(s, k, 1);
    return s;
}

// One "F<k>=created|written|path" line; false with the reason when unusable.
bool READ_ENTRY(const Line &l, string_view value, RestoreEntry &e, string &why)
{
    // A cut line may still look complete with a shortened path, which could name a different file,
    // so it is refused before its fields are looked at.
    if (!l.ended) {
        why = "the line is cut short (it has no line end)";
        return false;
    }
    size_t bar1 = value.find('|');
    size_t bar2 = bar1 == string_view::npos ? string_view::npos : value.find('|', bar1 + 1);
    if (bar2 == string_view::npos) {
        why = "it does not read created|last written|path";
        return false;
    }
    if (!PARSE_TICKS(value.substr(0, bar1), e.created)) {
        why = "the creation time is not a date and time of the form 2004-03-17 04:20:00.0000000";
        return false;
    }
    if (!PARSE_TICKS(value.substr(bar1 + 1, bar2 - bar1 - 1), e.written)) {
        why = "the last-write time is not a date and time of the form 2004-03-17 04:20:00.0000000";
        return false;
    }
    // Only the first two bars separate fields, so later bars can belong to the path.
    string_view path = value.substr(bar2 + 1);
    // The times after the stamp, when the line has them: no path of a file
    // starts with a date and a bar.
    size_t bar3 = path.find('|');
    size_t bar4 = bar3 == string_view::npos ? string_view::npos : path.find('|', bar3 + 1);
    // Both texts must parse for the longer form to apply; otherwise the whole remainder is taken
    // as the path. createdAfter may have been filled even when hasAfter ends up false, so it means
    // nothing without the flag.
    e.hasAfter = bar4 != string_view::npos && PARSE_TICKS(path.substr(0, bar3), e.createdAfter) &&
                 PARSE_TICKS(path.substr(bar3 + 1, bar4 - bar3 - 1), e.writtenAfter);
    if (e.hasAfter) path = path.substr(bar4 + 1);
    if (!IS_USABLE_PATH(path)) {
        why = path.empty() ? "it names no file" : "its path holds control characters";
        return false;
    }
    e.path = string(path);
    return true;
}

struct Heading {
    bool taken = false, stamp = false, setCreated = false, files = false;
};

void READ_HEADING_KEY(RestoreRead &out, Heading &seen, const Line &l, string_view key, string_view value)
{
    uint64_t n = 0;
    // The key picks the flag that records whether its value has been read. A null pointer marks an
    // unknown key, including "F0", which RESTORE_FIND does not accept as an entry.
    bool *flag = key == "Taken" ? &seen.taken : key == "Stamp" ? &seen.stamp
               : key == "SetCreated" ? &seen.setCreated : key == "Files" ? &seen.files : nullptr;
    if (!flag) {
        DAMAGE(out, l.number, "the line is not part of a restore point");
        return;
    }
    if (*flag) {
        DAMAGE(out, l.number, string(key) + " is given twice");
        return;
    }
    bool ok = false;
    if (key == "Taken") ok = PARSE_TICKS(value, out.point.taken);
    else if (key == "Stamp") ok = PARSE_TICKS(value, out.point.stamp);
    else if (key == "SetCreated") {
        ok = value == "0" || value == "1";
        out.point.setCreated = value == "1" ? 1 : 0;
    } else {
        ok = PLAIN_NUMBER(value, n);
        out.declared = (size_t)n;
    }
    // The flag is set only by a readable value, so after a bad line a later good one for the same
    // key still counts instead of being reported as given twice.
    if (ok) *flag = true;
    else DAMAGE(out, l.number, "the value of " + string(key) + " cannot be read");
}

// Entries of the section that are not in the file, as ranges of keys.
void REPORT_GAPS(RestoreRead &out, const std::vector<Numbered> &got)
{
    uint64_t want = 1;
    auto gap = [&](uint64_t from, uint64_t to) {
        if (from > to) return;
        string keys = from == to ? KEY_NAME(from) + " is" : KEY_NAME(from) + " to " + KEY_NAME(to) + " are";
        // Missing entries have no line of their own; number 0 sorts these reports ahead of those
        // tied to a line.
        DAMAGE(out, 0, keys + " missing: the restore point lists " + std::to_string(out.declared) + " files");
    };
    for (const Numbered &n : got) {
        if (n.k > out.declared) break;
        gap(want, n.k - 1);
        want = n.k + 1;
    }
    // Covers the keys after the last one found. When none are missing, want is one past declared
    // and the empty range reports nothing.
    gap(want, out.declared);
}

} // namespace

std::string TICKS_TEXT(uint64_t ticks)
{
    uint64_t secs = ticks / TICKS_PER_SECOND, frac = ticks % TICKS_PER_SECOND;
    // Days and the rest of the day are split in unsigned arithmetic, so values from 2^63 up work
    // too. Tick 0 gives 1601-01-01 00:00:00.0000000.
    int64_t days = (int64_t)(secs / 86400);
    uint64_t rem = secs % 86400;
    int64_t y;
    unsigned m, d;
    CIVIL_FROM_DAYS(days - DAYS_1601_TO_1970, y, m, d);
    string s;
    PUT_DIGITS(s, (uint64_t)y, 4);
    s += '-';
    PUT_DIGITS(s, m, 2);
    s += '-';
    PUT_DIGITS(s, d, 2);
    s += ' ';
    PUT_DIGITS(s, rem / 3600, 2);
    s += ':';
    PUT_DIGITS(s, rem / 60 % 60, 2);
    s += ':';
    PUT_DIGITS(s, rem % 60, 2);
    s += '.';
    PUT_DIGITS(s, frac, 7);
    return s;
}

bool PARSE_TICKS(std::string_view text, uint64_t &ticks)
{
    // "YYYY-MM-DD HH:MM:SS.fffffff", the year with 4 or 5 digits.
    size_t yw = text.size() == 27 ? 4 : text.size() == 28 ? 5 : 0;
    if (yw == 0) return false;
    string_view t = text.substr(yw);   // "-MM-DD HH:MM:SS.fffffff"
    uint64_t y, mo, d, h, mi, s, f;
    // Five digits with a leading zero are refused, as TICKS_TEXT would write that year with four.
    if (!DIGITS(text, 0, yw, y) || (yw == 5 && text[0] == '0')) return false;
    if (t[0] != '-' || t[3] != '-' || t[6] != ' ' || t[9] != ':' || t[12] != ':' || t[15] != '.') return false;
    if (!DIGITS(t, 1, 2, mo) || !DIGITS(t, 4, 2, d) || !DIGITS(t, 7, 2, h) || !DIGITS(t, 10, 2, mi) ||
        !DIGITS(t, 13, 2, s) || !DIGITS(t, 16, 7, f))
        return false;
    // The month is tested before MONTH_DAYS is called, since the conditions run left to right and
    // a bad month would index outside its table. From 1601 on, the day count below cannot be
    // negative.
    if (y < 1601 || mo < 1 || mo > 12 || d < 1 || d > MONTH_DAYS((int64_t)y, (unsigned)mo) || h > 23 || mi > 59 ||
        s > 59)
        return false;
    int64_t days = DAYS_FROM_CIVIL((int64_t)y, (unsigned)mo, (unsigned)d) + DAYS_1601_TO_1970;
    uint64_t secs = (uint64_t)days * 86400 + h * 3600 + mi * 60 + s;
    // Five-digit years reach past what 64 bits hold.
    if (secs > (UINT64_MAX - f) / TICKS_PER_SECOND) return false;
    ticks = secs * TICKS_PER_SECOND + f;
    return true;
}

std::string RESTORE_SECTION_TEXT(const RestorePoint &p)
{
    // The file lines are built before the heading because Files must give the number written, not
    // the number of entries. If the second of three entries is skipped, the other two become F1
    // and F2 and Files is 2.
    string body;
    size_t n = 0;
    for (const RestoreEntry &e : p.entries) {
        // A name with control characters (a line end, NUL) cannot be a
        // file's, and could break the line apart: it is left out.
        if (!IS_USABLE_PATH(e.path)) continue;
        body += KEY_NAME(++n);
        body += '=';
        body += TICKS_TEXT(e.created);
        body += '|';
        body += TICKS_TEXT(e.written);
        body += '|';
        if (e.hasAfter) {
            body += TICKS_TEXT(e.createdAfter);
            body += '|';
            body += TICKS_TEXT(e.writtenAfter);
            body += '|';
        }
        body += e.path;
        body += "\r\n";
    }
    string s = "[Collection ";
    PUT_DIGITS(s, (uint64_t)p.slot, 1);
    s += "]\r\nTaken=" + TICKS_TEXT(p.taken) + "\r\nStamp=" + TICKS_TEXT(p.stamp) + "\r\nSetCreated=";
    s += p.setCreated == 1 ? "1" : "0";
    s += "\r\nFiles=";
    PUT_DIGITS(s, n, 1);
    s += "\r\n";
    s += body;
    s += "\r\n";
    return s;
}

std::string RESTORE_FILE_WITH(const std::string &old, const RestorePoint &p)
{
    if (old.empty()) return string(NOTE) + RESTORE_SECTION_TEXT(p);
    std::vector<Line> lines = LINES(old);
    std::vector<Part> parts = PARTS(lines);
    bool cutShort = old.back() != '\n';
    string out;
    // 80 bytes per entry is only an estimate to save reallocations; longer lines still fit.
    out.reserve(old.size() + p.entries.size() * 80);
    bool placed = false;
    for (size_t i = 0; i < parts.size(); i++) {
        const Part &part = parts[i];
        if (part.first == part.last) continue;
        size_t from = lines[part.first].start, to = lines[part.last - 1].end;
        // The new section goes where the slot's first one stood. Later sections of the same slot
        // are dropped here, because placed is already set.
        if (part.slot == p.slot) {
            if (!placed) out += RESTORE_SECTION_TEXT(p);
            placed = true;
            continue;
        }
        // Another collection's section that ends in a line cut short goes
        // last as it is: a line end added to it would pass the cut line off
        // as a whole one.
        if (!placed && cutShort && part.slot != 0 && i + 1 == parts.size()) {
            out += RESTORE_SECTION_TEXT(p);
            placed = true;
        }
        out.append(old, from, to - from);
    }
    // The slot had no section. If the text is still cut short here, its last part is not a
    // collection's section, so a line end is added to let the new heading start a line of its own.
    if (!placed) {
        if (cutShort) out += "\r\n";
        out += RESTORE_SECTION_TEXT(p);
    }
    return out;
}

void RESTORE_FIND(const std::string &bytes, int slot, RestoreRead &out)
{
    // Results of an earlier read are cleared first, so a slot without a section leaves found false
    // and no entries or damage.
    out = RestoreRead();
    std::vector<Line> lines = LINES(bytes);
    const Part *part = nullptr;
    std::vector<Part> parts = PARTS(lines);
    for (const Part &p : parts)
        if (p.slot == slot && p.first != p.last) {
            part = &p;
            break;
        }
    if (!part) return;
    out.found = true;
    out.point.slot = slot;

    Heading seen;
    std::vector<Numbered> got;
    for (size_t i = part->first + 1; i < part->last; i++) {
        const Line &l = lines[i];
        string_view text = l.text;
        if (text.find_first_not_of(" \t") == string_view::npos || text[0] == ';') continue;
        size_t eq = text.find('=');
        if (eq == string_view::npos) {
            DAMAGE(out, l.number, "the line is not part of a restore point");
            continue;
        }
        // The split is at the first "=", so a path may contain more of them. Blanks around the key
        // are not removed and make it unknown.
        string_view key = text.substr(0, eq), value = text.substr(eq + 1);
        uint64_t k = 0;
        // "Files" also starts with F, but "iles" is no number, so it goes on to READ_HEADING_KEY.
        if (key.size() > 1 && key[0] == 'F' && PLAIN_NUMBER(key.substr(1), k) && k > 0) {
            RestoreEntry e{};
            string why;
            if (READ_ENTRY(l, value, e, why)) got.push_back({k, l.number, std::move(e)});
            else DAMAGE(out, l.number, KEY_NAME(k) + " was left alone: " + why);
            continue;
        }
        READ_HEADING_KEY(out, seen, l, key, value);
    }
    out.headingOk = seen.taken && seen.stamp && seen.setCreated && seen.files;
    if (!seen.files) DAMAGE(out, lines[part->first].number, "the restore point does not say how many files it lists");
    if (!seen.stamp) DAMAGE(out, lines[part->first].number, "the restore point does not say which time the stamp set");
    if (!seen.taken || !seen.setCreated)
        DAMAGE(out, lines[part->first].number, "the restore point does not say when it was taken or what it set");

    // Files may come after the entries or the entries out of order, so the checks against declared
    // wait until the whole section is read. A stable sort keeps equal keys in file order, which
    // makes the first one win below.
    std::stable_sort(got.begin(), got.end(), [](const Numbered &a, const Numbered &b) { return a.k < b.k; });
    std::vector<Numbered> kept;
    for (Numbered &n : got) {
        if (!kept.empty() && kept.back().k == n.k) DAMAGE(out, n.line, KEY_NAME(n.k) + " is given twice: the second was left alone");
        else if (seen.files && n.k > out.declared)
            DAMAGE(out, n.line, KEY_NAME(n.k) + " was left alone: the restore point lists only " +
                                    std::to_string(out.declared) + " files");
        else kept.push_back(std::move(n));
    }
    if (seen.files) REPORT_GAPS(out, kept);
    for (Numbered &n : kept) out.point.entries.push_back(std::move(n.entry));
    // Puts the reports in line order; those for the same line stay in the order they were made.
    std::stable_sort(out.damage.begin(), out.damage.end(),
                     [](const RestoreDamage &a, const RestoreDamage &b) { return a.line < b.line; });
}

std::string RESTORE_FILE_PATH(const std::string &settingsPath)
{
    // Either slash counts as a separator and stays in the result. A settings path without a folder
    // gives the bare file name.
    size_t cut = settingsPath.find_last_of("\\/");
    return (cut == string::npos ? string() : settingsPath.substr(0, cut + 1)) + "zelvan.restore";
}

bool MATCHES_STAMP(uint64_t time, uint64_t stamp, bool twoSecondSteps)
{
    // Fractions are ignored: 04:20:00.9 matches a stamp of 04:20:00, 04:20:01.0 does not.
    if (!twoSecondSteps) return time / TICKS_PER_SECOND == stamp / TICKS_PER_SECOND;
    // The smaller value is taken from the larger because an unsigned difference would wrap.
    // Exactly 2 seconds apart is no match.
    uint64_t diff = time > stamp ? time - stamp : stamp - time;
    return diff < 2 * TICKS_PER_SECOND;
}

TimeSince TIME_SINCE_STAMP(uint64_t now, uint64_t before, bool hasAfter, uint64_t after, uint64_t stamp,
                            bool twoSecondSteps)
{
    // Tested first, so a file that already had the stamp's time beforehand counts as old, not as
    // stamped.
    if (now == before) return TIME_OLD;
    if ((hasAfter && now == after) || MATCHES_STAMP(now, stamp, twoSecondSteps)) return TIME_STAMPED;
    return TIME_CHANGED;
}

TimesSince FILE_SINCE_STAMP(const RestorePoint &p, const RestoreEntry &e, uint64_t createdNow, uint64_t writtenNow,
                             bool twoSecondSteps)
{
    TimesSince t;
    t.written = TIME_SINCE_STAMP(writtenNow, e.written, e.hasAfter, e.writtenAfter, p.stamp, twoSecondSteps);
    // Where the point did not set creation times, TIME_OLD keeps a changed creation time from
    // counting as newer work in LEFT_AS_STAMPED.
    t.created = p.setCreated != 1 ? TIME_OLD
                                  : TIME_SINCE_STAMP(createdNow, e.created, e.hasAfter, e.createdAfter, p.stamp,
                                                     twoSecondSteps);
    return t;
}

bool LEFT_AS_STAMPED(const TimesSince &t)
{
    // A last-write time still the old one means the stamp never reached
    // the file: a new entry holds the same times.
    return t.written == TIME_STAMPED && t.created != TIME_CHANGED;
}

bool SETTABLE_FILE_TIME(uint64_t ticks) { return ticks != 0 && ticks < (1ull << 63); }

// A caller about to save must stop on 0: passing unread bytes to RESTORE_FILE_WITH would lose the
// sections of the other collections.
int RESTORE_FILE_LOAD(const std::string &path, std::string &bytes)
{
    return LOAD_WHOLE_FILE(path.c_str(), bytes, nullptr) != READ_UNREADABLE ? 1 : 0;
}

int RESTORE_FILE_SAVE(const std::string &path, const std::string &bytes)
{
    return SAVE_WHOLE_FILE(path.c_str(), bytes);
}
