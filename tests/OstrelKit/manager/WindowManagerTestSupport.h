#pragma once

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "OstrelKit/foundation/DateTestSupport.h"
#include "OstrelKit/manager/WindowManager.h"
#include "OstrelKit/schedules/RepeatingWindowSchedule.h"
#include "OstrelKit/schedules/SingleWindowSchedule.h"
#include "OstrelKit/settings/Settings.h"
#include "platform/core/Iso8601.h"
#include "platform/core/SystemLog.h"
#include "platform/testing/FakeClock.h"
#include "platform/testing/ScopedEnvironment.h"

namespace ostrel {

// Reaches the history and schedule setters, which only the manager's own operations use.
class WindowManagerTestPeer {
  public:
    static void setPreviousWindows(WindowManager& manager,
                                   std::vector<std::shared_ptr<Window>> windows) {
        manager.setPreviousWindows(std::move(windows));
    }
    static void setSchedule(WindowManager& manager, std::shared_ptr<WindowSchedule> schedule) {
        manager.setSchedule(std::move(schedule));
    }
    // Bypasses the observer, as decoding does.
    static void storeCurrentWindow(WindowManager& manager, std::shared_ptr<Window> window) {
        manager.currentWindow_ = std::move(window);
    }
};

namespace manager_testing {

using platform::Date;
using test::local;
using test::utc;

inline std::string iso(Date date) { return platform::writeIso8601(date).value_or("?"); }

inline std::string domainName(const WindowManager::Domain& domain) {
    using Kind = WindowManager::Domain::Kind;
    switch (domain.kind()) {
        case Kind::historicalData:
            return "historicalData(" + iso(*domain.date()) + ")";
        case Kind::eatingWindowSchedule:
            return "eatingWindowSchedule";
        case Kind::scheduleRevalidated:
            return "scheduleRevalidated";
        case Kind::forceCurrentWindowUpdate:
            return "forceCurrentWindowUpdate";
        case Kind::synchronizedWithServer:
            return "synchronizedWithServer";
        case Kind::synchronizedWithConnectedDevice:
            return "synchronizedWithConnectedDevice";
    }
    return "?";
}

// Every handler call of a manager, in order, as short texts:
// "update <domain> <date>", "current <start>|nil", "schedule set|nil", "log <text>".
class EventLog {
  public:
    void attach(WindowManager& manager) {
        manager.updateHandler = [this](const WindowManager::Domain& domain, Date date) {
            events.push_back("update " + domainName(domain) + " " + iso(date));
        };
        manager.currentWindowUpdateHandler = [this](const std::shared_ptr<Window>& window) {
            events.push_back("current " + (window ? iso(window->startDate()) : std::string("nil")));
        };
        manager.windowScheduleUpdateHandler =
            [this](const std::shared_ptr<WindowSchedule>& schedule) {
                events.push_back(std::string("schedule ") + (schedule ? "set" : "nil"));
            };
        manager.loggingHandler = [this](const std::string& text) {
            events.push_back("log " + text);
        };
    }
    std::vector<std::string> events;
};

// The system log's lines for a scope.
class CapturedSystemLog {
  public:
    CapturedSystemLog() {
        previous_ = platform::SystemLog::setSink(
            [this](std::string_view line) { lines.emplace_back(line); });
    }
    ~CapturedSystemLog() { platform::SystemLog::setSink(std::move(previous_)); }
    bool contains(std::string_view text) const {
        for (const auto& line : lines)
            if (line.find(text) != std::string::npos) return true;
        return false;
    }
    std::vector<std::string> lines;

  private:
    platform::SystemLog::Sink previous_;
};

// Starts and ends of history windows in UTC.
inline std::vector<std::string> starts(const std::vector<std::shared_ptr<Window>>& windows) {
    std::vector<std::string> result;
    for (const auto& window : windows) result.push_back(iso(window->startDate()));
    return result;
}

inline std::shared_ptr<Window> window(Date start, std::optional<Date> end) {
    return std::make_shared<Window>(start, end);
}

inline std::shared_ptr<Window> timed(Date start, double hours) {
    return std::make_shared<Window>(start, WindowType::timed(hours));
}

// A daily schedule from the given wall time, active long before any test date.
inline std::shared_ptr<RepeatingWindowSchedule> daily(int hour, int minute, double hours) {
    return std::make_shared<RepeatingWindowSchedule>(timed(local(2020, 1, 1, hour, minute), hours),
                                                     local(2020, 1, 1));
}

// A schedule that offers the same window whatever it is asked, and records what it is told.
class StuckSchedule : public WindowSchedule {
  public:
    explicit StuckSchedule(std::shared_ptr<Window> window) : window_(std::move(window)) {}
    ScheduleType type() const override { return ScheduleType::single(); }
    std::shared_ptr<Window> nextEatingWindow(Date /*onOrAfter*/) const override {
        ++asked;
        return window_->copy();
    }
    using WindowSchedule::nextEatingWindow;
    void updateUpcomingEatingWindow(const std::shared_ptr<Window>&) override {}
    void updatePreviousEatingWindow(const std::shared_ptr<Window>& window) override {
        previousWindowsTold.push_back(window);
    }
    void didBecomeActive(Date date) override { activeFrom = date; }
    bool isEqual(const WindowSchedule&) const override { return false; }
    std::string description() const override { return "StuckSchedule"; }
    void encode(platform::Encoder&) const override {}

    mutable int asked = 0;
    std::vector<std::shared_ptr<Window>> previousWindowsTold;
    std::optional<Date> activeFrom;

  private:
    std::shared_ptr<Window> window_;
};

// A fresh data folder and settings, en_US in New York, a fixed clock, and automatic plan
// control (manual, the default, switches revalidation off).
class WindowManagerTest : public ::testing::Test {
  protected:
    WindowManagerTest() {
        Setting::resetForTesting();
        Setting::planControlMode().update(PlanControlMode::auto_);
    }
    ~WindowManagerTest() override { Setting::resetForTesting(); }

    // A manager created now with its handlers recorded in log_.
    std::shared_ptr<WindowManager> makeManager() {
        auto manager = std::make_shared<WindowManager>(clock_.now());
        log_.attach(*manager);
        return manager;
    }

    platform::testing::ScopedDataHome home_;
    platform::testing::ScopedEnvironment env_{"America/New_York", "en_US"};
    platform::testing::FakeClock clock_{utc(2024, 6, 1, 12)};
    EventLog log_;
};

}  // namespace manager_testing
}  // namespace ostrel
