// The burst's time: ISO 8601 texts read to the millisecond, offsets taken
// off, dates that do not exist refused, and times written back in UTC.
#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "request/BurstTime.h"

namespace kestravo {
namespace {

constexpr UtcMilliseconds kHour = 3'600'000;
constexpr UtcMilliseconds kDay = 24 * kHour;

TEST(BurstTime, ReadsIsoTimesWithTheirOffsets) {
    const struct {
        const char* text;
        std::optional<UtcMilliseconds> ms;
    } cases[] = {
        {"1970-01-01T00:00:00Z", 0},
        {"1970-01-01T00:00Z", 0},
        {"1970-01-01 00:00:00z", 0},
        {"1970-01-02T01:00:00+01:00", kDay},
        {"1970-01-01T19:00:00-0500", kDay},
        {"1970-01-01T00:00:00.25Z", 250},
        {"1970-01-01T00:00:01,5Z", 1500},
        {"1969-12-31T23:59:59Z", -1000},
        {"2000-02-29T00:00:00Z", 951'782'400'000},  // a leap day of a century's leap year
        {"2027-01-04T06:30:00Z", 1'799'044'200'000},
        {"0001-01-01T00:00:00Z", -62'135'596'800'000},
        {"9999-12-31T23:59:59Z", 253'402'300'799'000},
        // refused: what does not exist, what is not all there, what is left over
        {"1900-02-29T00:00:00Z", std::nullopt},
        {"2027-02-30T00:00Z", std::nullopt},
        {"2027-13-01T00:00Z", std::nullopt},
        {"2027-01-04T24:00Z", std::nullopt},
        {"2027-01-04T12:60Z", std::nullopt},
        {"2027-01-04T12:00:60Z", std::nullopt},
        {"0000-01-01T00:00Z", std::nullopt},
        {"2027-01-04T12:00", std::nullopt},  // no zone: a local time would differ by machine
        {"2027-01-04", std::nullopt},
        {"2027-01-04T12:00:00.Z", std::nullopt},
        {"2027-01-04T12:00+25:00", std::nullopt},
        {"2027-01-04T12:00Z ", std::nullopt},
        {"27-01-04T12:00Z", std::nullopt},
        {"", std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(readIsoTime(c.text), c.ms);
    }
}

TEST(BurstTime, WritesUtcAndReadsItBack) {
    EXPECT_EQ(isoTime(0), "1970-01-01T00:00:00Z");
    EXPECT_EQ(isoTime(-1000), "1969-12-31T23:59:59Z");
    EXPECT_EQ(isoTime(951'782'400'250), "2000-02-29T00:00:00.250Z");
    EXPECT_EQ(isoTime(hoursAfter(1'799'044'200'000, 48)), "2027-01-06T06:30:00Z");
    EXPECT_EQ(isoTime(hoursAfter(0, 0.5)), "1970-01-01T00:30:00Z");
    for (const UtcMilliseconds t :
         {UtcMilliseconds(-62'135'596'800'000), UtcMilliseconds(-1), UtcMilliseconds(0),
          UtcMilliseconds(86'399'999), UtcMilliseconds(253'402'300'799'999)})
        EXPECT_EQ(readIsoTime(isoTime(t)), t) << isoTime(t);
}

}  // namespace
}  // namespace kestravo
