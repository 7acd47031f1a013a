// The command line: arguments, commands and options, the collection an
// argument names, and the texts the commands print.
#include "cmdline.h"

#include <cstdio>
#include "numtext.h"
#include "stampchoice.h"

namespace {

// Changes only the bytes A to Z. Other bytes, such as those of a UTF-8 letter beyond ASCII, pass
// through unchanged, so a name is never broken in the middle of a character.
std::string LOWER_ASCII(std::string s)
{
    for (char &c : s)
        if (c >= 'A' && c <= 'Z') c = (char)(c - 'A' + 'a');
    return s;
}

// An empty string gives false, so SLOT_NUMBER never hands std::stoi a text without digits.
bool IS_ALL_DIGITS(const std::string &s)
{
    if (s.empty()) return false;
    for (char c : s)
        if (c < '0' || c > '9') return false;
    return true;
}

// Starts from a fresh request, so options already read are dropped and only the action and the
// error text are filled in.
CliRequest BAD(const std::string &why)
{
    CliRequest r;
    r.action = CLI_BAD;
    r.error = why;
    return r;
}

// Reads 1 to `most` digits at text[pos]; returns -1 when there are none or
// more than `most`.
int DIGITS(const std::string &text, size_t &pos, int least, int most)
{
    int value = 0, count = 0;
    while (pos < text.size() && text[pos] >= '0' && text[pos] <= '9') {
        // Stopping at the first digit too many also keeps value small: the callers ask for 4
        // digits at most, so it cannot overflow. After -1 the position is somewhere inside the
        // number, and callers must give up rather than read on.
        if (++count > most) return -1;
        value = value * 10 + (text[pos] - '0');
        pos++;
    }
    // With least 2, the minute in "5:3" gives -1. With least 1, the same check catches the case of
    // no digit at all.
    return count >= least ? value : -1;
}

// Moves pos only on a match. The end of the text counts as a mismatch, so callers need no length
// check of their own.
bool EXPECT(const std::string &text, size_t &pos, char c)
{
    if (pos >= text.size() || text[pos] != c) return false;
    pos++;
    return true;
}

// The month must already be known to be 1 to 12, since it indexes the table directly.
int DAYS_IN_MONTH(int year, int month)
{
    static constexpr int DAYS[] = { 31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31 };
    // 2004 and 2000 are leap years, 1900 is not: it divides by 100 but not by 400.
    bool leap = (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
    return month == 2 && leap ? 29 : DAYS[month - 1];
}

// Pads but does not shorten: 5 becomes "05", while 100 stays "100". IS_REAL_STAMP_TIME relies on
// that to see fields that are too large.
std::string TWO(int n)
{
    char buf[8];
    std::snprintf(buf, sizeof buf, "%02d", n);
    return buf;
}

std::string FILES(int64_t n)
{
    return PLAIN_FORM(n) + (n == 1 ? " file" : " files");
}

// A stamp option given twice in opposite forms, or a value missing, makes the
// command line bad; repeating the same option is harmless.
struct OptionState {
    // Both are remembered apart from the request, whose created field holds only the last one
    // given, so the conflict is found in either order.
    bool sawCreated = false, sawNoCreated = false;
};

// Which options each command takes. A restore puts back what a forced stamp
// changed only when forced too.
bool TAKES_OPTION(CliAction action, const std::string &option)
{
    // The option must already be in lower case. The stamp options are shared by /stamp and /check,
    // so that a check can be made against the same stamp as a run.
    bool stampOption = option == "/at" || option == "/like" || option == "/created" || option == "/nocreated" ||
                       option == "/clamp";
    switch (action) {
    case CLI_STAMP:   return stampOption || option == "/dry-run" || option == "/force";
    case CLI_CHECK:   return stampOption;
    case CLI_RESTORE: return option == "/force";
    default:          return false;
    }
}

// Why the seconds of /at @SECONDS cannot be a stamp; empty when they can.
std::string EPOCH_ERROR(EpochRead read, const std::string &value)
{
    switch (read) {
    case EPOCH_OK:        return std::string();
    case EPOCH_EMPTY:     return "/at @SECONDS needs the seconds since 1970-01-01 00:00:00 UTC after the @";
    case EPOCH_NEGATIVE:  return "/at @SECONDS cannot be before 1970-01-01 00:00:00 UTC: \"" + value + "\"";
    case EPOCH_TOO_LATE:
        // File times count in units of 100 ns, so the seconds are multiplied by 10,000,000 and
        // added to the tick count of 1970 before they are shown as a UTC date.
        return "/at " + value + " is past the last time a file time holds, @" + PLAIN_FORM((int64_t)LAST_EPOCH_SECOND) +
               " (" + UTC_STAMP_TEXT(UNIX_EPOCH_TICKS + LAST_EPOCH_SECOND * 10000000ull) + ")";
    // Leaves the switch for the general message below, which also serves as the return for a value
    // no case covers.
    case EPOCH_NOT_WHOLE: break;
    }
    return "/at @SECONDS takes a whole number of seconds since 1970-01-01 00:00:00 UTC, not \"" + value + "\"";
}

// The value of /at, args[i]: "@SECONDS", or a local date and time that may
// come as one quoted argument or as two. Returns why it is bad, or empty.
std::string AT_VALUE(std::string value, const std::vector<std::string> &args, size_t &i, CliRequest &r)
{
    if (!value.empty() && value[0] == '@') {
        // PARSE_EPOCH_SECONDS gets the text after the @, while the messages quote the value with
        // it. hasEpoch is set only when no error came back, so epochTicks counts only then.
        std::string why = EPOCH_ERROR(PARSE_EPOCH_SECONDS(value.substr(1), r.epochTicks), value);
        r.hasEpoch = why.empty();
        return why;
    }
    // In /at 2004-03-17 05:20 Docs the date has no blank and the next argument has a colon, so the
    // two are joined and i moves on to 05:20; the caller's loop then goes on with Docs. Without
    // the colon test, a collection named right after a lone date would be taken as its time.
    if (value.find(' ') == std::string::npos && i + 1 < args.size() && !args[i + 1].empty() && args[i + 1][0] != '/' &&
        args[i + 1].find(':') != std::string::npos)
        value += " " + args[++i];
    if (!PARSE_STAMP_TEXT(value, r.at))
        return "/at needs a date and time as \"YYYY-MM-DD HH:MM[:SS]\" or @SECONDS, not \"" + value + "\"";
    r.hasAt = true;
    return std::string();
}

} // namespace

// Splits by the usual Windows rules for quotes and backslashes. inArg is kept apart from cur so
// that "" still yields an empty argument, and quoted makes blanks part of the argument.
std::vector<std::string> SPLIT_COMMAND_LINE(const std::string &text)
{
    std::vector<std::string> args;
    std::string cur;
    bool inArg = false, quoted = false;
    size_t i = 0;
    while (i < text.size()) {
        char c = text[i];
        if (!quoted && (c == ' ' || c == '\t')) {
            if (inArg) args.push_back(cur);
            cur.clear();
            inArg = false;
            i++;
            continue;
        }
        inArg = true;
        if (c == '\\') {
            size_t n = 0;
            while (i < text.size() && text[i] == '\\') { n++; i++; }
            // Backslashes are special only before a quote: each pair gives one, and an odd one
            // left over makes the quote a plain character. Three backslashes and a quote give one
            // backslash and a quote; with two, the quote stays unread and the next turn treats it
            // as opening or closing.
            if (i < text.size() && text[i] == '"') {
                cur.append(n / 2, '\\');
                if (n % 2) { cur += '"'; i++; }
            } else {
                // Without a quote after them they are all kept, so C:\Work\file.txt comes through
                // as typed.
                cur.append(n, '\\');
            }
            continue;
        }
        if (c == '"') {
            // A doubled quote inside a quoted stretch stands for one quote, and the stretch goes
            // on.
            if (quoted && i + 1 < text.size() && text[i + 1] == '"') {
                cur += '"';
                i += 2;
                continue;
            }
            quoted = !quoted;
            i++;
            continue;
        }
        cur += c;
        i++;
    }
    // The last argument has no blank after it to end it; one whose quote was never closed is added
    // here too.
    if (inArg) args.push_back(cur);
    return args;
}

// Reads the text from left to right with one shared position, then checks the ranges. Returns 1 on
// success; on failure it returns 0 and leaves t untouched. Month, day and hour may have one digit,
// minutes and seconds need two: "2004-3-17 5:20" is accepted.
int PARSE_STAMP_TEXT(const std::string &raw, StampTime &t)
{
    std::string text = TRIM_BLANKS(raw);
    size_t pos = 0;
    int year = DIGITS(text, pos, 4, 4);
    if (year < 0 || !EXPECT(text, pos, '-')) return 0;
    int month = DIGITS(text, pos, 1, 2);
    if (month < 0 || !EXPECT(text, pos, '-')) return 0;
    int day = DIGITS(text, pos, 1, 2);
    if (day < 0 || pos >= text.size() || text[pos] != ' ') return 0;
    while (pos < text.size() && text[pos] == ' ') pos++;
    int hour = DIGITS(text, pos, 1, 2);
    if (hour < 0 || !EXPECT(text, pos, ':')) return 0;
    int minute = DIGITS(text, pos, 2, 2);
    if (minute < 0) return 0;
    int second = 0;
    // Seconds may be left out and are then 0. Whatever follows the minutes must be a colon and
    // exactly two digits, with nothing after them.
    if (pos < text.size()) {
        if (!EXPECT(text, pos, ':')) return 0;
        second = DIGITS(text, pos, 2, 2);
        if (second < 0 || pos != text.size()) return 0;
    }
    // Windows file times begin in 1601. The month is tested before the call to DAYS_IN_MONTH,
    // which would otherwise read outside its table.
    if (year < 1601 || month < 1 || month > 12 || day < 1 || day > DAYS_IN_MONTH(year, month)) return 0;
    if (hour > 23 || minute > 59 || second > 59) return 0;
    // Clears the fields the text does not carry, such as milliseconds and dayOfWeek, so nothing of
    // the caller's earlier value remains.
    t = StampTime{};
    t.year = (uint16_t)year;
    t.month = (uint16_t)month;
    t.day = (uint16_t)day;
    t.hour = (uint16_t)hour;
    t.minute = (uint16_t)minute;
    t.second = (uint16_t)second;
    return 1;
}

std::string STAMP_TEXT(const StampTime &t)
{
    char buf[40];
    std::snprintf(buf, sizeof buf, "%04u-%s-%s %s:%s:%s", (unsigned)t.year, TWO(t.month).c_str(), TWO(t.day).c_str(),
                  TWO(t.hour).c_str(), TWO(t.minute).c_str(), TWO(t.second).c_str());
    return buf;
}

// Writes the time as text and reads it back, so the parser's rules decide: February 30 is refused,
// and so is a month of 100, which prints with three digits. Milliseconds and dayOfWeek are not in
// the text and are not judged.
bool IS_REAL_STAMP_TIME(const StampTime &t)
{
    StampTime back{};
    return PARSE_STAMP_TEXT(STAMP_TEXT(t), back) && STAMP_TEXT(back) == STAMP_TEXT(t);
}

std::vector<std::string> PATH_ARGUMENTS(const std::vector<std::string> &args)
{
    std::vector<std::string> paths;
    // A command, or a command line that is bad, yields no paths, so a collection name after /stamp
    // is never taken for a file to add.
    if (PARSE_COMMAND_LINE(args).action != CLI_WINDOW) return paths;
    for (const std::string &a : args)
        if (!a.empty() && a[0] != '/') paths.push_back(a);
    return paths;
}

CliRequest PARSE_COMMAND_LINE(const std::vector<std::string> &args)
{
    CliRequest r;
    // Only the first argument decides whether this is a command. Anything not starting with /
    // returns the request with its defaults.
    if (args.empty() || args[0].empty() || args[0][0] != '/') return r;

    std::string command = LOWER_ASCII(args[0]);
    if (command == "/?" || command == "/help") {
        r.action = CLI_HELP;
        return r;
    }
    if (command == "/list") {
        if (args.size() > 1) return BAD("/list takes no other argument: " + args[1]);
        r.action = CLI_LIST;
        return r;
    }
    if (command == "/stamp") r.action = CLI_STAMP;
    else if (command == "/check") r.action = CLI_CHECK;
    else if (command == "/restore") r.action = CLI_RESTORE;
    else return BAD("unknown command " + args[0]);

    bool haveCollection = false;
    OptionState seen;
    // Options and the collection may come in any order. Options with a value move i on themselves,
    // so that the value is not read again as the collection.
    for (size_t i = 1; i < args.size(); i++) {
        const std::string &a = args[i];
        if (a.empty() || a[0] != '/') {
            if (haveCollection) return BAD("more than one collection given: " + r.collection + " and " + a);
            r.collection = a;
            // A flag rather than a test of r.collection, because an empty argument also counts as
            // a collection given. Whether the name exists is settled later, in RESOLVE_COLLECTION.
            haveCollection = true;
            continue;
        }
        std::string option = LOWER_ASCII(a);
        // Refusing unknown options first means that the last branch below can only be /at.
        if (!TAKES_OPTION(r.action, option)) return BAD(args[0] + " does not take the option " + a);
        if (option == "/dry-run") {
            r.dryRun = true;
        } else if (option == "/clamp") {
            r.clamp = true;
        } else if (option == "/force") {
            r.force = true;
        } else if (option == "/created" || option == "/nocreated") {
            (option == "/created" ? seen.sawCreated : seen.sawNoCreated) = true;
            if (seen.sawCreated && seen.sawNoCreated) return BAD("/created and /nocreated cannot both be given");
            r.created = option == "/created" ? 1 : 0;
        } else if (option == "/like") {
            if (r.hasLike) return BAD("/like is given more than once");
            if (r.hasAt || r.hasEpoch) return BAD("/at and /like cannot both be given");
            // A value starting with / is taken for the next option, so "/like /force" reports a
            // missing file.
            if (i + 1 >= args.size() || args[i + 1].empty() || args[i + 1][0] == '/')
                return BAD("/like needs a file or folder whose last-write time is the stamp: /like FILE");
            r.like = args[++i];
            r.hasLike = true;
        } else {
            if (r.hasAt || r.hasEpoch) return BAD("/at is given more than once");
            if (r.hasLike) return BAD("/at and /like cannot both be given");
            if (i + 1 >= args.size())
                return BAD("/at needs a date and time, /at \"YYYY-MM-DD HH:MM[:SS]\", or /at @SECONDS");
            std::string value = args[++i];
            std::string why = AT_VALUE(value, args, i, r);
            if (!why.empty()) return BAD(why);
        }
    }
    if (!haveCollection) return BAD(args[0] + " needs a collection: a slot number 1-50 or a name");
    return r;
}

std::string USAGE_TEXT()
{
    return "Usage:\n"
           "  zelvan.exe /list\n"
           "  zelvan.exe /stamp   <collection> [<stamp>] [/created | /nocreated] [/clamp] [/force] [/dry-run]\n"
           "  zelvan.exe /check   <collection> [<stamp>] [/created | /nocreated] [/clamp]\n"
           "  zelvan.exe /restore <collection> [/force]\n"
           "  zelvan.exe /?\n"
           "\n"
           "<collection> is a slot number 1-50 or the name of a saved collection (letter case aside).\n"
           "<stamp> replaces the collection's saved date and time for this run:\n"
           "  /at \"YYYY-MM-DD HH:MM[:SS]\"  a local date and time\n"
           "  /at @SECONDS                seconds since 1970-01-01 00:00:00 UTC, as in SOURCE_DATE_EPOCH\n"
           "                              (/at @%SOURCE_DATE_EPOCH% in a batch file); no local time involved\n"
           "  /like FILE                  the last-write time of FILE (or a folder), to the 100 ns\n"
           "/list     one line per saved collection: slot, name, files, date and time, created option\n"
           "/stamp    sets the collection's saved date and time on every file of it (and the creation time\n"
           "          when its option is on); <stamp>, /created and /nocreated apply to this run only;\n"
           "          /clamp leaves each time that is at or before the stamp as it is;\n"
           "          /force stamps read-only files too, and they stay read-only;\n"
           "          /dry-run shows what would change and changes nothing\n"
           "/check    lists the files whose times differ from the collection's stamp, or that are missing;\n"
           "          with /clamp a time at or before the stamp does not differ\n"
           "/restore  puts back the times the files had before the collection's last stamp;\n"
           "          /force puts them back on read-only files too\n"
           "\n"
           "Exit codes: 0 done (/check: nothing differs); 1 some files failed (/check: some differ or are\n"
           "missing); 2 bad command line, unknown collection or unreadable /like file; 3 the settings file or\n"
           "the restore file cannot be read. Without arguments the program opens its window.";
}

bool SLOT_IS_SAVED(const IniFile &ini, int n)
{
    if (n < 1 || n > SLOT_COUNT) return false;
    // Section names are looked up without regard to letter case, as the
    // settings engine keeps them.
    std::string key = "COLLECTION " + PLAIN_FORM(n);
    // Only the section's presence counts: a slot saved without any files is still a saved one.
    return ini.sectionIndex.count(key) != 0;
}

bool SAME_NAME_ASCII(const std::string &a, const std::string &b)
{
    return LOWER_ASCII(a) == LOWER_ASCII(b);
}

int SLOT_NUMBER(const std::string &raw)
{
    std::string text = TRIM_BLANKS(raw);
    // Two digits at most keeps std::stoi in range. "07" is slot 7, but "007", "0" and "51" give 0
    // and are then looked up as names.
    if (!IS_ALL_DIGITS(text) || text.size() > 2) return 0;
    int n = std::stoi(text);
    return n >= 1 && n <= SLOT_COUNT ? n : 0;
}

// Returns the slot number, 1 to SLOT_COUNT, or 0 with error filled in. The caller supplies
// sameName, and so decides how names are compared.
int RESOLVE_COLLECTION(const IniFile &ini, const std::string &raw, std::string &error, SameNameProc sameName)
{
    std::string text = TRIM_BLANKS(raw);
    // A slot number comes first: a collection whose name is a number from 1
    // to 50 is named by its slot's number instead.
    if (int n = SLOT_NUMBER(text)) {
        if (SLOT_IS_SAVED(ini, n)) return n;
        // The search by name is not tried here: a number in the slot range always means the slot,
        // even an unsaved one.
        error = "unknown collection " + text + ": slot " + PLAIN_FORM(n) + " has never been saved";
        return 0;
    }
    // All matches are gathered instead of stopping at the first, so that a shared name is refused
    // with its slots listed and no slot is picked by chance.
    std::vector<int> found;
    for (int n = 1; n <= SLOT_COUNT; n++)
        if (SLOT_IS_SAVED(ini, n) && sameName(SLOT_LABEL_UTF8(ini, n), text)) found.push_back(n);
    if (found.size() == 1) return found[0];
    if (found.empty()) {
        error = "unknown collection \"" + raw + "\": no saved collection has that name or slot number (1-50)";
        return 0;
    }
    error = "the name \"" + raw + "\" belongs to more than one collection: slots";
    // Slots 3, 7 and 12 read " 3, 7 and 12".
    for (size_t i = 0; i < found.size(); i++)
        error += (i == 0 ? " " : i + 1 == found.size() ? " and " : ", ") + PLAIN_FORM(found[i]);
    error += "; give the slot number instead";
    return 0;
}

// Loads the saved slot first and then lays the request's options over it, in memory only: ini is
// const, so the saved values stay as they are.
CliCollection COLLECTION_FOR_REQUEST(const IniFile &ini, int n, const CliRequest &request)
{
    CliCollection c;
    c.slot = n;
    c.label = SLOT_LABEL_UTF8(ini, n);
    SlotRecord &rec = c.files;
    // READ_SLOT counts slots from 0, the label and the section name from 1. rec refers to c.files,
    // so the record is filled in place.
    READ_SLOT(ini, n - 1, rec);
    c.hasTime = rec.hasDate;
    c.time = rec.time;
    // A stamp applies whole seconds.
    c.time.milliseconds = 0;
    c.time.dayOfWeek = 0;
    // An empty zvSetC leaves the window's box as it was, which at start-up
    // is ticked.
    c.setCreated = rec.setCreated < 0 ? 1 : rec.setCreated;
    if (request.hasAt) {
        c.hasTime = true;
        c.time = request.at;
    }
    // Only marks that a stamp is known. c.time still holds the saved time here; the chosen one is
    // in the request, as epochTicks or as the file named by /like.
    if (request.hasEpoch || request.hasLike) c.hasTime = true;
    // A negative value means neither /created nor /nocreated was given, and the slot's own setting
    // stands.
    if (request.created >= 0) c.setCreated = request.created;
    c.pathCount = rec.folders.size();
    return c;
}

std::string LIST_LINE(const IniFile &ini, int n)
{
    // An empty request overrides nothing, so the line shows what is saved.
    CliCollection c = COLLECTION_FOR_REQUEST(ini, n, CliRequest());
    // A section without a date shows, and stamps, the current time.
    std::string when = c.hasTime ? STAMP_TEXT(c.time) : "now";
    // Works on a copy and turns tabs and line breaks into blanks, because the output is one line
    // of five fields separated by tabs.
    std::string name = c.label;
    for (char &ch : name)
        if (ch == '\t' || ch == '\r' || ch == '\n') ch = ' ';
    return PLAIN_FORM(n) + "\t" + name + "\t" + PLAIN_FORM((int64_t)c.pathCount) + "\t" + when + "\t" +
           (c.setCreated == 1 ? "created" : "nocreated");
}

// Counts of zero are left out, so a clean run is one short clause; with 8 of 10 stamped, 1 failed
// and 1 missing it reads "Stamped 8 of 10 files; 1 could not be changed; 1 missing".
std::string STAMP_SUMMARY(int64_t stamped, int64_t total, int64_t failed, int64_t held, int64_t missing, bool dryRun,
                          int64_t kept)
{
    std::string s = (dryRun ? "Would stamp " : "Stamped ") + PLAIN_FORM(stamped) + " of " + FILES(total);
    if (kept) s += "; " + PLAIN_FORM(kept) + " already at or before the stamp";
    if (failed) s += "; " + PLAIN_FORM(failed) + " could not be changed";
    if (held) s += "; " + PLAIN_FORM(held) + (held == 1 ? " holds" : " hold") + " another time than the one chosen";
    if (missing) s += "; " + PLAIN_FORM(missing) + " missing";
    if (dryRun) s += " (dry run: nothing was changed)";
    return s;
}

std::string CHECK_SUMMARY(int64_t differing, int64_t total, int64_t missing, const std::string &stamp)
{
    // Missing files are counted apart from differing ones, so both must be 0 here. With 5 files,
    // none differing and 2 missing, the text is "0 of 5 files differ from the stamp", the stamp
    // itself, and "; 2 missing".
    if (differing == 0 && missing == 0) return "All " + FILES(total) + " carry the stamp " + stamp;
    std::string s = PLAIN_FORM(differing) + " of " + FILES(total) + (differing == 1 ? " differs" : " differ") +
                    " from the stamp " + stamp;
    if (missing) s += "; " + PLAIN_FORM(missing) + " missing";
    return s;
}

std::string RESTORE_SUMMARY(int64_t restored, int64_t total, int64_t changed, int64_t failed, int64_t missing,
                            int64_t damaged)
{
    std::string s = "Restored " + PLAIN_FORM(restored) + " of " + FILES(total);
    if (changed) s += "; " + PLAIN_FORM(changed) + " changed since the stamp, left as " + (changed == 1 ? "it is" : "they are");
    if (failed) s += "; " + PLAIN_FORM(failed) + " could not be changed";
    if (missing) s += "; " + PLAIN_FORM(missing) + " missing";
    // Counts places in the restore file, not files, so this number need not add up with the others
    // to total.
    if (damaged) s += "; the restore file is damaged in " + PLAIN_FORM(damaged) + (damaged == 1 ? " place" : " places");
    return s;
}
