// The settings-file engine. The whole file is split into lines once; each
// section knows its lines and indexes its keys, so a read is two hash
// lookups and a write touches one line. Reads follow what the platform's
// private-profile functions return, quirks included; writes change only the
// line they concern.
#include "ini.h"
#include <algorithm>
#include <cstdint>
#include <string_view>
#include "codepage.h"
#include "utf8.h"

using std::string;
using std::string_view;

// The platform trims vertical tab, form feed and Ctrl-Z (the old end-of-file
// mark) as well as blanks and tabs; nothing beyond ASCII counts as space.
static bool IS_SPACE(unsigned char c)
{
    return c == ' ' || c == '\t' || c == '\v' || c == '\f' || c == 0x1a;
}

static string_view TRIM_LEFT(string_view s)
{
    size_t i = 0;
    while (i < s.size() && IS_SPACE((unsigned char)s[i])) i++;
    return s.substr(i);
}

static string_view TRIM_RIGHT(string_view s)
{
    size_t n = s.size();
    while (n > 0 && IS_SPACE((unsigned char)s[n - 1])) n--;
    return s.substr(0, n);
}

static string_view TRIM(string_view s) { return TRIM_RIGHT(TRIM_LEFT(s)); }

static string_view CUT_AT_NUL(string_view s)
{
    size_t z = s.find('\0');
    return z == string_view::npos ? s : s.substr(0, z);
}

// A name or value handed in by the program ends at its first CR or LF, so it
// stays on its own line.
static string_view CUT_LINE(const char *s)
{
    if (!s) return string_view();
    size_t e = 0;
    while (s[e] && s[e] != '\r' && s[e] != '\n') e++;
    return string_view(s, e);
}

static string UPPER_ASCII(string_view s)
{
    string u(s);
    for (char &c : u)
        if (c >= 'a' && c <= 'z') c = (char)(c - 'a' + 'A');
    return u;
}

static bool IS_ASCII(string_view s)
{
    for (unsigned char c : s)
        if (c >= 0x80) return false;
    return true;
}

// Lines are parsed as UTF-8; the program talks in its own code page, which
// is UTF-8 itself where the system honours the manifest.
static bool SAME_IN_BOTH(string_view text) { return IS_ASCII(text) || (PROGRAM_TEXT_IS_UTF8() && IS_UTF8(text)); }

static string TO_PARSE(const IniFile &, string_view ansi)
{
    if (SAME_IN_BOTH(ansi)) return string(ansi);
    return ANSI_TO_UTF8(string(ansi));
}

static string TO_ANSI(const IniFile &, string_view text)
{
    if (SAME_IN_BOTH(text)) return string(text);
    return UTF8_TO_ANSI(string(text));
}

// ---- UTF-16 lines -------------------------------------------------------

// A lone surrogate becomes U+FFFD, which reads as "?" like the platform's.
static string UNITS_TO_UTF8(const uint16_t *u, size_t n)
{
    string out;
    out.reserve(n);
    for (size_t i = 0; i < n; i++) {
        uint32_t c = u[i];
        if (c >= 0xD800 && c <= 0xDBFF && i + 1 < n && u[i + 1] >= 0xDC00 && u[i + 1] <= 0xDFFF) {
            c = 0x10000 + ((c - 0xD800) << 10) + (u[i + 1] - 0xDC00);
            i++;
        } else if (c >= 0xD800 && c <= 0xDFFF) {
            c = 0xFFFD;
        }
        PUT_UTF8(out, c);
    }
    return out;
}

static void PUT_UNIT(string &out, uint32_t u, bool bigEndian)
{
    char lo = (char)(u & 0xFF), hi = (char)(u >> 8);
    if (bigEndian) { out += hi; out += lo; }
    else { out += lo; out += hi; }
}

