#include <gtest/gtest.h>
#include <unicode/basictz.h>
#include <unicode/tztrans.h>

#include <cstdint>
#include <random>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "platform/i18n/TimeZone.h"

namespace platform {
namespace {

// The offsets a thread that has asked nothing before gets: the rules' own answer.
std::pair<int32_t, int32_t> firstAnswer(const icu::BasicTimeZone& zone, UDate date, bool local) {
    std::pair<int32_t, int32_t> offsets;
    std::thread([&] {
        UErrorCode status = U_ZERO_ERROR;
        zone.getOffset(date, local, offsets.first, offsets.second, status);
    }).join();
    return offsets;
}

// A thread asks about many dates in a row and keeps the spans between transitions it met;
// every answer must be the one the rules give on their own, for instants and wall times
// on both sides of each transition (forward, back, by half an hour, by a whole day).
TEST(TimeZoneTest, OffsetsAskedInARowAreTheRulesOwn) {
    constexpr double kHour = 3600000.0;
    std::mt19937 random(20250105);
    for (const char* name : {"America/New_York", "Europe/Dublin", "Australia/Lord_Howe",
                             "Pacific/Apia", "Africa/Casablanca", "America/Havana"}) {
        SCOPED_TRACE(name);
        const auto zone = TimeZone::named(name);
        ASSERT_TRUE(zone);
        const icu::BasicTimeZone& icuZone = zone->icuTimeZone();
        // Dates near the transitions from 2008 on, and some between.
        std::vector<UDate> dates;
        icu::TimeZoneTransition transition;
        UDate from = 1199145600000.0;  // 2008-01-01
        for (int i = 0; i < 12 && icuZone.getNextTransition(from, false, transition); ++i) {
            from = transition.getTime();
            for (double hours : {-49.0, -25.0, -3.0, -1.0, -0.5, 0.0, 0.25, 1.0, 2.5, 25.0, 49.0})
                dates.push_back(from + hours * kHour);
            dates.push_back(from - 1);
            dates.push_back(from + static_cast<double>(random() % 4000) * kHour);
        }
        std::vector<std::pair<int32_t, int32_t>> expected;
        for (const UDate date : dates)
            for (const bool local : {false, true})
                expected.push_back(firstAnswer(icuZone, date, local));
        std::thread([&] {
            for (int pass = 0; pass < 2; ++pass) {
                std::size_t i = 0;
                for (const UDate date : dates) {
                    for (const bool local : {false, true}) {
                        std::pair<int32_t, int32_t> offsets;
                        UErrorCode status = U_ZERO_ERROR;
                        icuZone.getOffset(date, local, offsets.first, offsets.second, status);
                        EXPECT_EQ(offsets, expected[i++])
                            << std::to_string(date) << (local ? " wall time" : "");
                    }
                }
            }
        }).join();
    }
}

}  // namespace
}  // namespace platform
