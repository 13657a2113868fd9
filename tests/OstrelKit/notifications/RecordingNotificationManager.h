#pragma once

#include <gtest/gtest.h>

#include <cstdio>
#include <optional>
#include <string>
#include <vector>

#include "OstrelKit/foundation/DateTestSupport.h"
#include "OstrelKit/notifications/ConcreteNotificationManager.h"
#include "OstrelKit/notifications/NotificationManager.h"
#include "OstrelKit/notifications/NotificationWindowSource.h"
#include "OstrelKit/settings/Settings.h"
#include "platform/core/RandomSource.h"
#include "platform/testing/FakeClock.h"
#include "platform/testing/ScopedEnvironment.h"

namespace ostrel::testing {

// One planned request, with the moment it would fire after the planning time.
struct RecordedRequest {
    std::string category;
    std::shared_ptr<const platform::UNNotificationTrigger> trigger;
    std::optional<platform::Date> fireDate;
    std::string title;
    std::string body;
};

// A fire date as the user's wall clock shows it, "2024-05-07 11:00"; "never" for none.
inline std::string wall(std::optional<platform::Date> date) {
    if (!date) return "never";
    using Component = platform::Calendar::Component;
    const auto c = platform::Calendar::current().dateComponents(
        {Component::year, Component::month, Component::day, Component::hour, Component::minute},
        *date);
    char text[32];
    std::snprintf(text, sizeof text, "%04d-%02d-%02d %02d:%02d", c.year.value_or(0),
                  c.month.value_or(0), c.day.value_or(0), c.hour.value_or(0), c.minute.value_or(0));
    return text;
}

// Records every request instead of handing it on.
class RecordingNotificationManager : public DummyNotificationManager {
  public:
    std::vector<RecordedRequest> requests;
    int cancels = 0;

    void scheduleNotification(const NotificationCategory::Pointer& category,
                              const std::shared_ptr<const platform::UNNotificationTrigger>& trigger,
                              const std::string& title, const std::string& body) override {
        requests.push_back({category ? category->identifier() : "", trigger,
                            trigger ? trigger->nextTriggerDate() : std::nullopt, title, body});
    }
    void cancelAllNotifications() override { ++cancels; }

    std::vector<std::string> categories() const {
        std::vector<std::string> result;
        for (const auto& r : requests) result.push_back(r.category);
        return result;
    }
    // "category wall-time" of every request, in order.
    std::vector<std::string> planned() const {
        std::vector<std::string> result;
        for (const auto& r : requests) result.push_back(r.category + " " + wall(r.fireDate));
        return result;
    }
    void clear() { requests.clear(); }
};

// A window manager as the planners see it, filled by the test.
class FakeWindowSource : public NotificationWindowSource {
  public:
    std::vector<std::shared_ptr<Window>> windows;  // the history, then the current window
    std::optional<StatusMode> status;
    std::shared_ptr<WindowSchedule> schedule;

    std::vector<std::shared_ptr<Window>> allWindows() const override { return windows; }
    std::vector<std::shared_ptr<Window>> previousWindows() const override {
        if (windows.empty()) return {};
        return {windows.begin(), windows.end() - 1};
    }
    std::optional<StatusMode> currentStatusMode(platform::Date) const override { return status; }
    std::shared_ptr<const Window> windowBefore(const Window& window) const override {
        return NotificationWindowSource::windowBefore(window, windows, schedule.get());
    }
};

// A fresh data folder and settings, a fixed clock, zone and locale, a recording manager and
// a window source; every reminder switch at its default.
class PlanningTest : public ::testing::Test {
  protected:
    PlanningTest() { Setting::resetForTesting(); }
    ~PlanningTest() override {
        NotificationManager::setShared(nullptr);
        NotificationWindowSource::setShared(nullptr);
        platform::RandomSource::setSeed(std::nullopt);
        Setting::resetForTesting();
    }
    void SetUp() override {
        NotificationManager::setShared(manager_);
        NotificationWindowSource::setShared(source_);
        platform::RandomSource::setSeed(1);
    }
    // Only the window rows: the daily reminders off.
    void windowRowsOnly() {
        Setting::waterTrackerNotification().update(BooleanOption::disabled);
        Setting::challengesNotification().update(BooleanOption::disabled);
        Setting::weightNotification().update(BooleanOption::disabled);
    }

    platform::testing::ScopedEnvironment env_{"America/New_York", "en_US"};
    platform::testing::ScopedDataHome home_;
    platform::testing::FakeClock clock_{test::utc(2024, 5, 6, 10)};  // Monday 06:00 in New York
    std::shared_ptr<RecordingNotificationManager> manager_ =
        std::make_shared<RecordingNotificationManager>();
    std::shared_ptr<FakeWindowSource> source_ = std::make_shared<FakeWindowSource>();
};

}  // namespace ostrel::testing
