// Parses arbitrary bytes as a settings file, then makes a few writes and
// deletes chosen by the bytes (names taken from the file itself and from a
// fixed list, values cut from the input and ones that try to start a new
// line). Checks after every step: the text gives back every untouched byte,
// a change touches only its own lines, a written key reads back as a read
// would give the value, and a fresh parse of the text reads like the model.
#include "../core/ini.h"
#include "../core/codepage.h"
#include "../core/utf8.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

namespace {

void CHECK(bool ok, const char *what)
{
    if (!ok) {
        std::fprintf(stderr, "invariant broken: %s\n", what);
        std::abort();
    }
}

bool SPACE(unsigned char c) { return c == ' ' || c == '\t' || c == '\v' || c == '\f' || c == 0x1a; }

std::string TRIMMED(std::string s)
{
    size_t a = 0, b = s.size();
    while (a < b && SPACE((unsigned char)s[a])) a++;
    while (b > a && SPACE((unsigned char)s[b - 1])) b--;
    return s.substr(a, b - a);
}

std::string CUT_LINE(const std::string &s) { return s.substr(0, s.find_first_of(std::string("\r\n\0", 3))); }

// What a read returns for a value written as `value`.
std::string AS_READ(const std::string &value)
{
    std::string v = TRIMMED(CUT_LINE(value));
    bool quoted = v.size() > 1 && (v[0] == '"' || v[0] == '\'') && v.back() == v[0];
    if (quoted) v = v.substr(1, v.size() - 2);
    size_t n = v.size(), len = TEXT_LIMIT;
    size_t count = !quoted ? std::min(n, len - 1) : n <= len - 2 ? n : n == len - 1 ? len - 2 : len - 1;
    return v.substr(0, count);
}

std::string READ(const IniFile &ini, const std::string &sec, const std::string &key)
{
    char buf[TEXT_LIMIT];
    int n = INI_READ(ini, sec.c_str(), key.c_str(), "\x01none", buf, sizeof buf);
    CHECK(n >= 0 && n < TEXT_LIMIT && buf[n] == '\0', "a read stays inside its buffer");
    return std::string(buf, (size_t)n);
}

std::string EOL_TEXT(uint8_t eol)
{
    return eol == INI_EOL_CRLF ? "\r\n" : eol == INI_EOL_LF ? "\n" : eol == INI_EOL_CR ? "\r" : "";
}

// The live lines in file order, as the text is written.
std::vector<std::pair<std::string, std::string>> ORDER(const IniFile &ini)
{
    std::vector<std::pair<std::string, std::string>> out;
    auto put = [&](size_t i) {
        const IniLine &l = ini.lines[i];
        if (!l.removed) out.push_back({ini.arena.substr((size_t)l.text, l.textLen), EOL_TEXT(l.eol)});
    };
    for (const IniSection &sec : ini.sections) {
        if (sec.header != INI_NONE) put(sec.header);
        for (size_t i : sec.lines) put(i);
        for (size_t i : sec.trailing) put(i);
    }
    return out;
}

// A change leaves every line but at most `changed` lines where they were,
// with at most `added` new ones among them.
void CHECK_LOCAL(const std::vector<std::pair<std::string, std::string>> &before,
                 const std::vector<std::pair<std::string, std::string>> &after)
{
    size_t pre = 0;
    while (pre < before.size() && pre < after.size() && before[pre] == after[pre]) pre++;
    size_t post = 0;
    while (post < before.size() - pre && post < after.size() - pre &&
           before[before.size() - 1 - post] == after[after.size() - 1 - post])
        post++;
    size_t gone = before.size() - pre - post, come = after.size() - pre - post;
    CHECK(gone <= 1 && come <= 2, "a change touches only its own lines");
}

// A write or delete above the first section of a file without a mark can
// leave it starting with the bytes of a byte-order mark; it then reads as
// Unicode. The program never writes there.
bool LOOKS_UNICODE(const IniFile &ini)
{
    if (ini.encoding != INI_UTF8 && ini.encoding != INI_LEGACY) return false;
    std::string start = INI_TEXT(ini).substr(0, 3);
    return start == "\xEF\xBB\xBF" || start.compare(0, 2, "\xFF\xFE") == 0 || start.compare(0, 2, "\xFE\xFF") == 0;
}

// The text, parsed again, holds the model's lines; a last line without a
// line end gets one when something follows it, and an empty LF line right
// after a lone CR is written CRLF.
void CHECK_TEXT(const IniFile &ini)
{
    if (LOOKS_UNICODE(ini)) return;
    std::string text = INI_TEXT(ini);
    IniFile again{};
    INI_PARSE(again, text);
    // A file without a mark is saved as UTF-8, marked once it holds more than ASCII.
    bool unmarked = ini.encoding == INI_UTF8 || ini.encoding == INI_LEGACY;
    int expected = !unmarked ? ini.encoding : text.compare(0, 3, "\xEF\xBB\xBF") == 0 ? INI_UTF8_BOM : INI_UTF8;
    CHECK(again.encoding == expected, "the text keeps the file's encoding");
    auto mine = ORDER(ini), theirs = ORDER(again);
    CHECK(mine.size() == theirs.size(), "the text holds the model's lines");
    for (size_t i = 0; i < mine.size(); i++) {
        CHECK(mine[i].first == theirs[i].first, "the text holds the model's line texts");
        bool last = i + 1 == mine.size();
        bool afterCr = i > 0 && mine[i - 1].second == "\r" && mine[i].first.empty() && mine[i].second == "\n";
        CHECK(mine[i].second == theirs[i].second ||
                  ((afterCr || (!last && mine[i].second.empty())) && theirs[i].second == "\r\n"),
              "the text holds the model's line ends");
    }
    CHECK(INI_TEXT(again) == text, "a parsed text gives back itself");
}

struct PICKER {
    const uint8_t *data;
    size_t size;
    uint32_t state;
    uint32_t NEXT(uint32_t n)
    {
        state = state * 1103515245u + 12345u;
        return (state >> 8) % n;
    }
    std::string SLICE(size_t maxLen)
    {
        if (size == 0) return std::string();
        size_t at = NEXT((uint32_t)size), len = NEXT((uint32_t)std::min(maxLen, size - at) + 1);
        return std::string((const char *)data + at, len);
    }
};

std::string EACH_LINE_TO_UTF8(const std::string &s)
{
    std::string out, line;
    auto flush = [&] {
        out += IS_UTF8(line) ? line : LEGACY_TO_UTF8(line);
        line.clear();
    };
    for (char c : s) {
        if (c == '\r' || c == '\n') {
            flush();
            out += c;
        } else {
            line += c;
        }
    }
    flush();
    return out;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    std::string bytes((const char *)data, size);
    IniFile ini{};
    INI_PARSE(ini, bytes);
    // An 8-bit file that is not UTF-8 throughout comes back as its UTF-8
    // text, marked: each line as it is where it is UTF-8, else from the
    // legacy code page.
    std::string same = bytes;
    bool marked = bytes.compare(0, 3, "\xEF\xBB\xBF") == 0;
    if (ini.encoding == INI_LEGACY || (ini.encoding == INI_UTF8_BOM && !IS_UTF8(bytes.substr(3))))
        same = "\xEF\xBB\xBF" + EACH_LINE_TO_UTF8(marked ? bytes.substr(3) : bytes);
    CHECK(INI_TEXT(ini) == same, "parse and text give back every byte");
    CHECK_TEXT(ini);

    uint32_t hash = 2166136261u;
    for (size_t i = 0; i < size; i++) hash = (hash ^ data[i]) * 16777619u;
    PICKER pick{data, size, hash};

    std::vector<std::string> sections = {"S", "Collection 1", " s ", ""}, keys = {"zvName", "F1", " k ", "", ";c"};
    for (const IniSection &sec : ini.sections) sections.push_back(sec.name);
    for (const IniSection &sec : ini.sections)
        for (uint32_t line : sec.keys.slot)
            if (line != INI_NO_LINE) {
                const IniLine &l = ini.lines[line];
                std::string text = ini.arena.substr((size_t)l.text, l.textLen);
                keys.push_back(TRIMMED(text.substr(0, text.find('='))));
            }
    static const char *const VALUES[] = {"v", "", "  pad  ", "\"q\"", "a\r\n[Evil]\r\nzvName=x", "\nF2=y", "x\ry",
                                         "=", "[S]"};

    int ops = 1 + (int)pick.NEXT(6);
    for (int op = 0; op < ops; op++) {
        // names are C strings: a NUL in them ends them
        std::string sec = sections[pick.NEXT((uint32_t)sections.size())].c_str();
        std::string key = keys[pick.NEXT((uint32_t)keys.size())].c_str();
        if (pick.NEXT(4) == 0) key = pick.SLICE(12).c_str();
        std::string value = pick.NEXT(2) ? std::string(VALUES[pick.NEXT(sizeof VALUES / sizeof *VALUES)])
                                         : std::string(pick.SLICE(300).c_str());
        auto before = ORDER(ini);
        std::string oldText = INI_TEXT(ini);
        std::string trimmedKey = TRIMMED(CUT_LINE(key));
        bool refused = trimmedKey.find('=') != std::string::npos || (!trimmedKey.empty() && trimmedKey[0] == '[');
        std::string had = READ(ini, sec, key);
        if (pick.NEXT(3) == 0) {
            int removed = INI_DELETE(ini, sec.c_str(), key.c_str());
            if (!removed) CHECK(INI_TEXT(ini) == oldText, "a delete of nothing changes nothing");
            if (removed) CHECK(ORDER(ini).size() + 1 == before.size(), "a delete removes one line");
        } else {
            INI_WRITE(ini, sec.c_str(), key.c_str(), value.c_str());
            if (refused) {
                CHECK(INI_TEXT(ini) == oldText, "a key that cannot be read back is not written");
            } else if (INI_TEXT(ini) == oldText) {
                // the value in the file already was the one written (a NUL in
                // the line may have kept blanks in it, as it does for the platform)
                CHECK(READ(ini, sec, key) == had, "a write of the same value changes nothing");
            } else {
                CHECK(READ(ini, sec, key) == AS_READ(value), "a written key reads back as a read gives it");
            }
        }
        CHECK_LOCAL(before, ORDER(ini));
        CHECK_TEXT(ini);
        if (LOOKS_UNICODE(ini)) continue;
        IniFile again{};
        INI_PARSE(again, INI_TEXT(ini));
        CHECK(READ(again, sec, key) == READ(ini, sec, key), "a parsed text reads like the model");
        CHECK(READ(again, "Evil", "zvName") == READ(ini, "Evil", "zvName"), "no value starts a section");
    }
    return 0;
}