// Only text this engine built goes this way; a broken sequence gives U+FFFD.
static string UTF8_TO_UNITS(string_view s, bool bigEndian)
{
    string out;
    out.reserve(s.size() * 2);
    size_t i = 0;
    while (i < s.size()) {
        unsigned char c = (unsigned char)s[i];
        size_t need = c < 0x80 ? 0 : c >= 0xC2 && c <= 0xDF ? 1 : c >= 0xE0 && c <= 0xEF ? 2
                    : c >= 0xF0 && c <= 0xF4 ? 3 : 4;
        uint32_t cp = 0xFFFD;
        size_t len = 1;
        if (need == 0) {
            cp = c;
        } else if (need < 4 && s.size() - i > need) {
            uint32_t v = c & (0x3F >> need);
            size_t k = 1;
            while (k <= need && ((unsigned char)s[i + k] & 0xC0) == 0x80)
                v = (v << 6) | ((unsigned char)s[i + k++] & 0x3F);
            uint32_t minimum = need == 1 ? 0x80 : need == 2 ? 0x800 : 0x10000;
            if (k > need && v >= minimum && v <= 0x10FFFF && (v < 0xD800 || v > 0xDFFF)) {
                cp = v;
                len = need + 1;
            }
        }
        if (cp >= 0x10000) {
            PUT_UNIT(out, 0xD800 + ((cp - 0x10000) >> 10), bigEndian);
            PUT_UNIT(out, 0xDC00 + ((cp - 0x10000) & 0x3FF), bigEndian);
        } else {
            PUT_UNIT(out, cp, bigEndian);
        }
        i += len;
    }
    return out;
}

// ---- one line -----------------------------------------------------------

// A line without "=" still names a key for the platform, one without a
// value: a read of it gives the default, it hides a later line of the same
// key, a write gives it a value and a delete removes it.
enum LineKind { LINE_BLANK, LINE_HEADER, LINE_KEY, LINE_NO_VALUE };

struct LineParts {
    LineKind kind;
    string_view name;    // section of a header, key of the other lines
    string_view value;
};

// How the platform reads a line: blanks around the line, the section name
// and the key and value do not count; a header is "[" up to the last "]";
// otherwise the first "=" splits key and value. A NUL ends a name or value
// but not the line.
static LineParts SPLIT_LINE(string_view text)
{
    LineParts p{LINE_NO_VALUE, string_view(), string_view()};
    string_view t = TRIM(text);
    if (t.empty()) {
        p.kind = LINE_BLANK;
        return p;
    }
    if (t[0] == '[') {
        size_t close = t.rfind(']');
        if (close != string_view::npos) {
            p.kind = LINE_HEADER;
            p.name = CUT_AT_NUL(TRIM(t.substr(1, close - 1)));
            return p;
        }
    }
    size_t eq = t.find('=');
    if (eq == string_view::npos) {
        p.name = CUT_AT_NUL(t);
        return p;
    }
    p.kind = LINE_KEY;
    p.name = CUT_AT_NUL(TRIM(t.substr(0, eq)));
    p.value = CUT_AT_NUL(TRIM(t.substr(eq + 1)));
    return p;
}

// The name part of SPLIT_LINE alone, for the key index, which asks it of a
// line at every look-up: the value is not trimmed or searched for a NUL.
static string_view LINE_NAME(string_view text)
{
    string_view t = TRIM(text);
    if (!t.empty() && t[0] == '[') {
        size_t close = t.rfind(']');
        if (close != string_view::npos) return CUT_AT_NUL(TRIM(t.substr(1, close - 1)));
    }
    size_t eq = t.find('=');
    return CUT_AT_NUL(eq == string_view::npos ? t : TRIM(t.substr(0, eq)));
}

// ---- the lines' storage ---------------------------------------------------

static string_view TEXT_OF(const IniFile &ini, const IniLine &line)
{
    return string_view(ini.arena).substr((size_t)line.text, line.textLen);
}

static string_view RAW_OF(const IniFile &ini, const IniLine &line)
{
    return string_view(ini.arena).substr((size_t)line.raw, line.rawLen);
}

static string_view EOL_TEXT(IniEol eol)
{
    return eol == INI_EOL_CRLF ? "\r\n" : eol == INI_EOL_LF ? "\n" : eol == INI_EOL_CR ? "\r" : "";
}

static IniEol EOL_CODE(string_view eol)
{
    if (eol.size() == 2) return eol[0] == '\r' && eol[1] == '\n' ? INI_EOL_CRLF : INI_EOL_NONE;
    if (eol.size() == 1) return eol[0] == '\n' ? INI_EOL_LF : eol[0] == '\r' ? INI_EOL_CR : INI_EOL_NONE;
    return INI_EOL_NONE;
}

// A changed line's text goes to the end of the arena; its old text is dead.
static void SET_TEXT(IniFile &ini, IniLine &line, const string &text)
{
    ini.deadBytes += line.textLen + line.rawLen;
    line.text = ini.arena.size();
    line.textLen = (uint32_t)text.size();
    line.rawLen = 0;
    ini.arena += text;
}

