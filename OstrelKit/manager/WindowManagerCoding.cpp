// The manager's JSON form, and the copies built from it.

#include <algorithm>
#include <exception>
#include <optional>
#include <string>
#include <utility>

#include "OstrelKit/foundation/DateHelpers.h"
#include "OstrelKit/manager/WindowManager.h"
#include "platform/coding/CodingErrors.h"
#include "platform/coding/JSONDecoder.h"
#include "platform/core/Error.h"

namespace ostrel {

using platform::Date;

// The creation date is read from the front of the list before the sort below, so the earliest
// window is expected first. An empty list counts as created now. No entry may be null, as each
// start date is read through its pointer.
WindowManager::WindowManager(std::vector<std::shared_ptr<Window>> sortedWindows)
    : dateCreated_(sortedWindows.empty() ? now() : sortedWindows.front()->startDate()) {
    // Stable, so windows with equal starts keep the order they came in.
    std::stable_sort(
        sortedWindows.begin(), sortedWindows.end(),
        [](const auto& lhs, const auto& rhs) { return lhs->startDate() < rhs->startDate(); });
    previousWindows_ = std::move(sortedWindows);
}

AnyDecoder WindowManager::preferredDecoder() {
    auto json = std::make_shared<platform::JSONDecoder>();
    json->dateDecodingStrategy = platform::JSONDecoder::DateDecodingStrategy::iso8601;
    return AnyDecoder(std::move(json));
}

// Empty parts are left out instead of being written as null or an empty list; decode reads a
// missing key as the same empty state.
void WindowManager::encode(platform::Encoder& encoder) const {
    auto container = encoder.container();
    container->encode(dateCreated_, kDateCreatedKey);
    if (currentWindow_) container->encode(currentWindow_, kCurrentWindowKey);
    if (schedule_) schedule_->encode(*container, platform::CodingKey(kScheduleKey));
    if (!previousWindows_.empty()) container->encode(previousWindows_, kPreviousWindowsKey);
}

std::shared_ptr<WindowManager> WindowManager::decode(platform::Decoder& decoder) {
    auto container = decoder.container();
    // Data without a creation date gets the distant past, not the time of loading. The fields
    // below are assigned directly, without going through setCurrentWindow or setSchedule.
    auto manager = std::make_shared<WindowManager>(
        container->decodeIfPresent<Date>(kDateCreatedKey).value_or(Date::distantPast()));
    manager->currentWindow_ =
        container->decodeIfPresent<std::shared_ptr<Window>>(kCurrentWindowKey).value_or(nullptr);
    manager->previousWindows_ =
        container->decodeIfPresent<std::vector<std::shared_ptr<Window>>>(kPreviousWindowsKey)
            .value_or(std::vector<std::shared_ptr<Window>>{});
    const platform::CodingKey scheduleKey(kScheduleKey);
    manager->schedule_ = WindowSchedule::decodeStored(*container, scheduleKey);
    // Tells a schedule that is absent from one that is stored but could not be read. A missing key
    // or a stored null leaves the flag alone; any other value that gave no schedule sets it, as
    // does a failing null test.
    if (!manager->schedule_ && container->contains(scheduleKey)) {
        try {
            manager->scheduleWasUnreadable_ = !container->decodeNil(scheduleKey);
        } catch (const platform::Error&) {
            manager->scheduleWasUnreadable_ = true;
        }
    }
    return manager;
}

platform::Data WindowManager::data() const { return encoder().encode(*this); }

// Encodes the window as a trial and discards the bytes; no value means that it can be stored.
std::optional<std::string> WindowManager::storingProblem(const Window& window) {
    try {
        (void)encoder().encode(window);
    } catch (const platform::EncodingError& error) {
        return error.context().debugDescription;
    } catch (const std::exception& error) {
        return std::string(error.what());
    }
    return std::nullopt;
}

// Absent data gives null without any decoding. A decoding error is not caught here and reaches the
// caller.
std::shared_ptr<WindowManager> WindowManager::from(const std::optional<platform::Data>& data) {
    if (!data) return nullptr;
    return preferredDecoder().decode<std::shared_ptr<WindowManager>>(*data);
}

std::shared_ptr<WindowManager> WindowManager::minifiedCopy() const {
    auto copy = std::make_shared<WindowManager>(now());
    copy->setCurrentWindow(currentWindow_);
    copy->setSchedule(schedule_);
    copy->dateCreated_ = dateCreated_;
    std::vector<std::shared_ptr<Window>> last;
    // The last entry is the newest while the history is sorted by start, so a history of 300
    // windows shrinks to its latest one.
    if (!previousWindows_.empty()) last.push_back(previousWindows_.back());
    copy->setPreviousWindows(std::move(last));
    return copy;
}

}  // namespace ostrel
