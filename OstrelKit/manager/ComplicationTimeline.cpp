/*
 * Builds the list of entries a watch complication shows over time, and can spread those entries
 * into evenly spaced items. Generation starts from the manager's current window or the fast before
 * it, walks the schedule window by window, and closes with an open fast and a placeholder where
 * there is room. A small builder enforces the limit by dropping what does not fit, so the
 * generating code appends without checking each result. Entries keep pointers to their windows and
 * work out their dates on request, and the spreading step relies on those dates to space its
 * items.
 */
#include "OstrelKit/manager/ComplicationTimeline.h"

#include <algorithm>

#include "OstrelKit/foundation/DateHelpers.h"
#include "OstrelKit/manager/WindowManager.h"

namespace ostrel {

namespace {

using platform::Date;
using Kind = ComplicationTimelineEntry::Kind;

// Lengths in seconds: 10 hours for an open window, then one day and seven days for an open fast.
constexpr double kRecommendedOpenWindowLength = 36000;
constexpr double kRecommendedOpenFastLength = 86400;
constexpr double kLongestOpenFast = 604800;
constexpr int kDaysToPlaceholderAfterOpenFast = 7;

bool sameWindow(const std::shared_ptr<Window>& lhs, const std::shared_ptr<Window>& rhs) {
    // Two absent windows count as the same and one absent window as different; this also keeps the
    // dereference below from meeting a null.
    if (!lhs || !rhs) return !lhs && !rhs;
    return *lhs == *rhs;
}

// The list under the limit: the last place is kept for a placeholder.
class TimelineBuilder {
  public:
    explicit TimelineBuilder(int limit)
        : limit_(std::min(limit, ComplicationTimelineGenerator::kMaximumEntries)) {}

    bool hasRoomForWindow() const {
        // With a limit of 5, windows and fasts fit while fewer than 4 entries exist, which leaves
        // the fifth place for a placeholder. The lower bound of 1 lets a limit of 1 or less still
        // take one entry.
        return static_cast<int>(entries.size()) < std::max(limit_ - 1, 1);
    }
    bool hasRoomForPlaceholder() const { return static_cast<int>(entries.size()) < limit_; }

    void append(ComplicationTimelineEntry entry) {
        // An entry that does not fit is dropped silently. A fast may therefore take the last open
        // place and the window that ends it be left out; the fast still points to that window
        // through its end window.
        const bool fits =
            entry.kind() == Kind::placeholder ? hasRoomForPlaceholder() : hasRoomForWindow();
        if (fits) entries.push_back(std::move(entry));
    }

    std::vector<ComplicationTimelineEntry> entries;

