// Which times a stamp sets, and stamps given in seconds since 1970.
#include "stampchoice.h"
#include "restorefile.h"

// Turns typed seconds into ticks, picks which file times to set and writes ticks as UTC text, with
// no state kept between calls. The parser settles syntax before sign and range, so "-5x" is not
// whole rather than negative, and ticks changes only on EPOCH_OK.
EpochRead PARSE_EPOCH_SECONDS(const std::string &raw, uint64_t &ticks)
{
    size_t a = raw.find_first_not_of(' '), b = raw.find_last_not_of(' ');
    if (a == std::string::npos) return EPOCH_EMPTY;
    std::string text = raw.substr(a, b - a + 1);
    bool negative = text[0] == '-';
    size_t first = negative ? 1 : 0;
    if (first == text.size()) return EPOCH_NOT_WHOLE;
    uint64_t seconds = 0;
    bool tooLate = false;
    for (size_t i = first; i < text.size(); i++) {
        if (text[i] < '0' || text[i] > '9') return EPOCH_NOT_WHOLE;
        // Leading zeros are harmless; past the last second, the rest only
        // has to be digits.
        if (!tooLate) {
            // seconds is at most LAST_EPOCH_SECOND before this step, so ten times it plus a digit
            // fits 64 bits; stopping once past it prevents a wrap back into range.
            seconds = seconds * 10 + (uint64_t)(text[i] - '0');
            tooLate = seconds > LAST_EPOCH_SECOND;
        }
    }
    if (negative) return EPOCH_NEGATIVE;
    if (tooLate) return EPOCH_TOO_LATE;
    ticks = UNIX_EPOCH_TICKS + seconds * 10000000ull;
    return EPOCH_OK;
}

TimesChosen CHOOSE_TIMES(uint64_t written, uint64_t created, uint64_t stamp, bool setCreated, bool clamp)
{
    TimesChosen c;
    c.write = !clamp || written > stamp;
    c.creation = setCreated && (!clamp || created > stamp);
    return c;
}

std::string UTC_STAMP_TEXT(uint64_t ticks)
{
    std::string text = TICKS_TEXT(ticks);
    const std::string wholeSecond = ".0000000";
    // Only an all-zero fraction goes: ".1234567" stays.
    if (text.size() > wholeSecond.size() && text.compare(text.size() - wholeSecond.size(), std::string::npos, wholeSecond) == 0)
        text.resize(text.size() - wholeSecond.size());
    return text + " UTC";
}
