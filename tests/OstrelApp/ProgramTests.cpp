// End-to-end runs of the built `ostrel` in a fresh data folder with a fixed time.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <functional>
#include <future>
#include <iterator>
#include <map>
#include <optional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "OstrelApp/DataFolderLock.h"
#include "OstrelApp/ProgramRunner.h"
#include "OstrelKit/foundation/SharedDefaults.h"
#include "OstrelKit/manager/WindowNoteImage.h"
#include "OstrelKit/weight/WeightManager.h"
#include "platform/core/Iso8601.h"
#include "platform/health/HKObjects.h"
#include "platform/health/HKUnit.h"
#include "platform/health/HealthDatabase.h"
#include "platform/notifications/UNUserNotificationCenter.h"
#include "platform/testing/ScopedEnvironment.h"
#include "platform/uikit/UIImage.h"

namespace ostrel::app {
namespace {

using ::testing::HasSubstr;
using testing::ProgramRunner;
using testing::RunResult;
using ::testing::StartsWith;

// Runs the program as a child process for the commands of a test and checks exit code, standard
// output and standard error. The fixture gives each test its own data folder, time zone, locale
// and stream folder, and its helpers put a fixed time before the arguments and check that a
// command succeeded. Nothing but the data folder carries state from one run to the next, so the
// order of commands within a test matters. Tests of refusals take a snapshot of the stored data
// before and compare it after. A few tests also open the same folder from the test process, to
// plant data, hold its lock or read what a run stored.
constexpr const char* kNow = "--now=2024-05-06T14:30:00Z";

// The weights in the order of their dates (the store answers in an order of its own).
nlohmann::ordered_json byDate(nlohmann::ordered_json weights) {
    // The dates are ISO 8601 text in UTC with a fixed width, so comparing them as strings puts
    // them in order of time: "2024-05-05T07:00:00Z" comes before "2024-05-06T07:00:00Z". The sort
    // is not stable, so two weights of the same second may come out either way round. The argument
    // is a copy, and the caller's array keeps its order.
    std::sort(weights.begin(), weights.end(),
              [](const auto& lhs, const auto& rhs) { return lhs["date"] < rhs["date"]; });
    return weights;
}

// The order of the members is the order of setup: zone and locale, data folder, stream folder,
// runner. Each later one uses the state or path of an earlier one, so moving a member can break
// its initializer.
class ProgramTest : public ::testing::Test {
  protected:
    // The child processes inherit these values, so local times in the tests are New York's: the
    // fixed 14:30 UTC is 10:30 there in May.
    platform::testing::ScopedEnvironment environment{"America/New_York", "en_US"};
    platform::testing::ScopedDataHome home;
    // The folder for the runs' input and output files lies beside the data folder, not in it.
    // Tests can then wipe the data folder, or put a fresh one in its place, and still reach
    // exported files and the output of earlier runs.
    std::filesystem::path streams =
        home.path().parent_path() / (home.path().filename().string() + "-streams");
    // The runner needs a folder that exists. The comma expression creates it first and then passes
    // the path on, which works because `streams` is declared above and already has its value.
    ProgramRunner runner{(std::filesystem::create_directories(streams), streams)};

    // The body of a destructor runs before the members are destroyed, so the path and the data
    // folder object are still valid here.
    ~ProgramTest() override { std::filesystem::remove_all(streams); }