// ---- the key index ----------------------------------------------------------

static uint64_t KEY_HASH(string_view upper)
{
    uint64_t h = 14695981039346656037ull;
    for (unsigned char c : upper) {
        h ^= c;
        h *= 1099511628211ull;
    }
    return h;
}

static string KEY_OF(const IniFile &ini, uint32_t line)
{
    return UPPER_ASCII(LINE_NAME(TEXT_OF(ini, ini.lines[line])));
}

static bool KEY_IS(const IniFile &ini, uint32_t line, string_view upper)
{
    string_view name = LINE_NAME(TEXT_OF(ini, ini.lines[line]));
    if (name.size() != upper.size()) return false;
    for (size_t i = 0; i < name.size(); i++) {
        char c = name[i] >= 'a' && name[i] <= 'z' ? (char)(name[i] - 'a' + 'A') : name[i];
        if (c != upper[i]) return false;
    }
    return true;
}

// The slot that holds the key, or the empty one where it would go.
static size_t KEY_SLOT(const IniFile &ini, const IniKeyIndex &k, string_view upper)
{
    size_t mask = k.slot.size() - 1, i = (size_t)KEY_HASH(upper) & mask;
    while (k.slot[i] != INI_NO_LINE && !KEY_IS(ini, k.slot[i], upper)) i = (i + 1) & mask;
    return i;
}

static size_t KEY_FIND(const IniFile &ini, const IniKeyIndex &k, string_view upper)
{
    if (k.slot.empty()) return INI_NONE;
    uint32_t line = k.slot[KEY_SLOT(ini, k, upper)];
    return line == INI_NO_LINE ? (size_t)INI_NONE : line;
}

// Adds the key's first line; returns the line already there, or INI_NONE.
static size_t KEY_ADD(const IniFile &ini, IniKeyIndex &k, string_view upper, size_t line)
{
    if ((k.count + 1) * 4 > k.slot.size() * 3) {
        std::vector<uint32_t> old;
        old.swap(k.slot);
        k.slot.assign(old.empty() ? 8 : old.size() * 2, INI_NO_LINE);
        for (uint32_t l : old)
            if (l != INI_NO_LINE) k.slot[KEY_SLOT(ini, k, KEY_OF(ini, l))] = l;
    }
    size_t i = KEY_SLOT(ini, k, upper);
    if (k.slot[i] != INI_NO_LINE) return k.slot[i];
    k.slot[i] = (uint32_t)line;
    k.count++;
    return INI_NONE;
}

// Empties slot i; the keys after it move up so that every key stays
// reachable from its home slot.
static void KEY_ERASE(const IniFile &ini, IniKeyIndex &k, size_t i)
{
    size_t mask = k.slot.size() - 1, j = i;
    k.slot[i] = INI_NO_LINE;
    k.count--;
    for (;;) {
        j = (j + 1) & mask;
        if (k.slot[j] == INI_NO_LINE) return;
        size_t home = (size_t)KEY_HASH(KEY_OF(ini, k.slot[j])) & mask;
        bool stays = i <= j ? (home > i && home <= j) : (home > i || home <= j);
        if (stays) continue;
        k.slot[i] = k.slot[j];
        k.slot[j] = INI_NO_LINE;
        i = j;
    }
}

// ---- parse --------------------------------------------------------------

struct ParseState {
    std::vector<size_t> blanks;                       // blank lines not yet placed
    std::vector<uint32_t> keyLines;                   // the section's key lines, in file order
    std::unordered_map<string, size_t> lastSame;      // key -> last duplicate so far
};

// The section's keys are indexed once its lines are known, in a table of
// its final size: grown key by key, a section of 100,000 keys was indexed
// again at every doubling, each time reading every line's text anew.
static void END_SECTION(IniFile &ini, ParseState &st)
{
    IniSection &sec = ini.sections.back();
    sec.trailing.insert(sec.trailing.end(), st.blanks.begin(), st.blanks.end());
    st.blanks.clear();
    size_t size = 8;
    while (st.keyLines.size() * 4 > size * 3) size *= 2;
    if (!st.keyLines.empty()) sec.keys.slot.assign(size, INI_NO_LINE);
    for (uint32_t idx : st.keyLines) {
        string key = KEY_OF(ini, idx);
        size_t first = KEY_ADD(ini, sec.keys, key, idx);
        if (first == INI_NONE) continue;
        // A later duplicate stays hidden until the keys before it are deleted.
        auto last = st.lastSame.find(key);
        size_t prev = last == st.lastSame.end() ? first : last->second;
        ini.lines[prev].nextSame = idx;
        st.lastSame[key] = idx;
    }
    st.keyLines.clear();
    st.lastSame.clear();
}

