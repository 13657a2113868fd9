#pragma once

#include <functional>

#include "platform/widgetkit/Timeline.h"
#include "platform/widgetkit/TimelineEntry.h"
#include "platform/widgetkit/WidgetFamily.h"

namespace platform {

// What the system tells a provider about the widget it asks for.
struct TimelineProviderContext {
    struct Size {
        double width = 0;
        double height = 0;
        bool operator==(const Size&) const = default;
    };

    WidgetFamily family = WidgetFamily::systemSmall;
    Size displaySize;        // points
    bool isPreview = false;  // the widget gallery asks, not the home screen
};

// The source of a widget's entries. The system may call it on any thread; a completion may be
// called before the call returns or later, but exactly once.
template <TimelineEntry EntryType>
class TimelineProvider {
  public:
    using Entry = EntryType;
    using SnapshotCompletion = std::function<void(Entry)>;
    using TimelineCompletion = std::function<void(Timeline<Entry>)>;

    virtual ~TimelineProvider() = default;

    // An entry to show while the real one is not ready; must not wait for anything.
    virtual Entry placeholder(const TimelineProviderContext& context) const = 0;
    // The entry of the present moment, quickly (the gallery shows it).
    virtual void getSnapshot(const TimelineProviderContext& context,
                             SnapshotCompletion completion) const = 0;
    // The entries of the present and coming moments, with the reload policy.
    virtual void getTimeline(const TimelineProviderContext& context,
                             TimelineCompletion completion) const = 0;
};

}  // namespace platform
