// The collection records of the settings file, file side.
#include "collection.h"
#include "filelist.h"

#include <string_view>
#include "numtext.h"
#include "codepage.h"
#include "utf8.h"

static std::string_view BLANKS_TRIMMED(std::string_view s)
{
    size_t first = s.find_first_not_of(' ');
    if (first == std::string_view::npos)
        return std::string_view();
    size_t last = s.find_last_not_of(' ');
    return s.substr(first, last - first + 1);
}

std::string TRIM_BLANKS(const std::string &s)
{
    return std::string(BLANKS_TRIMMED(s));
}

std::string SECTION_NAME(int32_t entry)
{
    int64_t slot = (int64_t)(entry < 0 ? 0 : entry) + 1;
    return "Collection " + PLAIN_FORM(slot);
}

// A read as the profile functions give it: the value, or the default when the
// key is missing, cut to 259 characters; an empty result means "no characters".
static std::string READ_VALUE(const IniFile &ini, const std::string &section, const char *key,
                              const char *def)
{
    char buf[TEXT_BYTES];
    int n = INI_READ(ini, section.c_str(), key, def, buf, sizeof buf);
    if (n <= 0)
        return std::string();
    return std::string(buf, (size_t)n);
}

// Read 100,000 times for a large collection: the digits as PLAIN_FORM
// writes them for any number of keys a file can hold, without its rules
// for more than 15 digits.
static std::string FILE_KEY(int64_t k)
{
    return "F" + std::to_string(k);
}

std::string SLOT_LABEL(const IniFile &ini, int slot)
{
    std::string section = "Collection" + BLANK_LED_FORM(slot, 15);
    std::string name = READ_VALUE(ini, section, "zvName", "");
    // The emptiness test is made before trimming: a name of blanks only is listed empty.
    if (!name.empty())
        return TRIM_BLANKS(name);
    return section;
}

std::string SLOT_LABEL_UTF8(const IniFile &ini, int slot)
{
    std::string section = "Collection" + BLANK_LED_FORM(slot, 15);
    std::string name = INI_VALUE_UTF8(ini, section.c_str(), "zvName");
    // Cut where a read cuts it, so that it names what the list shows.
    name.resize(CUT_LENGTH(name, TEXT_LIMIT - 1, true));
    if (!name.empty())
        return TRIM_BLANKS(name);
    return section;
}

std::string DATE_TEXT(const StampTime &t)
{
    return PLAIN_FORM(t.year) + BLANK_LED_FORM(t.month, 7) + BLANK_LED_FORM(t.day, 7);
}

std::string TIME_TEXT(const StampTime &t)
{
    return PLAIN_FORM(t.hour) + BLANK_LED_FORM(t.minute, 7) + BLANK_LED_FORM(t.second, 7) +
           BLANK_LED_FORM(t.milliseconds, 7);
}

// Field n (from 1) of a value split at single blanks; missing fields are empty.
static std::string_view BLANK_FIELD(std::string_view text, int n)
{
    size_t start = 0;
    for (int k = 1; k < n; k++) {
        size_t blank = text.find(' ', start);
        if (blank == std::string_view::npos)
            return std::string_view();
        start = blank + 1;
    }
    size_t end = text.find(' ', start);
    if (end == std::string_view::npos)
        end = text.size();
    return text.substr(start, end - start);
}

void READ_SLOT(const IniFile &ini, int32_t entry, SlotRecord &rec)
{
    std::string section = SECTION_NAME(entry);
    rec.hasDate = false;
    rec.time = StampTime{};
    rec.setCreated = -1;
    rec.folders.clear();
    rec.names.clear();
    rec.lostPaths.clear();
    rec.unusable.clear();

    std::string date = TRIM_BLANKS(READ_VALUE(ini, section, "zvDate", ""));
    std::string time = TRIM_BLANKS(READ_VALUE(ini, section, "zvTime", ""));
    if (!date.empty()) {
        rec.hasDate = true;
        rec.time.year = TEXT_TO_U16(BLANK_FIELD(date, 1));
        rec.time.month = TEXT_TO_U16(BLANK_FIELD(date, 2));
        rec.time.day = TEXT_TO_U16(BLANK_FIELD(date, 3));
        rec.time.hour = TEXT_TO_U16(BLANK_FIELD(time, 1));
        rec.time.minute = TEXT_TO_U16(BLANK_FIELD(time, 2));
        rec.time.second = TEXT_TO_U16(BLANK_FIELD(time, 3));
        rec.time.milliseconds = TEXT_TO_U16(BLANK_FIELD(time, 4));
    }

    // A key present with an empty value returns nothing: the box keeps its state.
    std::string setC = READ_VALUE(ini, section, "zvSetC", "1");
    if (!setC.empty())
        rec.setCreated = TEXT_TO_U16(TRIM_BLANKS(setC));

    // A collection may list 100,000 files: the section is looked up once,
    // and each path is trimmed and split in the read's own buffer.
    size_t at = INI_FIND_SECTION(ini, section.c_str());
    // Room for as many paths as the section has keys, made once: grown by
    // doubling, the vectors of 100,000 paths are made anew 17 times.
    if (at != INI_NONE) {
        rec.folders.reserve(ini.sections[at].keys.count);
        rec.names.reserve(ini.sections[at].keys.count);
        rec.lostPaths.reserve(ini.sections[at].keys.count);
    }
    char buf[TEXT_BYTES];
    for (int64_t k = 1;; k++) {
        int n = INI_READ_IN(ini, at, FILE_KEY(k).c_str(), "", buf, sizeof buf);
        if (n <= 0)
            break;
        std::string_view path = BLANKS_TRIMMED(std::string_view(buf, (size_t)n));
        // A folder may be written with its closing "\" (but a drive's root keeps it).
        if (path.size() > 1 && path.back() == '\\' && path[path.size() - 2] != ':' && path[path.size() - 2] != '\\')
            path.remove_suffix(1);
        // A Linux path or a relative one would be looked up wherever the
        // program happens to be: it is named instead, never guessed at.
        if (!IS_WINDOWS_PATH(path)) {
            rec.unusable.push_back(FILE_KEY(k) + "=" + std::string(path));
            continue;
        }
        std::string folder, name;
        if (!SPLIT_AT_LAST_BACKSLASH(path, folder, name))
            continue;
        rec.folders.push_back(std::move(folder));
        rec.names.push_back(std::move(name));
        // Its "?" would be a wildcard: the window side finds the file another way.
        bool lossy = false;
        std::string utf8;
        if (!PROGRAM_TEXT_IS_UTF8()) {
            utf8 = TRIM_BLANKS(INI_VALUE_UTF8(ini, section.c_str(), FILE_KEY(k).c_str()));
            UTF8_TO_ANSI(utf8, &lossy);
        }
        rec.lostPaths.push_back(lossy ? utf8 : std::string());
    }
}