static void ADD_LINE(IniFile &ini, ParseState &st, size_t text, size_t textLen, string_view eol, size_t raw,
                     size_t rawLen)
{
    size_t idx = ini.lines.size();
    ini.lines.push_back(IniLine());
    IniLine &line = ini.lines.back();
    line.text = text;
    line.textLen = (uint32_t)textLen;
    line.eol = EOL_CODE(eol);
    line.raw = raw;
    line.rawLen = (uint32_t)rawLen;

    // Only a blank line and a header matter here: a key line's value is
    // split when it is read.
    string_view t = TRIM(TEXT_OF(ini, line));
    if (t.empty()) {
        st.blanks.push_back(idx);
        return;
    }
    LineParts p = t[0] == '[' ? SPLIT_LINE(t) : LineParts{LINE_KEY, string_view(), string_view()};
    if (p.kind == LINE_HEADER) {
        END_SECTION(ini, st);
        IniSection sec;
        sec.name = string(p.name);
        sec.header = idx;
        ini.sectionIndex.emplace(UPPER_ASCII(p.name), ini.sections.size());
        ini.sections.push_back(std::move(sec));
        return;
    }
    IniSection &sec = ini.sections.back();
    sec.lines.insert(sec.lines.end(), st.blanks.begin(), st.blanks.end());
    st.blanks.clear();
    sec.lines.push_back((uint32_t)idx);
    st.keyLines.push_back((uint32_t)idx);
}

static void RESET(IniFile &ini)
{
    ini.lines.clear();
    ini.sections.clear();
    ini.sectionIndex.clear();
    ini.removedLines = 0;
    ini.arena.clear();
    ini.deadBytes = 0;
    ini.sections.push_back(IniSection());
    ini.sectionIndex.emplace(string(), 0);
}

// The lines of an ANSI or UTF-8 file point into the file's bytes (s lies
// in the arena).
static void PARSE_BYTES(IniFile &ini, ParseState &st, string_view s)
{
    size_t base = (size_t)(s.data() - ini.arena.data()), i = 0;
    while (i < s.size()) {
        // Searched byte by byte: find_first_of looks each byte up in its set
        // with a call of its own.
        size_t e = i;
        while (e < s.size() && s[e] != '\r' && s[e] != '\n') e++;
        if (e == s.size()) {
            ADD_LINE(ini, st, base + i, s.size() - i, string_view(), 0, 0);
            break;
        }
        size_t eolLen = s[e] == '\r' && e + 1 < s.size() && s[e + 1] == '\n' ? 2 : 1;
        ADD_LINE(ini, st, base + i, e - i, s.substr(e, eolLen), 0, 0);
        i = e + eolLen;
    }
}

static void PARSE_UTF16(IniFile &ini, ParseState &st, string_view s, bool bigEndian)
{
    // An odd last byte reads as a unit whose other byte is 0 (the platform
    // reads past the end of the file there).
    std::vector<uint16_t> u((s.size() + 1) / 2);
    for (size_t k = 0; k < u.size(); k++) {
        unsigned char b0 = (unsigned char)s[2 * k];
        unsigned char b1 = 2 * k + 1 < s.size() ? (unsigned char)s[2 * k + 1] : 0;
        u[k] = bigEndian ? (uint16_t)(b0 << 8 | b1) : (uint16_t)(b1 << 8 | b0);
    }
    // Each line's UTF-8 text follows the file's bytes in the arena, which
    // moves as it grows: s is not looked at again.
    size_t base = (size_t)(s.data() - ini.arena.data()), size = s.size(), i = 0;
    ini.arena.reserve(ini.arena.size() + size / 2 + 16);
    while (i < u.size()) {
        size_t e = i;
        while (e < u.size() && u[e] != '\r' && u[e] != '\n') e++;
        size_t eolLen = 0;
        string_view eol;
        if (e < u.size()) {
            eolLen = u[e] == '\r' && e + 1 < u.size() && u[e + 1] == '\n' ? 2 : 1;
            eol = eolLen == 2 ? "\r\n" : u[e] == '\r' ? "\r" : "\n";
        }
        size_t rawEnd = std::min(2 * (e + eolLen), size);
        string text = UNITS_TO_UTF8(u.data() + i, e - i);
        size_t at = ini.arena.size();
        ini.arena += text;
        ADD_LINE(ini, st, at, text.size(), eol, base + 2 * i, rawEnd - 2 * i);
        i = e + eolLen;
    }
}

