// Our settings-file engine against the platform's own private-profile
// functions. Each case starts from the same file bytes on both sides, then
// every read of the case is asked of the platform and of us: after loading,
// and again after each write and delete. The platform also reads the files
// we save, and we read the files it writes. The file texts must agree line
// for line once both are put in the form the platform writes (it drops blank
// lines and rewrites spacing; we keep every line we do not change).
//
// Not compared here because we differ on purpose (see ini_test.cpp): names
// and values holding CR, LF or NUL, and keys holding "=" or starting with "[".
#include <gtest/gtest.h>

#include <windows.h>
#include <string>
#include <vector>
#include "../../core/ini.h"
#include "harness.h"

namespace {

template <size_t N> std::string B(const char (&s)[N]) { return std::string(s, N - 1); }

// UTF-8 text of a settings file written with a byte-order mark.
std::string UTF8_FILE(const std::string &utf8) { return "\xEF\xBB\xBF" + utf8; }

std::wstring FROM_UTF8(const std::string &s)
{
    if (s.empty()) return std::wstring();
    int n = MultiByteToWideChar(CP_UTF8, 0, s.data(), (int)s.size(), NULL, 0);
    std::wstring w((size_t)n, L'\0');
    MultiByteToWideChar(CP_UTF8, 0, s.data(), (int)s.size(), &w[0], n);
    return w;
}

std::wstring ANSI_WIDE(const std::string &s)
{
    if (s.empty()) return std::wstring();
    int n = MultiByteToWideChar(CP_ACP, 0, s.data(), (int)s.size(), NULL, 0);
    std::wstring w((size_t)n, L'\0');
    MultiByteToWideChar(CP_ACP, 0, s.data(), (int)s.size(), &w[0], n);
    return w;
}

std::string UTF16_FILE(const std::string &utf8, bool bigEndian)
{
    std::string out = bigEndian ? "\xFE\xFF" : "\xFF\xFE";
    for (wchar_t c : FROM_UTF8(utf8)) {
        char lo = (char)(c & 0xFF), hi = (char)((c >> 8) & 0xFF);
        out += bigEndian ? hi : lo;
        out += bigEndian ? lo : hi;
    }
    return out;
}

// kind 'r': read with `value` as the default; 'w': write (a null value
// deletes); 'd': delete.
struct OP {
    char kind;
    const char *section, *key, *value;
};

struct DIFF_CASE {
    const char *name;
    bool missing;            // no file at the start
    std::string bytes;
    std::vector<OP> ops;
    // The platform's rewrite changes what some untouched lines mean (it
    // cuts them at a NUL); after a write, the reference is then what the
    // platform reads from our file, which still holds them as they were.
    bool keepsLines = false;
};

const std::string V300(300, 'v'), V259(259, 'v'), V258(258, 'v'), D300(300, 'd'), K300(300, 'K');

std::string QUOTED(size_t n) { return "\"" + std::string(n, 'q') + "\""; }

const std::string LONG_FILE = "[S]\r\nA=" + V300 + "\r\nB=" + V259 + "\r\nC=" + V258 + "\r\nQ257=" +
                              QUOTED(257) + "\r\nQ258=" + QUOTED(258) + "\r\nQ259=" + QUOTED(259) +
                              "\r\nQ260=" + QUOTED(260) + "\r\nU259=\"" + V259 + "\r\nT259=" + V259 +
                              "\"\r\n" + K300 + "=long key\r\n";
const std::string Q259 = QUOTED(259), Q260 = QUOTED(260);

const char *const UNICODE_TEXT =
    "[S\xC3\xA9]\r\nA=\xC3\xA9\xE2\x82\xAC\xC4\x80\xC5\x82\xE4\xB8\xAD\xF0\x9F\x98\x80x\r\n"
    "B=plain\r\n\xC3\xA9=k\r\nQ=\xEF\xBC\x82x\xEF\xBC\x82\r\nE\xEF\xBC\x9Dv\r\n"
    "W=\xE3\x80\x80w\xE2\x80\x82\r\n[\xC3\x84rger]\r\nZ=1\r\n";
const std::vector<OP> UNICODE_OPS = {
    {'r', "S\xC3\xA9", "A", "DEF"}, {'r', "S\xC3\xA9", "B", "DEF"}, {'r', "S\xC3\xA9", "\xC3\xA9", "DEF"},
    {'r', "s\xC3\xA9", "B", "DEF"}, {'r', "S\xC3\x89", "B", "DEF"}, {'r', "S\xC3\xA9", "Q", "DEF"},
    {'r', "S\xC3\xA9", "E", "DEF"}, {'r', "S\xC3\xA9", "W", "DEF"}, {'r', "\xC3\x84rger", "Z", "DEF"},
    {'r', "\xC3\xA4rger", "Z", "DEF"}, {'r', "S?", "B", "DEF"},
    {'w', "S\xC3\xA9", "C", "\xC3\xA9\xE2\x82\xAC\xC3\xBF"}, {'w', "S\xC3\xA9", "B", "new \xC3\xA9"}, {'w', "New\xC3\xA9", "K\xC3\xA9", "\xC3\xA9"},
    {'d', "S\xC3\xA9", "A", nullptr}, {'w', "S\xC3\xA9", "A", "again"},
};

std::vector<DIFF_CASE> CASES()
{
    std::vector<DIFF_CASE> c;
    c.push_back({"names ignore ASCII case", false, B("[Sec]\r\nKey=Value\r\n[other]\r\nX=1\r\n"),
                 {{'r', "sec", "KEY", "DEF"}, {'r', "SEC", "key", "DEF"}, {'r', "OTHER", "x", "DEF"},
                  {'r', "Sec", "nokey", "DEF"}, {'r', "nosec", "Key", "DEF"},
                  {'w', "SEC", "KEY", "v2"}, {'w', "OTHER", "y", "2"}, {'d', "sec", "key", nullptr}}});
    c.push_back({"blanks and tabs around names and values", false,
                 B("  [ Sp ]  \r\n\t Key \t=\t Value \t\r\n\v K2 \f= v\x1a\r\nK3=\xC2\xA0v\xC2\xA0\r\n"
                   "\x1c" "K4\x1c=\x1fv\x1f\r\n[\tTb\t]\r\nB=2\r\n"),
                 {{'r', "Sp", "Key", "DEF"}, {'r', " Sp ", " Key ", "DEF"}, {'r', "Sp", "K2", "DEF"},
                  {'r', "\tSp", "Key", "DEF"}, {'r', "Sp", "K3", "DEF"}, {'r', "Sp", "\x1c" "K4\x1c", "DEF"},
                  {'r', "Tb", "B", "DEF"}, {'r', "Sp", "\tK2\v", "DEF"},
                  {'w', "Sp", "Key", "  new  "}, {'w', " New ", " K ", "\tx\t"}, {'w', "\tM\t", "K", "\v\x1av"},
                  {'r', "New", "K", "DEF"}, {'r', "M", "K", "DEF"}, {'w', " Sp", "K2", " v"}}});
    // Values are written as given, blanks included; the platform's writer
    // drops the leading ones. Reads agree either way.
    c.push_back({"a name written with its blanks", false, B("[Collection 3]\r\nzvName=Spaced\r\n"),
                 {{'w', "Collection 3", "zvName", "  Spaced  "}, {'r', "Collection 3", "zvName", "DEF"},
                  {'w', "Collection 3", "zvName", "  Spaced  "}, {'w', "Collection 3", "zvName", "Spaced"},
                  {'w', "Collection 4", "zvName", "   "}, {'r', "Collection 4", "zvName", "DEF"},
                  {'w', "Collection 4", "Q", " \t\"quoted\"  "}, {'r', "Collection 4", "Q", "DEF"},
                  {'w', "Collection 4", "E", " ''"}, {'r', "Collection 4", "E", "DEF"}}});
    c.push_back({"one pair of outer quotes", false,
                 B("[Sec]\r\nA=\"quoted\"\r\nB='single'\r\nC=\"mixed'\r\nD=\"open\r\nE=close\"\r\n"
                   "F=\"\"\r\nG=\"\r\nH=\"  in  \"\r\nI=  \"x\"  \r\nJ=a\"b\"c\r\nK=\"a\"b\"\r\nL='\r\n"
                   "M=\"\"x\"\"\r\nN=\" \r\n"),
                 {{'r', "Sec", "A", "DEF"}, {'r', "Sec", "B", "DEF"}, {'r', "Sec", "C", "DEF"},
                  {'r', "Sec", "D", "DEF"}, {'r', "Sec", "E", "DEF"}, {'r', "Sec", "F", "DEF"},
                  {'r', "Sec", "G", "DEF"}, {'r', "Sec", "H", "DEF"}, {'r', "Sec", "I", "DEF"},
                  {'r', "Sec", "J", "DEF"}, {'r', "Sec", "K", "DEF"}, {'r', "Sec", "L", "DEF"},
                  {'r', "Sec", "M", "DEF"}, {'r', "Sec", "N", "DEF"},
                  {'w', "Sec", "Q", "\"q\""}, {'w', "Sec", "A", "'x'"}, {'w', "Sec", "F", "\"\""}}});
    c.push_back({"the value runs from the first =", false, B("[Sec]\r\nA=b=c\r\n=noval\r\nB==x\r\n"),
                 {{'r', "Sec", "A", "DEF"}, {'r', "Sec", "B", "DEF"}, {'r', "Sec", "", "DEF"},
                  {'w', "Sec", "A", "x=y"}, {'w', "Sec", "", "e"}}});
    c.push_back({"semicolon lines are comments", false,
                 B("; top\r\n[S]\r\n;C=comment\r\n  ;D=c2\r\n#E=hash\r\nA=1 ;c\r\n; last\r\n\r\n[T]\r\n"),
                 {{'r', "S", "C", "DEF"}, {'r', "S", ";C", "DEF"}, {'r', "S", "D", "DEF"},
                  {'r', "S", ";D", "DEF"}, {'r', "S", "E", "DEF"}, {'r', "S", "#E", "DEF"},
                  {'r', "S", "A", "DEF"}, {'w', "S", "B", "2"}, {'w', "S", "A", "3"}}});
    c.push_back({"a line without = is no key", false, B("[S]\r\nF\r\nG =\r\n[T\r\nH=1\r\nnoeq\r\n\r\n[U]\r\n"),
                 {{'r', "S", "F", "DEF"}, {'r', "S", "G", "DEF"}, {'r', "S", "H", "DEF"},
                  {'r', "T", "H", "DEF"}, {'r', "S", "[T", "DEF"}, {'w', "S", "F", "1"}, {'w', "S", "N", "2"}}});
    c.push_back({"a line without = hides a later key", false, B("[S]\r\nF\r\nF=2\r\n  G  \r\nH\0x\r\n; note\r\n"),
                 {{'r', "S", "F", "DEF"}, {'r', "S", "G", "DEF"}, {'r', "S", "H", "DEF"}, {'r', "S", "; note", "DEF"},
                  {'w', "S", "G", "1"}, {'w', "S", "H", ""}, {'d', "S", "F", nullptr}, {'d', "S", "; note", nullptr},
                  {'w', "S", "F", "3"}}});
    c.push_back({"a line without = after the key", false, B("[S]\r\nF=1\r\nF\r\n"),
                 {{'r', "S", "F", "DEF"}, {'d', "S", "F", nullptr}, {'w', "S", "F", "2"}}});
    c.push_back({"the first of duplicate keys wins", false, B("[S]\r\nA=first\r\nA=second\r\na=third\r\nB=1\r\n"),
                 {{'r', "S", "A", "DEF"}, {'d', "S", "A", nullptr}, {'w', "S", "a", "x"},
                  {'d', "S", "A", nullptr}, {'d', "S", "A", nullptr}, {'d', "S", "A", nullptr}}});
    c.push_back({"the first of duplicate sections wins", false,
                 B("[S]\r\nA=1\r\n[T]\r\nX=1\r\n[s]\r\nA=2\r\nB=3\r\n"),
                 {{'r', "S", "A", "DEF"}, {'r', "S", "B", "DEF"}, {'r', "T", "X", "DEF"},
                  {'w', "S", "B", "4"}, {'d', "S", "A", nullptr}}});
    c.push_back({"an empty value is not the default", false, B("[S]\r\nE=\r\nS=   \r\nQ=\"\"\r\nZ=\0\r\n"),
                 {{'r', "S", "E", "DEF"}, {'r', "S", "S", "DEF"}, {'r', "S", "Q", "DEF"},
                  {'r', "S", "Z", "DEF"}, {'r', "S", "N", "DEF"}, {'r', "S", "E", ""},
                  {'w', "S", "E", ""}, {'w', "S", "N", ""}, {'w', "S", "S", "   "}}});
    c.push_back({"long values come back cut", false, LONG_FILE,
                 {{'r', "S", "A", "DEF"}, {'r', "S", "B", "DEF"}, {'r', "S", "C", "DEF"},
                  {'r', "S", "Q257", "DEF"}, {'r', "S", "Q258", "DEF"}, {'r', "S", "Q259", "DEF"},
                  {'r', "S", "Q260", "DEF"}, {'r', "S", "U259", "DEF"}, {'r', "S", "T259", "DEF"},
                  {'r', "S", K300.c_str(), "DEF"}, {'r', "S", "none", D300.c_str()},
                  {'r', "S", "none", Q259.c_str()}, {'r', "S", "none", Q260.c_str()},
                  {'w', "S", "L", V300.c_str()}, {'w', "S", "A", Q259.c_str()}}});
    c.push_back({"LF, CR and CRLF line ends", false,
                 B("[Sec]\nA=lf\nB=2\n[S2]\rC=cr\rD=4\r[S3]\r\nE=crlf\r\n\r\r\nF=6\n\rG=7"),
                 {{'r', "Sec", "A", "DEF"}, {'r', "Sec", "B", "DEF"}, {'r', "S2", "C", "DEF"},
                  {'r', "S2", "D", "DEF"}, {'r', "S3", "E", "DEF"}, {'r', "S3", "F", "DEF"},
                  {'r', "S3", "G", "DEF"}, {'w', "Sec", "C", "3"}, {'w', "S2", "C", "x"},
                  {'w', "S3", "H", "8"}, {'w', "S4", "I", "9"}}});
    c.push_back({"a NUL byte ends a name or value", false,
                 B("[S]\r\nA=ab\0cd\r\nk\0x=v\r\nB=a \0b\r\nC=\"x\"\0\"\r\nK \0x=w\r\n[T\0x]\r\nD=4\r\n"
                   "[U \0x]\r\nE=5\r\n\0\r\n"),
                 {{'r', "S", "A", "DEF"}, {'r', "S", "k", "DEF"}, {'r', "S", "kx", "DEF"},
                  {'r', "S", "B", "DEF"}, {'r', "S", "C", "DEF"}, {'r', "S", "K", "DEF"},
                  {'r', "T", "D", "DEF"}, {'r', "U", "E", "DEF"}, {'w', "S", "A", "new"},
                  {'w', "S", "Z", "1"}, {'w', "T", "D", "5"}}, true});
    c.push_back({"section headers", false,
                 B("[Sec\r\nA=1\r\n[Sec2] junk\r\nB=2\r\n[Sec3]]\r\nC=3\r\n[]\r\nD=4\r\n[ ]\r\nE=5\r\n"
                   "[a]b]\r\nF=6\r\n[x=y]\r\nG=7\r\n[T\r\nH=8\r\nI=[v]\r\n"),
                 {{'r', "Sec", "A", "DEF"}, {'r', "", "A", "DEF"}, {'r', "Sec2", "B", "DEF"},
                  {'r', "Sec3", "C", "DEF"}, {'r', "Sec3]", "C", "DEF"}, {'r', "", "D", "DEF"},
                  {'r', "", "E", "DEF"}, {'r', "a", "F", "DEF"}, {'r', "a]b", "F", "DEF"},
                  {'r', "x=y", "G", "DEF"}, {'r', "x=y", "H", "DEF"}, {'r', "x=y", "I", "DEF"},
                  {'w', "Sec", "X", "1"}, {'w', "", "Y", "2"}, {'w', "a]b", "Z", "3"}, {'w', "[q", "K", "4"}}});
    c.push_back({"keys above the first section", false, B("Top=1\r\n\r\n[S]\r\nA=1\r\n"),
                 {{'r', "", "Top", "DEF"}, {'r', "S", "Top", "DEF"}, {'w', "", "X", "y"}, {'d', "", "Top", nullptr}}});
    c.push_back({"a file starting with a section", false, B("[S]\r\nA=1\r\n"),
                 {{'w', "", "X", "y"}, {'r', "", "X", "DEF"}}});
    c.push_back({"writes create the file, sections and keys", true, "",
                 {{'r', "S", "K", "DEF"}, {'d', "S", "K", nullptr}, {'w', "S", "K", "V"}, {'w', "S", "K2", "V2"},
                  {'w', "T", "K", "V"}, {'w', "S", "K3", "V3"}, {'d', "S", "K", nullptr}, {'d', "S", "K2", nullptr},
                  {'d', "S", "K3", nullptr}, {'w', "S", "K", "back"}, {'r', "T", "K", "DEF"}}});
    c.push_back({"new keys and trailing blank lines", false,
                 B("[S]\r\nA=1\r\n\r\n\r\n[T]\r\nX=1\r\n \t \r\n\r\n"),
                 {{'w', "S", "B", "2"}, {'w', "T", "Y", "3"}, {'w', "U", "Z", "4"}, {'w', "S", "C", "5"}}});
    c.push_back({"no line end at the end", false, B("[S]\r\nA=1"),
                 {{'w', "S", "B", "2"}, {'w', "T", "C", "3"}}});
    c.push_back({"a header at the very end", false, B("[S]"), {{'w', "S", "B", "2"}, {'r', "S", "B", "DEF"}}});
    c.push_back({"deleting the last line", false, B("[S]\r\nA=1"), {{'d', "S", "A", nullptr}, {'w', "S", "B", "1"}}});
    c.push_back({"writing the value already there", false, B("[S]\r\nA = 1 \r\nQ=\"1\"\r\n\r\n"),
                 {{'w', "S", "A", "1"}, {'w', "S", "A", " 1"}, {'w', "S", "Q", "\"1\""}, {'w', "S", "A", "1 "},
                  {'w', "S", "Q", "1"}}});
    c.push_back({"a changed line loses its spacing", false, B("[s]\r\n  a  =  1  ;c\r\n\tb\t=\t2\r\n"),
                 {{'w', "S", "A", "2"}, {'w', "S", "B", "3 "}}});
    c.push_back({"LF-only file", false, B("[S]\nA=1\n\n[T]\nB=2\n"),
                 {{'w', "S", "C", "3"}, {'w', "T", "B", "4"}, {'w', "U", "D", "5"}}});
    c.push_back({"UTF-8 with BOM", false, UTF8_FILE(UNICODE_TEXT), UNICODE_OPS});
    c.push_back({"UTF-16LE with BOM", false, UTF16_FILE(UNICODE_TEXT, false), UNICODE_OPS});
    c.push_back({"UTF-16BE with BOM", false, UTF16_FILE(UNICODE_TEXT, true), UNICODE_OPS});
    c.push_back({"UTF-16LE without BOM is not Unicode", false, UTF16_FILE(UNICODE_TEXT, false).substr(2),
                 {{'r', "S\xC3\xA9", "B", "DEF"}, {'r', "", "B", "DEF"}}});
    c.push_back({"a BOM and nothing else (UTF-8)", false, B("\xEF\xBB\xBF"), {{'w', "S", "B", "1\xC3\xA9"}}});
    c.push_back({"a BOM and nothing else (UTF-16)", false, B("\xFF\xFE"), {{'w', "S", "B", "1\xC3\xA9"}}});
    c.push_back({"two UTF-8 BOMs", false, B("\xEF\xBB\xBF\xEF\xBB\xBF[S]\r\nA=1\r\n"),
                 {{'r', "S", "A", "DEF"}, {'r', "", "A", "DEF"}, {'w', "S", "A", "2"}}});
    // A line of a marked file that is not UTF-8 is no case here: the
    // platform reads its broken sequences as U+FFFD, losing the text; we read
    // such a line in the legacy code page, as for a file without a mark,
    // which the native tests check.
    c.push_back({"broken UTF-16", false,
                 B("\xFF\xFE[\0S\0]\0\r\0\n\0A\0=\0\0\xD8x\0\r\0\n\0B\0=\0\x00\xDCv\0"),
                 {{'r', "S", "A", "DEF"}, {'r', "S", "B", "DEF"}, {'w', "S", "C", "1"}}});
    // Without a mark the platform reads the active code page, UTF-8; so do we
    // for a file that is UTF-8 throughout (one that is not is the legacy
    // code page's for us, which the native tests check).
    c.push_back({"UTF-8 without a mark", false,
                 B("[S]\r\nA=\xE2\x82\xAC\xC2\x81\xC2\x8D\xC2\xA0\xC3\xBF\r\n\xC2\x81\xC2\x8D=\xC2\x90\r\n[\xC3\x84rger]\r\n\xC3\xA9t\xC3\xA9=2\r\n"),
                 {{'r', "S", "A", "DEF"}, {'r', "S", "\xC2\x81\xC2\x8D", "DEF"}, {'r', "\xC3\x84rger", "\xC3\xA9t\xC3\xA9", "DEF"},
                  {'r', "\xC3\xA4rger", "\xC3\xA9t\xC3\xA9", "DEF"}, {'r', "\xC3\x84RGER", "\xC3\x89T\xC3\x89", "DEF"},
                  {'w', "S", "B", "\xC2\x81\xC2\x9D\xC3\xA9"}, {'w', "\xC3\x84rger", "\xC3\xA9t\xC3\xA9", "3"}}});
    c.push_back({"defaults", false, B("[S]\r\nE=\r\n"),
                 {{'r', "S", "A", "\"x\""}, {'r', "S", "A", "\"x\"  "}, {'r', "S", "A", "   "},
                  {'r', "S", "A", " "}, {'r', "S", "A", ""}, {'r', "S", "A", nullptr}, {'r', "S", "A", "a  "},
                  {'r', "S", "A", "'y'"}, {'r', "S", "A", "\"x"}, {'r', "S", "A", " \"x\" "},
                  {'r', "S", "A", "d\t"}, {'r', "S", "A", " \td \t "}, {'r', "N", "A", "\"n\" "},
                  {'r', "S", "E", "\"x\""}}});
    c.push_back({"values that look like structure", false, B("[S]\r\nA=[x]\r\n[x]=1\r\n[a=b\r\nB= ; c\r\n"),
                 {{'r', "S", "A", "DEF"}, {'r', "S", "[x]", "DEF"}, {'r', "x", "", "DEF"},
                  {'r', "S", "[a", "DEF"}, {'r', "S", "B", "DEF"}, {'w', "S", "C", "[T]"}, {'w', "S", "D", "=x"},
                  {'w', "S", ";c", "v"}, {'r', "T", "C", "DEF"}}});
    return c;
}

std::string SHOW(const std::string &s)
{
    std::string o;
    for (unsigned char ch : s) {
        char b[8];
        if (ch >= 32 && ch < 127 && ch != '\\') o += (char)ch;
        else { snprintf(b, sizeof b, "\\x%02X", ch); o += b; }
    }
    return o.size() > 120 ? o.substr(0, 120) + "...(" + std::to_string(s.size()) + ")" : o;
}

std::string SHOW(const char *s) { return s ? SHOW(std::string(s)) : "(null)"; }

bool WRITE_FILE(const std::string &path, const std::string &bytes)
{
    HANDLE h = CreateFileA(path.c_str(), GENERIC_WRITE, 0, NULL, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, NULL);
    if (h == INVALID_HANDLE_VALUE) return false;
    DWORD put = 0;
    BOOL ok = bytes.empty() || WriteFile(h, bytes.data(), (DWORD)bytes.size(), &put, NULL);
    CloseHandle(h);
    return ok && put == bytes.size();
}

bool READ_FILE(const std::string &path, std::string &bytes)
{
    bytes.clear();
    HANDLE h = CreateFileA(path.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, NULL, OPEN_EXISTING,
                           FILE_ATTRIBUTE_NORMAL, NULL);
    if (h == INVALID_HANDLE_VALUE) return false;
    char buf[65536];
    DWORD got;
    while (ReadFile(h, buf, sizeof buf, &got, NULL) && got) bytes.append(buf, got);
    CloseHandle(h);
    return true;
}

// The platform keeps files it has read in a cache; this empties it.
void FORGET(const std::string &path) { WritePrivateProfileStringA(NULL, NULL, NULL, path.c_str()); }

std::string PLATFORM_READ(const std::string &path, const OP &op)
{
    char buf[TEXT_LIMIT];
    memset(buf, 'Z', sizeof buf);
    DWORD n = GetPrivateProfileStringA(op.section, op.key, op.value, buf, sizeof buf, path.c_str());
    return std::string(buf, n);
}

std::string OUR_READ(const IniFile &ini, const OP &op)
{
    char buf[TEXT_LIMIT];
    memset(buf, 'Z', sizeof buf);
    int n = INI_READ(ini, op.section, op.key, op.value, buf, sizeof buf);
    EXPECT_EQ(buf[n], '\0');
    return std::string(buf, (size_t)n);
}

// ---- the form the platform writes a file in ------------------------------

bool BLANK(wchar_t c) { return c == ' ' || c == '\t' || c == '\v' || c == '\f' || c == 0x1A; }

std::wstring TRIMMED(std::wstring s)
{
    size_t a = 0, b = s.size();
    while (a < b && BLANK(s[a])) a++;
    while (b > a && BLANK(s[b - 1])) b--;
    return s.substr(a, b - a);
}

// Trimmed, cut at a NUL, and trimmed again: the platform writes a name cut
// at a NUL, which may leave blanks that its next read drops.
std::wstring NAME(const std::wstring &s) { return TRIMMED(TRIMMED(s).substr(0, TRIMMED(s).find(L'\0'))); }

std::wstring DECODE(const std::string &bytes, std::wstring &kind)
{
    auto units = [&](size_t from, bool be) {
        std::wstring w;
        for (size_t i = from; i < bytes.size(); i += 2) {
            unsigned a = (unsigned char)bytes[i], b = i + 1 < bytes.size() ? (unsigned char)bytes[i + 1] : 0;
            w += (wchar_t)(be ? (a << 8 | b) : (b << 8 | a));
        }
        return w;
    };
    auto wide = [&](UINT cp, size_t from) {
        std::string s = bytes.substr(from);
        if (s.empty()) return std::wstring();
        int n = MultiByteToWideChar(cp, 0, s.data(), (int)s.size(), NULL, 0);
        std::wstring w((size_t)n, L'\0');
        MultiByteToWideChar(cp, 0, s.data(), (int)s.size(), &w[0], n);
        return w;
    };
    // A file without a mark is UTF-8 too (the active code page); we mark it
    // once it holds more than ASCII, the platform does not.
    if (bytes.compare(0, 3, "\xEF\xBB\xBF") == 0) { kind = L"utf-8"; return wide(CP_UTF8, 3); }
    if (bytes.compare(0, 2, "\xFF\xFE") == 0) { kind = L"utf-16le"; return units(2, false); }
    if (bytes.compare(0, 2, "\xFE\xFF") == 0) { kind = L"utf-16be"; return units(2, true); }
    kind = L"utf-8";
    return wide(CP_UTF8, 0);
}

std::string NORMALISED(const std::string &bytes)
{
    std::wstring kind, text = DECODE(bytes, kind), out = L"(" + kind + L")\n";
    bool emptyKeySeen = false;
    size_t i = 0;
    while (i <= text.size()) {
        size_t e = text.find_first_of(L"\r\n", i);
        if (e == std::wstring::npos) e = text.size();
        std::wstring t = TRIMMED(text.substr(i, e - i)), line;
        i = e + 1;
        size_t close = t.rfind(L']'), eq = t.find(L'=');
        // The platform writes a header with an empty name as no header at all.
        // Of the lines with an empty key in a section only the first can be
        // read; the platform's rewrite drops some of the others.
        if (!t.empty() && t[0] == L'[' && close != std::wstring::npos) {
            line = NAME(t.substr(1, close - 1)).empty() ? L"" : L"[" + NAME(t.substr(1, close - 1)) + L"]";
            emptyKeySeen = false;
        } else if (eq != std::wstring::npos) {
            std::wstring key = NAME(t.substr(0, eq));
            line = key.empty() && emptyKeySeen ? L"" : key + L"=" + NAME(t.substr(eq + 1));
            emptyKeySeen = emptyKeySeen || key.empty();
        } else {
            line = NAME(t);
        }
        if (!line.empty()) out += line + L"\n";
    }
    std::string s;
    for (wchar_t c : out) {
        char b[12];
        if (c >= 32 && c < 127) s += (char)c;
        else if (c == L'\n') s += "\n";
        else { snprintf(b, sizeof b, "\\u%04X", (unsigned)c); s += b; }
    }
    return s;
}

// ---- the runs ------------------------------------------------------------

class IniDiffTest : public ::testing::Test {
protected:
    std::string dir;

