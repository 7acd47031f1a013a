// Names the program's code page cannot hold, on a system that does not give
// the program UTF-8: there the ANSI calls hand back "?" for each character
// they cannot carry, and "?" is a wildcard. Such a name is never used as
// it is and never stored: the file is reached by its short (8.3) name when
// it has one the code page holds, else it is refused with a message.
#include "ui.h"
#include "codepage.h"
#include "collection.h"
#include "filelist.h"
#include "listtext.h"
#include "winhelp_win.h"
#include <vector>

namespace {

// The text in the program's code page; lossy tells whether it lost a character.
std::string PROGRAM_TEXT(const std::wstring &w, bool &lossy) { return NARROW_TEXT(CP_ACP, w, &lossy); }

// The path with its last part, or the whole path where its folder too is
// lost, in short form, when the code page holds it.
std::string SHORT_PATH(const std::wstring &path)
{
    size_t slash = path.rfind(L'\\');
    bool folderLost = false;
    std::string folder = PROGRAM_TEXT(path.substr(0, slash + 1), folderLost);
    if (slash != std::wstring::npos && !folderLost) {
        WIN32_FIND_DATAW d;
        HANDLE h = FindFirstFileW(path.c_str(), &d);
        if (h == INVALID_HANDLE_VALUE) return std::string();
        FindClose(h);
        bool lossy = false;
        std::string shortName = PROGRAM_TEXT(d.cAlternateFileName, lossy);
        return shortName.empty() || lossy ? std::string() : folder + shortName;
    }
    std::vector<wchar_t> buf(32768);
    DWORD n = GetShortPathNameW(path.c_str(), buf.data(), (DWORD)buf.size());
    if (n == 0 || n >= buf.size()) return std::string();
    bool lossy = false;
    std::string s = PROGRAM_TEXT(std::wstring(buf.data(), n), lossy);
    return lossy ? std::string() : s;
}

} // namespace

void RESOLVE_LOST_PATHS(SlotRecord &rec, std::vector<std::wstring> &refused)
{
    size_t kept = 0;
    for (size_t i = 0; i < rec.folders.size(); i++) {
        std::string lost = i < rec.lostPaths.size() ? rec.lostPaths[i] : std::string();
        if (!lost.empty()) {
            std::string path = SHORT_PATH(WIDE_TEXT(CP_UTF8, lost));
            if (!SPLIT_AT_LAST_BACKSLASH(path, rec.folders[i], rec.names[i])) {
                refused.push_back(WIDE_TEXT(CP_UTF8, lost));
                continue;
            }
        }
        rec.folders[kept] = rec.folders[i];
        rec.names[kept] = rec.names[i];
        kept++;
    }
    rec.folders.resize(kept);
    rec.names.resize(kept);
    rec.lostPaths.assign(kept, std::string());
}

bool NAME_WAS_LOST(const std::string &name)
{
    // No file name holds "?" or "*": from the system, they are lost characters.
    return !PROGRAM_TEXT_IS_UTF8() && name.find_first_of("?*") != std::string::npos;
}

std::string SHORT_NAME_OF_LOST(const std::string &folder, const std::string &lostName, std::wstring &shown)
{
    shown = WIDE_TEXT(CP_ACP, folder + lostName);
    if (NAME_WAS_LOST(folder)) return std::string();
    WIN32_FIND_DATAW d;
    HANDLE h = FindFirstFileW((WIDE_TEXT(CP_ACP, folder) + L"*").c_str(), &d);
    if (h == INVALID_HANDLE_VALUE) return std::string();
    int matches = 0;
    std::string shortName;
    do {
        bool lossy = false;
        if (PROGRAM_TEXT(d.cFileName, lossy) != lostName || !lossy) continue;
        matches++;
        shown = WIDE_TEXT(CP_ACP, folder) + d.cFileName;
        bool shortLossy = false;
        shortName = d.cAlternateFileName[0] ? PROGRAM_TEXT(d.cAlternateFileName, shortLossy) : std::string();
        if (shortLossy) shortName.clear();
    } while (FindNextFileW(h, &d));
    FindClose(h);
    // Two names that read alike cannot be told apart.
    return matches == 1 ? shortName : std::string();
}

void REPORT_LOST_NAMES(const std::vector<std::wstring> &names)
{
    if (names.empty()) return;
    std::wstring text = L"These files were left out: their names hold characters this system's code page cannot "
                        L"show, and they have no short name that it can:";
    std::vector<std::string> lines;
    for (const std::wstring &name : names) lines.push_back(NARROW_TEXT(CP_UTF8, name));
    text += WIDE_TEXT(CP_UTF8, LISTED_LINES(lines));
    MessageBoxW(g_hDlg, text.c_str(), WIDE_TEXT(CP_ACP, MESSAGE_TITLE).c_str(), MB_OK | MB_ICONEXCLAMATION);
}

bool KEEP_FINDABLE_NAMES(std::vector<std::string> &fields, std::vector<std::wstring> &refused)
{
    if (fields.empty() || PROGRAM_TEXT_IS_UTF8()) return !fields.empty();
    std::wstring shown;
    if (fields.size() == 1) {
        std::string folder, name;
        if (!SPLIT_AT_LAST_BACKSLASH(fields[0], folder, name) || !NAME_WAS_LOST(fields[0])) return true;
        std::string shortName = SHORT_NAME_OF_LOST(folder, name, shown);
        if (shortName.empty()) {
            refused.push_back(shown);
            return false;
        }
        fields[0] = folder + shortName;
        return true;
    }
    std::string folder = fields[0];
    if (folder.empty() || folder.back() != '\\') folder += '\\';
    size_t kept = 1;
    for (size_t k = 1; k < fields.size(); k++) {
        std::string name = fields[k];
        if (NAME_WAS_LOST(folder + name)) {
            name = SHORT_NAME_OF_LOST(folder, name, shown);
            if (name.empty()) {
                refused.push_back(shown);
                continue;
            }
        }
        fields[kept++] = name;
    }
    fields.resize(kept);
    return kept > 1;
}