// The UTF-8 form of bytes whose lines may each be in another encoding:
// line ends kept as they are, a line that is valid UTF-8 as it is, any
// other line from the legacy code page.
static string LINES_TO_UTF8(string_view s)
{
    string out;
    out.reserve(s.size() + s.size() / 4 + 16);
    size_t i = 0;
    while (i < s.size()) {
        size_t e = s.find_first_of("\r\n", i);
        if (e == string_view::npos) e = s.size();
        string_view line = s.substr(i, e - i);
        if (IS_UTF8(line)) out.append(line.data(), line.size());
        else out += LEGACY_TO_UTF8(string(line));
        size_t next = s.find_first_not_of("\r\n", e);
        if (next == string_view::npos) next = s.size();
        out.append(s.data() + e, next - e);
        i = next;
    }
    return out;
}

void INI_PARSE(IniFile &ini, const std::string &bytes) { INI_PARSE(ini, std::string(bytes)); }

void INI_PARSE(IniFile &ini, std::string &&bytes)
{
    RESET(ini);
    ini.arena = std::move(bytes);
    // Vectors that grow by doubling would hold up to twice what they need:
    // room for one line per line end (a CR before an LF is the same end)
    // and one more.
    size_t ends = 1;
    for (size_t i = 0; i < ini.arena.size(); i++) {
        char c = ini.arena[i];
        ends += c == '\n' || (c == '\r' && (i + 1 == ini.arena.size() || ini.arena[i + 1] != '\n'));
    }
    ini.lines.reserve(ends);
    string_view s(ini.arena);
    ini.encoding = INI_UTF8;
    if (s.size() >= 3 && s.compare(0, 3, "\xEF\xBB\xBF") == 0) {
        ini.encoding = INI_UTF8_BOM;
        s.remove_prefix(3);
    } else if (s.size() >= 2 && s.compare(0, 2, "\xFF\xFE") == 0) {
        ini.encoding = INI_UTF16LE_BOM;
        s.remove_prefix(2);
    } else if (s.size() >= 2 && s.compare(0, 2, "\xFE\xFF") == 0) {
        ini.encoding = INI_UTF16BE_BOM;
        s.remove_prefix(2);
    }
    ParseState st;
    if (ini.encoding == INI_UTF16LE_BOM || ini.encoding == INI_UTF16BE_BOM) {
        PARSE_UTF16(ini, st, s, ini.encoding == INI_UTF16BE_BOM);
    } else if (!IS_UTF8(s)) {
        // Written by hand, by an earlier version in the code page of its
        // day, or by two tools: each line is read on its own, as UTF-8 when
        // it is valid UTF-8, else in the legacy code page. The lines point
        // into the UTF-8 form, which takes the bytes' place, so a save
        // writes clean UTF-8 with every line's text kept.
        if (ini.encoding == INI_UTF8) ini.encoding = INI_LEGACY;
        ini.arena = LINES_TO_UTF8(s);
        PARSE_BYTES(ini, st, ini.arena);
    } else {
        PARSE_BYTES(ini, st, s);
    }
    END_SECTION(ini, st);
    // Counted so, the room is a line too many at most (a UTF-16 file's bytes
    // give more): a copy of 100,000 lines to drop one is not worth it.
    if (ini.lines.capacity() - ini.lines.size() > ini.lines.size() / 16) ini.lines.shrink_to_fit();
    for (IniSection &sec : ini.sections) sec.lines.shrink_to_fit();
}

// ---- serialise ----------------------------------------------------------

struct EmitState {
    string out;
    bool needEol = false;    // the line before had none (it was the file's last)
    bool oddRaw = false;     // ... or ended in half a UTF-16 unit
    bool endedInCr = false;  // ... or in a lone CR
};

