// Reads arbitrary bytes as a restore file, then saves a restore point for a
// slot chosen by the bytes. Checks: every read stays consistent (entries
// are usable, damage is explained), the saved slot reads back whole, and
// every other slot reads exactly as it did before the save.
#include "../core/restorefile.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

namespace {

void CHECK(bool ok, const char *what)
{
    if (!ok) {
        std::fprintf(stderr, "invariant broken: %s\n", what);
        std::abort();
    }
}

std::string SUMMARY(const RestoreRead &r)
{
    std::string s = std::to_string(r.found) + std::to_string(r.headingOk) + " " + std::to_string(r.declared) + "\n";
    for (const RestoreEntry &e : r.point.entries)
        s += TICKS_TEXT(e.created) + "|" + TICKS_TEXT(e.written) + "|" + e.path + "\n";
    for (const RestoreDamage &d : r.damage) s += d.what + "\n";
    return s;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    std::string bytes((const char *)data, size);
    int slot = size ? data[0] % SLOT_COUNT + 1 : 1;
    std::string before[SLOT_COUNT + 1];
    for (int n = 1; n <= SLOT_COUNT; n++) {
        RestoreRead r;
        RESTORE_FIND(bytes, n, r);
        for (const RestoreEntry &e : r.point.entries) {
            CHECK(!e.path.empty(), "an entry names a file");
            CHECK(e.path.find_first_of(std::string("\r\n\0", 3)) == std::string::npos, "a path is one line");
        }
        for (const RestoreDamage &d : r.damage) CHECK(!d.what.empty(), "damage is explained");
        CHECK(r.found || (r.point.entries.empty() && r.damage.empty()), "no section, nothing read");
        before[n] = SUMMARY(r);
    }

    RestorePoint p{};
    p.slot = slot;
    p.taken = size > 1 ? (uint64_t)data[1] << 50 : 0;
    p.stamp = UINT64_MAX - size;
    p.setCreated = (int)(size & 1);
    p.entries.push_back({"C:\\fuzz\\a.txt", 0, UINT64_MAX});
    if (size > 2) p.entries.push_back({bytes.substr(2, 40), 1, 2});
    std::string after = RESTORE_FILE_WITH(bytes, p);

    RestoreRead mine;
    RESTORE_FIND(after, slot, mine);
    CHECK(mine.found && mine.headingOk && mine.damage.empty(), "the saved restore point reads back whole");
    CHECK(mine.point.stamp == p.stamp && mine.point.taken == p.taken, "its heading reads back");
    CHECK(mine.point.entries.size() >= 1 && mine.point.entries[0].written == UINT64_MAX, "its entries read back");
    for (int n = 1; n <= SLOT_COUNT; n++) {
        if (n == slot) continue;
        RestoreRead r;
        RESTORE_FIND(after, n, r);
        CHECK(SUMMARY(r) == before[n], "other collections read as before");
    }
    return 0;
}