    void SetUp() override
    {
        char tmp[MAX_PATH];
        GetTempPathA(sizeof tmp, tmp);
        dir = std::string(tmp) + "zelvan_ini_diff_" + std::to_string(GetCurrentProcessId()) + "\\";
        CreateDirectoryA(dir.c_str(), NULL);
    }
    void TearDown() override
    {
        WIN32_FIND_DATAA fd;
        HANDLE h = FindFirstFileA((dir + "*").c_str(), &fd);
        if (h != INVALID_HANDLE_VALUE) {
            do {
                if (!(fd.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)) DeleteFileA((dir + fd.cFileName).c_str());
            } while (FindNextFileA(h, &fd));
            FindClose(h);
        }
        RemoveDirectoryA(dir.c_str());
    }
};

void COMPARE_READS(const DIFF_CASE &c, const std::string &step, bool loaded, const std::vector<OP> &probes,
                   const IniFile &ours, const std::string &pPath, const std::string &oPath)
{
    FORGET(pPath);
    FORGET(oPath);
    IniFile theirs{};
    INI_LOAD(theirs, pPath.c_str());
    bool fromOurs = c.keepsLines && !loaded;
    for (const OP &p : probes) {
        std::string want = PLATFORM_READ(fromOurs ? oPath : pPath, p);
        std::string where = std::string(c.name) + ", " + step + ": read [" + SHOW(p.section) + "] " +
                            SHOW(p.key) + " default " + SHOW(p.value);
        EXPECT_EQ(SHOW(OUR_READ(ours, p)), SHOW(want)) << where << " (ours in memory)";
        if (fromOurs) continue;
        EXPECT_EQ(SHOW(PLATFORM_READ(oPath, p)), SHOW(want)) << where << " (the platform reading our file)";
        EXPECT_EQ(SHOW(OUR_READ(theirs, p)), SHOW(want)) << where << " (ours reading the platform's file)";
    }
}

TEST_F(IniDiffTest, ReadsWritesAndDeletesMatchThePlatform)
{
    ASSERT_EQ(GetACP(), (UINT)CP_UTF8) << "the texts of the cases are UTF-8, the program's code page";
    std::vector<DIFF_CASE> cases = CASES();
    for (size_t ci = 0; ci < cases.size(); ci++) {
        const DIFF_CASE &c = cases[ci];
        std::string pPath = dir + "p" + std::to_string(ci) + ".ini";
        std::string oPath = dir + "o" + std::to_string(ci) + ".ini";
        if (!c.missing) {
            ASSERT_TRUE(WRITE_FILE(pPath, c.bytes));
            ASSERT_TRUE(WRITE_FILE(oPath, c.bytes));
        }
        IniFile ours{};
        EXPECT_EQ(INI_LOAD(ours, oPath.c_str()), c.missing ? 0 : 1) << c.name;

        // Every read of the case, and a read of every key that is written or deleted.
        std::vector<OP> probes;
        for (const OP &op : c.ops) probes.push_back(op.kind == 'r' ? op : OP{'r', op.section, op.key, "?none?"});
        COMPARE_READS(c, "after loading", true, probes, ours, pPath, oPath);

        for (const OP &op : c.ops) {
            if (op.kind == 'r') continue;
            const char *value = op.kind == 'w' ? op.value : nullptr;
            std::string step = std::string(op.kind == 'w' && value ? "after writing [" : "after deleting [") +
                               SHOW(op.section) + "] " + SHOW(op.key) + (value ? " = " + SHOW(value) : "");
            EXPECT_TRUE(WritePrivateProfileStringA(op.section, op.key, value, pPath.c_str())) << c.name << ", " << step;
            if (op.kind == 'w') INI_WRITE(ours, op.section, op.key, value);
            else INI_DELETE(ours, op.section, op.key);
            EXPECT_EQ(INI_SAVE(ours, oPath.c_str()), 1) << c.name << ", " << step;
            std::string pBytes, oBytes;
            READ_FILE(pPath, pBytes);
            READ_FILE(oPath, oBytes);
            EXPECT_EQ(NORMALISED(oBytes), NORMALISED(pBytes)) << c.name << ", " << step;
            COMPARE_READS(c, step, false, probes, ours, pPath, oPath);
        }
    }
}

// Files put together at random from the pieces the cases above are made of,
// with random writes and deletes; the sequence is the same on every run.
TEST_F(IniDiffTest, RandomFilesMatchThePlatform)
{
    static const char *const PIECES[] = {
        "[S]", "[s]", " [ T ] ", "[S", "[]", "[x]y]", "A", "a", "B", "=", "==", "\"", "'", " ", "\t", "\v",
        "\r\n", "\r\n", "\r\n", "\n", "\r", ";", "x", "]", "[", "\xC3\xA9", "\xC3\x89", std::string(1, '\0').c_str(),
        "A=1", "B = two", "a=\"q\"", "\r\n[T]\r\n", "\r\n[S]\r\n",
    };
    static const char *const SECTIONS[] = {"S", "s", "T", " T", "x]y", "", "U", "\xC3\x89"};
    static const char *const KEYS[] = {"A", "a", "B", " A ", "x", ";", "\xC3\xA9", ""};
    static const char *const VALUES[] = {"1", "", " v ", "\"q\"", "'", "x=y", "\xC3\xA9\xC3\x89", "[S]", nullptr};
    uint32_t seed = 12345;
    auto next = [&](uint32_t n) {
        seed = seed * 1103515245u + 12345u;
        return (seed >> 8) % n;
    };
    std::vector<OP> probes;
    for (const char *sec : SECTIONS)
        for (const char *key : KEYS) probes.push_back({'r', sec, key, "DEF"});
    for (int round = 0; round < 150; round++) {
        std::string bytes;
        int pieces = 1 + (int)next(30);
        for (int i = 0; i < pieces; i++) {
            uint32_t k = next(sizeof PIECES / sizeof *PIECES);
            bytes += k == 27 ? std::string(1, '\0') : std::string(PIECES[k]);
        }
        // Every third file is UTF-8 and every third UTF-16 with its BOM.
        if (round % 3) {
            std::wstring w = ANSI_WIDE(bytes);
            std::string utf8;
            if (!w.empty()) {
                utf8.resize((size_t)WideCharToMultiByte(CP_UTF8, 0, w.data(), (int)w.size(), NULL, 0, NULL, NULL));
                WideCharToMultiByte(CP_UTF8, 0, w.data(), (int)w.size(), &utf8[0], (int)utf8.size(), NULL, NULL);
            }
            bytes = round % 3 == 1 ? UTF8_FILE(utf8) : UTF16_FILE(utf8, false);
        }
        std::string pPath = dir + "rand_p" + std::to_string(round) + ".ini";
        std::string oPath = dir + "rand_o" + std::to_string(round) + ".ini";
        ASSERT_TRUE(WRITE_FILE(pPath, bytes));
        ASSERT_TRUE(WRITE_FILE(oPath, bytes));
        IniFile ours{};
        INI_LOAD(ours, oPath.c_str());
        // The platform's rewrite changes the meaning of lines cut at a NUL and
        // drops headers with empty names; we keep them.
        bool keeps = bytes.find('\0') != std::string::npos;
        IniFile probe{};
        INI_PARSE(probe, bytes);
        for (size_t si = 1; si < probe.sections.size(); si++)
            if (probe.sections[si].name.empty()) keeps = true;
        DIFF_CASE c{"random file", false, bytes, {}, keeps};
        std::string name = "random file " + SHOW(bytes);
        c.name = name.c_str();
        COMPARE_READS(c, "after loading", true, probes, ours, pPath, oPath);
        // A platform delete also reaches the sections that a section of the
        // same name hides (reads never see them); ours stays with the one it reads.
        bool hiddenSections = probe.sectionIndex.size() < probe.sections.size();
        bool textsDiffer = keeps;
        for (int w = 0; w < 3; w++) {
            const char *sec = SECTIONS[next(sizeof SECTIONS / sizeof *SECTIONS)];
            const char *key = KEYS[next(sizeof KEYS / sizeof *KEYS)];
            const char *value = VALUES[next(sizeof VALUES / sizeof *VALUES)];
            // The platform's delete, unlike its read and write, does not trim the names.
            if (!value && (sec[0] == ' ' || key[0] == ' ')) continue;
            if (!value && hiddenSections) textsDiffer = true;
            std::string step = "after writing [" + SHOW(sec) + "] " + SHOW(key) + " = " + SHOW(value);
            WritePrivateProfileStringA(sec, key, value, pPath.c_str());
            INI_WRITE(ours, sec, key, value);
            EXPECT_EQ(INI_SAVE(ours, oPath.c_str()), 1) << name << ", " << step;
            std::string pBytes, oBytes;
            READ_FILE(pPath, pBytes);
            READ_FILE(oPath, oBytes);
            if (!textsDiffer) {
                EXPECT_EQ(NORMALISED(oBytes), NORMALISED(pBytes)) << name << ", " << step;
            }
            COMPARE_READS(c, step, false, probes, ours, pPath, oPath);
        }
    }
}

// The collection store reads, deletes and rewrites long runs of file keys.
TEST_F(IniDiffTest, ARunOfFileKeysMatchesThePlatform)
{
    std::string pPath = dir + "run_p.ini", oPath = dir + "run_o.ini";
    std::string text = "[Collection 1]\r\nzvName=x\r\n\r\n[Collection 2]\r\nzvName=y\r\n";
    ASSERT_TRUE(WRITE_FILE(pPath, text));
    ASSERT_TRUE(WRITE_FILE(oPath, text));
    IniFile ours{};
    INI_LOAD(ours, oPath.c_str());
    std::vector<std::string> keys;
    for (int k = 1; k <= 150; k++) keys.push_back("F" + std::to_string(k));
    for (int round = 0; round < 3; round++) {
        for (size_t k = 0; k < keys.size(); k++) {
            if ((k + round) % 3 == 0) {
                WritePrivateProfileStringA("Collection 1", keys[k].c_str(), NULL, pPath.c_str());
                INI_DELETE(ours, "Collection 1", keys[k].c_str());
            } else {
                std::string v = "C:\\r" + std::to_string(round) + "\\" + keys[k];
                WritePrivateProfileStringA("Collection 1", keys[k].c_str(), v.c_str(), pPath.c_str());
                INI_WRITE(ours, "Collection 1", keys[k].c_str(), v.c_str());
            }
        }
        ASSERT_EQ(INI_SAVE(ours, oPath.c_str()), 1);
        std::string pBytes, oBytes;
        READ_FILE(pPath, pBytes);
        READ_FILE(oPath, oBytes);
        EXPECT_EQ(NORMALISED(oBytes), NORMALISED(pBytes)) << "round " << round;
        FORGET(oPath);
        for (const std::string &k : keys) {
            OP op{'r', "Collection 1", k.c_str(), "gone"};
            std::string want = PLATFORM_READ(pPath, op);
            EXPECT_EQ(OUR_READ(ours, op), want) << k << " round " << round;
            EXPECT_EQ(PLATFORM_READ(oPath, op), want) << k << " round " << round;
        }
    }
}

// ---- saves that fail ------------------------------------------------------

bool EXISTS(const std::string &path) { return GetFileAttributesA(path.c_str()) != INVALID_FILE_ATTRIBUTES; }

TEST_F(IniDiffTest, SaveReplacesTheFileAndLeavesNoTemporary)
{
    std::string path = dir + "zelvan.ini";
    ASSERT_TRUE(WRITE_FILE(path, "[S]\r\nA=1\r\n"));
    ASSERT_TRUE(WRITE_FILE(INI_TEMP_PATH(path.c_str()), "stale"));
    SetFileAttributesA(INI_TEMP_PATH(path.c_str()).c_str(), FILE_ATTRIBUTE_READONLY);
    IniFile ini{};
    ASSERT_EQ(INI_LOAD(ini, path.c_str()), 1);
    INI_WRITE(ini, "S", "B", "2");
    EXPECT_EQ(INI_SAVE(ini, path.c_str()), 1);
    std::string bytes;
    READ_FILE(path, bytes);
    EXPECT_EQ(bytes, "[S]\r\nA=1\r\nB=2\r\n");
    EXPECT_FALSE(EXISTS(INI_TEMP_PATH(path.c_str())));
}

TEST_F(IniDiffTest, SaveIntoAMissingFolderFails)
{
    std::string path = dir + "missing\\zelvan.ini";
    IniFile ini{};
    INI_WRITE(ini, "S", "A", "1");
    EXPECT_EQ(INI_SAVE(ini, path.c_str()), 0);
    EXPECT_FALSE(EXISTS(path));
    EXPECT_FALSE(EXISTS(INI_TEMP_PATH(path.c_str())));
}

// Windows refuses to replace a read-only file; Wine, even for an ordinary
// user, does not, so the engine refuses itself. Hidden and system marks
// survive a save.
TEST_F(IniDiffTest, SaveOverAReadOnlyFileFailsAndKeepsIt)
{
    std::string path = dir + "zelvan.ini";
    const std::string old = "; old\r\n[S]\r\nA = 1\r\n";
    ASSERT_TRUE(WRITE_FILE(path, old));
    SetFileAttributesA(path.c_str(), FILE_ATTRIBUTE_READONLY | FILE_ATTRIBUTE_HIDDEN);
    IniFile ini{};
    INI_LOAD(ini, path.c_str());
    INI_WRITE(ini, "S", "A", "2");
    EXPECT_EQ(INI_SAVE(ini, path.c_str()), 0);
    std::string bytes;
    READ_FILE(path, bytes);
    EXPECT_EQ(bytes, old);
    EXPECT_FALSE(EXISTS(INI_TEMP_PATH(path.c_str())));

    SetFileAttributesA(path.c_str(), FILE_ATTRIBUTE_HIDDEN);
    EXPECT_EQ(INI_SAVE(ini, path.c_str()), 1);
    READ_FILE(path, bytes);
    EXPECT_NE(bytes, old);
    EXPECT_TRUE(GetFileAttributesA(path.c_str()) & FILE_ATTRIBUTE_HIDDEN);
    SetFileAttributesA(path.c_str(), FILE_ATTRIBUTE_NORMAL);
}

// Another program holding the file open without delete sharing: the move
// fails, as does the platform's own write.
TEST_F(IniDiffTest, SaveWhileTheFileIsHeldOpenFailsAndKeepsIt)
{
    std::string path = dir + "zelvan.ini", theirs = dir + "theirs.ini";
    const std::string old = "; old\r\n[S]\r\nA = 1\r\n";
    ASSERT_TRUE(WRITE_FILE(path, old));
    ASSERT_TRUE(WRITE_FILE(theirs, old));
    HANDLE held = CreateFileA(path.c_str(), GENERIC_READ, FILE_SHARE_READ, NULL, OPEN_EXISTING, 0, NULL);
    HANDLE heldToo = CreateFileA(theirs.c_str(), GENERIC_READ, FILE_SHARE_READ, NULL, OPEN_EXISTING, 0, NULL);
    ASSERT_NE(held, INVALID_HANDLE_VALUE);
    IniFile ini{};
    INI_LOAD(ini, path.c_str());
    INI_WRITE(ini, "S", "A", "2");
    EXPECT_EQ(INI_SAVE(ini, path.c_str()), 0);
    EXPECT_FALSE(WritePrivateProfileStringA("S", "A", "2", theirs.c_str()));
    CloseHandle(held);
    CloseHandle(heldToo);
    std::string bytes;
    READ_FILE(path, bytes);
    EXPECT_EQ(bytes, old);
    EXPECT_FALSE(EXISTS(INI_TEMP_PATH(path.c_str())));
}

// ---- two processes saving at once, without the lock ----------------------

// The lock keeps apart saves of copies on one machine only: copies on two
// machines sharing the folder meet in the write step itself, each with a
// temporary file of its own process.
const char SAVER_FILE[] = "ZELVAN_INI_SAVER_FILE", SAVER_WHICH[] = "ZELVAN_INI_SAVER_WHICH";
enum { SAVES_EACH = 100 };

// Each process's whole text: same size, so only the bytes tell them apart.
std::string SAVER_TEXT(char which) { return "[S]\r\nA=" + std::string(200000, which) + "\r\n"; }

// A copy of this program started by TwoProcessesSavingAtOnceLeaveOneWholeText
// saves its text over and over through the write step; after each save that
// succeeds the file must hold one of the two texts whole. Its exit code:
// failed saves, plus 1000 for each read of neither text.
int SAVE_FOR_PARENT()
{
    char file[MAX_PATH] = "", which[4] = "";
    if (!GetEnvironmentVariableA(SAVER_FILE, file, sizeof file) || !GetEnvironmentVariableA(SAVER_WHICH, which, sizeof which))
        return 0;
    const std::string mine = SAVER_TEXT(which[0]), other = SAVER_TEXT(which[0] == 'a' ? 'b' : 'a');
    UINT failed = 0, mixed = 0;
    for (int i = 0; i < SAVES_EACH; i++) {
        if (!SAVE_WHOLE_FILE(file, mine)) {
            failed++;
            continue;
        }
        std::string now;
        if (LOAD_WHOLE_FILE(file, now, nullptr) != READ_OK || (now != mine && now != other)) mixed++;
    }
    ExitProcess(failed + 1000 * mixed);
}
[[maybe_unused]] const int g_saverChild = SAVE_FOR_PARENT();

TEST_F(IniDiffTest, TwoProcessesSavingAtOnceLeaveOneWholeText)
{
    std::string path = dir + "zelvan.ini";
    SetEnvironmentVariableA(SAVER_FILE, path.c_str());
    PROCESS_INFORMATION savers[2] = {};
    for (int k = 0; k < 2; k++) {
        SetEnvironmentVariableA(SAVER_WHICH, k ? "b" : "a");
        // Started held, so that both begin together.
        ASSERT_TRUE(START_SELF(savers[k], CREATE_SUSPENDED));
    }
    SetEnvironmentVariableA(SAVER_FILE, nullptr);
    SetEnvironmentVariableA(SAVER_WHICH, nullptr);
    for (PROCESS_INFORMATION &p : savers) ResumeThread(p.hThread);
    for (PROCESS_INFORMATION &p : savers) {
        EXPECT_EQ(WaitForSingleObject(p.hProcess, 120000), WAIT_OBJECT_0);
        DWORD code = 1;
        GetExitCodeProcess(p.hProcess, &code);
        EXPECT_EQ(code, 0u) << code % 1000 << " of " << SAVES_EACH << " saves failed; " << code / 1000
                            << " saves left neither text whole";
        CloseHandle(p.hThread);
        CloseHandle(p.hProcess);
    }
    std::string bytes;
    READ_FILE(path, bytes);
    EXPECT_TRUE(bytes == SAVER_TEXT('a') || bytes == SAVER_TEXT('b')) << bytes.size() << " bytes";
    // No temporary is left beside the file.
    WIN32_FIND_DATAA fd;
    HANDLE h = FindFirstFileA((dir + "zelvan.ini*").c_str(), &fd);
    ASSERT_NE(h, INVALID_HANDLE_VALUE);
    std::vector<std::string> names;
    do names.push_back(fd.cFileName);
    while (FindNextFileA(h, &fd));
    FindClose(h);
    EXPECT_EQ(names, std::vector<std::string>{"zelvan.ini"});
}

TEST_F(IniDiffTest, SaveOverAFolderFails)
{
    std::string path = dir + "zelvan.ini";
    ASSERT_TRUE(CreateDirectoryA(path.c_str(), NULL));
    IniFile ini{};
    INI_WRITE(ini, "S", "A", "1");
    EXPECT_EQ(INI_SAVE(ini, path.c_str()), 0);
    EXPECT_FALSE(EXISTS(INI_TEMP_PATH(path.c_str())));
    EXPECT_EQ(INI_LOAD(ini, path.c_str()), 0);
    RemoveDirectoryA(path.c_str());
}

}  // namespace
