#pragma once

#include <concepts>
#include <optional>

#include "platform/core/Date.h"

namespace platform {

// How much an entry matters to the system when it ranks widgets.
struct TimelineEntryRelevance {
    float score = 0;
    double duration = 0;  // seconds; 0 means until the next entry
    bool operator==(const TimelineEntryRelevance&) const = default;
};

// A value the widget shows from its `date` on. An entry type may also offer
// `std::optional<TimelineEntryRelevance> relevance() const`; without it the relevance is none.
template <class T>
concept TimelineEntry = std::copy_constructible<T> && requires(const T& entry) {
    { entry.date } -> std::convertible_to<Date>;
};

// The entry's relevance, or none when its type declares none.
template <TimelineEntry T>
std::optional<TimelineEntryRelevance> relevanceOf(const T& entry) {
    if constexpr (requires {
                      {
                          entry.relevance()
                          } -> std::convertible_to<std::optional<TimelineEntryRelevance>>;
                  }) {
        return entry.relevance();
    } else {
        return std::nullopt;
    }
}

}  // namespace platform
