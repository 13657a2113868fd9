// Runs of the built `ostrel` across several days, with the widget's program reading what it
// wrote: schedules advance, windows are archived once a day, at most 20 hours long.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "OstrelApp/ProgramRunner.h"
#include "OstrelKit/foundation/SharedDefaults.h"
#include "platform/defaults/UserDefaults.h"
#include "platform/testing/ScopedEnvironment.h"

namespace ostrel::app {
namespace {

using ::testing::HasSubstr;
using ::testing::Not;
using testing::ProgramRunner;
using testing::RunResult;
using Json = nlohmann::ordered_json;

constexpr const char* kPlanKey = "app.Ostrel.user_defaults.key.Vantrel.current_plan";

// "2024-05-06T10:00:00Z" for day 6 at 10 UTC.
std::string utc(int day, int hour, int minute = 0) {
    char text[32];
    std::snprintf(text, sizeof text, "2024-05-%02dT%02d:%02d:00Z", day, hour, minute);
    return text;
}

Json window(const std::string& start, const std::string& end) {
    return {{"startDate", start}, {"endDate", end}};
}

class DaysTest : public ::testing::Test {
  protected:
    platform::testing::ScopedEnvironment environment{"Europe/Berlin", "en_US"};
    platform::testing::ScopedDataHome home;
    std::filesystem::path streams =
        home.path().parent_path() / (home.path().filename().string() + "-streams");
    std::filesystem::path widgetStreams =
        home.path().parent_path() / (home.path().filename().string() + "-widget");
    ProgramRunner runner{(std::filesystem::create_directories(streams), streams)};
    ProgramRunner widgetRunner{(std::filesystem::create_directories(widgetStreams), widgetStreams),
                               OSTREL_WIDGET_EXECUTABLE};
    int widgetRuns_ = 0;

    ~DaysTest() override {
        std::filesystem::remove_all(streams);
        std::filesystem::remove_all(widgetStreams);
    }

