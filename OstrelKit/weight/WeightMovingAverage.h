#pragma once

// The moving average of the weight screens: over calendar days, not over a count of entries.

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <optional>
#include <vector>

#include "OstrelKit/weight/DayCalendar.h"
#include "platform/core/Date.h"

namespace ostrel {

// The calendar days a window covers, both ends counted, from the midnight that starts its
// oldest day to the midnight that ends its newest day: the seconds between them over 86400,
// rounded half away from zero, which absorbs 23- and 25-hour days. A span that is not finite
// or does not fit 64 bits ends the process.
std::int64_t movingAverageSpan(platform::Date oldestMidnight, platform::Date followingMidnight);

// For each item in order, the builder's element with the mean of the values of the items,
// up to and including it, that have a value and lie within the `days` calendar days ending
// on its own day; none for an item without value, which also stays out of the window, and
// none when the mean is not finite. Items must come oldest first; nothing is sorted here.
// Each item enters and leaves the window once, so the pass is linear in the items.
template <class Item, class DateOf, class ValueOf, class Build>
auto movingAverage(const std::vector<Item>& items, std::int64_t days, const DayCalendar& calendar,
                   DateOf dateOf, ValueOf valueOf, Build build) {
    using Result = decltype(build(items.front(), std::optional<double>()));
    struct Member {
        std::size_t index;
        platform::Date midnight;
        platform::Date followingMidnight;
    };
    std::deque<Member> window;
    std::vector<Result> results;
    results.reserve(items.size());
    for (std::size_t index = 0; index < items.size(); ++index) {
        const Item& item = items[index];
        if (!valueOf(item)) {
            results.push_back(build(item, std::nullopt));
            continue;
        }
        const platform::Date midnight = calendar.midnight(dateOf(item));
        window.push_back({index, midnight, calendar.followingMidnight(dateOf(item))});
        while (!window.empty() &&
               movingAverageSpan(window.front().midnight, window.back().followingMidnight) > days)
            window.pop_front();
        // Read afresh from the items: an average is never made of earlier averages.
        double sum = 0;
        double count = 0;
        for (const Member& member : window) {
            if (const auto value = valueOf(items[member.index])) {
                sum += *value;
                count += 1;
            }
        }
        std::optional<double> average;
        if (count > 0 && std::isfinite(sum / count)) average = sum / count;
        results.push_back(build(item, average));
    }
    return results;
}

}  // namespace ostrel
