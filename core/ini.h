// The settings-file engine: one parse per load, lookups from memory, one
// write per save. Reads give what the platform's private-profile functions
// give; a save keeps every line it does not change byte for byte and
// replaces the file in one step. Platform-free: no <windows.h>.
#pragma once
#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <unordered_map>
#include <vector>
#include "textlimit.h"

// A file without a mark is UTF-8 when it is valid UTF-8 throughout; else
// (INI_LEGACY) each line is read on its own, as UTF-8 when it is valid
// UTF-8, else in the system's legacy ANSI code page, and so is each line of
// a file with a UTF-8 mark that is not valid UTF-8 throughout. Either is
// saved as UTF-8, with a mark once it holds anything past ASCII.
enum IniEncoding { INI_UTF8 = 0, INI_UTF8_BOM = 1, INI_UTF16LE_BOM = 2, INI_UTF16BE_BOM = 3, INI_LEGACY = 4 };
constexpr size_t INI_NONE = (size_t)-1;

constexpr uint32_t INI_NO_LINE = 0xFFFFFFFFu;
enum IniEol : uint8_t { INI_EOL_NONE = 0, INI_EOL_CRLF = 1, INI_EOL_LF = 2, INI_EOL_CR = 3 };

// One line of the file without its line end, kept small: a large settings
// file is held parsed between loads. Its text lies in the file's `arena`, in
// UTF-8: for UTF-8 files the arena is the file's own bytes and a line
// points into them, for other 8-bit files it is their UTF-8 form, for UTF-16 files the UTF-8 form of
// each line follows the file's bytes; a changed or new line's text is
// appended. `raw` (UTF-16 files) is the line's bytes as read, line end
// included, until a write changes the line.
struct IniLine {
    uint64_t text = 0, raw = 0;       // offsets in the arena
    uint32_t textLen = 0, rawLen = 0;
    uint32_t nextSame = INI_NO_LINE;  // next line of the section with the same key
    IniEol eol = INI_EOL_NONE;        // "\r\n", "\n", "\r", or none for the last line
    bool removed = false;
};

// A section's keys: an open-addressing table of lines, found by the
// upper-cased key that each line's own text gives.
struct IniKeyIndex {
    std::vector<uint32_t> slot;       // INI_NO_LINE where empty
    uint32_t count = 0;
};

struct IniSection {
    std::string name;                 // as the header gives it, trimmed
    size_t header = INI_NONE;         // line of the [header]; INI_NONE for the lines above the first header
    std::vector<uint32_t> lines;      // lines that belong to it, in file order
    std::vector<uint32_t> trailing;   // the blank lines that ended it when read; new keys go before them
    IniKeyIndex keys;
};

// What tells that the settings file changed on disk: its size, last-write
// time and identity (volume and file number). Unknown when exists is false.
struct IniStamp {
    bool exists = false;
    uint64_t size = 0, writeTime = 0, volume = 0, fileId = 0;
};
inline bool SAME_STAMP(const IniStamp &a, const IniStamp &b)
{
    return a.exists && b.exists && a.size == b.size && a.writeTime == b.writeTime && a.volume == b.volume &&
           a.fileId == b.fileId;
}

struct IniFile {
    IniEncoding encoding = INI_UTF8;  // as read: INI_UTF8 .. INI_LEGACY
    std::vector<IniLine> lines;
    std::vector<IniSection> sections;   // [0] holds the lines above the first header
    std::unordered_map<std::string, size_t> sectionIndex;  // upper-cased name -> first section
    size_t removedLines = 0;          // deleted lines still in `lines`
    std::string arena;                // the lines' texts (see IniLine)
    size_t deadBytes = 0;             // arena bytes no line uses any more
    IniStamp stamp;                  // of the file as read by INI_LOAD
};

// Parses the raw bytes of a settings file (any encoding the file announces).
void INI_PARSE(IniFile &ini, const std::string &bytes);
void INI_PARSE(IniFile &ini, std::string &&bytes);
// The file's bytes in its own encoding, unchanged lines byte for byte.
std::string INI_TEXT(const IniFile &ini);

// Copies the value (or the default) into buf in the program's code page, at
// most 259 characters (and what bufSize holds, never half a character) and a
// terminator, and returns the number of bytes copied.
int INI_READ(const IniFile &ini, const char *section, const char *key,
             const char *def, char *buf, size_t bufSize = TEXT_LIMIT);