    RunResult at(const std::string& now, std::vector<std::string> arguments) {
        arguments.insert(arguments.begin(), "--now=" + now);
        return runner.run(arguments);
    }
    // A run that must succeed; its output.
    std::string ok(const std::string& now, const std::vector<std::string>& arguments) {
        const RunResult result = at(now, arguments);
        EXPECT_EQ(result.exitCode, 0) << result.err;
        EXPECT_EQ(result.err, "");
        return result.out;
    }
    Json okJSON(const std::string& now, std::vector<std::string> arguments) {
        arguments.push_back("--json");
        return Json::parse(ok(now, arguments));
    }
    // The fields of the widget's first timeline entry at the time, as `ostrel-widget` gives
    // them from the app group `ostrel` wrote.
    Json widgetFields(const std::string& now) {
        const auto output = widgetStreams / ("answer" + std::to_string(widgetRuns_++));
        const RunResult result =
            widgetRunner.run({"--request", "timeline", "--family", "small", "--scheme", "light",
                              "--scale", "1", "--now", now, "--output", output.string()});
        EXPECT_EQ(result.exitCode, 0) << result.err;
        std::ifstream file(output / "summary.json");
        const Json summary = Json::parse(
            std::string(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()));
        const auto& entries = summary["families"][0]["entries"];
        if (entries.empty()) return nullptr;
        return entries[0]["fields"];
    }
};

// The app's usual week: a daily schedule, looked at in each window and after it. Every
// window reaches the history on its own day, and the widget shows the same as `status`.
TEST_F(DaysTest, AWeekOfADailyScheduleIsArchivedDayByDay) {
    ok(utc(6, 8), {"schedule", "daily", "12:00", "8"});
    EXPECT_EQ(ok(utc(6, 8), {"settings", "get", "currentPlan"}), "currentPlan = daily\n");
    for (int day = 6; day < 13; ++day) {
        const std::string what = "May " + std::to_string(day);
        // 15:00 in Berlin: the window of 12:00 to 20:00 is open.
        Json status = okJSON(utc(day, 13), {"status"});
        EXPECT_EQ(status["status"]["mode"], "eatingWindow") << what;
        EXPECT_EQ(status["currentWindow"], window(utc(day, 10), utc(day, 18))) << what;
        EXPECT_EQ(okJSON(utc(day, 13), {"history"}).size(), static_cast<std::size_t>(day - 6))
            << what;
        EXPECT_EQ(status["closeAlert"]["body"], "Your eating window has been open for 3h") << what;
        Json fields = widgetFields(utc(day, 13));
        EXPECT_EQ(fields["state"], "manualModeBeforeEndEating") << what;
        EXPECT_EQ(fields["end"], "20:00") << what;
        EXPECT_EQ(fields["progress"], "5h") << what;

        // 21:00 in Berlin: the day's window is in the history, the next one is upcoming.
        status = okJSON(utc(day, 19), {"status"});
        EXPECT_EQ(status["status"]["mode"], "fasting") << what;
        EXPECT_EQ(status["currentWindow"], window(utc(day + 1, 10), utc(day + 1, 18))) << what;
        EXPECT_EQ(status["lastWindow"], window(utc(day, 10), utc(day, 18))) << what;
        EXPECT_EQ(status["closeAlert"], nullptr) << what;
        EXPECT_EQ(okJSON(utc(day, 19), {"history"}).size(), static_cast<std::size_t>(day - 5))
            << what;
        fields = widgetFields(utc(day, 19));
        EXPECT_EQ(fields["state"], "manualModeBeforeEndFasting") << what;
        EXPECT_EQ(fields["end"], "12:00") << what;
        EXPECT_EQ(fields["progress"], "15h") << what;
    }
    Json expected = Json::array();
    for (int day = 6; day < 13; ++day) expected.push_back(window(utc(day, 10), utc(day, 18)));
    EXPECT_EQ(okJSON(utc(12, 19), {"history"}), expected);
}

// Each schedule stores the plan the app would store for it; a data folder without one gets
// manual from its first change of windows, and keeps a plan already stored.
TEST_F(DaysTest, SchedulesStoreTheirPlan) {
    EXPECT_EQ(ok(utc(6, 8), {"settings", "get", "currentPlan"}), "currentPlan = none\n");
    ok(utc(6, 8), {"open", "8"});
    EXPECT_EQ(ok(utc(6, 8), {"settings", "get", "currentPlan"}), "currentPlan = manual\n");
    const std::vector<std::pair<std::vector<std::string>, std::string>> cases = {
        {{"schedule", "daily", "12:00", "8"}, "daily"},
        {{"schedule", "weekly", "monday=09:00,8", "friday=12:00,flexible"}, "weekly"},
        {{"schedule", "goal", "16", "8"}, "fastingGoal"},
        {{"schedule", "single", utc(9, 10), "8"}, "manual"},
        {{"schedule", "daily", "12:00", "8"}, "daily"},
        {{"schedule", "none"}, "manual"},
    };
    for (const auto& [command, plan] : cases) {
        ok(utc(6, 8), command);
        EXPECT_EQ(okJSON(utc(6, 8), {"settings", "get", "currentPlan"})["value"], plan)
            << command[1];
    }
    // A plan the app stored is the user's: the next change of windows leaves it.
    sharedUserDefaults()->set(platform::PropertyListValue(std::int64_t{2}), kPlanKey);
    ok(utc(6, 20), {"history", "add", utc(5, 10), utc(5, 12)});
    EXPECT_EQ(ok(utc(6, 20), {"settings", "get", "currentPlan"}), "currentPlan = leangains\n");
}

// Nothing looked at for two days: the schedule still advances, in either plan control.
TEST_F(DaysTest, SchedulesAdvanceAcrossDaysNobodyLookedAt) {
    // planControlMode: 1 manual, 0 auto.
    for (const char* mode : {"1", "0"}) {
        SCOPED_TRACE(mode);
        std::filesystem::remove_all(home.path());
        ok(utc(6, 8), {"settings", "set", "planControlMode", mode});
        ok(utc(6, 8), {"schedule", "daily", "12:00", "8"});
        const RunResult result = at(utc(8, 13), {"status"});
        EXPECT_THAT(result.out, HasSubstr("Status: eating window since May 8, 2024, 12:00"));
        EXPECT_THAT(result.out, HasSubstr("\nYour eating window has been open for 3h\n"));
        EXPECT_EQ(okJSON(utc(8, 13), {"history"}),
                  Json::array({window(utc(6, 10), utc(6, 18)), window(utc(7, 10), utc(7, 18))}));

        // A flexible window left open for two days ends at its 20 hours.
        std::filesystem::remove_all(home.path());
        ok(utc(6, 8), {"settings", "set", "planControlMode", mode});
        ok(utc(6, 6), {"open", "flexible"});
        const Json status = okJSON(utc(8, 13), {"status"});
        EXPECT_EQ(status["currentWindow"], nullptr);
        EXPECT_EQ(status["status"]["mode"], "fasting");
        EXPECT_EQ(okJSON(utc(8, 13), {"history"}), Json::array({window(utc(6, 6), utc(7, 2))}));
    }
}

// A flexible window nobody closes closes itself at 20 hours, by whatever road it ends:
// revalidation (status, the next open), or a close long after.
TEST_F(DaysTest, AWindowNeverEntersTheHistoryLongerThanTwentyHours) {
    struct Case {
        const char* mode;                  // planControlMode: 1 manual, 0 auto
        std::optional<std::int64_t> plan;  // a ready-made plan turns revalidation off
        const char* road;
    };
    const Case cases[] = {
        {"1", std::nullopt, "close"},  {"0", std::nullopt, "close"},  {"1", 2, "close"},
        {"1", std::nullopt, "status"}, {"0", std::nullopt, "status"}, {"1", 2, "open"},
        {"1", std::nullopt, "open"},
    };
    for (const Case& c : cases) {
        const std::string what = std::string(c.mode) + " / " + c.road +
                                 (c.plan ? " / plan " + std::to_string(*c.plan) : "");
        std::filesystem::remove_all(home.path());
        ok(utc(6, 6), {"settings", "set", "planControlMode", c.mode});
        if (c.plan) sharedUserDefaults()->set(platform::PropertyListValue(*c.plan), kPlanKey);
        ok(utc(6, 6), {"open", "flexible"});
        // 30 hours later.
        const RunResult result = at(utc(7, 12), {c.road});
        EXPECT_EQ(result.exitCode, 0) << what << ": " << result.err;
        if (std::string(c.road) != "status") {
            EXPECT_THAT(result.out, HasSubstr("Your eating window had closed itself at May 7, "
                                              "2024, 4:00\u202fAM, 20 hours after it opened"))
                << what;
        }
        const Json history = okJSON(utc(7, 12), {"history"});
        ASSERT_FALSE(history.empty()) << what;
        EXPECT_EQ(history[0], window(utc(6, 6), utc(7, 2))) << what;
        EXPECT_THAT(ok(utc(7, 12), {"history"}), Not(HasSubstr("30.0 hour"))) << what;
    }
}

// A timed window past its end with no schedule: status offers no close the program would
// refuse, with revalidation on (it archives the window) and off (a ready-made plan).
TEST_F(DaysTest, AnEndedWindowIsNotOfferedForClosing) {
    for (const bool revalidationOff : {false, true}) {
        SCOPED_TRACE(revalidationOff ? "revalidation off" : "revalidation on");
        std::filesystem::remove_all(home.path());
        if (revalidationOff)
            sharedUserDefaults()->set(platform::PropertyListValue(std::int64_t{2}), kPlanKey);
        ok(utc(6, 6), {"open", "8"});
        const Json status = okJSON(utc(8, 12), {"status"});
        EXPECT_EQ(status["closeAlert"], nullptr);
        EXPECT_EQ(status["currentWindow"],
                  revalidationOff ? window(utc(6, 6), utc(6, 14)) : Json(nullptr));
        EXPECT_THAT(ok(utc(8, 12), {"status"}), Not(HasSubstr("Close Now")));
        for (const char* refused : {"close", "discard"}) {
            const RunResult result = at(utc(8, 12), {refused});
            EXPECT_EQ(result.exitCode, 1) << refused;
            EXPECT_EQ(result.err, "ostrel: Your eating window is not currently open.\n");
        }
    }
}

// One window a day: an added window takes the day of the upcoming window, which moves on to
// the next free day; it cannot take the day of a window that has begun.
TEST_F(DaysTest, AnAddedWindowTakesTheDayOfTheUpcomingWindow) {
    ok(utc(6, 6), {"schedule", "daily", "12:00", "8"});
    // 11:00 in Berlin: 08:00 to 10:00 today, before today's window.
    const Json added = okJSON(utc(6, 9), {"history", "add", utc(6, 6), utc(6, 8)});
    EXPECT_EQ(added, window(utc(6, 6), utc(6, 8)));
    EXPECT_EQ(okJSON(utc(6, 9), {"status"})["currentWindow"], window(utc(7, 10), utc(7, 18)));
    ok(utc(9, 9), {"status"});
    EXPECT_EQ(okJSON(utc(9, 9), {"history"}),
              Json::array({window(utc(6, 6), utc(6, 8)), window(utc(7, 10), utc(7, 18)),
                           window(utc(8, 10), utc(8, 18))}));

    // 13:00 on the 9th: that day's window is open.
    const RunResult refused = at(utc(9, 11), {"history", "add", utc(9, 6), utc(9, 8)});
    EXPECT_EQ(refused.exitCode, 1);
    EXPECT_THAT(refused.err, HasSubstr("the window conflicts with May 9, 2024, 12:00"));
    EXPECT_EQ(okJSON(utc(9, 11), {"status"})["currentWindow"], window(utc(9, 10), utc(9, 18)));
}

// Opening on a day that already holds a window plans tomorrow's, and says so.
TEST_F(DaysTest, OpeningOnADayWithAWindowSaysTomorrowsOpens) {
    ok(utc(6, 12), {"history", "add", utc(6, 6), utc(6, 8)});
    const std::string out = ok(utc(6, 12), {"open", "8"});
    EXPECT_EQ(out,
              "Open Window\ntoday already has a window; tomorrow's opens at May 7, 2024, "
              "2:00\u202fPM\nCurrent window: May 7, 2024, 2:00\u202fPM – May 7, 2024, "
              "10:00\u202fPM (8.0 hour window)\n");
    EXPECT_EQ(okJSON(utc(6, 12), {"open", "8"})["opensAt"], utc(7, 12));

    // With tomorrow in the history too, the window goes to the day after.
    std::filesystem::remove_all(home.path());
    ok(utc(7, 20), {"history", "add", utc(6, 6), utc(6, 8)});
    ok(utc(7, 20), {"history", "add", utc(7, 6), utc(7, 8)});
    EXPECT_THAT(ok(utc(6, 12), {"open", "8"}),
                HasSubstr("today already has a window; the next opens at May 8, 2024, "
                          "2:00\u202fPM\n"));
}

// What `ostrel` does, the widget shows: the open window with its end, then the fast, then a
// logged weight in the chart.
TEST_F(DaysTest, TheWidgetShowsWhatTheProgramDid) {
    EXPECT_EQ(widgetFields(utc(6, 12)), nullptr);
    ok(utc(6, 12), {"open", "8"});
    Json fields = widgetFields(utc(6, 13));
    EXPECT_EQ(fields["state"], "manualModeBeforeEndEating");
    EXPECT_EQ(fields["end"], "22:00");
    EXPECT_EQ(fields["progress"], "7h");
    EXPECT_EQ(fields["weightValues"], Json::array());

    ok(utc(6, 15), {"close"});
    fields = widgetFields(utc(6, 16));
    EXPECT_EQ(fields["state"], "manualPlanFasting");
    EXPECT_EQ(fields["progress"], "1h");
    EXPECT_EQ(fields["end"], "");

    // In the unit of the settings (pounds in the United States), as the chart shows it.
    ok(utc(6, 16), {"weight", "add", "70", "--unit", "pounds"});
    fields = widgetFields(utc(6, 16));
    EXPECT_EQ(fields["weightValues"], Json::array({"72", "71", "70", "69", "68"}));
    ASSERT_EQ(fields["weightDates"].size(), 5u);
    EXPECT_EQ(fields["weightDates"][4], "5 May");  // the week from Sunday
    EXPECT_EQ(fields["weightLogs"][4], 0.5);
    // The week's window: 3 hours of eating, then the fast up to now.
    EXPECT_DOUBLE_EQ(fields["eatingParts"][4].get<double>(), 0.75);
    EXPECT_DOUBLE_EQ(fields["fastingParts"][4].get<double>(), 0.25);
}

}  // namespace
}  // namespace ostrel::app
