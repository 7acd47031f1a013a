// The settings-file engine: what reads return (the expected texts are what
// the platform's profile functions return for the same files), the exact
// bytes that writes and deletes leave, lines kept byte for byte, values that
// try to break out of their line, the three Unicode forms, files of a
// million lines, and saves that fail without harming the old file.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>
#include "../../core/codepage.h"
#include "../../core/textlimit.h"
#include "../../core/utf8.h"
#include "../../core/ini.h"

namespace {

// N counts the literal's closing NUL, so N - 1 bytes go into the string and NULs inside the
// literal stay: B("a\0b") is three bytes. A std::string made straight from the literal would stop
// at the first NUL.
template <size_t N> std::string B(const char (&s)[N]) { return std::string(s, N - 1); }

IniFile PARSED(const std::string &bytes)
{
    IniFile ini{};
    INI_PARSE(ini, bytes);
    return ini;
}

// Reads through a buffer of TEXT_LIMIT bytes and builds the result from the returned length, so a
// NUL before that length would show up as a difference. The default "DEF" tells a missing key from
// an empty value: "A=" reads as "", a key that is not there as "DEF".
std::string READ(const IniFile &ini, const char *sec, const char *key, const char *def = "DEF")
{
    char buf[TEXT_LIMIT];
    // The filler makes a missing terminator visible: without it a NUL left on the stack could let
    // the check of buf[n] pass by chance.
    memset(buf, 'Z', sizeof buf);
    int n = INI_READ(ini, sec, key, def, buf, sizeof buf);
    EXPECT_GE(n, 0);
    EXPECT_LE(n, TEXT_LIMIT - 1);
    EXPECT_EQ(buf[n], '\0');
    return std::string(buf, (size_t)n);
}

// Gives printable text for comparisons and failure messages. The backslash is escaped too, so two
// different byte strings cannot look alike: a CR byte becomes \x0D, while the four characters \x0D
// become \x5Cx0D. Comparing two SHOW results is therefore the same as comparing the bytes.
std::string SHOW(const std::string &s)
{
    std::string o;
    // The unsigned type matters for bytes from 0x80 up: as a signed char, 0xE9 would reach the
    // format as a negative int and print as FFFFFFE9, which the 8-byte buffer would cut.
    for (unsigned char c : s) {
        char b[8];
        if (c >= 32 && c < 127 && c != '\\') o += (char)c;
        else { snprintf(b, sizeof b, "\\x%02X", c); o += b; }
    }
    return o;
}

// ---- reads --------------------------------------------------------------

struct READ_CASE {
    // A std::string so that a case can hold NUL bytes; the names below are C strings and end at
    // their first NUL. A null def is allowed and reads as "".
    std::string file;
    const char *section, *key, *def;
    std::string expected;
};

// These lengths stand around the limit of 259 characters: 300 is cut to 259, 259 comes back whole,
// and 258 is what is left of a value whose unmatched opening quote takes the first place.
const std::string V300(300, 'v'), V259(259, 'v'), V258(258, 'v');
// n counts the characters between the quotes, so the text in the file is n + 2 long.
std::string QUOTED(size_t n) { return "\"" + std::string(n, 'q') + "\""; }

// The tables are built at the first call, when the strings above already exist. One case keeps the
// pointer V300.c_str() as its default, so V300 has to outlive the table, which a namespace-scope
// constant does.
const std::vector<READ_CASE> &READ_CASES()
{
    // Each key tries one blank character. VT, FF and 1A go from both ends of a value, while A0, 1C
    // and 1F stay. The names a caller passes are trimmed as well, so " Sec\t" finds [Sec].
    static const std::string SPACES = B("[Sec]\r\n  Key  =  Value  \r\n\tK2\t=\tV2\t\r\n[  Sp  ]\r\nA=1\r\n"
                                        "[S]\r\nA=\vv\v\r\nB=\fv\f\r\nC=\xA0v\xA0\r\nD=\x1av\x1a\r\nE=\x1cv\x1f\r\n");
    static const std::string QUOTES = B("[Sec]\r\nA=\"quoted\"\r\nB='single'\r\nC=\"mixed'\r\nD=\"open\r\n"
                                        "E=close\"\r\nF=\"\"\r\nG=\"\r\nH=\"  in  \"\r\nI=  \"x\"  \r\nJ=a\"b\"c\r\n"
                                        "K=\"a\"b\"\r\nL='\r\nM=\"\"x\"\"\r\n");
    // The line "F" comes before "F=later" on purpose: a lookup stops at the first line of that
    // name, and as this one has no "=" the default is returned. "=noval" is a key with an empty
    // name, and "B==x" splits at its first "=" into B and "=x".
    static const std::string LINES = B("[Sec]\r\nA=b=c\r\n=noval\r\nB==x\r\n;C=comment\r\n  ;D=c2\r\n#E=hash\r\n"
                                       "F\r\nG =\r\nH=v ;c\r\nF=later\r\n");
    // [SEC] is the same name as [Sec], so its B=only2 is out of reach: a lookup ends in the first
    // section of that name and does not go on to the next when the key is missing there.
    static const std::string DUPS = B("[Sec]\r\nA=first\r\nA=second\r\na=third\r\n[Sec2]\r\nX=1\r\n[SEC]\r\nA=dup\r\nB=only2\r\n");
    // The limit acts oddly on quoted values. Inner lengths 257 and 258 come back whole, 259 comes
    // back as 258 although 259 characters would fit, and 260 comes back as 259. U has no closing
    // quote, so its quote counts as text and leaves room for 258 v's.
    static const std::string LONG = "[S]\r\nA=" + V300 + "\r\nB=" + V259 + "\r\nQ257=" + QUOTED(257) +
                                    "\r\nQ258=" + QUOTED(258) + "\r\nQ259=" + QUOTED(259) + "\r\nQ260=" +
                                    QUOTED(260) + "\r\nU=\"" + V259 + "\r\n";
    // A lone CR, a lone LF and CRLF each end a line, and "\n\r" is two ends with an empty line
    // between them. G sits on a last line with no end and must still be found.
    static const std::string ENDS = B("[Sec]\nA=lf\nB=2\n[S2]\rC=cr\rD=4\r[S3]\r\nE=crlf\r\n\r\r\nF=6\n\rG=7");
    // The order of steps decides these results. Blanks at the ends of the line go first, so the
    // one before the NUL in "a \0b" survives. Then the NUL cuts, and then the quotes go: C is cut
    // to "x" in quotes and reads as x. The names "M " and "T " keep their blank for the same
    // reason, so a lookup of M or T misses.
    static const std::string NULS = B("[Sec]\r\nA=ab\0cd\r\nB=a \0b\r\nC=\"x\"\0\"\r\nk\0x=v\r\nM \0x=w\r\n"
                                      "[S\0x]\r\nD=4\r\n[T \0x]\r\nE=5\r\n");
    // "[Sec" has no "]" and opens nothing, so the A=1 below it still belongs to the lines above
    // the first header, which the empty section name reads. "[]" does open a section, yet the
    // empty name keeps meaning those first lines, so D gives the default. In the same way G=7
    // after "[T" stays in "a]b".
    static const std::string HEADERS = B("Top=1\r\n[Sec\r\nA=1\r\n[Sec2] junk\r\nB=2\r\n[Sec3]]\r\nC=3\r\n[]\r\nD=4\r\n"
                                         "[a]b]\r\nF=6\r\n[T\r\nG=7\r\n[x]=1\r\nH=8\r\n");
    static const std::vector<READ_CASE> cases = {
        // names ignore ASCII case only
        {"[Sec]\r\nKey=Value\r\n", "sEC", "kEY", "DEF", "Value"},
        {"[\xC4rger]\r\nA=1\r\n", "\xE4rger", "A", "DEF", "DEF"},
        {"[\xC4rger]\r\nA=1\r\n", "\xC4RGER", "a", "DEF", "1"},
        // blanks, tabs, VT, FF and Ctrl-Z around names and values do not count; others do
        {SPACES, "Sec", "Key", "DEF", "Value"},
        {SPACES, " Sec\t", "\tKey ", "DEF", "Value"},
        {SPACES, "Sec", "K2", "DEF", "V2"},
        {SPACES, "Sp", "A", "DEF", "1"},
        {SPACES, "S", "A", "DEF", "v"},
        {SPACES, "S", "B", "DEF", "v"},
        {SPACES, "S", "C", "DEF", "\xA0v\xA0"},
        {SPACES, "S", "D", "DEF", "v"},
        {SPACES, "S", "E", "DEF", "\x1cv\x1f"},
        // one pair of matching outer quotes
        {QUOTES, "Sec", "A", "DEF", "quoted"},
        {QUOTES, "Sec", "B", "DEF", "single"},
        {QUOTES, "Sec", "C", "DEF", "\"mixed'"},
        {QUOTES, "Sec", "D", "DEF", "\"open"},
        {QUOTES, "Sec", "E", "DEF", "close\""},
        {QUOTES, "Sec", "F", "DEF", ""},
        {QUOTES, "Sec", "G", "DEF", "\""},
        {QUOTES, "Sec", "H", "DEF", "  in  "},
        {QUOTES, "Sec", "I", "DEF", "x"},
        {QUOTES, "Sec", "J", "DEF", "a\"b\"c"},
        {QUOTES, "Sec", "K", "DEF", "a\"b"},
        {QUOTES, "Sec", "L", "DEF", "'"},
        {QUOTES, "Sec", "M", "DEF", "\"x\""},
        // the first "=" splits; ";" lines are comments, readable only by their whole name
        {LINES, "Sec", "A", "DEF", "b=c"},
        {LINES, "Sec", "", "DEF", "noval"},
        {LINES, "Sec", "B", "DEF", "=x"},
        {LINES, "Sec", "C", "DEF", "DEF"},
        {LINES, "Sec", ";C", "DEF", "comment"},
        {LINES, "Sec", "D", "DEF", "DEF"},
        {LINES, "Sec", ";D", "DEF", "c2"},
        {LINES, "Sec", "#E", "DEF", "hash"},
        {LINES, "Sec", "G", "DEF", ""},
        {LINES, "Sec", "H", "DEF", "v ;c"},
        // a line without "=" is no key to read, and it hides a later line of its name
        {LINES, "Sec", "F", "DEF", "DEF"},
        // first of duplicate keys and of duplicate sections
        {DUPS, "Sec", "A", "DEF", "first"},
        {DUPS, "sec", "B", "DEF", "DEF"},
        {DUPS, "Sec2", "X", "DEF", "1"},
        // empty value: nothing, not the default
        {"[S]\r\nE=\r\n", "S", "E", "DEF", ""},
        {"[S]\r\nE=   \r\n", "S", "E", "DEF", ""},
        {"[S]\r\nE=\"\"\r\n", "S", "E", "DEF", ""},
        {"[S]\r\nE=", "S", "E", "DEF", ""},
        // missing file content, section or key: the default
        {"", "S", "A", "DEF", "DEF"},
        {"[S]\r\nA=1\r\n", "T", "A", "DEF", "DEF"},
        {"[S]\r\nA=1\r\n", "S", "B", nullptr, ""},
        // the default loses trailing blanks but one, and its outer quotes
        {"", "S", "A", "a  ", "a"},
        {"", "S", "A", "   ", " "},
        {"", "S", "A", "d\t", "d\t"},
        {"", "S", "A", "\"x\"  ", "x"},
        {"", "S", "A", " \"x\" ", " \"x\""},
        {"", "S", "A", "", ""},
        // values past 259 characters come back cut, quoted ones as the platform cuts them
        {LONG, "S", "A", "DEF", V259},
        {LONG, "S", "B", "DEF", V259},
        {LONG, "S", "Q257", "DEF", std::string(257, 'q')},
        {LONG, "S", "Q258", "DEF", std::string(258, 'q')},
        {LONG, "S", "Q259", "DEF", std::string(258, 'q')},
        {LONG, "S", "Q260", "DEF", std::string(259, 'q')},
        {LONG, "S", "U", "DEF", "\"" + V258},
        {"", "S", "A", V300.c_str(), V259},
        // LF, CR and CRLF
        {ENDS, "Sec", "A", "DEF", "lf"},
        {ENDS, "Sec", "B", "DEF", "2"},
        {ENDS, "S2", "C", "DEF", "cr"},
        {ENDS, "S2", "D", "DEF", "4"},
        {ENDS, "S3", "E", "DEF", "crlf"},
        {ENDS, "S3", "F", "DEF", "6"},
        {ENDS, "S3", "G", "DEF", "7"},
        // a NUL ends a name or value, after the blanks of the whole line are gone
        {NULS, "Sec", "A", "DEF", "ab"},
        {NULS, "Sec", "B", "DEF", "a "},
        {NULS, "Sec", "C", "DEF", "x"},
        {NULS, "Sec", "k", "DEF", "v"},
        {NULS, "Sec", "M", "DEF", "DEF"},
        {NULS, "S", "D", "DEF", "4"},
        {NULS, "T", "E", "DEF", "DEF"},
        // headers: "[" up to the last "]"; without "]" the line is none
        {HEADERS, "", "Top", "DEF", "1"},
        {HEADERS, "", "A", "DEF", "1"},
        {HEADERS, "Sec", "A", "DEF", "DEF"},
        {HEADERS, "Sec2", "B", "DEF", "2"},
        {HEADERS, "Sec3]", "C", "DEF", "3"},
        {HEADERS, "", "D", "DEF", "DEF"},
        {HEADERS, "a]b", "F", "DEF", "6"},
        {HEADERS, "a]b", "G", "DEF", "7"},
        {HEADERS, "x", "H", "DEF", "8"},
        // ANSI bytes come back as they are
        {"[S]\r\nA=\x80\x81\x8D\x8F\x90\x9D\xFF\r\n", "S", "A", "DEF", "\x80\x81\x8D\x8F\x90\x9D\xFF"},
    };
    return cases;
}

TEST(IniRead, GivesWhatThePlatformGives)
{
    for (const READ_CASE &c : READ_CASES()) {
        IniFile ini = PARSED(c.file);
        // Both sides go through SHOW so that control bytes can be read in a failure. The message
        // shows at most 80 characters of the file, since the long tables hold well over a
        // thousand.
        EXPECT_EQ(SHOW(READ(ini, c.section, c.key, c.def)), SHOW(c.expected))
            << "file " << SHOW(c.file).substr(0, 80) << " [" << SHOW(c.section) << "] " << SHOW(c.key);
    }
}

// The size includes the terminator and the return value does not: "hello" into 4 bytes gives "hel"
// and 3, and a size of 1 leaves room for the NUL alone. With size 0 or a null buffer the result is
// 0 and there is no text to check, even if the size given with the null pointer is 260.
TEST(IniRead, SmallBuffersAndNoBuffer)
{
    IniFile ini = PARSED("[S]\r\nA=hello\r\nQ=\"abcd\"\r\nR=\"abc\"\r\n");
    char buf[8];
    EXPECT_EQ(INI_READ(ini, "S", "A", "", buf, 4), 3);
    EXPECT_STREQ(buf, "hel");
    EXPECT_EQ(INI_READ(ini, "S", "A", "", buf, 1), 0);
    EXPECT_STREQ(buf, "");
    EXPECT_EQ(INI_READ(ini, "S", "A", "", buf, 0), 0);
    EXPECT_EQ(INI_READ(ini, "S", "A", "", nullptr, 260), 0);
    // the platform's cut of a quoted value: 4 characters in a 5-byte buffer give 3
    EXPECT_EQ(INI_READ(ini, "S", "Q", "", buf, 5), 3);
    EXPECT_STREQ(buf, "abc");
    EXPECT_EQ(INI_READ(ini, "S", "R", "", buf, 5), 3);
    EXPECT_STREQ(buf, "abc");
}

// A value-initialised model must work without INI_PARSE, as a program with no settings file yet
// starts from one. The write comes last because it creates the section that the read and the
// delete must not find.
TEST(IniRead, AModelNeverParsedReadsAsAnEmptyFile)
{
    IniFile ini{};
    EXPECT_EQ(READ(ini, "S", "A"), "DEF");
    EXPECT_EQ(INI_DELETE(ini, "S", "A"), 0);
    INI_WRITE(ini, "S", "A", "1");
    EXPECT_EQ(INI_TEXT(ini), "[S]\r\nA=1\r\n");
}

// ---- writes and deletes ------------------------------------------------

struct EDIT {
    char kind;   // 'w' or 'd'
    // A null value given to a 'w' edit acts as a delete, and a null key changes nothing. 'd' edits
    // do not use the value.
    const char *section, *key, *value;
};

// The edits run in order on one model, and only the text after the last of them is compared, so a
// later edit may depend on an earlier one.
struct WRITE_CASE {
    const char *what;
    std::string before;
    std::vector<EDIT> edits;
    std::string after;
};

// The result of INI_DELETE is dropped, so a table can also delete what is not there; the compared
// text shows whether anything changed.
void APPLY(IniFile &ini, const std::vector<EDIT> &edits)
{
    for (const EDIT &e : edits) {
        if (e.kind == 'w') INI_WRITE(ini, e.section, e.key, e.value);
        else INI_DELETE(ini, e.section, e.key);
    }
}

TEST(IniWrite, LeavesTheseBytes)
{
    // Two rules are easy to miss here. A line is kept as it is if the new value equals the text
    // after "=" either exactly or trimmed: for "A = 1 ", writing "1" changes nothing, while " 1"
    // matches neither and rewrites the line. And a key is refused if its line would read back as
    // something else: "[a" with the value "b]" would give "[a=b]", a header, and "a=b" would be
    // read as the key a.
    static const std::vector<WRITE_CASE> cases = {
        {"a new file", "", {{'w', "S", "K", "V"}}, "[S]\r\nK=V\r\n"},
        {"the example section", "",
         {{'w', "Collection 3", "zvName", "Release build"}, {'w', "Collection 3", "zvDate", "2004 3 17"},
          {'w', "Collection 3", "zvTime", "5 20 0 0"}, {'w', "Collection 3", "zvSetC", "1"},
          {'w', "Collection 3", "F1", "C:\\Work\\app.exe"}, {'w', "Collection 3", "F2", "C:\\Work\\readme.txt"}},
         "[Collection 3]\r\nzvName=Release build\r\nzvDate=2004 3 17\r\nzvTime=5 20 0 0\r\nzvSetC=1\r\n"
         "F1=C:\\Work\\app.exe\r\nF2=C:\\Work\\readme.txt\r\n"},
        {"a new key goes after the section's last line, before its blank lines",
         "[S]\r\nA=1\r\n; note\r\n\r\n\r\n[T]\r\nX=1\r\n", {{'w', "S", "B", "2"}},
         "[S]\r\nA=1\r\n; note\r\nB=2\r\n\r\n\r\n[T]\r\nX=1\r\n"},
        {"a new section goes at the end of the file", "[S]\r\nA=1\r\n\r\n", {{'w', "T", "B", "2"}},
         "[S]\r\nA=1\r\n\r\n[T]\r\nB=2\r\n"},
        {"a last line without line end gets one", "[S]\r\nA=1", {{'w', "S", "B", "2"}, {'w', "T", "C", "3"}},
         "[S]\r\nA=1\r\nB=2\r\n[T]\r\nC=3\r\n"},
        {"a header without line end", "[S]", {{'w', "S", "B", "2"}}, "[S]\r\nB=2\r\n"},
        {"new lines end in CRLF in an LF file", "[S]\nA=1\n", {{'w', "S", "B", "2"}}, "[S]\nA=1\nB=2\r\n"},
        {"a changed value rewrites only its line, with the file's key name", "[s]\r\n  a  =  1  ;c\r\nb = 2\r\n",
         {{'w', "S", "A", "2"}}, "[s]\r\na=2\r\nb = 2\r\n"},
        {"the same value leaves the line as it is", "[S]\r\nA = 1 \r\nB=  2  \r\n",
         {{'w', "S", "A", "1"}, {'w', "S", "B", "  2  "}, {'w', "S", "B", "2"}}, "[S]\r\nA = 1 \r\nB=  2  \r\n"},
        {"a value with leading blanks is written as given", "[S]\r\nA = 1 \r\n", {{'w', "S", "A", " 1"}},
         "[S]\r\nA= 1\r\n"},
        {"a value gains trailing blanks", "[S]\r\nA = 1 \r\n", {{'w', "S", "A", "1 "}}, "[S]\r\nA=1 \r\n"},
        {"quotes are written as given", "[S]\r\nA=\"1\"\r\n", {{'w', "S", "A", "1"}, {'w', "S", "B", "\"q\""}},
         "[S]\r\nA=1\r\nB=\"q\"\r\n"},
        {"leading blanks of names go, a value keeps its own", "",
         {{'w', " S ", " K ", " \tv\t "}, {'w', "\tN\t", "K", "v"}}, "[S ]\r\nK= \tv\t \r\n[N\t]\r\nK=v\r\n"},
        {"an empty value", "[S]\r\nA=1\r\n", {{'w', "S", "A", ""}, {'w', "S", "B", ""}}, "[S]\r\nA=\r\nB=\r\n"},
        {"a write into the lines above the first section", "Top=1\r\n\r\n[S]\r\nA=1\r\n", {{'w', "", "X", "y"}},
         "Top=1\r\nX=y\r\n\r\n[S]\r\nA=1\r\n"},
        {"... and into a file that starts with a section", "[S]\r\nA=1\r\n", {{'w', "", "X", "y"}},
         "X=y\r\n[S]\r\nA=1\r\n"},
        {"writes go to the first of duplicate sections and keys", "[S]\r\nA=1\r\nA=2\r\n[T]\r\n[s]\r\nB=1\r\n",
         {{'w', "S", "A", "x"}, {'w', "S", "B", "y"}}, "[S]\r\nA=x\r\nA=2\r\nB=y\r\n[T]\r\n[s]\r\nB=1\r\n"},
        {"a line without = takes the value", "[S]\r\n  F  \r\nG\r\n", {{'w', "S", "F", "1"}, {'w', "S", "G", ""}},
         "[S]\r\nF=1\r\nG=\r\n"},
        {"delete removes the first matching key and keeps the header", "[S]\r\nA=first\r\nA=second\r\n[T]\r\nB=1",
         {{'d', "S", "A", nullptr}, {'d', "T", "b", nullptr}}, "[S]\r\nA=second\r\n[T]\r\n"},
        {"a delete of nothing changes nothing", "[S]\r\nA=1\r\n",
         {{'d', "S", "B", nullptr}, {'d', "X", "A", nullptr}}, "[S]\r\nA=1\r\n"},
        {"a null value deletes", "[S]\r\nA=1\r\nB=2\r\n", {{'w', "S", "A", nullptr}}, "[S]\r\nB=2\r\n"},
        {"a delete then a write puts the key at the end", "[S]\r\nA=1\r\nB=2\r\n\r\n",
         {{'d', "S", "A", nullptr}, {'w', "S", "A", "3"}}, "[S]\r\nB=2\r\nA=3\r\n\r\n"},
        {"a delete reaches no hidden duplicate section", "[S]\r\nA=1\r\n[s]\r\nB=2\r\n", {{'d', "S", "B", nullptr}},
         "[S]\r\nA=1\r\n[s]\r\nB=2\r\n"},
        {"a delete trims the names as reads do", "[T]\r\nX=1\r\n", {{'d', " T", "X ", nullptr}}, "[T]\r\n"},
        {"a key that could not be read back is not written", "[S]\r\nA=1\r\n",
         {{'w', "S", "a=b", "v"}, {'w', "S", "[x]", "v"}, {'w', "S", "[a", "b]"}, {'w', "S", nullptr, "v"}},
         "[S]\r\nA=1\r\n"},
        {"odd names that still read back", "",
         {{'w', "a]b", ";c", "v"}, {'w', "[q", "", "e"}, {'w', "S", "k", "[T]"}},
         "[a]b]\r\n;c=v\r\n[[q]\r\n=e\r\n[S]\r\nk=[T]\r\n"},
    };
    for (const WRITE_CASE &c : cases) {
        IniFile ini = PARSED(c.before);
        APPLY(ini, c.edits);
        // The whole text is compared, not just the edited keys, so a change to any other line
        // fails the case too.
        EXPECT_EQ(SHOW(INI_TEXT(ini)), SHOW(c.after)) << c.what;
        // what a load of the result gives is what the model in memory gives
        IniFile again = PARSED(INI_TEXT(ini));
        // An edit with a null key has no name to look up, so it is left out.
        for (const EDIT &e : c.edits)
            if (e.key) EXPECT_EQ(READ(again, e.section, e.key), READ(ini, e.section, e.key)) << c.what;
    }
}

// What is stored and what is read differ on purpose: "  lead" is written as "K=  lead" and read
// back as "lead", and outer quotes stay in the file but not in the result. Each value goes over an
// old line and into a new section, and both are read from the model and again after a fresh parse.
TEST(IniWrite, ReadsBackWhatWasWritten)
{
    // VALUES and EXPECTED are matched by index, so an entry added to one needs its partner at the
    // same place in the other.
    static const char *const VALUES[] = {"plain", "  lead", "trail  ", "\"quoted\"", "'q'", "a=b", "[S]", ";x", ""};
    static const char *const EXPECTED[] = {"plain", "lead", "trail", "quoted", "q", "a=b", "[S]", ";x", ""};
    for (size_t i = 0; i < sizeof VALUES / sizeof *VALUES; i++) {
        IniFile ini = PARSED("[S]\r\nK=old\r\n");
        INI_WRITE(ini, "S", "K", VALUES[i]);
        INI_WRITE(ini, "New", "K", VALUES[i]);
        EXPECT_EQ(READ(ini, "S", "K"), EXPECTED[i]) << VALUES[i];
        EXPECT_EQ(READ(ini, "New", "K"), EXPECTED[i]) << VALUES[i];
        IniFile again = PARSED(INI_TEXT(ini));
        EXPECT_EQ(READ(again, "S", "K"), EXPECTED[i]) << VALUES[i];
        EXPECT_EQ(READ(again, "New", "K"), EXPECTED[i]) << VALUES[i];
    }
}

// ---- lines kept byte for byte ------------------------------------------

TEST(IniPreserve, UntouchedLinesKeepTheirBytes)
{
    // The file is cut into pieces so that the expected text can reuse them unchanged: only the
    // piece named change is written over. The header of Collection 1 ends in LF alone, and keep1
    // as well, so turning line ends into CRLF would show.
    const std::string head = B("; settings of the stamping tool\r\n\r\n  [Other]  \r\n  key with spaces =  x  ;c\r\n"
                               "unknown\tstuff\r\n\r\n[Collection 1]\n");
    const std::string keep1 = B("   zvName  =  \"Quoted\"  \n");
    const std::string change = B("zvDate = 2004 3 17\r\n");
    const std::string keep2 = B("; a comment inside\r\nF1=C:\\a.txt\r\nweird line\0with nul\r\n\t\r\n");
    // The last line has no line end, which is why the expected text has a "\r\n" between tail and
    // the new section: the write has to finish that line before it can add a header.
    const std::string tail = B("[Collection 2]\rzvName=two\r\r\n[]\r\nx=y");
    IniFile ini = PARSED(head + keep1 + change + keep2 + tail);
    // Checked before the edits, so that a loss in parsing is not taken for a fault of the writes.
    EXPECT_EQ(INI_TEXT(ini), head + keep1 + change + keep2 + tail);
    INI_WRITE(ini, "Collection 1", "zvDate", "2005 1 2");
    INI_WRITE(ini, "Collection 1", "F2", "C:\\b.txt");
    INI_WRITE(ini, "Collection 3", "zvName", "three");
    // "\t" alone is a blank line: F2 goes before it
    const std::string keep2a = B("; a comment inside\r\nF1=C:\\a.txt\r\nweird line\0with nul\r\n");
    EXPECT_EQ(SHOW(INI_TEXT(ini)), SHOW(head + keep1 + "zvDate=2005 1 2\r\n" + keep2a + "F2=C:\\b.txt\r\n\t\r\n" +
                                        tail + "\r\n[Collection 3]\r\nzvName=three\r\n"));
}

TEST(IniPreserve, ParseAndTextGiveBackAnyBytes)
{
    const std::string samples[] = {
        "", "\r\n", "\n\n\r", "x", "[", "]", "=", "\0\0\r\r\n\0", "[S]\r\nA=1", "\xEF\xBB\xBF", "\xFF\xFE", "\xFE\xFF",
        "\xEF\xBB\xBF[S\xC3\xA9]\r\nA=\xE4\xB8\xAD\r\n", "\xFF\xFE[\0S\0]\0\r\0\n\0A\0=\0\0\xD8x",
        "\xFE\xFF\0[\0S\0]\0\r\0\n\xD8\0\0", "\xFF\xFE\n",
    };
    for (const std::string &s : samples) EXPECT_EQ(SHOW(INI_TEXT(PARSED(s))), SHOW(s));
    // Bytes that are not UTF-8 are the legacy code page's: they come back as
    // their UTF-8 text behind a mark.
    std::string all;
    // All 256 byte values, used twice over, so that the bytes after the last line end of the first
    // half run on into the second. Lines with ASCII alone are the same in both encodings, so
    // converting the whole text at once gives the same result as converting it line by line.
    for (int i = 0; i < 256; i++) all += (char)i;
    EXPECT_EQ(INI_TEXT(PARSED(all + all)), "\xEF\xBB\xBF" + LEGACY_TO_UTF8(all + all));
}

// ---- values and names that try to leave their line ----------------------

struct INJECTION {
    const char *section, *key, *value;
    std::string after;
};

TEST(IniInjection, ACrOrLfEndsTheValueOrName)
{
    // Section, key and value are each cut at the first CR or LF, and the rest is dropped. If
    // nothing stands before it, the part is empty: "\nK" leaves the key "" and the line "=v". In
    // "S]\n[Evil" the cut leaves "S]", a legal name written as "[S]]".
    static const std::vector<INJECTION> cases = {
        {"S", "K", "a\r\n[Evil]\r\nzvName=x", "[S]\r\nK=a\r\n"},
        {"S", "K", "a\nF1=C:\\x", "[S]\r\nK=a\r\n"},
        {"S", "K", "a\rb", "[S]\r\nK=a\r\n"},
        {"S", "K", "\r\n[Evil]", "[S]\r\nK=\r\n"},
        {"S", "K\r\nEvil", "v", "[S]\r\nK=v\r\n"},
        {"S", "\nK", "v", "[S]\r\n=v\r\n"},
        {"S\r\n[Evil]", "K", "v", "[S]\r\nK=v\r\n"},
        {"S]\n[Evil", "K", "v", "[S]]\r\nK=v\r\n"},
    };
    for (const INJECTION &c : cases) {
        IniFile ini = PARSED("");
        INI_WRITE(ini, c.section, c.key, c.value);
        std::string text = INI_TEXT(ini);
        EXPECT_EQ(SHOW(text), SHOW(c.after)) << SHOW(c.value);
        IniFile again = PARSED(text);
        // The lines above the first header count as a section of their own, even if there are
        // none, so 2 means exactly one header in the text.
        EXPECT_EQ(again.sections.size(), 2u) << SHOW(text);
        EXPECT_EQ(READ(again, "Evil", "zvName"), "DEF");
        EXPECT_EQ(READ(again, "S", "F1"), "DEF");
    }
    // a value already in the file is overwritten the same way
    IniFile ini = PARSED("[S]\r\nK=old\r\nL=1\r\n");
    // The text after the CRLF names a key that exists, so a value that broke out of its line would
    // show as a changed or doubled L.
    INI_WRITE(ini, "S", "K", "new\r\nL=2");
    EXPECT_EQ(INI_TEXT(ini), "[S]\r\nK=new\r\nL=1\r\n");
    // a read and a delete cut names the same way, so they find what the write wrote
    EXPECT_EQ(READ(ini, "S\r\nX", "K\nY"), "new");
    EXPECT_EQ(INI_DELETE(ini, "S\nX", "L\rY"), 1);
}

// ---- Unicode files -----------------------------------------------------

std::string UTF16(const std::string &ascii, bool bigEndian)
{
    std::string out = bigEndian ? "\xFE\xFF" : "\xFF\xFE";
    for (char c : ascii) {
        out += bigEndian ? '\0' : c;
        out += bigEndian ? c : '\0';
    }
    return out;
}

// The program's own text is Windows-1252 here, so names are passed in that code page: "S\xE9" asks
// for "Sé". "S\xC9" is "SÉ" and misses, because case is ignored for ASCII letters only.
TEST(IniUnicode, ReadsGiveAnsiText)
{
    // "[Sé]", "A=é€中😀", "é=k", "Q=＂x＂" (fullwidth quotes), "E＝v", "W=<ideographic space>w"
    const std::string text = "[S\xC3\xA9]\r\nA=\xC3\xA9\xE2\x82\xAC\xE4\xB8\xAD\xF0\x9F\x98\x80x\r\n\xC3\xA9=k\r\n"
                             "Q=\xEF\xBC\x82x\xEF\xBC\x82\r\nE\xEF\xBC\x9Dv\r\nW=\xE3\x80\x80w\r\nB=a\xFF" "b\r\n";
    IniFile ini = PARSED("\xEF\xBB\xBF" + text);
    EXPECT_EQ(ini.encoding, INI_UTF8_BOM);
    // é and € have the Windows-1252 bytes E9 and 80. 中 and the emoji have none and give one "?"
    // each, although the emoji is four bytes long in UTF-8.
    EXPECT_EQ(READ(ini, "S\xE9", "A"), "\xE9\x80??x");
    EXPECT_EQ(READ(ini, "s\xE9", "\xE9"), "k");
    EXPECT_EQ(READ(ini, "S\xC9", "\xE9"), "DEF");
    // structure is read in Unicode: fullwidth signs are text
    EXPECT_EQ(READ(ini, "S\xE9", "Q"), "?x?");
    EXPECT_EQ(READ(ini, "S\xE9", "E"), "DEF");
    EXPECT_EQ(READ(ini, "S\xE9", "W"), "?w");
    // a line that is not UTF-8 is the legacy code page's, mark or not
    EXPECT_EQ(READ(ini, "S\xE9", "B"), "a\xFF" "b");
    EXPECT_EQ(READ(ini, "S?", "A"), "DEF");

    IniFile le = PARSED(UTF16("[S]\r\nA=1\r\nB=x", false));
    EXPECT_EQ(le.encoding, INI_UTF16LE_BOM);
    EXPECT_EQ(READ(le, "S", "A"), "1");
    EXPECT_EQ(READ(le, "S", "B"), "x");
    IniFile be = PARSED(UTF16("[S]\r\nA=1\r\n", true));
    EXPECT_EQ(be.encoding, INI_UTF16BE_BOM);
    EXPECT_EQ(READ(be, "S", "A"), "1");
    // lone surrogates and an odd last byte
    IniFile broken = PARSED(B("\xFF\xFE[\0S\0]\0\r\0\n\0A\0=\0\0\xD8x\0\r\0\n\0B\0=\0v"));
    // The value of A starts with the unit D800 that has no partner, which reads as "?". The
    // closing v of B lacks its second byte and is read as if that byte were zero.
    EXPECT_EQ(READ(broken, "S", "A"), "?x");
    EXPECT_EQ(READ(broken, "S", "B"), "v");
    // no BOM: ANSI, so UTF-16 without one finds nothing
    EXPECT_EQ(READ(PARSED(UTF16("[S]\r\nA=1\r\n", false).substr(2)), "S", "A"), "DEF");
    // Two of the three bytes of the UTF-8 mark are no mark. They stay as text in front of "[S]",
    // so the line does not begin with "[" and opens no section.
    EXPECT_EQ(READ(PARSED("\xEF\xBB[S]\r\nA=1\r\n"), "S", "A"), "DEF");
}

// Names and values arrive as Windows-1252 and are written in the encoding of the file: the byte
// 80, the euro sign, becomes E2 82 AC in UTF-8 and 20 AC in big-endian UTF-16. New line ends are
// widened the same way, 0D 00 0A 00 in little-endian order.
TEST(IniUnicode, WritesKeepTheFileEncoding)
{
    IniFile u8 = PARSED("\xEF\xBB\xBF[S\xC3\xA9]\r\nA=\xE4\xB8\xAD\r\n");
    INI_WRITE(u8, "S\xE9", "B", "\xE9\x80");
    INI_WRITE(u8, "N\xE9", "K", "v");
    EXPECT_EQ(SHOW(INI_TEXT(u8)), SHOW("\xEF\xBB\xBF[S\xC3\xA9]\r\nA=\xE4\xB8\xAD\r\nB=\xC3\xA9\xE2\x82\xAC\r\n"
                                       "[N\xC3\xA9]\r\nK=v\r\n"));

    IniFile le = PARSED(B("\xFF\xFE[\0S\0]\0\r\0\n\0A\0=\0\x2D\x4E\r\0\n\0"));
    INI_WRITE(le, "S", "B", "\xE9");
    EXPECT_EQ(SHOW(INI_TEXT(le)), SHOW(B("\xFF\xFE[\0S\0]\0\r\0\n\0A\0=\0\x2D\x4E\r\0\n\0B\0=\0\xE9\0\r\0\n\0")));

    IniFile be = PARSED(B("\xFE\xFF\0[\0S\0]"));
    INI_WRITE(be, "S", "B", "\x80");
    EXPECT_EQ(SHOW(INI_TEXT(be)), SHOW(B("\xFE\xFF\0[\0S\0]\0\r\0\n\0B\0=\x20\xAC\0\r\0\n")));

    // a lone surrogate and an odd last byte stay; the odd byte gets its other half before a new line
    IniFile odd = PARSED(B("\xFF\xFE[\0S\0]\0\r\0\n\0A\0=\0\0\xD8x"));
    INI_WRITE(odd, "S", "B", "1");
    EXPECT_EQ(SHOW(INI_TEXT(odd)),
              SHOW(B("\xFF\xFE[\0S\0]\0\r\0\n\0A\0=\0\0\xD8x\0\r\0\n\0B\0=\x00" "1\0\r\0\n\0")));

    // The mark alone settles the encoding, so the first section of an otherwise empty file is
    // written in UTF-16 too.
    IniFile bomOnly = PARSED("\xFF\xFE");
    INI_WRITE(bomOnly, "S", "B", "1");
    // The literal is split before "1" because "\01" would be read as a single octal escape instead
    // of a NUL and the digit.
    EXPECT_EQ(SHOW(INI_TEXT(bomOnly)), SHOW(B("\xFF\xFE[\0S\0]\0\r\0\n\0B\0=\0" "1\0\r\0\n\0")));
}

TEST(IniUnicode, RoundTripsOfUntouchedLines)
{
    const std::string files[] = {
        "\xEF\xBB\xBF[S]\r\nA=\xE4\xB8\xAD\xF0\x9F\x98\x80\r\nB=x\r\n",
        B("\xFF\xFE[\0S\0]\0\n\0A\0=\0\x3D\xD8\x00\xDE\0\xDC\r\0\n\0B\0=\0x\0"),
        B("\xFE\xFF\0[\0S\0]\0\r\0A\0=\xD8\x3D\xDE\0\0\r"),
    };
    // Adding a key and deleting it again must bring back the exact bytes. The second file has no
    // end after its last line, so the line end that C needs in front of it has to go again
    // together with C. Its value also holds a valid surrogate pair, D83D DE00, followed by a lone
    // DC00.
    for (const std::string &f : files) {
        IniFile ini = PARSED(f);
        INI_WRITE(ini, "S", "C", "1");
        INI_DELETE(ini, "S", "C");
        EXPECT_EQ(SHOW(INI_TEXT(ini)), SHOW(f));
    }
}

// A file edited by two tools: one section written in Windows-1252, one in
// UTF-8, and a line holding an emoji as CESU-8 (two encoded surrogates, no
// UTF-8). Each line is read on its own, so every name keeps its text; a save
// of one slot turns the file into clean UTF-8 with every line's text kept.
TEST(IniUnicode, EachLineOfAMixedFileIsReadInItsOwnEncoding)
{
    // This switch is shared by the whole process, and other tests here expect Windows-1252. It is
    // set back on the last line of the test, so the checks between are EXPECTs: an ASSERT that
    // failed would return early and leave it on.
    USE_UTF8_PROGRAM_TEXT(true);
    const std::string cafe1252 = "[Collection 1]\r\nzvName=Caf\xE9\r\nF1=C:\\Caf\xE9\\menu.txt\r\n";
    const std::string testUtf8 = "[Collection 2]\r\nzvName=\xD0\xA2\xD0\xB5\xD1\x81\xD1\x82\r\n"
                                 "F1=C:\\\xD0\xA2\xD0\xB5\xD1\x81\xD1\x82\\a.txt\r\n";
    const std::string cesu = "[Collection 3]\r\nzvName=x \xED\xA0\xBD\xED\xB8\x80\r\n";
    for (const std::string &mark : {std::string(), std::string("\xEF\xBB\xBF")}) {
        IniFile ini = PARSED(mark + cafe1252 + testUtf8 + cesu);
        EXPECT_EQ(ini.encoding, mark.empty() ? INI_LEGACY : INI_UTF8_BOM);
        EXPECT_EQ(INI_VALUE_UTF8(ini, "Collection 1", "zvName"), "Caf\xC3\xA9");
        EXPECT_EQ(INI_VALUE_UTF8(ini, "Collection 1", "F1"), "C:\\Caf\xC3\xA9\\menu.txt");
        EXPECT_EQ(INI_VALUE_UTF8(ini, "Collection 2", "zvName"), "\xD0\xA2\xD0\xB5\xD1\x81\xD1\x82");
        EXPECT_EQ(READ(ini, "Collection 2", "F1"), "C:\\\xD0\xA2\xD0\xB5\xD1\x81\xD1\x82\\a.txt");
        // the CESU-8 line in Windows-1252: every byte kept as a character, none lost
        EXPECT_EQ(INI_VALUE_UTF8(ini, "Collection 3", "zvName"), "x " + LEGACY_TO_UTF8("\xED\xA0\xBD\xED\xB8\x80"));

        // The write touches Collection 2 alone, yet the saved text has Collection 1 in UTF-8 as
        // well, since a file cannot be marked as UTF-8 while some of its lines are not.
        INI_WRITE(ini, "Collection 2", "zvDate", "2004 3 17");
        std::string saved = INI_TEXT(ini);
        EXPECT_TRUE(IS_UTF8(saved)) << SHOW(saved);
        EXPECT_EQ(SHOW(saved), SHOW("\xEF\xBB\xBF[Collection 1]\r\nzvName=Caf\xC3\xA9\r\nF1=C:\\Caf\xC3\xA9\\menu.txt\r\n" +
                                    testUtf8 + "zvDate=2004 3 17\r\n[Collection 3]\r\nzvName=x " +
                                    LEGACY_TO_UTF8("\xED\xA0\xBD\xED\xB8\x80") + "\r\n"));
        // and reads back the same, for good: no line is encoded twice
        IniFile again = PARSED(saved);
        // If a line were taken for Windows-1252 a second time, é, by now C3 A9, would turn into
        // the two characters Ã and ©, and the text would grow with each load and save.
        EXPECT_EQ(INI_TEXT(again), saved);
        EXPECT_EQ(INI_VALUE_UTF8(again, "Collection 1", "zvName"), "Caf\xC3\xA9");
        EXPECT_EQ(INI_VALUE_UTF8(again, "Collection 2", "zvName"), "\xD0\xA2\xD0\xB5\xD1\x81\xD1\x82");
    }
    USE_UTF8_PROGRAM_TEXT(false);
}

// ---- many keys ---------------------------------------------------------

std::string FILE_KEY(int k) { return "F" + std::to_string(k); }
// The value names its section, key and round, so one left from an earlier round or taken from
// another section cannot pass for the right one: PATH_OF(1, 2, 0) is C:\s1\r0\2.
std::string PATH_OF(int sec, int k, int round) { return "C:\\s" + std::to_string(sec) + "\\r" + std::to_string(round) + "\\" + std::to_string(k); }

TEST(IniLarge, TwentyThousandKeysWrittenReadDeletedAndWrittenAgain)
{
    IniFile ini = PARSED("[Collection 1]\r\nzvName=big\r\n\r\n[Collection 2]\r\nzvName=other\r\n");
    const std::string other = "[Collection 2]\r\nzvName=other\r\n";
    for (int round = 0; round < 3; round++) {
        // as a save of the collection does: old file keys out up to the first gap, then the new ones
        for (int k = 1;; k++) {
            // With an empty default, a missing key and an empty value both end the loop. In round
            // 0 that happens at F1; in the later rounds the loop deletes F1 to F20000 and ends at
            // F20001.
            if (READ(ini, "Collection 1", FILE_KEY(k).c_str(), "").empty()) break;
            ASSERT_EQ(INI_DELETE(ini, "Collection 1", FILE_KEY(k).c_str()), 1);
        }
        for (int k = 1; k <= 20000; k++)
            INI_WRITE(ini, "Collection 1", FILE_KEY(k).c_str(), PATH_OF(1, k, round).c_str());
        for (int k = 1; k <= 20000; k++)
            ASSERT_EQ(READ(ini, "Collection 1", FILE_KEY(k).c_str()), PATH_OF(1, k, round)) << k;
        EXPECT_EQ(READ(ini, "Collection 1", "F20001"), "DEF");
        std::string text = INI_TEXT(ini);
        std::string expected = "[Collection 1]\r\nzvName=big\r\n";
        for (int k = 1; k <= 20000; k++) expected += FILE_KEY(k) + "=" + PATH_OF(1, k, round) + "\r\n";
        // New keys go in front of the blank line that closes the section, so the blank line and
        // Collection 2 follow the last key. The plain == keeps two strings of hundreds of
        // kilobytes out of a failure message.
        EXPECT_TRUE(text == expected + "\r\n" + other) << "round " << round;
        IniFile again = PARSED(text);
        EXPECT_EQ(READ(again, "Collection 1", "F12345"), PATH_OF(1, 12345, round));
    }
    // deleted lines do not pile up across saves
    EXPECT_LT(ini.lines.size(), 3u * 20000u);
}

TEST(IniLarge, FiftySectionsOfTwentyThousandKeys)
{
    std::string text;
    // 24 bytes is the length of the longest key line, "F20000=C:\s50\r0\20000" with its CRLF.
    // Shorter lines leave room for the headers, so the text of about 24 MB is built without being
    // moved as it grows.
    text.reserve(50u * 20000u * 24u);
    for (int s = 1; s <= 50; s++) {
        text += "[Collection " + std::to_string(s) + "]\r\nzvName=n" + std::to_string(s) + "\r\n";
        for (int k = 1; k <= 20000; k++) text += FILE_KEY(k) + "=" + PATH_OF(s, k, 0) + "\r\n";
    }
    IniFile ini = PARSED(text);
    // Fifty headers, and one section for the lines above the first.
    ASSERT_EQ(ini.sections.size(), 51u);
    for (int s = 1; s <= 50; s++) {
        std::string sec = "Collection " + std::to_string(s);
        for (int k = 1; k <= 20000; k++)
            if (READ(ini, sec.c_str(), FILE_KEY(k).c_str()) != PATH_OF(s, k, 0)) {
                // Stops at the first wrong value, as a broken lookup could otherwise report up to
                // a million failures.
                ADD_FAILURE() << sec << " " << k;
                return;
            }
    }
    // rewrite the keys of one section; every other byte stays
    const char *sec = "Collection 25";
    for (int k = 1; k <= 20000; k++) INI_DELETE(ini, sec, FILE_KEY(k).c_str());
    for (int k = 1; k <= 20000; k++) INI_WRITE(ini, sec, FILE_KEY(k).c_str(), PATH_OF(25, k, 1).c_str());
    std::string before = "[Collection 25]\r\nzvName=n25\r\n", after = before;
    for (int k = 1; k <= 20000; k++) {
        before += FILE_KEY(k) + "=" + PATH_OF(25, k, 0) + "\r\n";
        after += FILE_KEY(k) + "=" + PATH_OF(25, k, 1) + "\r\n";
    }
    // Without this check a failed search would hand npos to the substr calls below, which would
    // throw instead of reporting what went wrong.
    size_t at = text.find(before);
    ASSERT_NE(at, std::string::npos);
    // Puts the new block in the place of the old one in the original text, so the comparison
    // covers the 49 other sections byte for byte.
    std::string expected = text.substr(0, at) + after + text.substr(at + before.size());
    EXPECT_TRUE(INI_TEXT(ini) == expected);
    EXPECT_EQ(READ(ini, "Collection 24", "F20000"), PATH_OF(24, 20000, 0));
    EXPECT_EQ(READ(ini, "Collection 25", "F20000"), PATH_OF(25, 20000, 1));
}

// Each delete takes the first A of those left, which lets the next duplicate be seen: reads give
// 0, then 1, up to 9999, and then the default. An index of keys has to move on to the next line of
// the same name instead of dropping the name.
TEST(IniLarge, DuplicatesSurviveManyDeletes)
{
    std::string text = "[S]\r\n";
    for (int i = 0; i < 10000; i++) text += "A=" + std::to_string(i) + "\r\n";
    IniFile ini = PARSED(text);
    for (int i = 0; i < 10000; i++) {
        ASSERT_EQ(READ(ini, "S", "A"), std::to_string(i));
        ASSERT_EQ(INI_DELETE(ini, "S", "A"), 1);
    }
    EXPECT_EQ(READ(ini, "S", "A"), "DEF");
    EXPECT_EQ(INI_TEXT(ini), "[S]\r\n");
}

// ---- load and save -----------------------------------------------------

class IniFileTest : public ::testing::Test {
protected:
    std::string dir;
    void SetUp() override
    {
        // mkdtemp writes the chosen name over the six X's, so this must be an array that can be
        // changed and not a pointer to a literal.
        char tmpl[] = "/tmp/ini_test_XXXXXX";
        ASSERT_NE(mkdtemp(tmpl), nullptr);
        dir = tmpl;
    }
    // Write permission comes back first, because one test leaves a folder at mode 0555 and an
    // ordinary user cannot remove the entries of such a folder.
    void TearDown() override { system(("chmod -R u+w '" + dir + "' && rm -rf '" + dir + "'").c_str()); }
    std::string PATH(const std::string &name) const { return dir + "/" + name; }
};

// A file that cannot be opened gives "", the same as an empty one. Tests that need to tell them
// apart also ask EXISTS.
std::string CONTENT(const std::string &path)
{
    std::ifstream f(path, std::ios::binary);
    std::ostringstream s;
    s << f.rdbuf();
    return s.str();
}

// stat follows symbolic links, so this is about the target: a link that points to nothing counts
// as missing.
bool EXISTS(const std::string &path)
{
    struct stat st;
    return stat(path.c_str(), &st) == 0;
}

// An existing file is emptied and filled in place, so it keeps its inode, its mode and its hard
// links. The stream is a temporary that closes at the end of the statement, so the bytes are in
// the file when the next call reads it.
void PUT(const std::string &path, const std::string &bytes)
{
    std::ofstream(path, std::ios::binary) << bytes;
}

// Runs fn as an unprivileged user when we are root (root writes anywhere);
// returns fn's result.
int AS_UNPRIVILEGED(int (*fn)(const std::string &), const std::string &arg)
{
    if (geteuid() != 0) return fn(arg);
    pid_t pid = fork();
    if (pid == 0) {
        // The group has to change first: once the user is no longer root, the process may not
        // change its group. 99 here and 98 below differ from the 0 and 1 of a save, so a failed
        // set-up is not taken for a failed save.
        if (setgid(65534) != 0 || setuid(65534) != 0) _exit(99);
        // _exit skips the exit handlers and the stdio flush, which belong to the test process this
        // child is a copy of.
        _exit(fn(arg));
    }
    int status = 0;
    waitpid(pid, &status, 0);
    return WIFEXITED(status) ? WEXITSTATUS(status) : 98;
}

// Loading a missing file returns 0 and leaves an empty model that can be written and saved; that
// save creates the file. The second load uses a new model, so its value can come from the disk
// alone.
TEST_F(IniFileTest, SaveAndLoadRoundTrip)
{
    std::string path = PATH("zelvan.ini");
    IniFile ini{};
    EXPECT_EQ(INI_LOAD(ini, path.c_str()), 0);
    EXPECT_TRUE(ini.lines.empty());
    INI_WRITE(ini, "Collection 1", "zvName", "one");
    ASSERT_EQ(INI_SAVE(ini, path.c_str()), 1);
    EXPECT_EQ(CONTENT(path), "[Collection 1]\r\nzvName=one\r\n");
    EXPECT_FALSE(EXISTS(INI_TEMP_PATH(path.c_str())));
    IniFile back{};
    EXPECT_EQ(INI_LOAD(back, path.c_str()), 1);
    EXPECT_EQ(READ(back, "Collection 1", "zvName"), "one");
}

TEST_F(IniFileTest, LoadIgnoresTheTemporaryFile)
{
    std::string path = PATH("zelvan.ini");
    PUT(INI_TEMP_PATH(path.c_str()), "[Collection 1]\r\nzvName=half written\r\n");
    IniFile ini{};
    EXPECT_EQ(INI_LOAD(ini, path.c_str()), 0);
    EXPECT_EQ(READ(ini, "Collection 1", "zvName"), "DEF");
    // a stale temporary does not stop the next save, and goes with it
    INI_WRITE(ini, "Collection 1", "zvName", "new");
    EXPECT_EQ(INI_SAVE(ini, path.c_str()), 1);
    EXPECT_EQ(CONTENT(path), "[Collection 1]\r\nzvName=new\r\n");
    EXPECT_FALSE(EXISTS(INI_TEMP_PATH(path.c_str())));
}

TEST_F(IniFileTest, SaveIntoAMissingFolderFails)
{
    std::string path = PATH("missing/zelvan.ini");
    IniFile ini = PARSED("[S]\r\nA=1\r\n");
    EXPECT_EQ(INI_SAVE(ini, path.c_str()), 0);
    EXPECT_FALSE(EXISTS(path));
    // The failed save may leave nothing behind, so both the file and its temporary are looked for.
    // An empty and a null path fail in the same way, with 0.
    EXPECT_FALSE(EXISTS(INI_TEMP_PATH(path.c_str())));
    EXPECT_EQ(INI_SAVE(ini, ""), 0);
    EXPECT_EQ(INI_SAVE(ini, nullptr), 0);
}

// Takes one path and returns the 0 or 1 of INI_SAVE, so that it fits AS_UNPRIVILEGED, where the
// result travels as an exit status. The load result is not used: with no file there, the save
// would make a new one.
int SAVE_CHANGED(const std::string &path)
{
    IniFile ini{};
    INI_LOAD(ini, path.c_str());
    INI_WRITE(ini, "S", "A", "changed");
    return INI_SAVE(ini, path.c_str());
}

TEST_F(IniFileTest, SaveIntoAReadOnlyFolderLeavesTheOldFile)
{
    // mkdtemp makes the folder with mode 0700. Without this the unprivileged user could not even
    // reach the inner folder, and the save would fail for the wrong reason.
    ASSERT_EQ(chmod(dir.c_str(), 0755), 0);
    std::string sub = PATH("ro");
    ASSERT_EQ(mkdir(sub.c_str(), 0755), 0);
    std::string path = sub + "/zelvan.ini";
    const std::string old = B("; old\r\n[S]\r\nA = 1\r\n\0tail");
    PUT(path, old);
    ASSERT_EQ(chmod(path.c_str(), 0644), 0);
    // Mode 0555 lets files in the folder be read but none be created, so no temporary can be made
    // beside the file. The old text ends in a NUL and more bytes, so a file cut short or rewritten
    // would be noticed.
    ASSERT_EQ(chmod(sub.c_str(), 0555), 0);
    EXPECT_EQ(AS_UNPRIVILEGED(SAVE_CHANGED, path), 0);
    EXPECT_EQ(CONTENT(path), old);
    EXPECT_FALSE(EXISTS(INI_TEMP_PATH(path.c_str())));
}

TEST_F(IniFileTest, SaveOverAFileNobodyMayWriteFailsEvenForRoot)
{
    std::string path = PATH("zelvan.ini");
    const std::string old = "[S]\r\nA=1\r\n";
    PUT(path, old);
    ASSERT_EQ(chmod(path.c_str(), 0444), 0);
    // Called directly, also as root, for whom the system would allow the write in spite of mode
    // 0444. The refusal must therefore come from looking at the mode and not from a failed open.
    EXPECT_EQ(SAVE_CHANGED(path), 0);
    EXPECT_EQ(CONTENT(path), old);
    EXPECT_FALSE(EXISTS(INI_TEMP_PATH(path.c_str())));
    chmod(path.c_str(), 0644);
}

TEST_F(IniFileTest, SaveOverAFolderFailsAndRemovesTheTemporary)
{
    std::string path = PATH("zelvan.ini");
    ASSERT_EQ(mkdir(path.c_str(), 0755), 0);
    // The file inside shows afterwards that the folder was neither removed nor replaced.
    PUT(path + "/inside", "x");
    IniFile ini = PARSED("[S]\r\nA=1\r\n");
    EXPECT_EQ(INI_SAVE(ini, path.c_str()), 0);
    EXPECT_EQ(CONTENT(path + "/inside"), "x");
    EXPECT_FALSE(EXISTS(INI_TEMP_PATH(path.c_str())));
    IniFile back{};
    EXPECT_EQ(INI_LOAD(back, path.c_str()), 0);   // a folder reads as no file
}

// The last line has no line end and must not be given one, because the write lands in another
// section. The mark, the line that ends in LF alone and the indented key must also survive the way
// through the disk.
TEST_F(IniFileTest, SaveKeepsUntouchedBytesOnDisk)
{
    std::string path = PATH("zelvan.ini");
    const std::string before = B("\xEF\xBB\xBF; kept\n[Collection 1]\r\n  zvName = x \r\n\r\n[Other]\r\nk=\xE4\xB8\xAD");
    PUT(path, before);
    IniFile ini{};
    ASSERT_EQ(INI_LOAD(ini, path.c_str()), 1);
    INI_WRITE(ini, "Collection 1", "zvSetC", "1");
    ASSERT_EQ(INI_SAVE(ini, path.c_str()), 1);
    EXPECT_EQ(SHOW(CONTENT(path)), SHOW(B("\xEF\xBB\xBF; kept\n[Collection 1]\r\n  zvName = x \r\nzvSetC=1\r\n\r\n"
                                          "[Other]\r\nk=\xE4\xB8\xAD")));
}

TEST(IniTempPath, BesideTheFileAndNamedForThisProcess)
{
    // Two copies of the program saving at once never share a temporary.
    EXPECT_EQ(INI_TEMP_PATH("C:\\Tools\\zelvan.ini"), "C:\\Tools\\zelvan.ini.~tmp" + std::to_string(getpid()));
    // The folder name alone is 255 characters and the path 269, so this fails if the temporary's
    // path is built in a buffer of 260. The function only forms a name, so the folder need not
    // exist.
    std::string longPath = "C:\\" + std::string(255, 'd') + "\\zelvan.ini";
    EXPECT_EQ(INI_TEMP_PATH(longPath.c_str()), longPath + ".~tmp" + std::to_string(getpid()));
}

// The mask keeps the permission bits and drops the file type. A file that cannot be examined gives
// 0, which differs from the modes the tests expect.
mode_t MODE(const std::string &path)
{
    struct stat st;
    return stat(path.c_str(), &st) == 0 ? st.st_mode & 07777 : 0;
}

TEST_F(IniFileTest, SaveThroughASymbolicLinkWritesTheFileItPointsTo)
{
    std::string real = PATH("real.ini"), link = PATH("zelvan.ini");
    PUT(real, "[S]\r\nA=1\r\n");
    ASSERT_EQ(chmod(real.c_str(), 0600), 0);
    // The target is relative and is resolved from the folder of the link, not from the current
    // folder of the process, so a save that works out the real path has to do the same.
    ASSERT_EQ(symlink("real.ini", link.c_str()), 0);
    EXPECT_EQ(SAVE_CHANGED(link), 1);
    struct stat st;
    // lstat looks at the link itself, where stat would follow it. Had the save renamed its
    // temporary onto the link, an ordinary file would stand here and real.ini would keep its old
    // text.
    ASSERT_EQ(lstat(link.c_str(), &st), 0);
    EXPECT_TRUE(S_ISLNK(st.st_mode));
    EXPECT_EQ(CONTENT(real), "[S]\r\nA=changed\r\n");
    EXPECT_EQ(MODE(real), 0600u);
    EXPECT_FALSE(EXISTS(INI_TEMP_PATH(real.c_str())));
}

TEST_F(IniFileTest, SaveKeepsHardLinksAndTheMode)
{
    std::string path = PATH("zelvan.ini"), other = PATH("other.ini");
    PUT(path, "[S]\r\nA=1\r\n");
    ASSERT_EQ(chmod(path.c_str(), 0640), 0);
    ASSERT_EQ(link(path.c_str(), other.c_str()), 0);
    struct stat before;
    ASSERT_EQ(stat(path.c_str(), &before), 0);
    // The second save works on what the first one left, so a link or mode lost along the way would
    // show by then.
    for (int i = 0; i < 2; i++) EXPECT_EQ(SAVE_CHANGED(path), 1);
    struct stat after;
    ASSERT_EQ(stat(path.c_str(), &after), 0);
    // A rename of a new file into place would bring a new inode and leave other.ini with the old
    // text, so the same inode and a link count of 2 mean that the file was written in place.
    EXPECT_EQ(after.st_ino, before.st_ino);
    EXPECT_EQ(after.st_nlink, 2u);
    EXPECT_EQ(CONTENT(other), "[S]\r\nA=changed\r\n");
    EXPECT_EQ(MODE(path), 0640u);
    EXPECT_EQ(system(("test $(ls -A '" + dir + "' | wc -l) = 2").c_str()), 0) << "a temporary was left";
}

TEST_F(IniFileTest, TheLockSweepsLeftoversOfKilledSaves)
{
    std::string path = PATH("zelvan.ini");
    PUT(path, "[S]\r\nA=1\r\n");
    // Both kinds of leftover end in digits. The name ending in "x" does not fit that form and must
    // stay, which guards against a sweep by prefix alone.
    for (const char *left : {"zelvan.ini.~tmp123", "zelvan.ini.~old77"}) PUT(PATH(left), "half");
    PUT(PATH("zelvan.ini.~tmpx"), "not ours");
    IniLock lock = INI_LOCK_FILE(path.c_str());
    ASSERT_NE(lock, nullptr);
    EXPECT_FALSE(EXISTS(PATH("zelvan.ini.~tmp123")));
    EXPECT_FALSE(EXISTS(PATH("zelvan.ini.~old77")));
    EXPECT_TRUE(EXISTS(PATH("zelvan.ini.~tmpx")));
    // Another process waits while it is held.
    pid_t pid = fork();
    if (pid == 0) {
        IniLock other = INI_LOCK_FILE(path.c_str());
        _exit(other ? 0 : 1);
    }
    usleep(200000);
    int status = 0;
    // WNOHANG gives 0 while the child is still running. The sleep before it gives the child time
    // to reach the lock, so 0 here means that it is waiting.
    EXPECT_EQ(waitpid(pid, &status, WNOHANG), 0) << "the lock was had twice";
    // The lock has to be released before the blocking wait below, or parent and child would wait
    // for each other without end.
    INI_UNLOCK_FILE(lock);
    ASSERT_EQ(waitpid(pid, &status, 0), pid);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
}

// The parsed file is kept until the file changes on disk: a replace by
// another copy (a new file) and a hand edit are both seen.
TEST_F(IniFileTest, TheKeptFileIsReadAgainWhenItChangesOnDisk)
{
    std::string path = PATH("zelvan.ini");
    const IniFile *ini = nullptr;
    // The kept file is shared by the whole process, so one from an earlier test is dropped first,
    // and the last line of this test does the same for those that follow.
    INI_FORGET();
    EXPECT_EQ(INI_CURRENT(path.c_str(), ini), READ_MISSING);
    PUT(path, "[S]\r\nA=1\r\n");
    EXPECT_EQ(INI_CURRENT(path.c_str(), ini), READ_OK);
    EXPECT_EQ(READ(*ini, "S", "A"), "1");
    const IniFile *again = nullptr;
    EXPECT_EQ(INI_CURRENT(path.c_str(), again), READ_OK);
    // The same address on the second call shows that the kept model is handed out again while the
    // file is unchanged.
    EXPECT_EQ(again, ini);
    EXPECT_EQ(READ(*again, "S", "A"), "1");

    // Same size and the same last-write time, but another file.
    struct stat st;
    ASSERT_EQ(stat(path.c_str(), &st), 0);
    PUT(PATH("new.ini"), "[S]\r\nA=2\r\n");
    // Giving the new file the old one's times, with a text of equal length, leaves the file's
    // identity as the sign of a change: a check of size and last-write time alone would keep A=1.
    struct timespec times[2] = {st.st_atim, st.st_mtim};
    ASSERT_EQ(utimensat(AT_FDCWD, PATH("new.ini").c_str(), times, 0), 0);
    ASSERT_EQ(rename(PATH("new.ini").c_str(), path.c_str()), 0);
    EXPECT_EQ(INI_CURRENT(path.c_str(), ini), READ_OK);
    EXPECT_EQ(READ(*ini, "S", "A"), "2");

    // A hand edit in place.
    PUT(path, "[S]\r\nA=three\r\n");
    EXPECT_EQ(INI_CURRENT(path.c_str(), ini), READ_OK);
    EXPECT_EQ(READ(*ini, "S", "A"), "three");

    // One that keeps the size: only the last-write time tells. The clock may
    // not have moved since the edit before, so the time is set a second on.
    ASSERT_EQ(stat(path.c_str(), &st), 0);
    // "seven" is as long as "three", and PUT keeps the inode, so size and identity both stay the
    // same.
    PUT(path, "[S]\r\nA=seven\r\n");
    struct timespec later[2] = {st.st_atim, st.st_mtim};
    later[1].tv_sec += 1;
    ASSERT_EQ(utimensat(AT_FDCWD, path.c_str(), later, 0), 0);
    EXPECT_EQ(INI_CURRENT(path.c_str(), ini), READ_OK);
    EXPECT_EQ(READ(*ini, "S", "A"), "seven");

    // A save through the kept model keeps it, with the new stamp.
    INI_WRITE(INI_KEPT(), "S", "B", "4");
    ASSERT_EQ(INI_SAVE(INI_KEPT(), path.c_str()), 1);
    INI_SAVED(path.c_str(), true);
    EXPECT_EQ(INI_CURRENT(path.c_str(), ini), READ_OK);
    EXPECT_EQ(READ(*ini, "S", "B"), "4");

    unlink(path.c_str());
    EXPECT_EQ(INI_CURRENT(path.c_str(), ini), READ_MISSING);
    // After READ_MISSING the pointer still leads to a model, one that reads as an empty file, and
    // no longer to the values of the deleted file.
    EXPECT_EQ(READ(*ini, "S", "A"), "DEF");
    INI_FORGET();
}

// ---- which encoding a file without a mark is read in --------------------

// The program's texts in UTF-8, as where the system honours the manifest.
struct UTF8_PROGRAM {
    UTF8_PROGRAM() { USE_UTF8_PROGRAM_TEXT(true); }
    ~UTF8_PROGRAM() { USE_UTF8_PROGRAM_TEXT(false); }
};

// READ's buffer would cut by bytes before the character limit is reached: 259 Cyrillic letters
// take 518 bytes. This larger buffer leaves the limit of 259 characters as the one that acts.
std::string READ_BIG(const IniFile &ini, const char *sec, const char *key)
{
    char buf[TEXT_BYTES];
    int n = INI_READ(ini, sec, key, "DEF", buf, sizeof buf);
    return std::string(buf, (size_t)n);
}

struct ENCODING_CASE {
    const char *what;
    std::string bytes;
    int encoding;
    std::string name;          // zvName of [Collection 1] as the UTF-8 program reads it
    std::string savedText;     // the file after writing zvSetC=1 into [Collection 1]
};

TEST(IniEncoding, MarkOrValidUtf8IsUtf8ElseTheLegacyCodePage)
{
    UTF8_PROGRAM utf8;
    const std::string SEC = "[Collection 1]\r\n", SET = "zvSetC=1\r\n", MARK = "\xEF\xBB\xBF";
    // In the stray-byte case C3, A9 and E9 are read as three Windows-1252 characters, which in
    // UTF-8 are C3 83, C2 A9 and C3 A9. The encoded surrogate ED A0 80 likewise becomes í, a
    // no-break space and €. The saved text has a mark in every case but the pure ASCII one.
    const ENCODING_CASE CASES[] = {
        {"ASCII", SEC + "zvName=plain\r\n", INI_UTF8, "plain", SEC + "zvName=plain\r\n" + SET},
        {"UTF-8 without a mark gains one", SEC + "zvName=\xD0\xA2\xCE\xB1\xE6\x97\xA5\xF0\x9F\x98\x80\r\n", INI_UTF8,
         "\xD0\xA2\xCE\xB1\xE6\x97\xA5\xF0\x9F\x98\x80", MARK + SEC + "zvName=\xD0\xA2\xCE\xB1\xE6\x97\xA5\xF0\x9F\x98\x80\r\n" + SET},
        {"UTF-8 with a mark", MARK + SEC + "zvName=Caf\xC3\xA9\r\n", INI_UTF8_BOM, "Caf\xC3\xA9",
         MARK + SEC + "zvName=Caf\xC3\xA9\r\n" + SET},
        {"Windows-1252", SEC + "zvName=R\xE9sum\xE9\r\nF1=C:\\Caf\xE9\\R\xE9sum\xE9.txt\r\n", INI_LEGACY, "R\xC3\xA9sum\xC3\xA9",
         MARK + SEC + "zvName=R\xC3\xA9sum\xC3\xA9\r\nF1=C:\\Caf\xC3\xA9\\R\xC3\xA9sum\xC3\xA9.txt\r\n" + SET},
        // one byte that is not UTF-8 makes the whole file the legacy code page's
        {"UTF-8 and one stray byte", SEC + "zvName=\xC3\xA9\xE9\r\n", INI_LEGACY, "\xC3\x83\xC2\xA9\xC3\xA9",
         MARK + SEC + "zvName=\xC3\x83\xC2\xA9\xC3\xA9\r\n" + SET},
        {"a surrogate written as UTF-8 is not UTF-8", SEC + "zvName=\xED\xA0\x80\r\n", INI_LEGACY, "\xC3\xAD\xC2\xA0\xE2\x82\xAC",
         MARK + SEC + "zvName=\xC3\xAD\xC2\xA0\xE2\x82\xAC\r\n" + SET},
    };
    for (const ENCODING_CASE &c : CASES) {
        IniFile ini = PARSED(c.bytes);
        EXPECT_EQ(ini.encoding, c.encoding) << c.what;
        EXPECT_EQ(SHOW(READ_BIG(ini, "Collection 1", "zvName")), SHOW(c.name)) << c.what;
        INI_WRITE(ini, "Collection 1", "zvSetC", "1");
        EXPECT_EQ(SHOW(INI_TEXT(ini)), SHOW(c.savedText)) << c.what;
        // the saved file reads the same again
        EXPECT_EQ(SHOW(READ_BIG(PARSED(INI_TEXT(ini)), "Collection 1", "zvName")), SHOW(c.name)) << c.what;
    }
}

TEST(IniEncoding, AnAsciiFileGainsAMarkOnlyWithTextPastAscii)
{
    UTF8_PROGRAM utf8;
    IniFile ini = PARSED("[S]\nA=1\n");
    INI_WRITE(ini, "S", "A", "2");
    // The file stays without a mark as long as its text is ASCII, since it then reads the same in
    // either encoding. The letter written next is past ASCII, and the mark appears with it.
    EXPECT_EQ(INI_TEXT(ini), "[S]\nA=2\n");
    INI_WRITE(ini, "S", "B", "\xD0\x96");
    EXPECT_EQ(INI_TEXT(ini), "\xEF\xBB\xBF[S]\nA=2\nB=\xD0\x96\r\n");
    // UTF-16 files stay UTF-16
    IniFile le = PARSED(B("\xFF\xFE[\0S\0]\0\r\0\n\0"));
    INI_WRITE(le, "S", "B", "\xD0\x96");
    EXPECT_EQ(SHOW(INI_TEXT(le)), SHOW(B("\xFF\xFE[\0S\0]\0\r\0\n\0B\0=\0\x16\x04\r\0\n\0")));
}

// Where the system gives the program Windows-1252, a UTF-8 file's names come
// back in it; what it cannot hold is "?", and the conversion says so.
TEST(IniEncoding, ALegacyProgramReadsUtf8InItsCodePage)
{
    IniFile ini = PARSED("[S]\r\nA=Caf\xC3\xA9\r\nB=\xD0\xA2.txt\r\n");
    EXPECT_EQ(ini.encoding, INI_UTF8);
    EXPECT_EQ(READ(ini, "S", "A"), "Caf\xE9");
    EXPECT_EQ(READ(ini, "S", "B"), "?.txt");
    bool lossy = false;
    EXPECT_EQ(UTF8_TO_ANSI("Caf\xC3\xA9", &lossy), "Caf\xE9");
    EXPECT_FALSE(lossy);
    // The result alone cannot tell the two question marks apart: the first stands for a letter
    // that the code page lacks, the second was in the text. The flag carries that difference.
    EXPECT_EQ(UTF8_TO_ANSI("\xD0\xA2?", &lossy), "??");
    EXPECT_TRUE(lossy);
}

// The limit is 259 characters, not bytes: a character past U+FFFF counts two,
// as in the platform's UTF-16, and no text is cut inside a character.
TEST(IniEncoding, ReadsAreCutByCharactersNeverInsideOne)
{
    UTF8_PROGRAM utf8;
    std::string cyrillic, emoji;
    for (int i = 0; i < 300; i++) cyrillic += "\xD0\x96";
    for (int i = 0; i < 150; i++) emoji += "\xF0\x9F\x98\x80";
    IniFile ini = PARSED("\xEF\xBB\xBF[S]\r\nA=" + cyrillic + "\r\nE=" + emoji + "\r\nQ=\"" + cyrillic.substr(0, 259 * 2) + "\"\r\n");
    EXPECT_EQ(READ_BIG(ini, "S", "A"), cyrillic.substr(0, 259 * 2));
    // Each emoji counts two, so 129 of them make 258 and one more would make 260, past the limit.
    // The result stops at 258 rather than taking half of a character.
    EXPECT_EQ(READ_BIG(ini, "S", "E"), emoji.substr(0, 129 * 4));
    // a quoted text of exactly 259 characters comes back as 258, as ASCII does
    EXPECT_EQ(READ_BIG(ini, "S", "Q"), cyrillic.substr(0, 258 * 2));
    // a buffer of 260 bytes holds 129 of the two-byte characters, not 129 and a half
    EXPECT_EQ(READ(ini, "S", "A"), cyrillic.substr(0, 129 * 2));
    EXPECT_EQ(CUT_TO_LIMIT("ab" + cyrillic), "ab" + cyrillic.substr(0, 257 * 2));
    // The result is a length in bytes, the limit a count of characters. "a" counts one and the
    // emoji two, so a limit of 2 stops after the "a" at 1 byte, and a limit of 3 takes both, 1 + 4
    // bytes. Bytes that are not UTF-8 count one each, whatever the flag says.
    EXPECT_EQ(CUT_LENGTH("a\xF0\x9F\x98\x80", 2, true), 1u);
    EXPECT_EQ(CUT_LENGTH("a\xF0\x9F\x98\x80", 3, true), 5u);
    EXPECT_EQ(CUT_LENGTH("\xE9\xE9\xE9", 2, true), 2u);
    EXPECT_EQ(CUT_LENGTH("\xE9\xE9\xE9", 2, false), 2u);
}

// ---- the code page of native builds ------------------------------------

TEST(CodePage, Windows1252)
{
    // 81 has no character in Windows-1252 and becomes U+0081, written C2 81, so that it can be
    // turned back. 80 and 9F show the bytes whose characters lie elsewhere: € is U+20AC and Ÿ is
    // U+0178.
    EXPECT_EQ(ANSI_TO_UTF8("a\x80\x81\x9F\xA0\xE9\xFF"), "a\xE2\x82\xAC\xC2\x81\xC5\xB8\xC2\xA0\xC3\xA9\xC3\xBF");
    EXPECT_EQ(UTF8_TO_ANSI("a\xE2\x82\xAC\xC2\x81\xC5\xB8\xC2\xA0\xC3\xA9\xC3\xBF"), "a\x80\x81\x9F\xA0\xE9\xFF");
    // not in the code page, broken or cut sequences, surrogates written as UTF-8
    EXPECT_EQ(UTF8_TO_ANSI("\xC5\x82|\xE4\xB8\xAD|\xF0\x9F\x98\x80|\xFF|\xC3|\xE4\xB8|\xED\xA0\x80|\xC0\xAF"),
              "?|?|?|?|?|?|???|??");
    EXPECT_EQ(UTF8_TO_ANSI(B("a\0b")), B("a\0b"));
    std::string all;
    for (int i = 0; i < 256; i++) all += (char)i;
    // Every byte value comes back as itself, so no two bytes share a character, and text that goes
    // from the code page to UTF-8 and back loses nothing.
    EXPECT_EQ(UTF8_TO_ANSI(ANSI_TO_UTF8(all)), all);
}

}  // namespace
