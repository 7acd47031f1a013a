// The collection records of the settings file: section and key names, the
// date, time and option values, and the file keys F1, F2, ... Works on an
// IniFile in memory; the window side (ui/collections.cpp) moves these
// values to and from the controls. Platform-free: no <windows.h>.
#pragma once
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>
#include "ini.h"

constexpr int SLOT_COUNT = 50;

// A date and time as the pickers exchange them (the platform's SYSTEMTIME
// layout, member for member).
struct StampTime {
    uint16_t year, month, dayOfWeek, day, hour, minute, second, milliseconds;
};

// The section of list entry `entry` (0..49): "Collection " + entry + 1; a
// negative entry counts as 0.
std::string SECTION_NAME(int32_t entry);
// The label of slot n (1..50) in the collection list: its trimmed zvName, or
// its section name when zvName is missing or empty.
std::string SLOT_LABEL(const IniFile &ini, int slot);
// The same label in UTF-8, as the file holds it: on a system whose code page
// cannot hold every character of it, the label without lost characters.
std::string SLOT_LABEL_UTF8(const IniFile &ini, int slot);
// "2004 3 17" and "14 30 0 0".
std::string DATE_TEXT(const StampTime &t);
std::string TIME_TEXT(const StampTime &t);

// What a load finds in a section.
struct SlotRecord {
    bool hasDate;          // zvDate had a value: `time` holds it, else use now
    StampTime time;
    int setCreated;        // -1: leave the box as it is; else 0 or 1 (the check state)
    std::vector<std::string> folders, names;   // split at the last "\"
    // Beside each path: the path in UTF-8 where the program's code page
    // cannot hold it (a system without the UTF-8 code page), else empty.
    std::vector<std::string> lostPaths;
    // The file entries the program cannot use, as the file holds them
    // ("F3=release/file02.txt"): no drive letter and no \\server\share.
    std::vector<std::string> unusable;
};
void READ_SLOT(const IniFile &ini, int32_t entry, SlotRecord &rec);

// Writes name, date, time, option and the file paths (F1..Fn, old keys up to
// the first gap removed first) into the slot's section, in memory.
void WRITE_SLOT(IniFile &ini, int32_t entry, const std::string &name, const StampTime &date,
                const StampTime &time, int checkState, const std::vector<std::string> &paths);

// Whether a stored path is one the program can use: a Windows path from a
// drive letter (C:\Work\app.exe) or a network path (\\server\share\app.exe).
bool IS_WINDOWS_PATH(std::string_view path);
// The sections that hold collection keys (zvName, zvDate, zvTime, zvSetC,
// F1, ...) but are no slot's, since only [Collection 1] to [Collection 50]
// are: "Collection 05", "My release". Their names in UTF-8, in file order.
std::vector<std::string> MISNAMED_SECTIONS(const IniFile &ini);

// Leading and trailing blanks (character 32 only) removed.
std::string TRIM_BLANKS(const std::string &s);
