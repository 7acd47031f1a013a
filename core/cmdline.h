// The command line: splitting it into arguments, reading the commands /list,
// /stamp, /check, /restore and /? with their options, finding the collection
// an argument names, and the texts the commands print. Platform-free: no
// <windows.h>; ui/commands.cpp runs the commands and ui/console.cpp prints.
#pragma once
#include <cstdint>
#include <string>
#include <vector>
#include "collection.h"
#include "ini.h"

// The exit codes a script can test.
enum ExitCode {
    EXIT_DONE = 0,          // everything done (/check: nothing differs)
    EXIT_SOME_FAILED = 1,   // some files failed (/check: some differ or are missing)
    EXIT_BAD_COMMAND = 2,   // bad command line or unknown collection
    EXIT_UNREADABLE = 3,    // the settings file or the restore file cannot be read
};

enum CliAction { CLI_WINDOW, CLI_HELP, CLI_LIST, CLI_STAMP, CLI_CHECK, CLI_RESTORE, CLI_BAD };

struct CliRequest {
    CliAction action = CLI_WINDOW;
    std::string collection;   // the argument naming it, as given
    bool hasAt = false;       // /at given: `at` replaces the saved date and time
    StampTime at = {};
    bool hasEpoch = false;    // /at @SECONDS: `epochTicks` (UTC) is the stamp
    uint64_t epochTicks = 0;
    bool hasLike = false;     // /like FILE: that file's last-write time is the stamp
    std::string like;
    int created = -1;         // -1 the saved option, 0 /nocreated, 1 /created
    bool dryRun = false;
    bool clamp = false;       // files at or before the stamp keep their times
    bool force = false;       // read-only files are stamped too
    std::string error;        // why the command line is bad (CLI_BAD)
};

// The arguments of a command line without the program's name, split by the
// rules of the C runtime: blanks and tabs separate arguments outside double
// quotes, 2n backslashes before a quote give n and the quote opens or closes,
// 2n+1 give n and a literal quote, "" inside quotes gives one quote.
std::vector<std::string> SPLIT_COMMAND_LINE(const std::string &text);

// No arguments, or a first argument that does not start with "/" (files
// dropped on the program's icon), asks for the window.
CliRequest PARSE_COMMAND_LINE(const std::vector<std::string> &args);
// The paths of a command line that asks for the window (Send To, a drop on
// the program's icon): every argument that is not empty and does not start
// with "/". None for any other command line.
std::vector<std::string> PATH_ARGUMENTS(const std::vector<std::string> &args);

// "YYYY-MM-DD HH:MM" or "YYYY-MM-DD HH:MM:SS", blanks around it allowed;
// a real calendar date from year 1601 to 9999. Returns 0 for anything else.
int PARSE_STAMP_TEXT(const std::string &text, StampTime &t);
// "2004-03-17 05:20:00".
std::string STAMP_TEXT(const StampTime &t);
// Whether year, month, day, hour, minute and second make a real date and
// time that PARSE_STAMP_TEXT would accept.
bool IS_REAL_STAMP_TIME(const StampTime &t);

// The text of /? (lines joined by "\n").
std::string USAGE_TEXT();

// Whether slot n (1..50) has a section in the settings file.
bool SLOT_IS_SAVED(const IniFile &ini, int n);
// Whether two names in UTF-8 are the same, letter case aside. The ASCII form
// needs no platform; the program passes the platform's comparison, which
// knows the letters of every script and takes names that differ only in
// Unicode normal form for the same name.
typedef bool (*SameNameProc)(const std::string &a, const std::string &b);
bool SAME_NAME_ASCII(const std::string &a, const std::string &b);
// The slot (1..50) that `text` names by its number, blanks around it
// allowed; 0 when it is not a slot number.
int SLOT_NUMBER(const std::string &text);
// Finds the slot that `text` (UTF-8) names: a number 1 to 50, or a name as
// the collection list shows it, letter case aside. Names are compared as the
// file holds them, in UTF-8, never in a code page that may have lost
// characters of them. Only saved slots count. Returns the slot (1..50), or 0
// with `error` (UTF-8) saying why.
int RESOLVE_COLLECTION(const IniFile &ini, const std::string &text, std::string &error,
                       SameNameProc sameName = SAME_NAME_ASCII);

// What a command applies to one collection: its slot, label, stamp, option
// (0 or 1) and stored paths. `hasTime` is false when the section holds no
// date (the window then shows, and stamps, the current time). `pathCount`
// counts the stored paths that are Windows paths, as read; a run may then
// leave some out of `files`.
struct CliCollection {
    int slot = 0;
    std::string label;        // UTF-8
    bool hasTime = false;
    StampTime time = {};
    int setCreated = 1;
    size_t pathCount = 0;
    SlotRecord files;        // the paths as a load reads them
};
// Reads slot n, then lets /at, /like, /created and /nocreated replace what
// is saved (`hasTime` is then true; the stamp of @SECONDS and /like is not
// a local time and is not in `time`).
CliCollection COLLECTION_FOR_REQUEST(const IniFile &ini, int n, const CliRequest &request);

// One line of /list in UTF-8: slot, name, files, date and time, option,
// tab-separated; a tab, CR or LF in the name is a blank, so every line has
// exactly five fields.
std::string LIST_LINE(const IniFile &ini, int n);

// Closing summaries. "Stamped 118 of 120 files; 2 could not be changed".
// Files kept at another time than the stamp (held) count as stamped; `kept`
// counts the files a clamped stamp left as they were.
std::string STAMP_SUMMARY(int64_t stamped, int64_t total, int64_t failed, int64_t held, int64_t missing, bool dryRun,
                          int64_t kept = 0);
std::string CHECK_SUMMARY(int64_t differing, int64_t total, int64_t missing, const std::string &stamp);
// `damaged` counts the restore file's damage reports (lines and entries).
std::string RESTORE_SUMMARY(int64_t restored, int64_t total, int64_t changed, int64_t failed, int64_t missing,
                            int64_t damaged);