void WRITE_SLOT(IniFile &ini, int32_t entry, const std::string &name, const StampTime &date,
                const StampTime &time, int checkState, const std::vector<std::string> &paths)
{
    std::string section = SECTION_NAME(entry);
    const char *sec = section.c_str();
    INI_WRITE(ini, sec, "zvName", name.c_str());
    INI_WRITE(ini, sec, "zvDate", DATE_TEXT(date).c_str());
    INI_WRITE(ini, sec, "zvTime", TIME_TEXT(time).c_str());
    INI_WRITE(ini, sec, "zvSetC", PLAIN_FORM(checkState).c_str());

    // Old file keys go up to the first gap; keys beyond it stay in the file.
    for (int64_t k = 1;; k++) {
        std::string key = FILE_KEY(k);
        if (READ_VALUE(ini, section, key.c_str(), "").empty())
            break;
        if (!INI_DELETE(ini, sec, key.c_str()))
            break;
    }

    for (size_t i = 0; i < paths.size(); i++) {
        std::string path = CUT_TO_LIMIT(paths[i]);
        if (path.empty())
            continue;
        INI_WRITE(ini, sec, FILE_KEY((int64_t)i + 1).c_str(), path.c_str());
    }
}

bool IS_WINDOWS_PATH(std::string_view path)
{
    auto letter = [](char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); };
    if (path.size() >= 3 && letter(path[0]) && path[1] == ':' && path[2] == '\\')
        return true;
    // \\server\share\..., the \\?\ and \\.\ forms included
    if (path.size() < 5 || path[0] != '\\' || path[1] != '\\' || path[2] == '\\')
        return false;
    size_t shareStart = path.find('\\', 2);
    return shareStart != std::string_view::npos && shareStart + 1 < path.size() && path[shareStart + 1] != '\\';
}

// Whether a line's key (the text before "=", blanks and tabs around it
// aside) is one a collection's section holds.
static bool IS_COLLECTION_KEY(std::string_view line)
{
    size_t eq = line.find('=');
    if (eq == std::string_view::npos)
        return false;
    std::string key;
    for (char c : line.substr(0, eq))
        if (c != ' ' && c != '\t') key += (char)(c >= 'a' && c <= 'z' ? c - 'a' + 'A' : c);
    if (key == "ZVNAME" || key == "ZVDATE" || key == "ZVTIME" || key == "ZVSETC")
        return true;
    if (key.size() < 2 || key[0] != 'F')
        return false;
    for (size_t i = 1; i < key.size(); i++)
        if (key[i] < '0' || key[i] > '9')
            return false;
    return true;
}

std::vector<std::string> MISNAMED_SECTIONS(const IniFile &ini)
{
    std::vector<std::string> named;
    for (size_t s = 1; s < ini.sections.size(); s++) {
        const IniSection &section = ini.sections[s];
        std::string upper = section.name;
        for (char &c : upper)
            if (c >= 'a' && c <= 'z') c = (char)(c - 'a' + 'A');
        bool slot = false;
        for (int n = 1; n <= SLOT_COUNT && !slot; n++)
            slot = upper == "COLLECTION " + PLAIN_FORM(n);
        if (slot)
            continue;
        for (uint32_t i : section.lines) {
            const IniLine &line = ini.lines[i];
            if (!line.removed && IS_COLLECTION_KEY(std::string_view(ini.arena).substr(line.text, line.textLen))) {
                named.push_back(section.name);
                break;
            }
        }
    }
    return named;
}