static string ENCODE(const IniFile &ini, string_view text)
{
    if (ini.encoding == INI_UTF16LE_BOM) return UTF8_TO_UNITS(text, false);
    if (ini.encoding == INI_UTF16BE_BOM) return UTF8_TO_UNITS(text, true);
    return string(text);
}

static void EMIT(const IniFile &ini, EmitState &st, const IniLine &line)
{
    if (line.removed) return;
    if (st.oddRaw) st.out += '\0';
    if (st.needEol) st.out += ENCODE(ini, "\r\n");
    if (st.endedInCr && line.textLen == 0 && line.eol == INI_EOL_LF) {
        // After a delete, a lone CR and an empty LF line may meet; as one
        // CRLF they would lose the blank line.
        st.out += ENCODE(ini, "\r\n");
        st.oddRaw = st.needEol = st.endedInCr = false;
        return;
    }
    if (line.rawLen > 0) {
        st.out += RAW_OF(ini, line);
        st.oddRaw = line.rawLen % 2 != 0;
    } else {
        st.out += ENCODE(ini, TEXT_OF(ini, line));
        st.out += ENCODE(ini, EOL_TEXT(line.eol));
        st.oddRaw = false;
    }
    st.needEol = line.eol == INI_EOL_NONE;
    st.endedInCr = line.eol == INI_EOL_CR;
}

std::string INI_TEXT(const IniFile &ini)
{
    EmitState st;
    st.out.reserve(ini.arena.size() - std::min(ini.deadBytes, ini.arena.size()) + 16);
    if (ini.encoding == INI_UTF8_BOM) st.out = "\xEF\xBB\xBF";
    if (ini.encoding == INI_UTF16LE_BOM) st.out = "\xFF\xFE";
    if (ini.encoding == INI_UTF16BE_BOM) st.out = "\xFE\xFF";
    for (const IniSection &sec : ini.sections) {
        if (sec.header != INI_NONE) EMIT(ini, st, ini.lines[sec.header]);
        for (size_t i : sec.lines) EMIT(ini, st, ini.lines[i]);
        for (size_t i : sec.trailing) EMIT(ini, st, ini.lines[i]);
    }
    // A file without a mark gets one once it holds more than ASCII, so that
    // no later load can take it for the legacy code page.
    if ((ini.encoding == INI_UTF8 || ini.encoding == INI_LEGACY) && !IS_ASCII(st.out))
        st.out.insert(0, "\xEF\xBB\xBF");
    return st.out;
}

// ---- lookups ------------------------------------------------------------

// The index form of a name the program asks for.
static string LOOKUP_NAME(const IniFile &ini, const char *name)
{
    string text = TO_PARSE(ini, TRIM(CUT_LINE(name)));
    for (char &c : text)
        if (c >= 'a' && c <= 'z') c = (char)(c - 'a' + 'A');
    return text;
}

static size_t FIND_SECTION(const IniFile &ini, const char *section)
{
    auto it = ini.sectionIndex.find(LOOKUP_NAME(ini, section));
    return it == ini.sectionIndex.end() ? INI_NONE : it->second;
}

static size_t FIND_KEY_LINE(const IniFile &ini, size_t sec, const char *key)
{
    if (sec == INI_NONE) return INI_NONE;
    return KEY_FIND(ini, ini.sections[sec].keys, LOOKUP_NAME(ini, key));
}

// One pair of matching quotes around the value is dropped. The platform
// cuts the text with its closing quote still on, so a quoted text of
// exactly 259 characters comes back as 258; we give the same. Characters
// are counted in the program's code page; a buffer too small for them in
// bytes cuts before the character that would not fit.
static int COPY_OUT(string_view v, bool quoted, char *buf, size_t bufSize)
{
    bool utf8 = PROGRAM_TEXT_IS_UTF8();
    size_t len = std::min(bufSize, (size_t)TEXT_LIMIT);   // characters, the terminator included
    size_t keep = 0;
    if (len >= 2 && !quoted) {
        keep = len - 1;
    } else if (len >= 2) {
        bool exactlyFull = CUT_LENGTH(v, len - 1, utf8) == v.size() && CUT_LENGTH(v, len - 2, utf8) < v.size();
        keep = exactlyFull ? len - 2 : len - 1;
    }
    size_t count = CUT_LENGTH(v, keep, utf8);
    if (count > bufSize - 1) {
        count = bufSize - 1;
        while (utf8 && count > 0 && ((unsigned char)v[count] & 0xC0) == 0x80) count--;
    }
    std::copy(v.begin(), v.begin() + (std::ptrdiff_t)count, buf);
    buf[count] = '\0';
    return (int)count;
}

