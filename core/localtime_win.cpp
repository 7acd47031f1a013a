// Local time conversions under the zone's rules of the date's own year.
#include "localtime_win.h"
#include "winhelp_win.h"

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <vector>

namespace {

struct YearRules {
    WORD year;
    TIME_ZONE_INFORMATION zone;
};
std::vector<YearRules> g_yearRules;

const TIME_ZONE_INFORMATION &RULES_OF(WORD year)
{
    for (const YearRules &r : g_yearRules)
        if (r.year == year) return r.zone;
    YearRules r = {year, {}};
    // A year the zone has no rules for gets the zone as it is now.
    if (!GetTimeZoneInformationForYear(year, nullptr, &r.zone)) GetTimeZoneInformation(&r.zone);
    g_yearRules.push_back(r);
    return g_yearRules.back().zone;
}

constexpr int64_t TICKS_PER_MINUTE = 600000000;

bool TO_TICKS(const SYSTEMTIME &t, int64_t &ticks)
{
    FILETIME f;
    if (!SystemTimeToFileTime(&t, &f)) return false;
    ticks = (int64_t)FILETIME_TICKS(f);
    return true;
}

bool FROM_TICKS(int64_t ticks, SYSTEMTIME &t)
{
    FILETIME f = TICKS_TO_FILETIME((uint64_t)ticks);
    return FileTimeToSystemTime(&f, &t) != 0;
}

bool SAME_CLOCK(const SYSTEMTIME &a, const SYSTEMTIME &b)
{
    return a.wYear == b.wYear && a.wMonth == b.wMonth && a.wDay == b.wDay && a.wHour == b.wHour &&
           a.wMinute == b.wMinute && a.wSecond == b.wSecond && a.wMilliseconds == b.wMilliseconds;
}

// Whether the instant `ticks` reads as `local` on the clocks.
bool READS_AS(int64_t ticks, const SYSTEMTIME &local)
{
    SYSTEMTIME utc, back;
    return FROM_TICKS(ticks, utc) && UTC_TO_LOCAL(utc, back) && SAME_CLOCK(back, local);
}

} // namespace

void FORGET_TIME_ZONE()
{
    // A year's rules cost about 0.2 ms to read under Wine, more than a row's
    // own look-up, the zone itself a microsecond: the years read are kept
    // while the zone stays the one they were read for.
    static DYNAMIC_TIME_ZONE_INFORMATION seen;
    DYNAMIC_TIME_ZONE_INFORMATION now;
    memset(&now, 0, sizeof now);
    bool known = GetDynamicTimeZoneInformation(&now) != TIME_ZONE_ID_INVALID;
    if (known && !g_yearRules.empty() && memcmp(&now, &seen, sizeof now) == 0) return;
    memcpy(&seen, &now, sizeof now);
    g_yearRules.clear();
}

bool UTC_TO_LOCAL(const SYSTEMTIME &utc, SYSTEMTIME &local)
{
    return SystemTimeToTzSpecificLocalTime(&RULES_OF(utc.wYear), &utc, &local) != 0;
}

std::string LOCAL_TIME_TEXT(const FILETIME &ft, LocalTextForm form)
{
    constexpr int FORMAT_BUFFER = 64;
    SYSTEMTIME utc = {}, local = {};
    bool known = FileTimeToSystemTime(&ft, &utc) && UTC_TO_LOCAL(utc, local);
    char date[FORMAT_BUFFER] = "", time[FORMAT_BUFFER] = "";
    if (form == LOCAL_TEXT_PLAIN) {
        if (!known) return "?";
        snprintf(date, sizeof date, "%04u-%02u-%02u %02u:%02u:%02u", local.wYear, local.wMonth, local.wDay, local.wHour,
                 local.wMinute, local.wSecond);
        return date;
    }
    DWORD seconds = form == LOCAL_TEXT_ROW ? TIME_NOSECONDS : 0;
    if (known) {
        if (!GetDateFormatA(0, DATE_SHORTDATE, &local, nullptr, date, FORMAT_BUFFER)) date[0] = 0;
        if (!GetTimeFormatA(0, seconds | TIME_FORCE24HOURFORMAT, &local, nullptr, time, FORMAT_BUFFER)) time[0] = 0;
    }
    return std::string(date) + (form == LOCAL_TEXT_ROW ? "  " : " ") + time;
}

bool LOCAL_TO_UTC(const SYSTEMTIME &local, SYSTEMTIME &utc)
{
    TIME_ZONE_INFORMATION zone = RULES_OF(local.wYear);
    if (!TzSpecificLocalTimeToSystemTime(&zone, &local, &utc)) return false;
    int64_t localTicks, ticks;
    if (zone.DaylightDate.wMonth == 0 || zone.StandardBias == zone.DaylightBias || !TO_TICKS(local, localTicks) ||
        !TO_TICKS(utc, ticks))
        return true;   // no change of clocks in this zone and year
    int64_t standard = localTicks + (int64_t)(zone.Bias + zone.StandardBias) * TICKS_PER_MINUTE;
    int64_t daylight = localTicks + (int64_t)(zone.Bias + zone.DaylightBias) * TICKS_PER_MINUTE;
    bool standardReads = READS_AS(standard, local), daylightReads = READS_AS(daylight, local);
    if (standardReads && daylightReads) ticks = standard < daylight ? standard : daylight;   // shown twice
    else if (standardReads) ticks = standard;
    else if (daylightReads) ticks = daylight;
    else ticks = standard;   // skipped: the offset in force before the clocks went forward
    return FROM_TICKS(ticks, utc);
}