    // The time goes in front of the command as an option of the whole program. A test that gives
    // its own --now must call the runner directly, or the option would be there twice.
    RunResult run(std::vector<std::string> arguments, const std::string& input = "") {
        arguments.insert(arguments.begin(), kNow);
        return runner.run(arguments, input);
    }
    // Runs a command that must succeed and returns its output.
    std::string ok(const std::vector<std::string>& arguments) {
        // Success means exit code 0 and nothing on standard error, so a command that asks a
        // question or reports waiting for the lock must go through run() instead. The checks are
        // EXPECT, not ASSERT, because ASSERT cannot be used in a function that returns a value;
        // after a failure the caller still gets the output.
        const RunResult result = run(arguments);
        EXPECT_EQ(result.exitCode, 0) << result.err;
        EXPECT_EQ(result.err, "");
        return result.out;
    }
    nlohmann::ordered_json okJSON(std::vector<std::string> arguments) {
        // The option goes last, after the command's own arguments. Output that is not JSON makes
        // parse throw, which fails the test at this call.
        arguments.push_back("--json");
        return nlohmann::ordered_json::parse(ok(arguments));
    }
    // What a bad command must leave as it was.
    nlohmann::ordered_json data() {
        // Four read commands make one comparable value. The fixed time keeps the status from
        // changing between two snapshots, and the explicit unit keeps the weights independent of
        // the user's weightUnit setting.
        return {{"settings", okJSON({"settings", "list"})},
                {"weights", okJSON({"weight", "list", "--unit", "kilograms"})},
                {"history", okJSON({"history"})},
                {"status", okJSON({"status"})}};
    }
};

TEST_F(ProgramTest, StatusOfAFreshDataFolderKnowsNothing) {
    EXPECT_EQ(ok({"status"}),
              "Status: unknown\nCurrent window: none\nSchedule: none\nLast window: none\n");
    // An ordered_json object compares its keys in their order, so this checks the order in which
    // the program writes the keys as well as the values. What is unknown is written as null and
    // not left out.
    EXPECT_EQ(okJSON({"status"}), nlohmann::ordered_json::parse(R"({"status": null,
        "currentWindow": null, "schedule": null, "lastWindow": null, "closeAlert": null})"));
}

TEST_F(ProgramTest, HelpForTheProgramAndForEachCommand) {
    const RunResult program = run({"--help"});
    EXPECT_EQ(program.exitCode, 0);
    EXPECT_THAT(program.out, HasSubstr("Usage: ostrel"));
    // The first command names its type because a range of nested braces alone gives the compiler
    // nothing to deduce the element type from.
    for (const std::vector<std::string>& command : {std::vector<std::string>{"status", "--help"},
                                                    {"schedule", "daily", "--help"},
                                                    {"settings", "set", "--help"},
                                                    {"weight", "add", "--help"},
                                                    {"link", "--help"},
                                                    {"notifications", "plan", "--help"}}) {
        const RunResult help = run(command);
        EXPECT_EQ(help.exitCode, 0) << command.front();
        std::string usage = "Usage: ostrel";
        // The loop stops one word early to leave out --help: for "schedule daily --help" the
        // expected text is "Usage: ostrel schedule daily". Writing the bound as i + 1 also avoids
        // an unsigned underflow for an empty list.
        for (std::size_t i = 0; i + 1 < command.size(); ++i) usage += " " + command[i];
        EXPECT_THAT(help.out, HasSubstr(usage));
        EXPECT_EQ(help.err, "");
    }
}

TEST_F(ProgramTest, BadInputGivesOneLineAndItsExitCodeAndLeavesTheDataAlone) {
    // One setting, one weight, one past window and one schedule are stored first, so that a
    // refused command which still changed any of them would show in the comparison at the end.
    ok({"settings", "set", "basicWindowLength", "8"});
    ok({"weight", "add", "80", "--unit", "kilograms", "--date", "2024-05-06T07:00:00Z"});
    ok({"history", "add", "2024-05-04T13:00:00Z", "2024-05-04T21:00:00Z"});
    ok({"schedule", "daily", "09:00", "8"});
    const auto before = data();

    struct Case {
        std::vector<std::string> arguments;
        int exitCode;
        std::string message;
    };
    // Exit code 2 stands for arguments that are wrong in themselves, such as a bad number, date or
    // name. Exit code 1 stands for a well-formed request that cannot be carried out, such as
    // deleting a weight that is not there or adding a window that conflicts. The messages are
    // matched as substrings, so an entry may hold just the telling part.
    const std::vector<Case> cases = {
        {{"frobnicate"}, 2, "ostrel: unknown command 'frobnicate'"},
        {{"schedule", "hourly"}, 2, "ostrel: unknown command 'schedule hourly'"},
        {{"status", "--now", "2024-02-30T10:00:00Z"},
         2,
         "ostrel: --now '2024-02-30T10:00:00Z' is not an ISO 8601 date"},
        {{"status", "--now", "yesterday"}, 2, "ostrel: --now 'yesterday' is not an ISO 8601 date"},
        {{"settings", "set", "basicWindowLength", "8h"},
         2,
         "ostrel: the value of basicWindowLength '8h' is not a number"},
        {{"settings", "set", "basicWindowLength", "nan"}, 2, "is not a number"},
        {{"settings", "set", "planControlMode", "7"},
         2,
         "ostrel: '7' is not a value of planControlMode"},
        {{"settings", "set", "noSuchSetting", "1"},
         2,
         "ostrel: no setting is named 'noSuchSetting'"},
        {{"settings", "set", "hiddenWeights", "1"},
         2,
         "ostrel: hiddenWeights is not set from the terminal"},
        {{"weight", "add", "eighty"}, 2, "ostrel: the weight 'eighty' is not a number"},
        {{"weight", "add", "-3"},
         2,
         "ostrel: the weight '-3' is not from 0.1 pounds to 2,204.6 pounds (1,000 kilograms)"},
        {{"weight", "add", "80", "--unit", "furlongs"},
         2,
         "ostrel: --unit 'furlongs' is not kilograms"},
        {{"weight", "add", "80", "--date", "2024-05-06"},
         2,
         "ostrel: --date '2024-05-06' is not an ISO 8601 date"},
        {{"weight", "delete", "2024-01-01T00:00:00Z"},
         1,
         "ostrel: no weight is logged at 2024-01-01T00:00:00Z"},
        {{"schedule", "daily", "9am"}, 2, "ostrel: the time '9am' is not a time of day"},
        {{"schedule", "daily", "09:00", "21"},
         2,
         "ostrel: the window length '21' is not at least one minute (1/60 hour) and at most 20 "
         "hours"},
        {{"schedule", "goal", "200"},
         2,
         "ostrel: the fast's hours '200' are not more than 0 and at most 168"},
        {{"schedule", "weekly", "someday=09:00"}, 2, "ostrel: 'someday' is not a day of the week"},
        {{"schedule", "weekly", "monday=09:00", "Monday=10:00"},
         2,
         "ostrel: the day of 'Monday=10:00' is given twice"},
        {{"timeline", "--limit", "0"},
         2,
         "ostrel: --limit '0' is not a whole number from 1 to 1000"},
        {{"link", "https://example.com/closeWindow"},
         2,
         "ostrel: 'https://example.com/closeWindow' is not an ostrel:// link"},
        {{"link", "ostrel://evil.example.com/closeWindow"},
         1,
         "ostrel: the link ostrel://evil.example.com/closeWindow names no action"},
        {{"link", "ostrel://CloseWindow"}, 1, "names no action"},
        {{"link"}, 2, "ostrel: URL is required"},
        {{"open", "0"},
         2,
         "ostrel: the window length '0' is not at least one minute (1/60 hour) and at most 20 "
         "hours"},
        {{"open", "sixteen"}, 2, "ostrel: the window length 'sixteen' is not a number"},
        {{"close", "now"}, 2, "ostrel: The following argument was not expected: now"},
        {{"history", "add", "2024-05-05T20:00:00Z", "2024-05-05T13:00:00Z"},
         2,
         "ostrel: the end must come after the start"},
        {{"history", "add", "2024-05-05T13:00:00Z", "tonight"},
         2,
         "ostrel: the end 'tonight' is not an ISO 8601 date"},
        {{"history", "add", "2024-05-04T15:00:00Z", "2024-05-04T16:00:00Z"},
         1,
         "ostrel: the window conflicts with May 4, 2024"},
        {{"history", "--from", "last week"},
         2,
         "ostrel: --from 'last week' is not an ISO 8601 date"},
        {{"history", "delete", "2024-05-03T13:00:00Z"},
         1,
         "ostrel: no window of the history starts at 2024-05-03T13:00:00Z"},
        {{"status", "--colour"}, 2, "ostrel: The following argument was not expected: --colour"},
    };
    for (const Case& test : cases) {
        // Entries with --now as their second word bring their own time and bypass run(), which
        // would add another. The size is tested first because {"frobnicate"} and {"link"} have no
        // second word.
        const bool ownNow = test.arguments.size() > 1 && test.arguments[1] == "--now";
        const RunResult result = ownNow ? runner.run(test.arguments) : run(test.arguments);
        const std::string name = test.arguments.front() + " " + test.arguments.back();
        EXPECT_EQ(result.exitCode, test.exitCode) << name << ": " << result.err;
        // This one is an ASSERT: if a refusal prints no line or several, the test stops here and
        // the remaining cases are not run.
        ASSERT_EQ(result.errLines().size(), 1u) << name << ": " << result.err;
        EXPECT_THAT(result.err, HasSubstr(test.message)) << name;
        EXPECT_THAT(result.err, StartsWith("ostrel: ")) << name;
        EXPECT_EQ(result.out, "") << name;
    }
    // One comparison covers the whole table. It shows that some refused command changed the data,
    // but not which one.
    EXPECT_EQ(data(), before);
}

TEST_F(ProgramTest, SchedulesInstallTheirFirstWindow) {
    // In May New York is four hours behind UTC, so 09:00 is 13:00Z. At 10:30 local time today's
    // 09:00 has passed, and the first window is tomorrow's: 13:00Z plus 8 hours gives 21:00Z on
    // May 7.
    EXPECT_EQ(okJSON({"schedule", "daily", "09:00", "8"}), nlohmann::ordered_json::parse(R"({
        "schedule": "daily",
        "currentWindow": {"startDate": "2024-05-07T13:00:00Z", "endDate": "2024-05-07T21:00:00Z"}})"));
    // 14:30 UTC is 10:30 in New York: a window at 11:00 is still to come today.
    EXPECT_EQ(okJSON({"schedule", "single", "2024-05-06T15:00:00Z", "flexible"}),
              nlohmann::ordered_json::parse(R"({"schedule": "single",
        "currentWindow": {"startDate": "2024-05-06T15:00:00Z"}})"));
    // May 6, 2024 is a Monday, so Wednesday comes before Friday and gives the window: 12:00 in New
    // York on May 8 is 16:00Z, and 6 hours later is 22:00Z. Each schedule replaces the one set
    // before it.
    EXPECT_EQ(okJSON({"schedule", "weekly", "wednesday=12:00,6", "friday=08:30,flexible"}),
              nlohmann::ordered_json::parse(R"({"schedule": "weekly",
        "currentWindow": {"startDate": "2024-05-08T16:00:00Z", "endDate": "2024-05-08T22:00:00Z"}})"));
    // With an eating length the goal repeats; with --once it is a single one. Just the schedule's
    // name is compared here, not the window it installs.
    EXPECT_EQ(okJSON({"schedule", "goal", "16", "8"})["schedule"], "fasting goal (repeating)");
    EXPECT_EQ(okJSON({"schedule", "goal", "16", "--once"})["schedule"], "fasting goal (single)");
    // Removing the schedule also removes the window that it had installed.
    EXPECT_EQ(okJSON({"schedule", "none"}),
              nlohmann::ordered_json::parse(R"({"schedule": null, "currentWindow": null})"));
}

TEST_F(ProgramTest, LinksOfActionsAndOfTheWidgetsScreens) {
    // The duration is in hours: 14:30Z plus 16 hours is 06:30Z on the next day. This window stays
    // in the data folder and is what the later links in this test act on.
    EXPECT_EQ(okJSON({"link", "ostrel://openWindow?type=timed&duration=16.0"}),
              nlohmann::ordered_json::parse(R"({"action": "openWindow?type=timed&duration=16.0",
        "currentWindow": {"startDate": "2024-05-06T14:30:00Z", "endDate": "2024-05-07T06:30:00Z"}})"));
    // The case name stands for the path; the window opened at this very moment is not open yet.
    const RunResult close = run({"link", "ostrel://closeEatingWindow"});
    EXPECT_EQ(close.exitCode, 1);
    EXPECT_EQ(close.err, "ostrel: Your eating window is not currently open.\n");
    // A link to a screen is a known link, so it succeeds and explains itself on standard output,
    // unlike a link that names no action.
    EXPECT_EQ(ok({"link", "ostrel://largeWidgetWater"}),
              "ostrel://largeWidgetWater opens a screen of the app, which this program does not "
              "have\n");
    // Closing to edit needs an open window too; editing asks nothing of the window.
    const RunResult closeAndEdit = run({"link", "ostrel://closeWindowAndEdit"});
    EXPECT_EQ(closeAndEdit.exitCode, 1);
    EXPECT_EQ(closeAndEdit.err, "ostrel: Your eating window is not currently open.\n");
    // The two refused closings before this left the window alone: it still runs to 06:30Z.
    EXPECT_EQ(okJSON({"link", "ostrel://editWindow"}), nlohmann::ordered_json::parse(R"({
        "action": "editWindow",
        "currentWindow": {"startDate": "2024-05-06T14:30:00Z", "endDate": "2024-05-07T06:30:00Z"}})"));
}

TEST_F(ProgramTest, TimelineOfAnEmptyManagerIsOnePlaceholder) {
    // Even without a window or a schedule the timeline has one entry. It starts at the time of the
    // run, and both of its end dates are null.
    EXPECT_EQ(okJSON({"timeline"}), nlohmann::ordered_json::parse(R"([{"kind": "placeholder",
        "start": "2024-05-06T14:30:00Z", "recommendedEndDate": null, "latestPossibleEndDate": null}])"));
}

TEST_F(ProgramTest, SettingsAreStoredForTheNextRun) {
    // Manual by default, which keeps revalidation off.
    EXPECT_EQ(ok({"settings", "get", "planControlMode"}), "planControlMode = 1\n");
    // Each call is a process of its own, so the value that the next line reads can only have come
    // from the data folder.
    EXPECT_EQ(ok({"settings", "set", "planControlMode", "0"}), "planControlMode = 0\n");
    EXPECT_EQ(okJSON({"settings", "get", "planControlMode"}),
              nlohmann::ordered_json::parse(
                  R"({"name": "planControlMode", "key": "planControlMode", "value": 0})"));
    ok({"settings", "set", "activeFastingPlanStartDate", "2024-05-06T20:00:00Z"});
    ok({"settings", "set", "sendWindowOpenedNotification", "disabled"});
    ok({"settings", "set", "weightGraphShowingWindows", "true"});
    const auto list = okJSON({"settings", "list"});
    // Looks a setting up by name in the list. A missing name gives a null value, which is unequal
    // to the text and the boolean expected below, so a setting absent from the list fails its
    // check.
    auto value = [&](const std::string& name) {
        for (const auto& row : list)
            if (row["name"] == name) return row["value"];
        return nlohmann::ordered_json();
    };
    EXPECT_EQ(value("activeFastingPlanStartDate"), "2024-05-06T20:00:00Z");
    EXPECT_EQ(value("sendWindowOpenedNotification"), "disabled");
    EXPECT_EQ(value("weightGraphShowingWindows"), true);
    // Unsetting prints the value now in effect, which is the default of 1 again and not the stored
    // 0.
    EXPECT_EQ(ok({"settings", "unset", "planControlMode"}), "planControlMode = 1\n");
}

TEST_F(ProgramTest, WeightsAddListAndDelete) {
    EXPECT_EQ(
        ok({"weight", "add", "80.5", "--unit", "kilograms", "--date", "2024-05-06T07:00:00Z"}),
        "Added 80.5 kilograms at May 6, 2024, 3:00\u202fAM\n");
    ok({"weight", "add", "81", "--unit", "kilograms", "--date", "2024-05-05T07:00:00Z"});
    // The average of May 5 is its own 81. May 6 takes in both days: (81 + 80.5) / 2 = 80.75.
    // Sorting by date first keeps this test independent of the order of the list, which has a test
    // of its own.
    EXPECT_EQ(byDate(okJSON({"weight", "list", "--unit", "kilograms"})),
              nlohmann::ordered_json::parse(R"([
        {"date": "2024-05-05T07:00:00Z", "weight": 81.0, "unit": "kilograms", "source": "Ostrel",
         "average": 81.0},
        {"date": "2024-05-06T07:00:00Z", "weight": 80.5, "unit": "kilograms", "source": "Ostrel",
         "average": 80.75}])"));
    ok({"weight", "delete", "2024-05-05T07:00:00Z"});
    EXPECT_EQ(okJSON({"weight", "list", "--unit", "kilograms"}).size(), 1u);
}

TEST_F(ProgramTest, WeightsWithoutHealthDataStayInTheAppGroup) {
    // The variable is set in the test's own process and reaches the runs because they are spawned
    // with its environment. It holds for the rest of the test, so the weight is added and listed
    // under the same condition.
    environment.set("OSTREL_NO_HEALTH_DATA", "1");
    ok({"weight", "add", "70", "--unit", "kilograms", "--date", "2024-05-06T07:00:00Z"});
    EXPECT_EQ(okJSON({"weight", "list", "--unit", "kilograms"})[0]["weight"], 70.0);
    EXPECT_THAT(ok({"weight", "list", "--unit", "kilograms"}), HasSubstr("70 kilograms"));
}

TEST_F(ProgramTest, HealthAuthorizationAsksOnTheTerminal) {
    // The question goes to standard error and the answer is read from standard input, so standard
    // output holds just the result and can still be read by a script.
    const RunResult asked = run({"weight", "authorize"}, "y\n");
    EXPECT_EQ(asked.exitCode, 0) << asked.err;
    EXPECT_EQ(asked.out, "Health: authorized\n");
    EXPECT_THAT(asked.err, HasSubstr("Allow? [y/N]"));
    // Asked once: the answer is kept.
    const RunResult again = run({"weight", "authorize"});
    // This run gets an empty standard input, so it would have no answer if it asked. The empty
    // standard error checked next shows that no question was put.
    EXPECT_EQ(again.out, "Health: authorized\n");
    EXPECT_EQ(again.err, "");
}

TEST_F(ProgramTest, NotificationPermissionRunsTheConsentAndTheSystemsPrompt) {
    // There are two questions, the app's own and then the system's. A no to the first ends the
    // command before the second, which is why the text of the system's prompt must be missing.
    // Declining counts as success.
    const RunResult declined = run({"notifications", "permission"}, "n\n");
    EXPECT_EQ(declined.exitCode, 0) << declined.err;
    EXPECT_EQ(declined.out, "Notifications: not asked for\n");
    EXPECT_THAT(declined.err, HasSubstr("Get a reminder"));
    EXPECT_THAT(declined.err, ::testing::Not(HasSubstr("would like to send you notifications")));

    // The earlier no did not settle the matter: the command asks again, and two answers are needed
    // to get through both questions. With --json the prompts still go to standard error, so
    // standard output parses as JSON.
    const RunResult granted = run({"notifications", "permission", "--json"}, "y\ny\n");
    EXPECT_EQ(granted.exitCode, 0) << granted.err;
    EXPECT_EQ(granted.json(), nlohmann::ordered_json::parse(R"({"granted": true})"));
    EXPECT_THAT(granted.err, HasSubstr("would like to send you notifications"));

    // Once granted, the permission is reported without any question, although no input is given.
    const RunResult known = run({"notifications", "permission"});
    EXPECT_EQ(known.out, "Notifications: allowed\n");
    EXPECT_EQ(known.err, "");
}

// The end of the input at either question is no answer: nothing is kept, and the next run
// asks both questions again.
TEST_F(ProgramTest, NotificationPermissionWithoutAnAnswerStoresNothing) {
    // The empty input ends at the first question, and "y\n" answers the first but ends at the
    // second. Both must be treated alike, as no answer at all.
    for (const char* input : {"", "y\n"}) {
        SCOPED_TRACE(std::string("input ") + input);
        const RunResult unanswered = run({"notifications", "permission"}, input);
        EXPECT_EQ(unanswered.exitCode, 1);
        EXPECT_EQ(unanswered.out, "");
        EXPECT_THAT(unanswered.err, HasSubstr("the question was not answered; nothing was stored"));
    }
    const RunResult granted = run({"notifications", "permission"}, "y\ny\n");
    EXPECT_EQ(granted.exitCode, 0) << granted.err;
    EXPECT_EQ(granted.out, "Notifications: allowed\n");
    // Both prompts appear again, which shows that the yes given to the first question in the
    // interrupted run was not kept.
    EXPECT_THAT(granted.err, HasSubstr("Get a reminder"));
    EXPECT_THAT(granted.err, HasSubstr("would like to send you notifications"));
}

TEST_F(ProgramTest, NotificationPlanWithoutWindowsIsTheDailyReminders) {
    // No window and no schedule exist here, so nothing but water reminders may be in the plan, and
    // each needs a title.
    const auto plan = okJSON({"notifications", "plan"});
    std::vector<std::string> fires;
    for (const auto& request : plan) {
        EXPECT_EQ(request["category"], "water_tracker");
        EXPECT_FALSE(request["title"].get<std::string>().empty());
        fires.push_back(request["nextFireDate"]);
    }
    // 08:45, 13:45 and 18:45 in New York for three days, from 10:30 on the first.
    EXPECT_EQ(fires, (std::vector<std::string>{"2024-05-06T17:45:00Z", "2024-05-06T22:45:00Z",
                                               "2024-05-07T12:45:00Z", "2024-05-07T17:45:00Z",
                                               "2024-05-07T22:45:00Z", "2024-05-08T12:45:00Z",
                                               "2024-05-08T17:45:00Z", "2024-05-08T22:45:00Z"}));
    // The reminders are the entire plan in this state, so switching them off leaves it empty, and
    // the text form says so instead of printing nothing.
    ok({"settings", "set", "waterTrackerNotification", "disabled"});
    EXPECT_EQ(ok({"notifications", "plan"}), "No notifications planned.\n");
}

// Runs a command at a given time instead of the fixed one. Calls with later and later times let a
// test play through hours or days without waiting. The exit code is not checked here; that is left
// to the caller.
RunResult runAt(ProgramRunner& runner, const std::string& now, std::vector<std::string> arguments) {
    arguments.insert(arguments.begin(), "--now=" + now);
    return runner.run(arguments);
}

// Over a day of planning every 30 minutes, with the user fasting before a window, in it,
// and after closing it early: no request twice (the same category at the same moment),
// whatever the schedule, and the plan listed by fire time.
TEST_F(ProgramTest, NotificationPlansHoldEachRequestOnceInTheOrderTheyFire) {
    environment.set("OSTREL_NO_HEALTH_DATA", "1");
    // The moments are seconds since the epoch. 1714946400 is 22:00Z on May 5, which is midnight in
    // Berlin at UTC+2. 1725768000 is 04:00Z on September 8, which is 01:00 in Santiago at UTC-3:
    // that day has no midnight, so its first moment cannot be found by setting the clock to 00:00.
    const struct {
        const char* zone;
        std::time_t dayStart;  // the planning day's first moment
        const char* weekday;   // its weekday
        int step;              // minutes between plans
    } days[] = {
        {"Europe/Berlin", 1714946400, "monday", 30},  // 6 May 2024
        // 8 September 2024 starts at 01:00.
        {"America/Santiago", 1725768000, "sunday", 60},
    };
    // The time is written in UTC, so it means the same moment whatever TZ is set to. The result
    // has 20 characters and fits the buffer with its terminator.
    const auto iso = [](std::time_t moment) {
        std::tm utc{};
        gmtime_r(&moment, &utc);
        char text[32];
        std::strftime(text, sizeof text, "%Y-%m-%dT%H:%M:%SZ", &utc);
        return std::string(text);
    };
    constexpr std::time_t kHour = 3600;
    for (const auto& day : days) {
        // Set before any run for this zone, so that the history, the schedule and the plans all
        // use the same local days.
        environment.set("TZ", day.zone);
        // The weekly schedule names just the weekday of the planning day, and the goal counts its
        // hours from the last window, so the three kinds place their windows in different ways.
        const std::vector<std::vector<std::string>> schedules = {
            {"schedule", "daily", "12:00", "8"},
            {"schedule", "weekly", std::string(day.weekday) + "=12:00,8"},
            {"schedule", "goal", "16", "8"},
        };
        for (const auto& schedule : schedules) {
            SCOPED_TRACE(std::string(day.zone) + " " + schedule[1]);
            // Each schedule starts from an empty data folder; a window left from the one before
            // would conflict with the one added next. The runner's files lie outside this folder
            // and survive.
            std::filesystem::remove_all(home.path());
            std::filesystem::create_directories(home.path());
            // A window two days before, added once it has ended, and the schedule from the
            // day before.
            ASSERT_EQ(runAt(runner, iso(day.dayStart - 27 * kHour),
                            {"history", "add", iso(day.dayStart - 36 * kHour),
                             iso(day.dayStart - 28 * kHour)})
                          .exitCode,
                      0);
            // Fourteen hours before the day starts is 10:00 of the day before in both zones, ahead
            // of the 12:00 window. The window stored above ran from 36 to 28 hours before, in
            // Berlin from 12:00 to 20:00 two days before, and was added one hour after its end.
            ASSERT_EQ(runAt(runner, iso(day.dayStart - 14 * kHour), schedule).exitCode, 0);
            // Both ends of the day are included: steps of 30 minutes give 49 plans and steps of 60
            // give 25. The closing below happens when the minutes equal exactly 900, so a step
            // that does not divide 900 would skip it without a sign. Its result is ignored, since
            // a window need not be open then.
            for (int minutes = 0; minutes <= 24 * 60; minutes += day.step) {
                const std::string now = iso(day.dayStart + minutes * 60);
                SCOPED_TRACE(now);
                // Closed early in the afternoon, when a window is open then.
                if (minutes == 15 * 60) runAt(runner, now, {"close"});
                // The plan is made after the closing at the same moment, so from that step on it
                // is the plan of someone who closed early.
                const RunResult result = runAt(runner, now, {"notifications", "plan", "--json"});
                ASSERT_EQ(result.exitCode, 0) << result.err;
                std::vector<std::string> seen;
                std::string previous;
                for (const auto& request : result.json()) {
                    // A request without a next fire time has no place in the order and no moment
                    // to share with another, so it takes no part in either check.
                    if (request["nextFireDate"].is_null()) continue;
                    const std::string fire = request["nextFireDate"];
                    // Fixed-width UTC text sorts by time, and the empty string that `previous`
                    // starts with sorts before all of it. Equal times are allowed, because two
                    // different categories may fire at the same moment.
                    EXPECT_LE(previous, fire) << "out of order";
                    previous = fire;
                    // Category and time together make the key, as in "water_tracker
                    // 2024-05-06T17:45:00Z". Equal times with different categories are therefore
                    // not duplicates.
                    seen.push_back(request["category"].get<std::string>() + " " + fire);
                }
                // An empty plan would pass the order and duplicate checks without testing
                // anything, so it counts as a failure.
                ASSERT_FALSE(seen.empty());
                // adjacent_find sees only neighbours, so the keys are sorted first to bring equal
                // ones together.
                std::sort(seen.begin(), seen.end());
                const auto twice = std::adjacent_find(seen.begin(), seen.end());
                // The message is built only when the check fails, and then `twice` points at a
                // real element. Reading it outside the assertion would dereference the end
                // iterator whenever there is no duplicate.
                EXPECT_EQ(twice, seen.end()) << *twice;
            }
        }
    }
}

// The app declares its categories at launch; so does every run, whatever its command.
TEST_F(ProgramTest, EveryRunDeclaresTheNotificationCategories) {
    // A command that has nothing to do with notifications is enough to declare them. The
    // categories are then read in the test's own process, from what the run left in the data
    // folder.
    ok({"status"});
    // The categories arrive through a callback. The promise turns that into a value the test can
    // wait for: get() below blocks until the callback has run, which also keeps `declared` alive
    // for as long as the lambda refers to it.
    std::promise<std::vector<platform::UNNotificationCategory>> declared;
    platform::UNUserNotificationCenter::current()->getNotificationCategories(
        [&](auto categories) { declared.set_value(std::move(categories)); });
    std::vector<std::string> identifiers;
    for (const auto& category : declared.get_future().get())
        identifiers.push_back(category.identifier);
    // Vectors are compared element by element, so the order of the categories is checked along
    // with their names.
    EXPECT_EQ(identifiers, (std::vector<std::string>{"eating-window-opened", "eating-window-closed",
                                                     "flexible-window-status",
                                                     "flexible-window-closed-automatically"}));
}

// The text form lists by fire time too: this evening's water reminder before tomorrow's window.
TEST_F(ProgramTest, TheTextPlanListsTheRequestsByFireTime) {
    environment.set("OSTREL_NO_HEALTH_DATA", "1");
    // Yesterday's window, from noon to 16:00 in New York, so that the history is not empty when
    // the schedule is installed.
    ok({"history", "add", "2024-05-05T16:00:00Z", "2024-05-05T20:00:00Z"});
    ok({"schedule", "daily", "12:00", "8"});
    // Opened early and closed: fasting until tomorrow's window.
    ok({"open", "8"});
    // One hour after the fixed time, 11:30 in New York. The window opened at 10:30 closes then,
    // before the scheduled noon.
    const std::string later = "2024-05-06T15:30:00Z";
    ASSERT_EQ(runAt(runner, later, {"close"}).exitCode, 0);
    const RunResult plan = runAt(runner, later, {"notifications", "plan"});
    ASSERT_EQ(plan.exitCode, 0) << plan.err;
    const std::string& text = plan.out;
    // The search text stops before the space and PM, so it does not depend on which space
    // character is used. 22:45Z is 6:45 in the evening in New York.
    const auto water = text.find("water_tracker  May 6, 2024, 6:45");
    const auto window = text.find("eating-window-opened  May 7, 2024");
    // Both texts must be found before their positions are compared. npos is the largest value, so
    // a missing window line would otherwise satisfy the comparison below.
    ASSERT_NE(water, std::string::npos) << text;
    ASSERT_NE(window, std::string::npos) << text;
    EXPECT_LT(water, window);
}

// Each adds a weight to the app group's one list of weights: without the lock on the data
// folder two could read the same list and one of the two weights would be lost.
TEST_F(ProgramTest, ConcurrentMutatingRunsLoseNothing) {
    // Without health data the weights go into the one shared list that this test is about.
    environment.set("OSTREL_NO_HEALTH_DATA", "1");
    // The run's number becomes the last digit of the date: 0 gives 2024-05-01 and 7 gives
    // 2024-05-08. With more than nine runs the day would get a third digit and the date would be
    // invalid.
    constexpr int kRuns = 8;
    std::vector<pid_t> running;
    for (int i = 0; i < kRuns; ++i) {
        const std::string date = "2024-05-0" + std::to_string(i + 1) + "T07:00:00Z";
        // start() returns without waiting, so the processes can overlap. It does not add the time
        // either, which is why kNow is passed by hand.
        running.push_back(runner.start({kNow, "weight", "add", std::to_string(70 + i), "--unit",
                                        "kilograms", "--date", date}));
    }
    for (const pid_t pid : running) {
        // Standard error is shown on failure but not required to be empty, because a run that had
        // to wait for the lock says so there. The check does not stop the loop, so all children
        // are waited for even if one fails.
        const RunResult result = runner.wait(pid);
        EXPECT_EQ(result.exitCode, 0) << result.err;
    }
    const auto weights = byDate(okJSON({"weight", "list", "--unit", "kilograms"}));
    // A lost update would show as a missing weight. The size is asserted first because the loop
    // below indexes the array.
    ASSERT_EQ(weights.size(), static_cast<std::size_t>(kRuns)) << weights.dump();
    // Weight 70 + i was stored with day i + 1, so after sorting by date it must stand at index i.
    for (int i = 0; i < kRuns; ++i) EXPECT_EQ(weights[i]["weight"], 70.0 + i);
}

TEST_F(ProgramTest, OpenStatusCloseStatusHistory) {
    // One window is followed through its life: opened at 14:30Z, looked at 1 hour 30 minutes
    // later, and closed at 20:00Z, before its planned end at 22:30Z.
    const std::string opened = "2024-05-06T14:30:00Z", later = "2024-05-06T16:00:00Z",
                      closed = "2024-05-06T20:00:00Z";
    RunResult result = runAt(runner, opened, {"open", "8", "--json"});
    ASSERT_EQ(result.exitCode, 0) << result.err;
    EXPECT_EQ(result.json(),
              nlohmann::ordered_json::parse(R"({"action": "openWindow?type=timed&duration=8.0",
        "currentWindow": {"startDate": "2024-05-06T14:30:00Z", "endDate": "2024-05-06T22:30:00Z"}})"));

    // The status comes from a new process and a later time: the window opened before is read back,
    // and the 1h 30m in the alert is counted from its start to the given --now.
    result = runAt(runner, later, {"status", "--json"});
    ASSERT_EQ(result.exitCode, 0) << result.err;
    EXPECT_EQ(result.json(), nlohmann::ordered_json::parse(R"({
        "status": {"mode": "eatingWindow", "startTime": "2024-05-06T14:30:00Z", "endTime": "2024-05-06T22:30:00Z"},
        "currentWindow": {"startDate": "2024-05-06T14:30:00Z", "endDate": "2024-05-06T22:30:00Z"},
        "schedule": null, "lastWindow": null,
        "closeAlert": {"body": "Your eating window has been open for 1h 30m", "actions": [
            {"title": "Close Now", "link": "ostrel://closeWindow"},
            {"title": "Close & Edit...", "link": "ostrel://closeWindowAndEdit"},
            {"title": "Discard Eating Window", "link": "ostrel://discardWindow"}]}})"));
    result = runAt(runner, later, {"status"});
    EXPECT_THAT(result.out, HasSubstr("Status: eating window since May 6, 2024"));
    EXPECT_THAT(result.out, HasSubstr("\nYour eating window has been open for 1h 30m\n"));

    // Opening while a window is open is refused and not taken as a new length. The status at
    // closing time depends on this run having changed nothing.
    result = runAt(runner, later, {"open"});
    EXPECT_EQ(result.exitCode, 1);
    EXPECT_EQ(result.err, "ostrel: Your eating window is already open.\n");
    EXPECT_EQ(result.out, "");

    // Closing through the link does the same work as the close command. The window is then stored
    // with its real end, 20:00Z, in place of the planned 22:30Z.
    result = runAt(runner, closed, {"link", "ostrel://closeWindow", "--json"});
    ASSERT_EQ(result.exitCode, 0) << result.err;
    EXPECT_EQ(result.json(),
              nlohmann::ordered_json::parse(R"({"action": "closeWindow", "currentWindow": null})"));

    result = runAt(runner, closed, {"status", "--json"});
    // The fast starts where the window ended. Its end is null because no schedule says when the
    // next window comes.
    EXPECT_EQ(result.json(), nlohmann::ordered_json::parse(R"({
        "status": {"mode": "fasting", "startTime": "2024-05-06T20:00:00Z", "endTime": null},
        "currentWindow": null, "schedule": null,
        "lastWindow": {"startDate": "2024-05-06T14:30:00Z", "endDate": "2024-05-06T20:00:00Z"},
        "closeAlert": null})"));
    // Closing and discarding both need an open window, and they give the same message when there
    // is none.
    for (const char* refused : {"close", "discard"}) {
        result = runAt(runner, closed, {refused});
        EXPECT_EQ(result.exitCode, 1) << refused;
        EXPECT_EQ(result.err, "ostrel: Your eating window is not currently open.\n") << refused;
    }
    // The window's end is this very moment, 20:00Z, and that already counts as ended, so it can no
    // longer be reopened.
    result = runAt(runner, closed, {"history", "reopen", "2024-05-06T14:30:00Z"});
    EXPECT_EQ(result.exitCode, 1);
    EXPECT_THAT(result.err, HasSubstr("ostrel: Your eating window cannot be reopened."));

    // This run uses the fixed time of 14:30Z, before the window's end. The stored window is listed
    // all the same, so the list does not filter by the clock.
    EXPECT_EQ(okJSON({"history"}),
              nlohmann::ordered_json::parse(
                  R"([{"startDate": "2024-05-06T14:30:00Z", "endDate": "2024-05-06T20:00:00Z"}])"));
    ok({"history", "add", "2024-05-04T13:00:00Z", "2024-05-04T21:00:00Z"});
    // 15:00Z to 16:00Z lies within the window from 13:00Z to 21:00Z that was just added. The
    // refusal leaves the history at two windows, on which the filters below rely.
    result = run({"history", "add", "2024-05-04T15:00:00Z", "2024-05-04T16:00:00Z"});
    EXPECT_EQ(result.exitCode, 1);
    EXPECT_THAT(result.err, HasSubstr("ostrel: the window conflicts with May 4, 2024"));
    // Each bound splits the two windows at midnight UTC of May 5: --from keeps the one of May 6
    // and --to keeps the one of May 4.
    EXPECT_EQ(okJSON({"history", "--from", "2024-05-05T00:00:00Z"}).size(), 1u);
    EXPECT_EQ(okJSON({"history", "--to", "2024-05-05T00:00:00Z"}),
              nlohmann::ordered_json::parse(
                  R"([{"startDate": "2024-05-04T13:00:00Z", "endDate": "2024-05-04T21:00:00Z"}])"));
    // A date with a fraction names the window of that second.
    ok({"history", "delete", "2024-05-04T13:00:00.250Z"});
    EXPECT_EQ(okJSON({"history"}).size(), 1u);
    // The same start again, now without the fraction: the window is gone, so the command fails and
    // does not pass quietly.
    result = run({"history", "delete", "2024-05-04T13:00:00Z"});
    EXPECT_EQ(result.exitCode, 1);
    EXPECT_EQ(result.err, "ostrel: no window of the history starts at 2024-05-04T13:00:00Z\n");
}

// A window added to the history that runs into the open window: closing keeps windows from
// overlapping, so the closed window is not archived, and the program says so instead of
// dropping it quietly. (One added on the open window's own day is refused.)
TEST_F(ProgramTest, AClosedWindowThatConflictsWithTheHistoryIsReported) {
    const std::string opened = "2024-05-06T14:30:00Z", closed = "2024-05-06T18:00:00Z";
    ASSERT_EQ(runAt(runner, opened, {"open", "8"}).exitCode, 0);
    // 12:00Z to 13:00Z ends well before the open window starts at 14:30Z. It is still refused,
    // because both start on May 6 in New York and a day holds one window.
    const RunResult sameDay =
        runAt(runner, opened, {"history", "add", "2024-05-06T12:00:00Z", "2024-05-06T13:00:00Z"});
    EXPECT_EQ(sameDay.exitCode, 1);
    EXPECT_THAT(sameDay.err, HasSubstr("ostrel: the window conflicts with May 6, 2024, 10:30"));
    // This window starts at 16:00 on May 5 in New York, so it has a day of its own, and it
    // overlaps the open one from 14:30Z to 15:00Z. It lasts 19 hours and has ended by the time of
    // the run, so neither the limit of 20 hours nor the rule against future ends keeps it out.
    ASSERT_EQ(runAt(runner, "2024-05-06T16:00:00Z",
                    {"history", "add", "2024-05-05T20:00:00Z", "2024-05-06T15:00:00Z"})
                  .exitCode,
              0);
    // The closing itself succeeds with exit code 0. The conflict is extra information under its
    // own key, so a caller has to look for that key to learn that the window was not kept.
    const RunResult result = runAt(runner, closed, {"close", "--json"});
    ASSERT_EQ(result.exitCode, 0) << result.err;
    EXPECT_EQ(result.json(), nlohmann::ordered_json::parse(R"({
        "action": "closeWindow", "currentWindow": null,
        "conflictsWith": {"startDate": "2024-05-05T20:00:00Z", "endDate": "2024-05-06T15:00:00Z"}})"));
    // Just the added window is in the history; the one closed at 18:00Z was left out and not
    // shortened or merged.
    EXPECT_EQ(okJSON({"history"}),
              nlohmann::ordered_json::parse(
                  R"([{"startDate": "2024-05-05T20:00:00Z", "endDate": "2024-05-06T15:00:00Z"}])"));

    // The same course a day later checks the text form. The 4:00 in the message is 20:00Z of May
    // 6, the start of the window already stored.
    ASSERT_EQ(runAt(runner, "2024-05-07T14:30:00Z", {"open", "8"}).exitCode, 0);
    ASSERT_EQ(runAt(runner, "2024-05-07T16:00:00Z",
                    {"history", "add", "2024-05-06T20:00:00Z", "2024-05-07T15:00:00Z"})
                  .exitCode,
              0);
    EXPECT_THAT(runAt(runner, "2024-05-07T18:00:00Z", {"close"}).out,
                HasSubstr("Not kept in the history: it conflicts with May 6, 2024, 4:00"));
}

// Each adds a window of its own day: the shared manager saves only over the state it loaded,
// so without the lock all but one would find another's save and drop their own change.
TEST_F(ProgramTest, ConcurrentHistoryAddsLoseNothing) {
    // The run's number completes the day, from 2024-04-10 to 2024-04-15. Different days keep the
    // windows from conflicting, so a missing one can only come from a lost save.
    constexpr int kRuns = 6;
    std::vector<pid_t> running;
    for (int i = 0; i < kRuns; ++i) {
        const std::string day = "2024-04-1" + std::to_string(i);
        running.push_back(
            runner.start({kNow, "history", "add", day + "T13:00:00Z", day + "T20:00:00Z"}));
    }
    for (const pid_t pid : running) {
        const RunResult result = runner.wait(pid);
        EXPECT_EQ(result.exitCode, 0) << result.err;
    }
    // The exit codes alone would not reveal an overwritten save, so the windows are counted after
    // all the runs have ended.
    EXPECT_EQ(okJSON({"history"}).size(), static_cast<std::size_t>(kRuns));
}

// Whether the process waits for a flock, as /proc/locks shows its blocked requests ("->").
bool waitsForFlock(pid_t pid) {
    // A blocked request looks like "1: -> FLOCK ADVISORY WRITE 1234 ...", while a held lock has
    // its kind where the arrow stands. If the file cannot be opened, as on systems without /proc,
    // the loop does not run and the answer is false.
    std::ifstream locks("/proc/locks");
    for (std::string line; std::getline(locks, line);) {
        std::istringstream fields(line);
        std::string number, arrow, kind, mode, access;
        pid_t holder = 0;
        fields >> number >> arrow;
        // Lines of held locks are dropped before their other fields are read, since without the
        // arrow those fields are shifted by one place.
        if (arrow != "->") continue;
        fields >> kind >> mode >> access >> holder;
        // On a line with an arrow this number is the waiting process, not the one that has the
        // lock.
        if (kind == "FLOCK" && holder == pid) return true;
    }
    return false;
}

// A mutating run waits while another holds the data folder, and changes nothing until then.
TEST_F(ProgramTest, AMutatingRunWaitsForTheLockOnTheDataFolder) {
    // The optional lets the test release the lock at a chosen point while the object's scope goes
    // on. The lock is taken before the child starts, so the child cannot get there first.
    std::optional<DataFolderLock> held(std::in_place, home.path());
    const pid_t pid = runner.start({kNow, "settings", "set", "basicWindowLength", "9"});
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    // Polling for the blocked request replaces a fixed sleep: the test goes on as soon as the
    // child is known to wait, however slow the machine is. The deadline of 60 seconds ends the
    // test if that does not happen.
    while (!waitsForFlock(pid)) {
        int status = 0;
        // With WNOHANG the call returns 0 as long as the child is running. Any other result means
        // that it ended without waiting for the lock, and the loop would then spin until the
        // deadline.
        ASSERT_EQ(waitpid(pid, &status, WNOHANG), 0) << "ended without waiting for the lock";
        ASSERT_LT(std::chrono::steady_clock::now(), deadline);
        std::this_thread::yield();
    }
    // A read command does not wait for the lock: it answers while the lock is held, with nothing
    // on standard error. It still sees the default of 5, so the waiting run has written nothing
    // yet.
    EXPECT_EQ(ok({"settings", "get", "basicWindowLength"}), "basicWindowLength = 5.0\n");
    // The release must come before the wait below. In the other order the child would wait for the
    // lock and the test for the child, without end.
    held.reset();
    const RunResult result = runner.wait(pid);
    EXPECT_EQ(result.exitCode, 0) << result.err;
    // It said what it waited for.
    EXPECT_EQ(result.err,
              "ostrel: waiting for another ostrel command to finish with the data folder\n");
    EXPECT_EQ(ok({"settings", "get", "basicWindowLength"}), "basicWindowLength = 9.0\n");
}

std::string fileText(const std::filesystem::path& path) {
    // Binary mode keeps line endings as they are, so the comparison is byte for byte. A file that
    // cannot be opened reads as the empty string, so a missing file and an empty one look the same
    // to the caller.
    std::ifstream stream(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(stream), std::istreambuf_iterator<char>()};
}

TEST_F(ProgramTest, HistoryExportImportsIntoAFreshFolderAsTheSameText) {
    ok({"history", "add", "2024-05-01T13:00:00Z", "2024-05-01T21:00:00Z"});
    ok({"history", "add", "2024-05-03T12:00:00Z", "2024-05-03T18:30:00Z"});
    const std::filesystem::path exported = streams / "exported.csv";
    // With -o the text goes to the file, and standard output stays empty.
    EXPECT_EQ(ok({"history", "export", "-o", exported.string()}), "");
    const std::string text = fileText(exported);
    // On standard output the text gets a final newline that the file does not have. The later
    // comparisons in this test add it for the same reason.
    EXPECT_EQ(ok({"history", "export"}), text + "\n");
    {
        // While this object lives, the runs use its empty folder in place of the fixture's. The
        // exported file is in the stream folder, so it can still be read.
        const platform::testing::ScopedDataHome fresh;
        const std::string imported = ok({"history", "import", exported.string()});
        // Three lines: one for each of the two imported windows and one with the totals.
        EXPECT_EQ(std::count(imported.begin(), imported.end(), '\n'), 3) << imported;
        EXPECT_THAT(imported, StartsWith("Imported "));
        EXPECT_THAT(imported, ::testing::EndsWith("\n2 rows read: 2 added, 0 skipped as "
                                                  "unreadable, 0 dropped as conflicts with the "
                                                  "history\n"));
        EXPECT_EQ(ok({"history", "export"}), text + "\n");
        // Importing again adds nothing: every row conflicts with its own day.
        const RunResult again = run({"history", "import", exported.string()});
        // An import that adds nothing is a failure, although the file is readable and its rows are
        // valid.
        EXPECT_EQ(again.exitCode, 1);
        EXPECT_THAT(again.errLines(), ::testing::ElementsAre(StartsWith("ostrel: no window of ")));
        EXPECT_EQ(ok({"history", "export"}), text + "\n");
    }
}

TEST_F(ProgramTest, HistoryImportOfABadFileLeavesTheDataAlone) {
    ok({"history", "add", "2024-05-04T13:00:00Z", "2024-05-04T21:00:00Z"});
    const auto before = data();
    const std::filesystem::path malformed = streams / "malformed.csv";
    // The quote on the second line is not closed. The second file of the loop is not created at
    // all, so a broken file and a missing one are held to the same rules: one line that names the
    // file.
    std::ofstream(malformed) << "not,a\n\"window\nat all";
    for (const std::filesystem::path& file : {malformed, streams / "missing.csv"}) {
        const RunResult result = run({"history", "import", file.string()});
        EXPECT_EQ(result.exitCode, 1) << file;
        EXPECT_EQ(result.errLines().size(), 1u) << result.err;
        EXPECT_THAT(result.err, StartsWith("ostrel: ")) << result.err;
        EXPECT_THAT(result.err, HasSubstr(file.string()));
    }
    EXPECT_EQ(data(), before);
}

bool userHasLoggedWeights() {
    // Tells whether the flag is stored at all, not what its value is. It is read in the test's own
    // process from the current data folder, so it can check that an import left no trace outside
    // the list of weights.
    return sharedUserDefaults()->object(WeightManager::kUserHasLoggedWeightsKey).has_value();
}

// Every row is accounted for: read, added, unreadable, or dropped for a conflict.
TEST_F(ProgramTest, HistoryImportCountsEachKindOfRow) {
    ok({"history", "add", "2024-05-04T13:00:00Z", "2024-05-04T21:00:00Z"});
    const std::filesystem::path file = streams / "rows.csv";
    // The first two rows are added. The third falls on the day of the second, the fifth on the
    // stored May 4 and the last repeats the first: three conflicts. "noon" is no readable time and
    // the sixth row has no times: two unreadable. 2 + 2 + 3 makes the 7 rows; the header is not
    // counted. Rows are checked against those accepted earlier from the same file too.
    std::ofstream(file) << "Day,Start Time,End Time,Note Text\n"
                           "May 1 2024,9:00 am,5:00 pm,\"one, with a comma\"\n"
                           "May 2 2024,9:00 am,5:00 pm,n/a\n"
                           "May 2 2024,6:00 pm,7:00 pm,same day\n"
                           "May 3 2024,noon,5:00 pm,unreadable time\n"
                           "May 4 2024,8:00 am,9:00 am,day of a stored window\n"
                           "May 5 2024\n"
                           "May 1 2024,9:00 am,5:00 pm,\"the first row again\"\n";
    const auto json = okJSON({"history", "import", file.string()});
    EXPECT_EQ(json["imported"].size(), 2u) << json.dump();
    EXPECT_EQ(json["rows"], 7);
    EXPECT_EQ(json["added"], 2);
    EXPECT_EQ(json["unreadable"], 2);
    EXPECT_EQ(json["conflicts"], 3);
    // The window stored at the start plus the two that were added.
    EXPECT_EQ(okJSON({"history"}).size(), 3u);

    // On the second import the two rows added before conflict as well, so the three conflicts
    // become five. The unreadable rows are still counted as unreadable.
    const RunResult again = run({"history", "import", file.string()});
    EXPECT_EQ(again.exitCode, 1);
    EXPECT_THAT(again.errLines(),
                ::testing::ElementsAre("ostrel: no window of " + file.string() +
                                       " could be imported: 7 rows read: 0 added, 2 skipped as "
                                       "unreadable, 5 dropped as conflicts with the history"));
}

// One stray quote would make the rest of the file its row's note: the import names the line
// and takes nothing, for windows and for weights.
TEST_F(ProgramTest, ImportsRefuseAQuoteThatNeverCloses) {
    ok({"history", "add", "2024-05-04T13:00:00Z", "2024-05-04T21:00:00Z"});
    const auto before = data();
    struct Case {
        const char* name;
        std::vector<std::string> command;
        std::string text;
        int line;
    };
    const std::vector<Case> cases = {
        {"history.csv",
         {"history", "import"},
         "Day,Start Time,End Time,Note Text,Note Image ID\r\n"
         "May 1 2024,9:00 am,5:00 pm,\"stray,n/a\r\n"
         "May 2 2024,9:00 am,5:00 pm,\"paired\",n/a\r\n"
         "May 3 2024,9:00 am,5:00 pm,\"also paired\",lunch\r\n",
         2},
        {"history-late.csv",
         {"history", "import"},
         "Day,Start Time,End Time,Note Text\n\nMay 1 2024,9:00 am,5:00 pm,\"two\nlines\"\n"
         "May 2 2024,9:00 am,5:00 pm,\"never closed\n\nMay 3 2024,9:00 am,5:00 pm,n/a",
         5},
        {"weights.csv",
         {"weight", "import"},
         "Weight (kg),Date,Time,Original Source\n"
         "80.0,5/1/24, 8:00:00 AM,\"Scale\n"
         "81.0,5/2/24, 8:00:00 AM,\"Scale, Pro\"\n",
         2},
    };
    for (const Case& c : cases) {
        const std::filesystem::path path = streams / c.name;
        // Binary mode keeps the \r\n line ends of the first file as written, so the line count is
        // tested with both kinds of line end.
        std::ofstream(path, std::ios::binary) << c.text;
        auto arguments = c.command;
        arguments.push_back(path.string());
        const RunResult result = run(arguments);
        EXPECT_EQ(result.exitCode, 1) << c.name;
        EXPECT_THAT(result.errLines(),
                    ::testing::ElementsAre("ostrel: " + path.string() +
                                           ": the quote opened on line " + std::to_string(c.line) +
                                           " is never closed, so the rest of the file would be "
                                           "one row; nothing was imported"))
            << c.name;
        EXPECT_EQ(result.out, "") << c.name;
    }
    // The rows that could be read were not imported either: an open quote rejects the entire file.
    EXPECT_EQ(data(), before);
    // The flag that the user has logged weights must stay unset as well, since the weights file
    // added none.
    EXPECT_FALSE(userHasLoggedWeights());
}

TEST_F(ProgramTest, DemoFillsOnlyAnEmptyDataFolder) {
    const nlohmann::ordered_json written = okJSON({"demo"});
    // The number of windows is not fixed here, just its lower bound. The check of the history
    // below ties the reported number to what was stored.
    EXPECT_GT(written["windows"].get<int>(), 300);
    EXPECT_EQ(written["weights"], 25);
    EXPECT_EQ(okJSON({"history"}).size(), written["windows"].get<std::size_t>());
    EXPECT_EQ(okJSON({"weight", "list"}).size(), 25u);
    // The snapshot is taken after the first demo, so the refusal is tested against a full folder
    // and must not add to it or replace it.
    const auto before = data();
    const RunResult again = run({"demo"});
    EXPECT_EQ(again.exitCode, 1);
    EXPECT_THAT(again.errLines(), ::testing::ElementsAre(StartsWith("ostrel: the data folder ")));
    EXPECT_EQ(data(), before);
}

TEST_F(ProgramTest, DemoIsRefusedBesideAStoredWeightOrWindow) {
    // A single weight or a single window is enough to block the demo. Both are tried separately,
    // each in a fresh folder, so that neither hides the effect of the other.
    for (const std::vector<std::string>& first :
         {std::vector<std::string>{"weight", "add", "80", "--date", "2024-05-06T07:00:00Z"},
          std::vector<std::string>{"history", "add", "2024-05-04T13:00:00Z",
                                   "2024-05-04T21:00:00Z"}}) {
        const platform::testing::ScopedDataHome fresh;
        ok(first);
        const auto before = data();
        EXPECT_EQ(run({"demo"}).exitCode, 1) << first[0];
        EXPECT_EQ(data(), before);
    }
}

TEST_F(ProgramTest, WeightChartGivesADayPerPointWithTheDaysMeanAndAverage) {
    // May 4 has one weight, May 5 none but a window, and May 6 two. The chart must give one point
    // for each of these days, whatever was logged on it.
    ok({"weight", "add", "80", "--unit", "kilograms", "--date", "2024-05-04T12:00:00Z"});
    ok({"weight", "add", "82", "--unit", "kilograms", "--date", "2024-05-06T12:00:00Z"});
    ok({"weight", "add", "84", "--unit", "kilograms", "--date", "2024-05-06T13:00:00Z"});
    ok({"history", "add", "2024-05-05T13:00:00Z", "2024-05-05T21:00:00Z"});
    const auto points = okJSON({"weight", "chart", "--range", "week", "--unit", "kilograms"});
    ASSERT_TRUE(points.is_array());
    ASSERT_FALSE(points.empty());
    // Oldest first, ending on the day of --now (New York midnight).
    EXPECT_EQ(points.back()["date"], "2024-05-06T04:00:00Z");
    // The mean of the day's two weights: (82 + 84) / 2 = 83.
    EXPECT_EQ(points.back()["weight"], 83.0);
    const auto day = [&](const std::string& date) {
        for (const auto& point : points)
            if (point["date"] == date) return point;
        // The null value returned after this has no weight either, so without the recorded failure
        // a day missing from the chart would pass the check that May 5 has a null weight.
        ADD_FAILURE() << "no point for " << date;
        return nlohmann::ordered_json();
    };
    // The points carry the start of the local day, and midnight in New York is 04:00Z in May.
    EXPECT_EQ(day("2024-05-04T04:00:00Z")["weight"], 80.0);
    EXPECT_TRUE(day("2024-05-05T04:00:00Z")["weight"].is_null());
    // From 13:00Z to 21:00Z is 8 hours. The day has a point because of its place in the range,
    // with the window's length and no weight.
    EXPECT_EQ(day("2024-05-05T04:00:00Z")["windowDuration"], 8.0);
    EXPECT_FALSE(points.back()["weightMovingAverage"].is_null());
    const std::string text = ok({"weight", "chart", "--range", "week", "--unit", "kilograms"});
    EXPECT_EQ(std::count(text.begin(), text.end(), '\n'), static_cast<long>(points.size()));
    EXPECT_THAT(text, HasSubstr("weight 83.0"));
    // The locale changes the decimal sign in text meant for a person: 83.0 becomes 83,0.
    environment.set("LC_ALL", "de_DE");
    EXPECT_THAT(ok({"weight", "chart", "--range", "week", "--unit", "kilograms"}),
                HasSubstr("weight 83,0"));

    const RunResult bad = run({"weight", "chart", "--range", "fortnight"});
    EXPECT_EQ(bad.exitCode, 2);
    EXPECT_THAT(bad.errLines(), ::testing::ElementsAre(StartsWith("ostrel: --range 'fortnight'")));
}

// In zones whose clock changes at midnight a day may start at 01:00, or at the first of two
// midnights: a weight of the first hour of a day still belongs to it, in the list's average
// and on the chart, whichever day the command runs on.
TEST_F(ProgramTest, AWeightInTheFirstHourOfADayStaysOnItsDay) {
    environment.set("OSTREL_NO_HEALTH_DATA", "1");
    const struct {
        const char* zone;
        const char* logged;
        const char* day;  // its day on the chart
        // Times at which the commands run, some before the clock change and some after it. In the
        // first case the weight is of September 6 at UTC-4, and it is read on both sides of the
        // short day of September 8.
        std::vector<const char*> nows;
    } cases[] = {
        // 8 September starts at 01:00.
        {"America/Santiago",
         "2024-09-06T00:30:00-04:00",
         "Sep 6, 2024",
         {"2024-09-08T12:00:00-03:00", "2024-09-09T00:30:00-03:00", "2024-09-07T12:00:00-04:00"}},
        {"America/Santiago",
         "2024-09-09T00:30:00-03:00",
         "Sep 9, 2024",
         {"2024-09-09T12:00:00-03:00", "2024-09-11T12:00:00-03:00"}},
        // 3 November starts at the first of two midnights.
        {"America/Havana",
         "2024-11-03T00:30:00-04:00",
         "Nov 3, 2024",
         {"2024-11-03T12:00:00-05:00", "2024-11-05T12:00:00-05:00", "2024-11-07T00:10:00-05:00"}},
        {"Atlantic/Azores",
         "2024-10-27T00:30:00+00:00",
         "Oct 27, 2024",
         {"2024-10-27T12:00:00-01:00", "2024-10-29T12:00:00-01:00"}},
        {"Africa/Cairo",
         "2024-04-24T00:30:00+02:00",
         "Apr 24, 2024",
         {"2024-04-26T12:00:00+03:00"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.zone) + " " + c.logged);
        environment.set("TZ", c.zone);
        // Emptied for each zone. Within a case the weight is deleted at the end of each round
        // instead.
        std::filesystem::remove_all(home.path());
        std::filesystem::create_directories(home.path());
        for (const char* now : c.nows) {
            SCOPED_TRACE(now);
            const RunResult added = runAt(
                runner, now, {"weight", "add", "80", "--unit", "kilograms", "--date", c.logged});
            ASSERT_EQ(added.exitCode, 0) << added.err;
            // Here --json comes before the command; elsewhere in these tests it comes last. Both
            // places are accepted.
            const RunResult list =
                runAt(runner, now, {"--json", "weight", "list", "--unit", "kilograms"});
            ASSERT_EQ(list.exitCode, 0) << list.err;
            ASSERT_EQ(list.json().size(), 1u) << list.out;
            // The one weight must be its own average. If it were counted to a neighbouring day,
            // the average could be missing or stand elsewhere.
            EXPECT_EQ(list.json()[0]["average"], 80.0) << list.out;
            const RunResult chart =
                runAt(runner, now, {"weight", "chart", "--range", "week", "--unit", "kilograms"});
            ASSERT_EQ(chart.exitCode, 0) << chart.err;
            EXPECT_THAT(chart.out, HasSubstr(std::string(c.day) + "  weight 80.0")) << chart.out;
            // Deleting it lets the next round start with an empty list; the check for exactly one
            // weight depends on this. The date is given with its offset, in the same form in which
            // it was logged.
            const RunResult removed = runAt(runner, now, {"weight", "delete", c.logged});
            ASSERT_EQ(removed.exitCode, 0) << removed.err;
        }
    }
}

TEST_F(ProgramTest, WeightListIsNewestFirstWithTheSevenDayAverageBesideEachDaysNewest) {
    // In New York: May 5 at noon; May 4 at 20:00 and 08:00; April 20 at noon.
    ok({"weight", "add", "80", "--unit", "kilograms", "--date", "2024-05-04T12:00:00Z"});
    // The date is May 5 in UTC but 20:00 on May 4 in New York, so this weight belongs to May 4 and
    // makes the mean of that day (80 + 82) / 2 = 81. The average of May 5 is then (81 + 83) / 2 =
    // 82.
    ok({"weight", "add", "82", "--unit", "kilograms", "--date", "2024-05-05T00:00:00Z"});
    ok({"weight", "add", "83", "--unit", "kilograms", "--date", "2024-05-05T16:00:00Z"});
    ok({"weight", "add", "70", "--unit", "kilograms", "--date", "2024-04-20T16:00:00Z"});
    // May 5 averages the daily means 81 and 83, not the three weights; April 20 lies more
    // than a week before the others and is its own average.
    EXPECT_EQ(okJSON({"weight", "list", "--unit", "kilograms"}), nlohmann::ordered_json::parse(R"([
        {"date": "2024-05-05T16:00:00Z", "weight": 83.0, "unit": "kilograms", "source": "Ostrel",
         "average": 82.0},
        {"date": "2024-05-05T00:00:00Z", "weight": 82.0, "unit": "kilograms", "source": "Ostrel",
         "average": 81.0},
        {"date": "2024-05-04T12:00:00Z", "weight": 80.0, "unit": "kilograms", "source": "Ostrel",
         "average": null},
        {"date": "2024-04-20T16:00:00Z", "weight": 70.0, "unit": "kilograms", "source": "Ostrel",
         "average": 70.0}])"));
    // A null average is left out of the text line altogether, as for the earlier weight of May 4.
    // Numbers without a fraction are printed without one.
    EXPECT_EQ(ok({"weight", "list", "--unit", "kilograms"}),
              "May 5, 2024, 12:00\u202fPM  83 kilograms  Ostrel  7-day average 82 kilograms\n"
              "May 4, 2024, 8:00\u202fPM  82 kilograms  Ostrel  7-day average 81 kilograms\n"
              "May 4, 2024, 8:00\u202fAM  80 kilograms  Ostrel\n"
              "Apr 20, 2024, 12:00\u202fPM  70 kilograms  Ostrel  7-day average 70 kilograms\n");
}

TEST_F(ProgramTest, WeightChartOfEveryRangeHasItsDays) {
    ok({"weight", "add", "70", "--unit", "kilograms", "--date", "2024-04-20T16:00:00Z"});
    struct Case {
        std::string range;  // none: the default
        std::size_t points;
        std::string first, last;
    };
    // Day starts in New York, whose offset changes in March and November.
    const std::string today = "2024-05-06T04:00:00Z";
    // Ranges include today, so a week runs from April 30 to May 6. The starts in February and
    // November are at 05:00Z and the others at 04:00Z, since New York is five hours behind UTC in
    // winter. A custom range includes both of its ends: April 26 to May 3 is 8 days.
    const std::vector<Case> cases = {
        {"", 7, "2024-04-30T04:00:00Z", today},
        {"week", 7, "2024-04-30T04:00:00Z", today},
        {"month", 30, "2024-04-07T04:00:00Z", today},
        {"threeMonth", 90, "2024-02-07T05:00:00Z", today},
        {"sixMonth", 180, "2023-11-09T05:00:00Z", today},
        {"year", 365, "2023-05-08T04:00:00Z", today},
        // Back to the oldest weight's day.
        {"max", 17, "2024-04-20T04:00:00Z", today},
        {"custom:26/Apr/2024-03/May/2024", 8, "2024-04-26T04:00:00Z", "2024-05-03T04:00:00Z"},
        // Days after today are left out.
        {"custom:01/May/2024-31/May/2024", 6, "2024-05-01T04:00:00Z", today},
    };
    for (const Case& test : cases) {
        std::vector<std::string> arguments{"weight", "chart", "--unit", "kilograms"};
        // The option is left out for the empty range, so the first case tests the default, which
        // must equal the week.
        if (!test.range.empty()) arguments.insert(arguments.end(), {"--range", test.range});
        const auto points = okJSON(arguments);
        // Asserted before front() and back() are used, which need at least one point.
        ASSERT_EQ(points.size(), test.points) << test.range;
        EXPECT_EQ(points.front()["date"], test.first) << test.range;
        EXPECT_EQ(points.back()["date"], test.last) << test.range;
        const std::string text = ok(arguments);
        EXPECT_EQ(std::count(text.begin(), text.end(), '\n'), static_cast<long>(test.points))
            << test.range;
    }
    // The first range ends before it starts, and the second has just one date. Both are wrong
    // arguments, so the exit code is 2, and the message repeats the range as given.
    for (const std::string range : {"custom:03/May/2024-26/Apr/2024", "custom:26/Apr/2024"}) {
        const RunResult bad = run({"weight", "chart", "--range", range});
        EXPECT_EQ(bad.exitCode, 2) << range;
        EXPECT_THAT(bad.errLines(), ::testing::ElementsAre(StartsWith("ostrel: --range '" + range)))
            << range;
        EXPECT_EQ(bad.out, "") << range;
    }
}

// Stores body-mass samples in the data folder's health store as other apps would, and the
// user's leave for this app to read them; the app's own has-logged flag stays unset.
struct HealthSample {
    std::string date;
    double kilograms;
    // Goes into the weight's source as it is, so tests can put commas, quotes and line breaks into
    // it.
    std::string sourceName;
};
// Works in the test's own process, on the health store of the current data folder. The ASSERT
// macros leave just this function, so a failure here is recorded but the calling test goes on.
void storeInHealth(const std::vector<HealthSample>& samples) {
    const auto bodyMass =
        *platform::HKQuantityType::quantityType(platform::HKQuantityTypeIdentifierBodyMass);
    platform::HealthDatabase database(platform::HealthDatabase::defaultPath());
    std::string error;
    ASSERT_TRUE(database.setAuthorizationStatus(
        bodyMass, platform::HKAuthorizationStatus::sharingAuthorized, &error))
        << error;
    // The samples are collected first and stored with one call after the loop. If a date cannot be
    // read, the function returns before that call and no sample is stored.
    std::vector<platform::HKQuantitySample> stored;
    for (const HealthSample& sample : samples) {
        const auto date = platform::readIso8601(sample.date);
        ASSERT_TRUE(date) << sample.date;
        // Each sample gets an identifier of its own. Start and end are the same moment, because a
        // weight is a single measurement and not a span of time.
        stored.emplace_back(
            platform::makeHealthUUID(), bodyMass,
            platform::HKQuantity(platform::HKUnit::gramUnit(platform::HKMetricPrefix::kilo),
                                 sample.kilograms),
            *date, *date, platform::HKSourceRevision{{sample.sourceName, "com.example.scale"}});
    }
    ASSERT_TRUE(database.insert(stored, &error)) << error;
}

TEST_F(ProgramTest, WeightExportImportsIntoAFreshFolderWithTheDatesAndNumbers) {
    // The user's unit differs from the kilograms used in the comparisons. A number that was
    // rounded or converted wrongly on its way through the file would differ afterwards.
    ok({"settings", "set", "weightUnit", "pounds"});
    // The source names hold a comma, quotes and a line break, the characters that can tear a CSV
    // row apart when they are not quoted. One time is 23:59:59Z, so lost seconds would show as
    // well.
    storeInHealth({{"2024-05-01T11:00:00Z", 80.25, "Scale, \"Pro\" Edition"},
                   {"2024-05-03T23:59:59Z", 79.9, "\"Quoted\", Inc."},
                   {"2024-05-04T12:00:00Z", 81.0, "Two\nLines,"}});
    ok({"weight", "add", "80.5", "--unit", "kilograms", "--date", "2024-05-06T07:00:00Z"});
    // Imported weights are the app's own: what travels is each date and number.
    const auto datesAndNumbers = [this] {
        // The source is removed because it changes on import. The average stays in the comparison,
        // as it follows from the dates and numbers alone.
        auto weights = byDate(okJSON({"weight", "list", "--unit", "kilograms"}));
        for (auto& weight : weights) weight.erase("source");
        return weights;
    };
    const auto logged = datesAndNumbers();
    ASSERT_EQ(logged.size(), 4u);
    const std::filesystem::path exported = streams / "weights.csv";
    EXPECT_EQ(ok({"weight", "export", "-o", exported.string()}), "");
    const std::string text = fileText(exported);
    EXPECT_EQ(ok({"weight", "export"}), text + "\n");
    {
        const platform::testing::ScopedDataHome fresh;
        const auto imported = okJSON({"weight", "import", exported.string()});
        EXPECT_EQ(imported["imported"].size(), 4u) << imported.dump();
        EXPECT_EQ(imported["rows"], 4);
        // Each row read is counted once: 4 added, 0 unreadable and 0 logged already make up the 4
        // rows. The line break within a source name does not make a fifth.
        EXPECT_EQ(imported["added"], 4);
        EXPECT_EQ(imported["unreadable"], 0);
        EXPECT_EQ(imported["logged"], 0);
        EXPECT_EQ(datesAndNumbers(), logged);
        for (const auto& weight : okJSON({"weight", "list"})) EXPECT_EQ(weight["source"], "Ostrel");
        // Importing again adds nothing: every time is logged already.
        const RunResult again = run({"weight", "import", exported.string()});
        // The time alone decides whether a weight is logged already, so a second import has
        // nothing to add and fails with the same totals in its message.
        EXPECT_EQ(again.exitCode, 1);
        EXPECT_THAT(again.errLines(),
                    ::testing::ElementsAre("ostrel: no weight of " + exported.string() +
                                           " could be imported: 4 rows read: 0 added, 0 skipped "
                                           "as unreadable, 4 dropped as logged already"));
        EXPECT_EQ(datesAndNumbers(), logged);
    }
    const RunResult help = run({"weight", "import", "--help"});
    EXPECT_EQ(help.exitCode, 0);
    EXPECT_THAT(help.out, HasSubstr("Usage: ostrel weight import"));
}

TEST_F(ProgramTest, WeightImportOfABadFileLeavesTheWeightsAlone) {
    storeInHealth({{"2024-05-04T12:00:00Z", 80.0, "Smart Scale"}});
    const auto before = data();
    // A precondition for the last check: the stored weight came from another source and left the
    // flag unset, so finding it set at the end would mean that a failed import had set it.
    ASSERT_FALSE(userHasLoggedWeights());
    struct BadFile {
        std::string name;
        std::optional<std::string> text;  // none: no such file
    };
    // The malformed file mixes words, negative, zero and nan weights, bad dates, an open quote and
    // stray bytes. The logged one has a different number, but 8:00 AM in New York is 12:00Z, the
    // time of the stored weight. The last is a window export with the wrong columns. For all of
    // them just the exit code, the single line and the path are checked, not the reason.
    const std::vector<BadFile> files = {
        {"missing.csv", std::nullopt},
        {"empty.csv", ""},
        {"header.csv", "Weight (kg),Date,Time,Original Source"},
        {"malformed.csv",
         "Weight (kg),Date,Time\nheavy,5/5/24, 8:00:00 AM\n-81,5/5/24, 9:00:00 AM\n"
         "0,5/5/24, 9:00:00 AM\nnan,5/5/24, 9:00:00 AM\n81,yesterday, at noon\n82,5/5/24\n"
         "\"83,5/5/24, 10:00:00 AM\n\x01\xff,\xfe"},
        // The time of the stored weight, in New York.
        {"logged.csv", "Weight (kg),Date,Time\n81.5,5/4/24, 8:00:00 AM"},
        {"history.csv", "Day,Start Time,End Time,Note Text\nMay 4 2024,9:00 am,5:00 pm,n/a"},
    };
    for (const BadFile& file : files) {
        const std::filesystem::path path = streams / file.name;
        // Without a text no file is written, so the program meets a path that does not exist.
        if (file.text) std::ofstream(path, std::ios::binary) << *file.text;
        const RunResult result = run({"weight", "import", path.string()});
        EXPECT_EQ(result.exitCode, 1) << file.name;
        ASSERT_EQ(result.errLines().size(), 1u) << file.name << ": " << result.err;
        EXPECT_THAT(result.err, StartsWith("ostrel: ")) << file.name;
        EXPECT_THAT(result.err, HasSubstr(path.string())) << file.name;
        EXPECT_EQ(result.out, "") << file.name;
    }
    EXPECT_EQ(data(), before);
    EXPECT_FALSE(userHasLoggedWeights());
}

TEST_F(ProgramTest, NoteImageSetGetAndClean) {
    const std::string start = "2024-05-04T13:00:00Z";
    ok({"history", "add", start, "2024-05-04T21:00:00Z"});
    // The second window stays without an image. It is the target of the image files that cannot be
    // set further down, so those runs do not disturb the first window's image.
    ok({"history", "add", "2024-05-05T13:00:00Z", "2024-05-05T21:00:00Z"});
    // Three bytes for each of the 16 x 8 pixels, 384 in all, with the same value throughout.
    std::vector<std::uint8_t> rgb(16 * 8 * 3, 200);
    const auto jpeg = platform::UIImage::fromPixels(16, 8, rgb)->jpegData(0.9);
    ASSERT_TRUE(jpeg);
    const std::filesystem::path photo = streams / "photo.jpg", got = streams / "got.jpg";
    std::ofstream(photo, std::ios::binary)
        .write(reinterpret_cast<const char*>(jpeg->data()),
               static_cast<std::streamsize>(jpeg->size()));

    // Asking for an image that was not set fails without creating the output file, which is
    // checked below.
    const RunResult none = run({"note", "get", start, "-o", got.string()});
    EXPECT_EQ(none.exitCode, 1);
    EXPECT_THAT(none.errLines(), ::testing::ElementsAre("ostrel: the window has no note image"));
    EXPECT_FALSE(std::filesystem::exists(got));

    const auto set = okJSON({"note", "set", start, photo.string()});
    const std::string name = set["noteImageName"];
    ok({"note", "get", start, "-o", got.string()});
    // The image is decoded and its width compared, not its bytes, so the test holds whether or not
    // the program encodes the image anew.
    const auto decoded = platform::UIImage::fromData(platform::Data::fromString(fileText(got)));
    ASSERT_TRUE(decoded);
    EXPECT_EQ(decoded->width(), 16u);

    // A note image no window names goes; the window's own stays and still reads back, and
    // the user's own photo beside them is no note image.
    const auto folder = noteImageDocumentsFolder();
    ASSERT_TRUE(folder);
    // This name has the shape of a note image's name, but no window refers to it. The other file
    // has an ordinary name, and it must survive the cleaning although no window refers to it
    // either.
    const std::filesystem::path orphan =
        folder->path() / "2023Jan01-0123ABCD-4567-89EF-ABCD-0123456789AB.jpg";
    const std::filesystem::path own = folder->path() / "my-wedding.jpg";
    std::filesystem::copy_file(photo, orphan);
    std::filesystem::copy_file(photo, own);
    ok({"note", "clean"});
    EXPECT_FALSE(std::filesystem::exists(orphan));
    EXPECT_TRUE(std::filesystem::exists(own));
    EXPECT_TRUE(std::filesystem::exists(folder->path() / name));
    // The file from the first get is removed, so the image read below can only come from the run
    // after the cleaning.
    std::filesystem::remove(got);
    ok({"note", "get", start, "-o", got.string()});
    EXPECT_TRUE(platform::UIImage::fromData(platform::Data::fromString(fileText(got))));

    // No file has this path, so the command fails although the window exists.
    const RunResult bad = run({"note", "set", "2024-05-05T13:00:00Z", got.string() + ".missing"});
    EXPECT_EQ(bad.exitCode, 1);
    const RunResult notJPEG = run({"note", "set", "2024-05-05T13:00:00Z", orphan.string() + "x"});
    EXPECT_EQ(notJPEG.exitCode, 1);
    // The reverse case: the photo is good, but no window starts at that time.
    const RunResult noWindow = run({"note", "set", "2024-05-07T13:00:00Z", photo.string()});
    EXPECT_EQ(noWindow.exitCode, 1);
    EXPECT_THAT(noWindow.err, HasSubstr("no window starts at 2024-05-07T13:00:00Z"));
}

// A change that the store refuses (or whose stored state cannot be read) is not reported as
// made: one line with the store's reason, exit 1, and the stored bytes as they were.
TEST_F(ProgramTest, AChangeTheStoreRefusesIsReportedWithItsReasonAndStoresNothing) {
    const std::filesystem::path preferences = home.path() / "Preferences";
    struct Damage {
        std::string name;
        // Kept as a function because the damage must be done after the run that opens each round;
        // doing it while the table is built would be too early.
        std::function<void()> apply;
        std::string reason;
    };
    // The first damage replaces the stored files with one of 4096 bytes that is no database. The
    // second puts a plain file where the folder should be, so nothing below that path can be
    // opened. They fail at different points and must each give their own reason.
    const std::vector<Damage> damages = {
        {"a damaged database",
         [&] {
             for (const auto& entry : std::filesystem::directory_iterator(preferences))
                 std::filesystem::remove(entry.path());
             std::ofstream(preferences / "group.app.ostrel.sqlite") << std::string(4096, 'x');
         },
         "not a database file"},
        {"a file in place of the folder",
         [&] {
             std::filesystem::remove_all(preferences);
             std::ofstream(preferences) << "not a folder";
         },
         "Not a directory"},
    };
    // Four commands that change something through different parts of the program: history,
    // schedule, settings and the open window. None of them may report success.
    const std::vector<std::vector<std::string>> changes = {
        {"history", "add", "2024-05-04T13:00:00Z", "2024-05-04T21:00:00Z"},
        {"schedule", "daily", "12:00", "8"},
        {"settings", "set", "basicWindowLength", "6"},
        {"open", "8"},
    };
    for (const Damage& damage : damages) {
        // A sound run first, so that the folder exists: the first damage lists its files, and
        // listing a folder that is not there throws.
        ok({"status"});
        damage.apply();
        // The damaged store is left as it is.
        std::map<std::string, std::string> stored;
        // What lies at the path now may be a file or a folder, depending on the damage, and the
        // bytes of either are recorded under their paths.
        if (std::filesystem::is_regular_file(preferences))
            stored[preferences.string()] = fileText(preferences);
        else
            for (const auto& entry : std::filesystem::directory_iterator(preferences))
                stored[entry.path().string()] = fileText(entry.path());
        for (const auto& change : changes) {
            const RunResult result = run(change);
            const std::string name = damage.name + ": " + change.front();
            EXPECT_EQ(result.exitCode, 1) << name << ": " << result.out;
            ASSERT_EQ(result.errLines().size(), 1u) << name << ": " << result.err;
            EXPECT_THAT(result.err, StartsWith("ostrel: ")) << name;
            EXPECT_THAT(result.err, HasSubstr(damage.reason)) << name;
            EXPECT_EQ(result.out, "") << name;
        }
        // Compares the files that were recorded. It would not notice an additional file made by
        // one of the runs.
        for (const auto& [path, bytes] : stored)
            EXPECT_EQ(fileText(path), bytes) << damage.name << ": " << path;
        // Clears the damage whether it is a file or a folder, so the next round can begin with a
        // fresh one.
        std::filesystem::remove_all(preferences);
    }
}

// Input that no store could hold (text that is not UTF-8, a date past the year 9999) is
// refused before anything changes, naming the row or the argument it came from.
TEST_F(ProgramTest, InputThatCouldNeverBeStoredIsRefusedNamingItsRowOrArgument) {
    ok({"history", "add", "2024-05-04T13:00:00Z", "2024-05-04T21:00:00Z"});
    const auto before = data();
    const std::string header = "Day,Start Time,End Time,Note Text\n";
    // A valid row that stands before the bad one in the first file and after it in the second. The
    // unchanged data at the end shows that it is not imported in either case.
    const std::string good = "\"May 1 2024\",\"8:00 AM\",\"4:00 PM\",\"fine\"\n";
    const std::filesystem::path notUtf8 = streams / "not-utf8.csv";
    // The byte 0xE9 on its own is not valid UTF-8. The row is the second after the header, and
    // that is how the message counts it.
    std::ofstream(notUtf8) << header << good
                           << "\"May 2 2024\",\"8:00 AM\",\"4:00 PM\",\"caf\xe9\"\n";
    const std::filesystem::path farYear = streams / "far-year.csv";
    std::ofstream(farYear) << header << "\"May 1 99999\",\"8:00 AM\",\"4:00 PM\",\"n/a\"\n" << good;
    struct Case {
        std::vector<std::string> arguments;
        std::string message;
    };
    // 23:00Z or 20:00Z on the last day of 9999 can be written, but the window's end 8 hours later
    // falls in the year 10000. The entries hold their own --now because the last one needs a
    // different time.
    const std::vector<Case> cases = {
        {{kNow, "history", "import", notUtf8.string()},
         "row 2 of " + notUtf8.string() + " (after the header) cannot be stored: " +
             "Unable to encode a string that is not valid UTF-8."},
        {{kNow, "history", "import", farYear.string()},
         "row 1 of " + farYear.string() + " (after the header) cannot be stored"},
        {{kNow, "schedule", "single", "9999-12-31T23:00:00Z", "8"},
         "the start '9999-12-31T23:00:00Z' gives a window that cannot be stored"},
        {{"--now=9999-12-31T20:00:00Z", "open", "8"},
         "the time it opens (--now) gives a window that cannot be stored"},
    };
    for (const Case& test : cases) {
        const RunResult result = runner.run(test.arguments);
        // The first argument is the time in all the entries, so the name of a case starts with the
        // second, the command.
        const std::string name = test.arguments[1] + " " + test.arguments.back();
        EXPECT_EQ(result.exitCode, 1) << name << ": " << result.err;
        ASSERT_EQ(result.errLines().size(), 1u) << name << ": " << result.err;
        EXPECT_THAT(result.err, HasSubstr(test.message)) << name;
        EXPECT_EQ(result.out, "") << name;
    }
    EXPECT_EQ(data(), before);
}

// An answer that does not reach standard output in full is a failure, not a success.
TEST_F(ProgramTest, AnAnswerThatCannotBeWrittenOutFails) {
    ok({"history", "add", "2024-05-04T13:00:00Z", "2024-05-04T21:00:00Z"});
    ok({"weight", "add", "80", "--unit", "kilograms", "--date", "2024-05-06T07:00:00Z"});
    // The export, the list and the help text are all covered, because each of them is an answer
    // that can be lost.
    for (const std::vector<std::string>& command :
         {std::vector<std::string>{kNow, "history", "export"},
          std::vector<std::string>{kNow, "weight", "list"}, std::vector<std::string>{"--help"}}) {
        // On Linux, writing to /dev/full fails as if the disk were full. Standard output goes
        // there in place of the runner's own file, so the result's `out` holds nothing, and just
        // the exit code and standard error tell what happened.
        const RunResult result = runner.wait(runner.start(command, "", "/dev/full"));
        EXPECT_EQ(result.exitCode, 1) << command.back();
        EXPECT_EQ(result.err, "ostrel: cannot write the output: No space left on device\n")
            << command.back();
    }
}

// A link planted where the lock file goes would make the program create a file at its
// target.
TEST_F(ProgramTest, ALinkInPlaceOfTheLockFileIsRefused) {
    // The link needs its folder to exist. The call does nothing if it does already.
    std::filesystem::create_directories(home.path());
    const std::filesystem::path target = streams / "planted";
    // The target does not exist, so opening the lock file through the link with permission to
    // create would make a new file there.
    std::filesystem::create_symlink(target, home.path() / ".ostrel.lock");
    const RunResult result = run({"settings", "set", "basicWindowLength", "9"});
    EXPECT_EQ(result.exitCode, 1);
    EXPECT_EQ(result.err, "ostrel: cannot open " + (home.path() / ".ostrel.lock").string() +
                              ": it is a symbolic link\n");
    // symlink_status does not follow links, so this shows that nothing of any kind was made at the
    // target.
    EXPECT_FALSE(std::filesystem::exists(std::filesystem::symlink_status(target)));
}

// Weights logged before the health store was allowed reach it when the user allows it: the
// command waits for the move it starts instead of ending it halfway.
TEST_F(ProgramTest, AuthorizingHealthMovesTheWeightsLoggedBeforeIntoTheHealthStore) {
    // Two weights are logged before the permission is given, so that moving just one of them would
    // be noticed.
    ok({"weight", "add", "70", "--unit", "kilograms", "--date", "2024-05-05T07:00:00Z"});
    ok({"weight", "add", "71", "--unit", "kilograms", "--date", "2024-05-06T07:00:00Z"});
    const RunResult allowed = run({"weight", "authorize"}, "y\n");
    ASSERT_EQ(allowed.exitCode, 0) << allowed.err;
    const auto bodyMass =
        *platform::HKQuantityType::quantityType(platform::HKQuantityTypeIdentifierBodyMass);
    // Opened after the run has ended. What the test finds here is what the command finished, and
    // no process is still at work on the move.
    platform::HealthDatabase database(platform::HealthDatabase::defaultPath());
    std::vector<std::string> errors;
    const auto samples = database.samples(bodyMass, std::nullopt, 0, true, &errors);
    // Problems in reading the samples are collected in this list and not thrown, so they are
    // checked before the count is trusted.
    EXPECT_TRUE(errors.empty());
    ASSERT_EQ(samples.size(), 2u);
    // Moved, not copied: the list shows each weight once.
    EXPECT_EQ(okJSON({"weight", "list", "--unit", "kilograms"}).size(), 2u);
}

}  // namespace
}  // namespace ostrel::app