static bool IS_QUOTED(string_view v)
{
    return v.size() > 1 && (v[0] == '"' || v[0] == '\'') && v.back() == v[0];
}

size_t INI_FIND_SECTION(const IniFile &ini, const char *section)
{
    return ini.sections.empty() ? INI_NONE : FIND_SECTION(ini, section);
}

int INI_READ(const IniFile &ini, const char *section, const char *key, const char *def,
             char *buf, size_t bufSize)
{
    return INI_READ_IN(ini, INI_FIND_SECTION(ini, section), key, def, buf, bufSize);
}

int INI_READ_IN(const IniFile &ini, size_t section, const char *key, const char *def, char *buf, size_t bufSize)
{
    if (!buf || bufSize == 0) return 0;
    if (section != INI_NONE) {
        size_t line = FIND_KEY_LINE(ini, section, key);
        LineParts p = line == INI_NONE ? LineParts{LINE_NO_VALUE, string_view(), string_view()}
                                        : SPLIT_LINE(TEXT_OF(ini, ini.lines[line]));
        if (p.kind == LINE_KEY) {
            string_view v = p.value;
            bool quoted = IS_QUOTED(v);
            if (quoted) v = v.substr(1, v.size() - 2);
            // Text the program's code page holds as it is needs no copy.
            if (SAME_IN_BOTH(v)) return COPY_OUT(v, quoted, buf, bufSize);
            return COPY_OUT(TO_ANSI(ini, v), quoted, buf, bufSize);
        }
    }
    // The default loses its trailing blanks, all but a first one.
    string_view d = def ? string_view(def) : string_view();
    while (d.size() > 1 && d.back() == ' ') d.remove_suffix(1);
    bool quoted = IS_QUOTED(d);
    if (quoted) d = d.substr(1, d.size() - 2);
    return COPY_OUT(d, quoted, buf, bufSize);
}

std::string INI_VALUE_UTF8(const IniFile &ini, const char *section, const char *key)
{
    if (ini.sections.empty()) return std::string();
    size_t line = FIND_KEY_LINE(ini, FIND_SECTION(ini, section), key);
    if (line == INI_NONE) return std::string();
    LineParts p = SPLIT_LINE(TEXT_OF(ini, ini.lines[line]));
    if (p.kind != LINE_KEY) return std::string();
    string_view v = p.value;
    if (IS_QUOTED(v)) v = v.substr(1, v.size() - 2);
    return string(v);
}

// ---- changes ------------------------------------------------------------

static size_t NEW_LINE(IniFile &ini, const string &text)
{
    IniLine line;
    line.text = ini.arena.size();
    line.textLen = (uint32_t)text.size();
    line.eol = INI_EOL_CRLF;
    ini.arena += text;
    ini.lines.push_back(line);
    return ini.lines.size() - 1;
}

// The texts still in use, copied into a new arena: every save of a
// collection rewrites its file keys, and the old texts would pile up in a
// model kept between loads.
static void REPACK_ARENA(IniFile &ini)
{
    string fresh;
    fresh.reserve(ini.arena.size() - std::min(ini.deadBytes, ini.arena.size()));
    for (IniLine &line : ini.lines) {
        if (line.removed) {
            line.text = line.raw = 0;
            continue;
        }
        size_t text = fresh.size();
        fresh += TEXT_OF(ini, line);
        size_t raw = fresh.size();
        fresh += RAW_OF(ini, line);
        line.text = text;
        line.raw = raw;
    }
    ini.arena = std::move(fresh);
    ini.deadBytes = 0;
}

static void TIDY(IniFile &ini);

