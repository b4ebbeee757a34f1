// The time of the burst on the clock, for the maps' time stamps: an ISO 8601
// date and time read from the command line, and the times after it written
// back in UTC.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace kestravo {

// Milliseconds since 1970-01-01T00:00:00Z.
using UtcMilliseconds = std::int64_t;

// The default: the epoch itself, which the maps state in their documents.
inline constexpr UtcMilliseconds kDefaultBurstTime = 0;

// "YYYY-MM-DDTHH:MM[:SS[.fraction]]" followed by "Z" or an offset ("+02:00",
// "-0500"); a blank may stand for the "T". None for anything else, or a
// date or time that does not exist (2027-02-30, 24:00), or a year outside
// 0001 to 9999. A fraction is kept to the millisecond.
std::optional<UtcMilliseconds> readIsoTime(std::string_view text);

// "2027-01-04T06:30:00Z", with ".250" before the Z when the time has
// milliseconds.
std::string isoTime(UtcMilliseconds time);

// The time `hours` after `burst`, to the millisecond.
UtcMilliseconds hoursAfter(UtcMilliseconds burst, double hours);

}  // namespace kestravo