// Many keys of one section read without looking the section up each time:
// INI_FIND_SECTION gives its place (INI_NONE when there is no such section),
// INI_READ_IN reads a key there as INI_READ does.
size_t INI_FIND_SECTION(const IniFile &ini, const char *section);
int INI_READ_IN(const IniFile &ini, size_t section, const char *key, const char *def, char *buf,
                size_t bufSize = TEXT_LIMIT);
// The value as the file holds it, in UTF-8: trimmed, one pair of quotes
// dropped, not cut; empty when the key is missing or has no value.
std::string INI_VALUE_UTF8(const IniFile &ini, const char *section, const char *key);
// Sets key=value, the value as given (blanks included), creating the section
// at the end of the file and the key at the end of its section when needed.
// A CR, LF or NUL ends the value (and a
// name), so a value can never start a new key or section. A null value
// deletes the key; a key that could not be read back as itself (one holding
// "=" or starting with "[") is not written.
void INI_WRITE(IniFile &ini, const char *section, const char *key, const char *value);
// Removes the first matching key; returns nonzero when a key was removed.
int INI_DELETE(IniFile &ini, const char *section, const char *key);

// What a call that reads a file found: the file read, no such file, or a
// file that is there but cannot be read.
enum ReadResult { READ_OK, READ_MISSING, READ_UNREADABLE };

// The whole-file calls under INI_LOAD and INI_SAVE, for every file the
// program keeps beside its settings (the restore file too).
// Reads the file at path whole (bytes empty unless READ_OK). With a stamp,
// it receives the file's stamp when the file stayed the same while read.
ReadResult LOAD_WHOLE_FILE(const char *path, std::string &bytes, IniStamp *stamp);
// Writes text to a temporary file of this process beside the file the path
// leads to (through any link), flushes it and puts it in place in one step,
// keeping the file's links, attributes and permissions; a read-only file is
// never replaced. 1 on success; on failure the old file is left byte for
// byte and 0 is returned.
int SAVE_WHOLE_FILE(const char *path, const std::string &text);

// Reads the file at path; a missing or unreadable file gives an empty model
// and returns 0. ini.stamp is the file's stamp when it stayed the same while
// it was read.
int INI_LOAD(IniFile &ini, const char *path);
// The stamp of the file at path (READ_UNREADABLE: it cannot be looked at).
ReadResult INI_STAMP_OF(const char *path, IniStamp &stamp);
// Writes the model's text through SAVE_WHOLE_FILE.
int INI_SAVE(const IniFile &ini, const char *path);
// The temporary file this process writes beside path when saving.
std::string INI_TEMP_PATH(const char *path);

// Held around a read-change-replace of the settings file, so that copies of
// the program saving at once take turns and none loses another's save.
// Waits for the other copies (up to 30 s) and gives null when it cannot be
// had; while held, leftovers of saves that were killed are removed.
typedef void *IniLock;
IniLock INI_LOCK_FILE(const char *path);
void INI_UNLOCK_FILE(IniLock lock);
// A lock of one part of what a file holds (`part`: letters, digits and
// dashes), named after the file as INI_LOCK_FILE's is, across copies of the
// program. Waits up to waitMs (INI_WAIT_FOREVER: no limit); when it is not
// free at once, `waiting` (may be empty) is called right away and then about
// every 50 ms while the wait goes on. Null when it was not had in time;
// released with INI_UNLOCK_FILE. Windows only.
constexpr uint32_t INI_WAIT_FOREVER = 0xFFFFFFFFu;
IniLock INI_LOCK_PART(const char *path, const char *part, uint32_t waitMs, const std::function<void()> &waiting);

// The settings file parsed once and kept between loads; it is read again
// only when its stamp changed on disk (another copy of the program, a hand
// edit). The model is empty unless READ_OK.
ReadResult INI_CURRENT(const char *path, const IniFile *&ini);
// The kept model, for a save made under INI_LOCK_FILE after INI_CURRENT:
// changed in place, then INI_SAVED tells whether it reached the disk (a
// failed save drops the kept model, so the next use reads the file again).
IniFile &INI_KEPT();
void INI_SAVED(const char *path, bool saved);
// Drops the kept model.
void INI_FORGET();