  private:
    int limit_;
};

// Where the trailing placeholder goes after the last entry; none after a placeholder.
std::optional<Date> trailingPlaceholderDate(const std::vector<ComplicationTimelineEntry>& entries,
                                            Date referenceDate) {
    // An empty list gets its placeholder at the reference date, so a manager with no windows and
    // no schedule still yields one entry when the limit is at least 1.
    if (entries.empty()) return referenceDate;
    const auto& last = entries.back();
    switch (last.kind()) {
        case Kind::placeholder:
            return std::nullopt;
        case Kind::eatingWindow:
            return last.window()->latestPossibleEndDate();
        case Kind::fasting:
            // A fast with an end window comes last when that window no longer fitted, so the
            // placeholder goes after the window rather than at the end of the fast.
            if (last.endWindow()) return last.endWindow()->latestPossibleEndDate();
            return addingDays(last.window()->latestPossibleEndDate(),
                              kDaysToPlaceholderAfterOpenFast);
    }
    return std::nullopt;
}

}  // namespace

ComplicationTimelineEntry::ComplicationTimelineEntry(Kind kind, Date startDate,
                                                     std::shared_ptr<Window> window,
                                                     std::shared_ptr<Window> endWindow)
    : kind_(kind),
      startDate_(startDate),
      window_(std::move(window)),
      endWindow_(std::move(endWindow)) {}

ComplicationTimelineEntry ComplicationTimelineEntry::placeholder(Date startDate) {
    return ComplicationTimelineEntry(Kind::placeholder, startDate, nullptr, nullptr);
}

// The windows' entries read their dates from the windows, which may change after.
ComplicationTimelineEntry ComplicationTimelineEntry::eatingWindow(std::shared_ptr<Window> window) {
    // The default date only fills the field; for this kind the dates come from the window.
    return ComplicationTimelineEntry(Kind::eatingWindow, Date(), std::move(window), nullptr);
}

ComplicationTimelineEntry ComplicationTimelineEntry::fasting(std::shared_ptr<Window> startWindow,
                                                             std::shared_ptr<Window> endWindow) {
    return ComplicationTimelineEntry(Kind::fasting, Date(), std::move(startWindow),
                                     std::move(endWindow));
}

ComplicationTimelineEntry::RelevantDates ComplicationTimelineEntry::relevantDates() const {
    switch (kind_) {
        case Kind::placeholder:
            return {startDate_, std::nullopt, std::nullopt};
        case Kind::eatingWindow: {
            const Date start = window_->startDate();
            const auto end = window_->endDate();
            // A closed window gives the same recommended and latest end. An open one gives two
            // different ends, start plus 10 hours and start plus the maximum duration, and the
            // spreading step tells the two cases apart by that difference.
            return {start, end.value_or(start.addingTimeInterval(kRecommendedOpenWindowLength)),
                    end.value_or(start.addingTimeInterval(Window::kMaximumDuration))};
        }
        case Kind::fasting: {
            // The fast begins at the latest moment the window before it can end, so for a window
            // still open the start lies ahead of the window's actual closing.
            const Date start = window_->latestPossibleEndDate();
            if (endWindow_) return {start, endWindow_->startDate(), endWindow_->startDate()};
            return {start, start.addingTimeInterval(kRecommendedOpenFastLength),
                    start.addingTimeInterval(kLongestOpenFast)};
        }
    }
    return {startDate_, std::nullopt, std::nullopt};
}

bool ComplicationTimelineEntry::operator==(const ComplicationTimelineEntry& other) const {
    if (kind_ != other.kind_) return false;
    switch (kind_) {
        case Kind::placeholder:
            return startDate_ == other.startDate_;
        case Kind::eatingWindow:
            return sameWindow(window_, other.window_);
        case Kind::fasting:
            return sameWindow(window_, other.window_) && sameWindow(endWindow_, other.endWindow_);
    }
    return false;
}

std::vector<ComplicationTimelineEntry> ComplicationTimelineGenerator::generateTimeline(
    int withLimit, Date referenceDate, const WindowManager& windowManager) {
    TimelineBuilder timeline(withLimit);
    const auto& current = windowManager.currentWindow();
    const auto& previous = windowManager.previousWindows();

    // A window starting exactly at the reference date already counts as running. One that starts
    // later falls through, so that the time before it is shown first.
    if (current && current->startDate() <= referenceDate) {
        timeline.append(ComplicationTimelineEntry::eatingWindow(current));
    } else if (!previous.empty()) {
        const auto& last = previous.back();
        // With a limit of 2 only the fast fits here; the window is dropped and the placeholder
        // later goes to that window's latest possible end.
        if (current && last->formsValidFast(current)) {
            timeline.append(ComplicationTimelineEntry::fasting(last, current));
            timeline.append(ComplicationTimelineEntry::eatingWindow(current));
        } else {
            // A fast too long to end at the current window: that window waits its turn.
            timeline.append(ComplicationTimelineEntry::fasting(last, nullptr));
        }
    } else if (current) {
        timeline.append(ComplicationTimelineEntry::placeholder(referenceDate));
        timeline.append(ComplicationTimelineEntry::eatingWindow(current));
    }

    if (const auto& schedule = windowManager.schedule()) {
        // Without a current window the search starts from a window made from the reference date,
        // which also serves as the start of the first fast.
        std::shared_ptr<Window> before =
            current ? current : std::make_shared<Window>(referenceDate, referenceDate);
        std::shared_ptr<Window> next = schedule->nextEatingWindow(*before);
        // Every pass appends an entry, so the limit ends a schedule that never runs out.
        while (next && timeline.hasRoomForWindow()) {
            // A gap of seven days or more gets no fast entry, so the two windows follow each other
            // directly in the list.
            if (next->startDate().timeIntervalSince(before->latestPossibleEndDate()) <
                kLongestOpenFast)
                timeline.append(ComplicationTimelineEntry::fasting(before, next));
            timeline.append(ComplicationTimelineEntry::eatingWindow(next));
            before = next;
            next = schedule->nextEatingWindow(*before);
        }
    }

    // A list that ends with a window goes on with an open fast. With a limit of 5, a current
    // window and no schedule, the result is the window, the open fast, and a placeholder seven
    // days after the window's latest possible end.
    if (!timeline.entries.empty() && timeline.entries.back().kind() == Kind::eatingWindow)
        timeline.append(
            ComplicationTimelineEntry::fasting(timeline.entries.back().window(), nullptr));

    if (timeline.hasRoomForPlaceholder()) {
        if (auto date = trailingPlaceholderDate(timeline.entries, referenceDate))
            timeline.append(ComplicationTimelineEntry::placeholder(*date));
    }
    // The list is a member of a local object, so a plain return would copy it; the builder is not
    // used after this.
    return std::move(timeline.entries);
}

std::vector<InterpolatedTimelineEntry>
ComplicationTimelineGenerator::interpolateTimlineForNonAnimatedComplications(
    const std::vector<ComplicationTimelineEntry>& entries, int limit) {
    std::vector<InterpolatedTimelineEntry> result;
    const auto add = [&](Date date, const ComplicationTimelineEntry& entry) {
        result.push_back({date, entry});
        // Compared after the item is added, when the size is at least 1, so a limit of 0 or less
        // never matches and does not cap.
        return static_cast<int>(result.size()) == limit;
    };
    for (const auto& entry : entries) {
        const auto dates = entry.relevantDates();
        // The start always shows, also for a span of no length (whose step is 0).
        if (add(dates.start, entry)) return result;
        if (!dates.recommendedEndDate) continue;
        const double span = dates.recommendedEndDate->timeIntervalSince(dates.start);
        // A closed window of 6 hours has 21600 / 30 = 720 second steps and gives 30 items, the
        // last at 20880 seconds. An open one has 36000 / 30 = 1200 second steps and gives 31, the
        // last at its recommended end, because the entry may go on beyond that point.
        const double step = span / kInterpolationSteps;
        // Counted rather than compared with the span: rounding in i * step would let one
        // more item through at the end, on the next entry's first date.
        const int steps = dates.recommendedEndDate != dates.latestPossibleEndDate
                              ? kInterpolationSteps
                              : kInterpolationSteps - 1;
        // Also skips a step that is not a number, for which both comparisons are false.
        if (!(step > 0 || step < 0)) continue;
        for (int i = 1; i <= steps; ++i) {
            if (add(dates.start.addingTimeInterval(i * step), entry)) return result;
        }
    }
    return result;
}

}  // namespace ostrel
