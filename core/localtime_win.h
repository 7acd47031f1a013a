// Local time and UTC under the time zone's rules for the year of the date
// converted (not this year's rules for every year), shared by the rows'
// modified text and by stamping so that a stamp reads back as chosen. The
// zone is read once per year and kept until FORGET_TIME_ZONE sees another
// zone. Windows only.
#pragma once
#include <windows.h>
#include <string>

// The next conversion reads the zone again, and its rules unless the zone is
// the one they were read for: called once per load or stamp.
void FORGET_TIME_ZONE();
// UTC to the local date and time the clocks showed at that instant.
bool UTC_TO_LOCAL(const SYSTEMTIME &utc, SYSTEMTIME &local);
// A local date and time to UTC. A time in the hour skipped when the clocks
// go forward is taken as the clocks of that day read it (02:30 becomes the
// instant shown as 03:30); a time the clocks show twice when they go back
// is the first of the two instants (summer time).
bool LOCAL_TO_UTC(const SYSTEMTIME &local, SYSTEMTIME &utc);

// The one local-time text of a file time, converted by UTC_TO_LOCAL (the
// rules of the date's own year), in the form its reader needs: the rows'
// modified text ("short date  HH:MM", two blanks), the boxes' ("short date
// HH:MM:SS") and the command line's ("2004-03-17 05:20:00", "?" for a time
// with no local time). Dates and hours take the user's formats, 24-hour.
enum LocalTextForm { LOCAL_TEXT_ROW, LOCAL_TEXT_BOX, LOCAL_TEXT_PLAIN };
std::string LOCAL_TIME_TEXT(const FILETIME &ft, LocalTextForm form);
