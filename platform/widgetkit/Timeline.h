#pragma once

#include <utility>
#include <vector>

#include "platform/widgetkit/TimelineEntry.h"
#include "platform/widgetkit/TimelineReloadPolicy.h"

namespace platform {

// The entries a widget shows one after another, in the order given, and when to ask again.
template <TimelineEntry EntryType>
struct Timeline {
    Timeline(std::vector<EntryType> entries, TimelineReloadPolicy policy)
        : entries(std::move(entries)), policy(policy) {}

    std::vector<EntryType> entries;
    TimelineReloadPolicy policy;
};

}  // namespace platform