static void COMPACT(IniFile &ini)
{
    std::vector<size_t> to(ini.lines.size(), INI_NONE);
    std::vector<IniLine> kept;
    kept.reserve(ini.lines.size() - ini.removedLines);
    for (size_t i = 0; i < ini.lines.size(); i++) {
        if (ini.lines[i].removed) continue;
        to[i] = kept.size();
        kept.push_back(std::move(ini.lines[i]));
    }
    for (IniLine &line : kept)
        if (line.nextSame != INI_NO_LINE) line.nextSame = (uint32_t)to[line.nextSame];
    for (IniSection &sec : ini.sections) {
        if (sec.header != INI_NONE) sec.header = to[sec.header];
        size_t n = 0;
        for (uint32_t i : sec.lines)
            if (to[i] != INI_NONE) sec.lines[n++] = (uint32_t)to[i];
        sec.lines.resize(n);
        for (uint32_t &i : sec.trailing) i = (uint32_t)to[i];
        for (uint32_t &line : sec.keys.slot)
            if (line != INI_NO_LINE) line = (uint32_t)to[line];
    }
    ini.lines = std::move(kept);
    ini.removedLines = 0;
}

// Every save of a collection deletes and rewrites its file keys: removed
// lines and dead texts are dropped once they are the larger part.
static void TIDY(IniFile &ini)
{
    if (ini.removedLines > 4096 && ini.removedLines * 2 > ini.lines.size()) COMPACT(ini);
    if (ini.deadBytes > (1u << 20) && ini.deadBytes * 2 > ini.arena.size()) REPACK_ARENA(ini);
}

// What follows the first "=" of a key line, exactly as the file has it.
static string_view VALUE_PART(string_view text)
{
    size_t eq = text.find('=');
    return eq == string_view::npos ? string_view() : text.substr(eq + 1);
}

void INI_WRITE(IniFile &ini, const char *section, const char *key, const char *value)
{
    if (!key) return;
    if (!value) {
        INI_DELETE(ini, section, key);
        return;
    }
    string_view k = TRIM(CUT_LINE(key));
    if (k.find('=') != string_view::npos || (!k.empty() && k[0] == '[')) return;
    if (ini.sections.empty()) RESET(ini);

    string keyText = TO_PARSE(ini, k);
    // The value goes in as given, blanks included: reads trim it, so what
    // they give is the same, and the file keeps what the user typed.
    string valueText = TO_PARSE(ini, CUT_LINE(value));
    size_t sec = FIND_SECTION(ini, section);
    if (sec == INI_NONE) {
        // The platform drops only the leading blanks of a new section's name.
        string header = "[" + TO_PARSE(ini, TRIM_LEFT(CUT_LINE(section))) + "]";
        IniSection ns;
        ns.header = NEW_LINE(ini, std::move(header));
        ns.name = TO_PARSE(ini, TRIM(CUT_LINE(section)));
        sec = ini.sections.size();
        ini.sectionIndex.emplace(UPPER_ASCII(ns.name), sec);
        ini.sections.push_back(std::move(ns));
    }
    IniSection &s = ini.sections[sec];
    string upper = UPPER_ASCII(keyText);
    size_t found = KEY_FIND(ini, s.keys, upper);
    if (found != INI_NONE) {
        IniLine &line = ini.lines[found];
        string_view old = TEXT_OF(ini, line);
        LineParts p = SPLIT_LINE(old);
        // The line stays as it is when it already holds the value, as with
        // the platform.
        if (p.kind == LINE_KEY && (p.value == valueText || VALUE_PART(old) == valueText)) return;
        SET_TEXT(ini, line, string(p.name) + "=" + valueText);
        TIDY(ini);
        return;
    }
    size_t idx = NEW_LINE(ini, keyText + "=" + valueText);
    s.lines.push_back((uint32_t)idx);
    KEY_ADD(ini, s.keys, upper, idx);
}

int INI_DELETE(IniFile &ini, const char *section, const char *key)
{
    if (!key || ini.sections.empty()) return 0;
    size_t sec = FIND_SECTION(ini, section);
    if (sec == INI_NONE) return 0;
    IniKeyIndex &keys = ini.sections[sec].keys;
    if (keys.slot.empty()) return 0;
    size_t slot = KEY_SLOT(ini, keys, LOOKUP_NAME(ini, key));
    if (keys.slot[slot] == INI_NO_LINE) return 0;
    IniLine &line = ini.lines[keys.slot[slot]];
    // The line's text still names the key while the index lets it go.
    if (line.nextSame != INI_NO_LINE) keys.slot[slot] = line.nextSame;
    else KEY_ERASE(ini, keys, slot);
    line.removed = true;
    ini.deadBytes += line.textLen + line.rawLen;
    line.textLen = line.rawLen = 0;
    ini.removedLines++;
    TIDY(ini);
    return 1;
}
