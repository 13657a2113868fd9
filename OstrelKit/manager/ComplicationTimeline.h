#pragma once

#include <memory>
#include <optional>
#include <vector>

#include "OstrelKit/schedules/Window.h"
#include "platform/core/Date.h"

namespace ostrel {

class WindowManager;

// One entry of a watch complication's timeline: an eating window, the fast after a window,
// or a placeholder where nothing is known. Holds its windows without copying them.
class ComplicationTimelineEntry {
  public:
    enum class Kind { placeholder, eatingWindow, fasting };

    struct RelevantDates {
        platform::Date start;
        std::optional<platform::Date> recommendedEndDate;
        std::optional<platform::Date> latestPossibleEndDate;
    };

    static ComplicationTimelineEntry placeholder(platform::Date startDate);
    static ComplicationTimelineEntry eatingWindow(std::shared_ptr<Window> window);
    // The fast from the end of startWindow to the start of endWindow; open without one.
    static ComplicationTimelineEntry fasting(std::shared_ptr<Window> startWindow,
                                             std::shared_ptr<Window> endWindow);

    Kind kind() const { return kind_; }
    // The placeholder's date; for the others the relevant start, as of now.
    platform::Date startDate() const { return relevantDates().start; }
    // The eating window, or the window the fast follows; null for a placeholder.
    const std::shared_ptr<Window>& window() const { return window_; }
    // The window that ends the fast; null for an open fast and the other kinds.
    const std::shared_ptr<Window>& endWindow() const { return endWindow_; }

    // When the entry becomes relevant, and when it should and at the latest will end.
    RelevantDates relevantDates() const;

    // Same kind; placeholders by date, windows by Window equality, end windows both
    // absent or equal.
    bool operator==(const ComplicationTimelineEntry& other) const;

  private:
    ComplicationTimelineEntry(Kind kind, platform::Date startDate, std::shared_ptr<Window> window,
                              std::shared_ptr<Window> endWindow);

    Kind kind_;
    platform::Date startDate_;
    std::shared_ptr<Window> window_;
    std::shared_ptr<Window> endWindow_;
};

// An entry shown from a date on, for complications that cannot animate their progress.
struct InterpolatedTimelineEntry {
    platform::Date date;
    ComplicationTimelineEntry entry;

    bool operator==(const InterpolatedTimelineEntry&) const = default;
};

// The complication timelines of a window manager. Both operations read the manager as it
// is, change nothing, and run on the caller's thread (the one that owns the manager).
struct ComplicationTimelineGenerator {
    ComplicationTimelineGenerator() = delete;

    // No call makes more entries than this, whatever its limit.
    static constexpr int kMaximumEntries = 1000;
    // Items per entry span when spreading.
    static constexpr int kInterpolationSteps = 30;

    // The current window or the fast before it, then the schedule's windows and the fasts
    // between them, and a trailing placeholder; at most limit entries (and never more than
    // kMaximumEntries), the last place kept for a placeholder. A limit of 1 or less still
    // takes one window or fast entry, and nothing else.
    static std::vector<ComplicationTimelineEntry> generateTimeline(
        int withLimit, platform::Date referenceDate, const WindowManager& windowManager);

    // Each entry spread over kInterpolationSteps even steps of its span (one more when its
    // recommended and latest ends differ); an entry without a recommended end, or with a
    // span of no length, gives one item at its start. Stops once limit items are made; a
    // limit of 0 or less does not cap.
    static std::vector<InterpolatedTimelineEntry> interpolateTimlineForNonAnimatedComplications(
        const std::vector<ComplicationTimelineEntry>& entries, int limit);
};

}  // namespace ostrel
