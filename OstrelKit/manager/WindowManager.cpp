/*
 * Holds the manager's basic state and the observers that each assignment here passes through. A
 * new current window is announced, then checked against the history; if its day is taken it is
 * dropped, and revalidation looks for a later one, which can enter the same observer again. A new
 * schedule first learns the newest history window, which relies on the history staying sorted by
 * start. Day comparisons share one distance limit, so that long histories cost few calendar calls.
 */
#include "OstrelKit/manager/WindowManager.h"

#include <algorithm>
#include <cmath>
#include <utility>

#include "OstrelKit/foundation/BuildConstants.h"
#include "OstrelKit/foundation/DateHelpers.h"
#include "OstrelKit/foundation/LoggingManager.h"
#include "OstrelKit/foundation/SharedDefaults.h"
#include "OstrelKit/settings/SettingOptions.h"
#include "platform/core/CallStack.h"
#include "platform/i18n/Calendar.h"

namespace ostrel {

namespace {

// No zone has ever had a day of 72 hours, so windows further apart never share a date;
// the calendar is asked only about the few closer ones.
constexpr double kSameDayCandidateDistance = 3 * 86400.0;

// Initialised for its side effect: the provider is installed when this file's statics are set up,
// without anyone calling for it.
const bool kFastDurationProviderInstalled = [] {
    WindowManager::installFastDurationProvider();
    return true;
}();

// Compares contents, not pointers; two absent windows are equal, an absent and a present one are
// not.
bool sameWindow(const std::shared_ptr<Window>& lhs, const std::shared_ptr<Window>& rhs) {
    if (!lhs || !rhs) return !lhs && !rhs;
    return lhs->isEqual(*rhs);
}

}  // namespace

WindowManager::WindowManager(Date referenceDate) : dateCreated_(referenceDate) {}

AnyEncoder WindowManager::encoder() {
    auto json = std::make_shared<platform::JSONEncoder>();
    json->dateEncodingStrategy = platform::JSONEncoder::DateEncodingStrategy::iso8601;
    return AnyEncoder(std::move(json));
}

void WindowManager::installFastDurationProvider() {
    (void)kFastDurationProviderInstalled;
    // The shared manager is looked up when a fast is measured, not here, so installing the
    // provider does not load it and a replaced manager is picked up.
    WindowHistoryDisplayMode::setFastDurationProvider([](const Window& window, Date referenceDate) {
        return shared()->fastDuration(window, referenceDate);
    });
}

// ---- State

std::vector<std::shared_ptr<Window>> WindowManager::allWindows() const {
    std::vector<std::shared_ptr<Window>> windows;
    windows.reserve(previousWindows_.size() + 1);
    windows.insert(windows.end(), previousWindows_.begin(), previousWindows_.end());
    if (currentWindow_) windows.push_back(currentWindow_);
    return windows;
}

bool WindowManager::isEmpty() const {
    return !currentWindow_ && !schedule_ && previousWindows_.empty();
}

// The distance test only rules dates out. 23:50 and 00:10 are 20 minutes apart and pass it, yet
// the calendar puts them on different days.
bool WindowManager::isOnSameDay(Date lhs, Date rhs) {
    return std::abs(lhs.timeIntervalSince(rhs)) < kSameDayCandidateDistance &&
           platform::Calendar::current().isDate(lhs, rhs, platform::Calendar::Component::day);
}

std::shared_ptr<Window> WindowManager::windowWithSameDateAs(
    std::optional<Date> date, const std::vector<std::shared_ptr<Window>>& inArray) {
    if (!date) return nullptr;
    std::optional<platform::Calendar> calendar;
    for (const auto& window : inArray) {
        if (std::abs(window->startDate().timeIntervalSince(*date)) >= kSameDayCandidateDistance)
            continue;
        // Fetched for the first close window and reused for the rest; a list with none close never
        // needs it.
        if (!calendar) calendar = platform::Calendar::current();
        if (calendar->isDate(window->startDate(), *date, platform::Calendar::Component::day))
            return window;
    }
    return nullptr;
}

std::shared_ptr<Window> WindowManager::windowWithSameDateAs(std::optional<Date> date) const {
    // The history comes first in allWindows(), so on a shared day a finished window is found
    // before the current one.
    return windowWithSameDateAs(date, allWindows());
}

std::shared_ptr<Window> WindowManager::todayWindow() const { return windowWithSameDateAs(now()); }

std::optional<Plan> WindowManager::getCurrentPlan() const {
    const std::string key = std::string(kBundleIdentifierCapitalized) + kCurrentPlanKeySuffix;
    const std::int64_t raw = sharedUserDefaults()->integer(key);
    // Tested at full width before the cast: 4294967297 cut to 32 bits would become 1 and pass as a
    // plan.
    if (raw < 1 || raw > 12) return std::nullopt;
    return Plan::fromRawValue(static_cast<int>(raw));
}

void WindowManager::updateActiveWindow(const std::shared_ptr<Window>& window) {
    setCurrentWindow(window);
}

bool WindowManager::isEqual(const WindowManager& other) const {
    if (!sameWindow(currentWindow_, other.currentWindow_)) return false;
    if (dateCreated_ != other.dateCreated_) return false;
    // The loop below indexes both histories by this one's size, so the sizes must match first.
    if (previousWindows_.size() != other.previousWindows_.size()) return false;
    for (std::size_t i = 0; i < previousWindows_.size(); ++i) {
        if (!sameWindow(previousWindows_[i], other.previousWindows_[i])) return false;
    }
    return schedulesEqual(schedule_, other.schedule_);
}

// ---- Observers

void WindowManager::setCurrentWindow(std::shared_ptr<Window> window) {
    // Done before the assignment so the handler already sees the notes; the window they come from
    // is passed over, as it would be given its own.
    if (window && carriedNotes_ && window != carriedNotes_) window->addMetadata(*carriedNotes_);
    std::shared_ptr<Window> previous = std::exchange(currentWindow_, std::move(window));
    currentWindowDidChange(previous);
}

void WindowManager::currentWindowDidChange(const std::shared_ptr<Window>& previous) {
    if (!previous && !currentWindow_) return;
    if (currentWindowUpdateHandler) currentWindowUpdateHandler(currentWindow_);
    // Ends here when the window was cleared, by the caller or by the handler just run.
    if (!currentWindow_) return;
    // Searches the history alone; allWindows() would also hold the current window, which would
    // then block itself.
    const auto blocking = windowWithSameDateAs(currentWindow_->startDate(), previousWindows_);
    if (!blocking) return;
    // Dropped without telling the handler: it never was a valid current window.
    currentWindow_ = nullptr;

    // A schedule that keeps offering days with history must not keep the chain going:
    // each pass searches from the day after the blocking window, so a sound schedule ends
    // within the history's length.
    const auto passLimit = static_cast<int>(previousWindows_.size()) + 8;
    // The count is the depth of nested calls, since revalidation can set a current window and
    // return here. With three history windows the limit is 11.
    if (observerChainPasses_ >= passLimit) {
        LoggingManager::shared()->debugFatalError(
            "The schedule kept offering windows on days that hold history; gave up after " +
            std::to_string(observerChainPasses_) + " passes.");
        return;
    }
    ++observerChainPasses_;
    const Date upTo = blocking->endDate().value_or(blocking->startDate());
    const Date followingDay = startOfCalendarDay(blocking->startDate(), 1);
    // The search starts at the later of the two dates. A blocking window from Monday 12:00 to
    // 18:00 gives Tuesday 00:00; one that runs until Tuesday 02:00 gives Tuesday 02:00.
    revalidate(upTo, std::max(upTo, followingDay));
    --observerChainPasses_;
}

void WindowManager::setSchedule(std::shared_ptr<WindowSchedule> schedule) {
    schedule_ = std::move(schedule);
    if (!previousWindows_.empty() && schedule_)
        schedule_->updatePreviousEatingWindow(previousWindows_.back());
    // Called after the schedule has learned of the newest history window, and also for null, so
    // listeners hear of a removal.
    if (windowScheduleUpdateHandler) windowScheduleUpdateHandler(schedule_);
}

void WindowManager::setPreviousWindows(std::vector<std::shared_ptr<Window>> windows) {
    // Traces a loss of two or more windows at once: going from five to three is logged, five to
    // four is not. Adding on the right avoids an unsigned subtraction that would wrap when the
    // history grows.
    if (logStackTrace && previousWindows_.size() >= windows.size() + 2)
        logStackTrace(platform::callStackSymbols());
    previousWindows_ = std::move(windows);
}

void WindowManager::insertIntoHistory(const std::shared_ptr<Window>& window) {
    // Nearly always the newest window, so search from the back.
    auto position = previousWindows_.end();
    // The strict comparison stops behind a window with the same start, so equal starts keep the
    // order of arrival.
    while (position != previousWindows_.begin() &&
           window->startDate() < (*(position - 1))->startDate())
        --position;
    previousWindows_.insert(position, window);
}

void WindowManager::report(const Domain& domain, Date date) const {
    if (updateHandler) updateHandler(domain, date);
}

void WindowManager::log(const std::string& message) const {
    if (loggingHandler) loggingHandler(message);
}

}  // namespace ostrel
