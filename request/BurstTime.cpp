/*
 * Reads and writes clock times as whole milliseconds counted from 1970 in UTC. Reading walks one
 * position through the text: digits and take move it on only when they succeed, so optional parts
 * can be tried in turn, and the date and time of day are checked for range once the whole text has
 * been read. Writing splits the count into days and the rest of a day.
 */
#include "request/BurstTime.h"

#include <chrono>
#include <cmath>
#include <cstdio>

namespace kestravo {

namespace {

// Reads `count` digits at `at`, moving past them.
std::optional<int> digits(std::string_view text, std::size_t& at, int count) {
    if (at + std::size_t(count) > text.size()) return std::nullopt;
    int value = 0;
    for (int k = 0; k < count; ++k) {
        const char c = text[at + std::size_t(k)];
        if (c < '0' || c > '9') return std::nullopt;
        value = value * 10 + (c - '0');
    }
    at += std::size_t(count);
    return value;
}

bool take(std::string_view text, std::size_t& at, char c) {
    if (at >= text.size() || text[at] != c) return false;
    ++at;
    return true;
}

constexpr std::int64_t kMsPerMinute = 60'000;

}  // namespace

std::optional<UtcMilliseconds> readIsoTime(std::string_view text) {
    using namespace std::chrono;
    std::size_t at = 0;
    const auto y = digits(text, at, 4);
    if (!y || !take(text, at, '-')) return std::nullopt;
    const auto mo = digits(text, at, 2);
    if (!mo || !take(text, at, '-')) return std::nullopt;
    const auto d = digits(text, at, 2);
    if (!d || !(take(text, at, 'T') || take(text, at, 't') || take(text, at, ' '))) return std::nullopt;
    const auto h = digits(text, at, 2);
    if (!h || !take(text, at, ':')) return std::nullopt;
    const auto mi = digits(text, at, 2);
    if (!mi) return std::nullopt;
    int s = 0, ms = 0;
    if (take(text, at, ':')) {
        const auto sec = digits(text, at, 2);
        if (!sec) return std::nullopt;
        s = *sec;
        if (take(text, at, '.') || take(text, at, ',')) {
            int scale = 100, fractionDigits = 0;
            while (at < text.size() && text[at] >= '0' && text[at] <= '9') {
                // The first three digits weigh 100, 10 and 1, so .25 gives 250; after that the
                // scale is 0, and further digits are read but dropped: .9999 gives 999.
                ms += (text[at++] - '0') * scale;
                scale /= 10;
                ++fractionDigits;
            }
            if (fractionDigits == 0) return std::nullopt;
        }
    }
    std::int64_t offsetMinutes = 0;
    // Z leaves the offset at 0; with neither Z nor a sign the text is refused, since its zone
    // would be unknown.
    if (take(text, at, 'Z') || take(text, at, 'z')) {
    } else if (at < text.size() && (text[at] == '+' || text[at] == '-')) {
        const int sign = text[at++] == '-' ? -1 : 1;
        const auto oh = digits(text, at, 2);
        if (!oh) return std::nullopt;
        // The colon is optional, so the result is ignored.
        take(text, at, ':');
        const auto om = digits(text, at, 2);
        if (!om || *oh > 23 || *om > 59) return std::nullopt;
        offsetMinutes = sign * (*oh * 60 + *om);
    } else {
        return std::nullopt;
    }
    if (at != text.size()) return std::nullopt;
    const year_month_day date{year{*y}, month{unsigned(*mo)}, day{unsigned(*d)}};
    // Year 0 would pass date.ok(), so it is refused separately. A leap second, 23:59:60, is
    // refused too.
    if (*y < 1 || !date.ok() || *h > 23 || *mi > 59 || s > 59) return std::nullopt;
    const std::int64_t days = sys_days(date).time_since_epoch().count();
    // Local time less its offset is UTC: 06:30+02:00 is 390 - 120 = 270 minutes, which is 04:30Z.
    // The offset may carry the result into the day before or after.
    const std::int64_t minutes = days * 1440 + *h * 60 + *mi - offsetMinutes;
    return minutes * kMsPerMinute + s * 1000 + ms;
}

std::string isoTime(UtcMilliseconds time) {
    using namespace std::chrono;
    const std::int64_t msPerDay = 1440 * kMsPerMinute;
    std::int64_t days = time / msPerDay, rest = time % msPerDay;
    // Division rounds toward zero, so a time before 1970 leaves a negative rest: -1 ms becomes day
    // -1 with 86,399,999 ms, the last millisecond of 1969.
    if (rest < 0) rest += msPerDay, --days;
    const year_month_day date{sys_days{std::chrono::days{days}}};
    const long hours = long(rest / 3'600'000), minutes = long(rest / kMsPerMinute % 60),
               seconds = long(rest / 1000 % 60), ms = long(rest % 1000);
    char text[48];
    std::snprintf(text, sizeof text, "%04d-%02u-%02uT%02ld:%02ld:%02ld", int(date.year()),
                  unsigned(date.month()), unsigned(date.day()), hours, minutes, seconds);
    std::string out = text;
    if (ms != 0) {
        std::snprintf(text, sizeof text, ".%03ld", ms);
        out += text;
    }
    return out + "Z";
}

UtcMilliseconds hoursAfter(UtcMilliseconds burst, double hours) {
    // Rounded to the nearest millisecond rather than cut: 0.5 h adds 1,800,000.
    return burst + std::llround(hours * 3'600'000.0);
}

}  // namespace kestravo
