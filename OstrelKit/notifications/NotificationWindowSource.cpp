/*
 * Answers what notification planning asks about windows, from the shared WindowManager by default
 * or from a source installed in its place. shared() and setShared() meet at one mutex-guarded
 * pointer, and the lock covers only the choice of source, so the queries themselves run outside
 * it. The search for an earlier window works purely on the data passed in; the manager-backed
 * override just feeds it.
 */
#include "OstrelKit/notifications/NotificationWindowSource.h"

#include <mutex>

#include "OstrelKit/manager/WindowManager.h"
#include "OstrelKit/manager/WindowManagerStatus.h"

namespace ostrel {

namespace {

// Never destroyed: work on queues may still plan while the process exits.
std::mutex& sourceMutex() {
    static auto& mutex = *new std::mutex;
    return mutex;
}

std::shared_ptr<NotificationWindowSource>& installedSource() {
    static auto& source = *new std::shared_ptr<NotificationWindowSource>;
    return source;
}

// The shared window manager, read afresh on every call so that a replaced manager is seen.
class SharedWindowManagerSource final : public NotificationWindowSource {
  public:
    std::vector<std::shared_ptr<Window>> allWindows() const override {
        return WindowManager::shared()->allWindows();
    }
    std::vector<std::shared_ptr<Window>> previousWindows() const override {
        return WindowManager::shared()->previousWindows();
    }
    std::optional<StatusMode> currentStatusMode(platform::Date referenceDate) const override {
        const auto status = WindowManager::shared()->currentStatus(referenceDate);
        if (!status) return std::nullopt;
        // Every mode other than fasting is reported as eatingWindow.
        return status->mode() == WindowManagerStatus::Mode::fasting ? StatusMode::fasting
                                                                    : StatusMode::eatingWindow;
    }
    std::shared_ptr<const Window> windowBefore(const Window& window) const override {
        // Held in a local so that the windows and the schedule come from one manager, even if the
        // shared one is replaced between the two reads.
        const auto manager = WindowManager::shared();
        return NotificationWindowSource::windowBefore(window, manager->allWindows(),
                                                      manager->schedule().get());
    }
};

// Schedule windows looked at before giving up; ten days of daily windows need far fewer.
constexpr int kLongestScheduleWalk = 64;

}  // namespace

std::shared_ptr<const Window> NotificationWindowSource::windowBefore(
    const Window& window, const std::vector<std::shared_ptr<Window>>& allWindows,
    const WindowSchedule* schedule) {
    const platform::Date start = window.startDate();
    std::shared_ptr<const Window> before;
    // The last match wins, not the latest start, so the list has to be oldest first. The strict
    // comparison keeps the window itself out.
    for (const auto& known : allWindows) {
        if (known && known->startDate() < start) before = known;
    }
    // The schedule is consulted only past the last known window; an empty list or a null last
    // entry counts as past it.
    const bool beyondKnown =
        allWindows.empty() || !allWindows.back() || start > allWindows.back()->startDate();
    if (!schedule || !beyondKnown) return before;
    const platform::Date earliest = start.addingTimeInterval(-Window::kMaximumFastGap);
    std::shared_ptr<const Window> candidate = before && before->startDate() >= earliest
                                                  ? schedule->nextEatingWindow(*before)
                                                  : schedule->nextEatingWindow(earliest);
    for (int step = 0; candidate && candidate->startDate() < start && step < kLongestScheduleWalk;
         ++step) {
        // Recorded before moving on, so running out of windows still leaves the latest one found.
        // With noon windows every day, Monday's known and Thursday's asked for, the walk takes
        // Tuesday, then Wednesday, and stops at Thursday.
        before = candidate;
        auto next = schedule->nextEatingWindow(*candidate);
        // A schedule that does not move on would loop.
        if (next && next->startDate() <= candidate->startDate()) break;
        candidate = std::move(next);
    }
    return before;
}

std::shared_ptr<NotificationWindowSource> NotificationWindowSource::shared() {
    static const auto& windowManagerSource = *new std::shared_ptr<NotificationWindowSource>(
        std::make_shared<SharedWindowManagerSource>());
    std::lock_guard lock(sourceMutex());
    // A null pointer is the state of nothing installed. Callers get their own shared_ptr, so a
    // source in use survives being replaced.
    if (installedSource()) return installedSource();
    return windowManagerSource;
}

void NotificationWindowSource::setShared(std::shared_ptr<NotificationWindowSource> source) {
    std::lock_guard lock(sourceMutex());
    // The replaced source may be destroyed here with the lock held, so its destructor must not
    // call shared() or setShared().
    installedSource() = std::move(source);
}

}  // namespace ostrel
