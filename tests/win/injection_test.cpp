// A collection name (or a file path) holding CR, LF or NUL must never add a
// key or a section to the settings file: it is pasted, set or typed into the
// name box, saved, and the file is then read back by the platform's own
// profile functions and searched for the text behind the line break.
#include "harness.h"
#include "filelist.h"
#include <gtest/gtest.h>
#include <cctype>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

namespace {

template <size_t N> std::string B(const char (&s)[N]) { return std::string(s, N - 1); }

enum HOW { PASTE, SET_TEXT, TYPED, ROW_PATH_TEXT };
enum ENCODING { ANSI, UTF8_MARK, UTF16_MARK };

struct INJECTION {
    const char *what;
    HOW how;
    std::string text;       // bytes handed to the control (or the row's folder)
    ENCODING encoding;      // of the settings file the name is saved into
    std::string held;       // what the name box then holds
    std::string written;    // the zvName (or F1) value the file then holds
    std::string listed;     // the list entry after the next start
};

const std::string CRLF_ATTACK = "evil\r\n[Collection 9]\r\nzvName=pwned";

const INJECTION CASES[] = {
    // Wine's single-line edit keeps a pasted text up to its first LF or CR LF;
    // a lone CR stays in it.
    {"paste CR LF", PASTE, CRLF_ATTACK, ANSI, "evil", "evil", "evil"},
    {"paste LF", PASTE, "a\nF1=C:\\x", ANSI, "a", "a", "a"},
    {"paste CR", PASTE, "a\rzvDate=1999 1 1", ANSI, "a\rzvDate=1999 1 1", "a", "a"},
    {"paste NUL", PASTE, B("abc\0\r\n[Collection 9]\r\nzvName=pwned"), ANSI, "abc", "abc", "abc"},
    {"paste line break first", PASTE, "\r\n[Collection 9]\r\nzvName=pwned", ANSI, "", "", "Collection 1"},
    // WM_SETTEXT keeps every character; the save ends the value at the break.
    {"set CR LF", SET_TEXT, CRLF_ATTACK, ANSI, CRLF_ATTACK, "evil", "evil"},
    {"set LF", SET_TEXT, "a\nF1=C:\\x", ANSI, "a\nF1=C:\\x", "a", "a"},
    {"set CR", SET_TEXT, "a\rzvDate=1999 1 1", ANSI, "a\rzvDate=1999 1 1", "a", "a"},
    {"set LF CR", SET_TEXT, "a\n\r[Collection 9]", ANSI, "a\n\r[Collection 9]", "a", "a"},
    {"set NUL inside a buffer", SET_TEXT, B("abc\0\r\n[Collection 9]\r\nzvName=pwned"), ANSI, "abc", "abc", "abc"},
    {"set blanks then CR LF", SET_TEXT, "  \r\n[Collection 9]", ANSI, "  \r\n[Collection 9]", "", "Collection 1"},
    {"set a header as the name", SET_TEXT, "[Collection 9]", ANSI, "[Collection 9]", "[Collection 9]", "[Collection 9]"},
    {"set CR LF, UTF-8 file", SET_TEXT, CRLF_ATTACK, UTF8_MARK, CRLF_ATTACK, "evil", "evil"},
    {"set CR LF, UTF-16 file", SET_TEXT, CRLF_ATTACK, UTF16_MARK, CRLF_ATTACK, "evil", "evil"},
    {"paste CR LF, UTF-16 file", PASTE, CRLF_ATTACK, UTF16_MARK, "evil", "evil", "evil"},
    // Typed control characters: the edit takes none of CR, LF and NUL.
    {"typed CR LF", TYPED, "ev\r\nil", ANSI, "evil", "evil", "evil"},
    {"typed NUL", TYPED, B("ev\0il"), ANSI, "evil", "evil", "evil"},
    // A row whose folder holds a line break (the disk gives no such name;
    // it is put into the list directly): F1 ends at the break.
    {"file path with CR LF", ROW_PATH_TEXT, "C:\\a\r\n[Collection 9]\r\nzvName=pwned\\", ANSI, "row", "C:\\a", "row"},
    {"file path with CR LF, UTF-16 file", ROW_PATH_TEXT, "C:\\a\r\n[Collection 9]\r\nzvName=pwned\\", UTF16_MARK, "row", "C:\\a", "row"},
};

std::string UTF16LE(const std::string &ascii)
{
    std::string out;
    for (char c : ascii) {
        out += c;
        out += '\0';
    }
    return out;
}

std::string IN_ENCODING(const std::string &ascii, ENCODING e)
{
    if (e == UTF8_MARK) return "\xEF\xBB\xBF" + ascii;
    if (e == UTF16_MARK) return "\xFF\xFE" + UTF16LE(ascii);
    return ascii;
}

// The file's text with UTF-16 units narrowed (everything here is ASCII).
std::string AS_ASCII(const std::string &bytes)
{
    if (bytes.compare(0, 2, "\xFF\xFE") != 0) return bytes.compare(0, 3, "\xEF\xBB\xBF") == 0 ? bytes.substr(3) : bytes;
    std::string out;
    for (size_t i = 2; i + 1 < bytes.size(); i += 2) out += bytes[i + 1] == 0 ? bytes[i] : '?';
    return out;
}

std::string SHOWN(const std::string &s)
{
    std::string out;
    for (unsigned char c : s) {
        char hex[8];
        snprintf(hex, sizeof hex, "\\x%02X", c);
        out += c == '\r' ? "\\r" : c == '\n' ? "\\n" : c >= 32 && c < 127 ? std::string(1, (char)c) : std::string(hex);
    }
    return "\"" + out + "\"";
}

std::string WHOLE_TEXT(HWND w)
{
    std::vector<char> buf((size_t)GetWindowTextLengthA(w) + 1, 0);
    GetWindowTextA(w, buf.data(), (int)buf.size());
    return buf.data();
}

void PUT_ON_CLIPBOARD(const std::string &bytes)
{
    HGLOBAL mem = GlobalAlloc(GMEM_MOVEABLE, bytes.size() + 1);
    ASSERT_NE(mem, nullptr);
    char *p = (char *)GlobalLock(mem);
    memcpy(p, bytes.data(), bytes.size());
    p[bytes.size()] = 0;
    GlobalUnlock(mem);
    ASSERT_TRUE(OpenClipboard(g_hDlg));
    EmptyClipboard();
    EXPECT_NE(SetClipboardData(CF_TEXT, mem), nullptr);
    CloseClipboard();
}

void INJECT(const INJECTION &c)
{
    HWND name = ITEM(IDC_NAME);
    switch (c.how) {
    case PASTE:
        PUT_ON_CLIPBOARD(c.text);
        SetFocus(name);
        SendMessageA(name, EM_SETSEL, 0, -1);
        SendMessageA(name, WM_PASTE, 0, 0);
        break;
    case SET_TEXT:
        // The buffer goes in whole; a NUL in it ends the text for the edit.
        SendMessageA(name, WM_SETTEXT, 0, (LPARAM)c.text.c_str());
        break;
    case TYPED:
        SendMessageA(name, EM_SETSEL, 0, -1);
        TYPE_TEXT(IDC_NAME, c.text);
        break;
    case ROW_PATH_TEXT:
        ASSERT_TRUE(APPEND_FILE_ROW(MAKE_FILE_ROW("x.txt", c.text, 1, "", "")));
        REFRESH_FILE_LIST(LVSICF_NOINVALIDATEALL);
        SendMessageA(name, EM_SETSEL, 0, -1);
        TYPE_TEXT(IDC_NAME, "row");
        break;
    }
    PUMP();
}

// Section names and the keys of one section as the platform reads the file.
std::vector<std::string> PLATFORM_SECTIONS(const std::string &path)
{
    std::vector<char> buf(65536, 0);
    DWORD n = GetPrivateProfileSectionNamesA(buf.data(), (DWORD)buf.size(), path.c_str());
    std::vector<std::string> names;
    for (DWORD i = 0; i < n; i += (DWORD)strlen(&buf[i]) + 1) names.push_back(&buf[i]);
    return names;
}

std::vector<std::string> PLATFORM_KEYS(const std::string &path, const char *section)
{
    std::vector<char> buf(65536, 0);
    DWORD n = GetPrivateProfileSectionA(section, buf.data(), (DWORD)buf.size(), path.c_str());
    std::vector<std::string> keys;
    for (DWORD i = 0; i < n; i += (DWORD)strlen(&buf[i]) + 1) {
        std::string line = &buf[i];
        keys.push_back(line.substr(0, line.find('=')));
    }
    return keys;
}

std::string PLATFORM_VALUE(const std::string &path, const char *section, const char *key)
{
    char buf[260] = "";
    DWORD n = GetPrivateProfileStringA(section, key, "(none)", buf, sizeof buf, path.c_str());
    return std::string(buf, n);
}

class NameInjection : public ::testing::TestWithParam<INJECTION> {
protected:
    void TearDown() override { CLOSE_MAIN_WINDOW(); }
};

TEST_P(NameInjection, NeverAddsAKeyOrASection)
{
    const INJECTION &c = GetParam();
    std::string folder = NEW_TEST_FOLDER(), ini = folder + "zelvan.ini";
    WRITE_BYTES(folder + "a.txt", "a");
    std::string other = "[Collection 2]\r\nzvName=two\r\nF1=" + folder + "a.txt\r\n";
    WRITE_BYTES(ini, IN_ENCODING(other, c.encoding));
    START_MAIN_WINDOW(folder);
    SELECT_SLOT(0);
    INJECT(c);
    std::string held = WHOLE_TEXT(ITEM(IDC_NAME));
    EXPECT_EQ(SHOWN(held), SHOWN(c.held)) << "what the name box holds";
    ASSERT_NE(g_changesPending, 0) << "the edit did not count as a change";
    CLICK(IDC_SAVE);
    EXPECT_EQ(g_changesPending, 0);
    EXPECT_TRUE(g_boxesSeen.empty()) << g_boxesSeen[0].text;
    // This run's list shows the name as the box held it, line breaks and all.
    EXPECT_EQ(SHOWN(SLOT_ENTRY(0)), SHOWN(held.substr(0, 259)));

    std::string saved = READ_BYTES(ini), text = AS_ASCII(saved);
    std::string copy = folder + "platform_copy.ini";
    WRITE_BYTES(copy, saved);
    EXPECT_EQ(PLATFORM_SECTIONS(copy), (std::vector<std::string>{"Collection 2", "Collection 1"})) << SHOWN(text);
    std::vector<std::string> keys = {"zvName", "zvDate", "zvTime", "zvSetC"};
    if (c.how == ROW_PATH_TEXT) keys.push_back("F1");
    EXPECT_EQ(PLATFORM_KEYS(copy, "Collection 1"), keys) << SHOWN(text);
    EXPECT_EQ(PLATFORM_KEYS(copy, "Collection 2"), (std::vector<std::string>{"zvName", "F1"})) << SHOWN(text);
    const char *key = c.how == ROW_PATH_TEXT ? "F1" : "zvName";
    std::string value = PLATFORM_VALUE(copy, "Collection 1", key);
    EXPECT_EQ(SHOWN(value), SHOWN(c.written)) << SHOWN(text);

    // Nothing behind the first line break or NUL reaches the file, and the
    // other collection's lines are there as they were.
    size_t cut = c.text.find_first_of(B("\r\n\0"));
    std::string tail = cut == std::string::npos ? std::string() : c.text.substr(cut);
    while (!tail.empty() && (tail[0] == '\r' || tail[0] == '\n' || tail[0] == '\0')) tail.erase(0, 1);
    if (c.how != TYPED && !tail.empty()) {
        EXPECT_EQ(text.find(tail.substr(0, tail.find_first_of("\r\n"))), std::string::npos) << SHOWN(text);
    }
    EXPECT_EQ(text.rfind(other, 0), 0u) << SHOWN(text);
    EXPECT_EQ(text.find("pwned"), std::string::npos) << SHOWN(text);

    // The next start lists what the file holds.
    CLOSE_MAIN_WINDOW();
    START_MAIN_WINDOW(folder);
    EXPECT_EQ(SHOWN(SLOT_ENTRY(0)), SHOWN(c.listed));
    EXPECT_EQ(SLOT_ENTRY(1), "two");
    EXPECT_EQ(SLOT_ENTRY(8), "Collection 9");
    std::printf("[ outcome  ] %s: the box held %s, the list showed it so until the next start, the file got %s=%s, "
                "the next start lists %s\n",
                c.what, SHOWN(held).c_str(), key, SHOWN(value).c_str(), SHOWN(SLOT_ENTRY(0)).c_str());
}

void PrintTo(const INJECTION &c, std::ostream *os) { *os << c.what; }

std::string CASE_NAME(const ::testing::TestParamInfo<INJECTION> &info)
{
    std::string s = info.param.what;
    for (char &ch : s)
        if (!isalnum((unsigned char)ch)) ch = '_';
    return s;
}

INSTANTIATE_TEST_SUITE_P(Names, NameInjection, ::testing::ValuesIn(CASES), CASE_NAME);

} // namespace
