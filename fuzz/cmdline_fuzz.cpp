// Feeds arbitrary bytes to the command line as its text and, after a NUL, as
// a settings file. Checks: splitting and re-joining the arguments with
// quotes gives the same arguments back; a command line is read as exactly
// one action, a bad one always with its reason; an accepted /at time is a
// real date and time that its text form reads back as; an accepted
// @SECONDS is a whole second from 1970 up to the last a file time holds,
// and never comes with /like; a collection is
// found only among saved slots, or refused with a reason.
#include "../core/cmdline.h"
#include "../core/stampchoice.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

void CHECK(bool ok, const char *what)
{
    if (!ok) {
        std::fprintf(stderr, "invariant broken: %s\n", what);
        std::abort();
    }
}

// Quotes one argument so that the runtime's rules give it back unchanged.
std::string QUOTED(const std::string &arg)
{
    std::string out = "\"";
    size_t backslashes = 0;
    for (char c : arg) {
        if (c == '\\') {
            backslashes++;
            continue;
        }
        if (c == '"') out.append(backslashes * 2 + 1, '\\');
        else out.append(backslashes, '\\');
        backslashes = 0;
        out += c;
    }
    out.append(backslashes * 2, '\\');
    return out + "\"";
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    std::string input((const char *)data, size);
    size_t nul = input.find('\0');
    std::string line = input.substr(0, nul);
    std::string settings = nul == std::string::npos ? std::string() : input.substr(nul + 1);

    std::vector<std::string> args = SPLIT_COMMAND_LINE(line);
    std::string joined;
    for (const std::string &a : args) joined += (joined.empty() ? "" : " ") + QUOTED(a);
    CHECK(SPLIT_COMMAND_LINE(joined) == args, "quoted arguments split back as themselves");

    CliRequest r = PARSE_COMMAND_LINE(args);
    CHECK((r.action == CLI_BAD) == !r.error.empty(), "a bad command line, and only that, has a reason");
    if (r.hasAt) {
        StampTime back{};
        CHECK(PARSE_STAMP_TEXT(STAMP_TEXT(r.at), back) == 1, "an accepted time has a text that reads back");
        CHECK(STAMP_TEXT(back) == STAMP_TEXT(r.at), "the text reads back as the same time");
        CHECK(r.at.year >= 1601 && r.at.hour < 24 && r.at.minute < 60 && r.at.second < 60, "a real time");
    }

    if (r.hasEpoch) {
        CHECK(r.epochTicks >= UNIX_EPOCH_TICKS && (r.epochTicks - UNIX_EPOCH_TICKS) % 10000000ull == 0 &&
                  (r.epochTicks - UNIX_EPOCH_TICKS) / 10000000ull <= LAST_EPOCH_SECOND,
              "an accepted @SECONDS is a whole second a file time holds");
        CHECK(!r.hasAt && !r.hasLike, "one stamp form at a time");
    }

    IniFile ini{};
    INI_PARSE(ini, settings);
    std::string error;
    int slot = RESOLVE_COLLECTION(ini, line, error);
    CHECK(slot == 0 ? !error.empty() : error.empty(), "a refusal, and only that, has a reason");
    if (slot) {
        CHECK(slot >= 1 && slot <= SLOT_COUNT && SLOT_IS_SAVED(ini, slot), "only a saved slot is found");
        LIST_LINE(ini, slot);
    }
    return 0;
}
