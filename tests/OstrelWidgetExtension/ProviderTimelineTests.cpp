/*
 * Checks what a timeline request makes of the period, water and weight records in the shared
 * store. Each test sets the fixture's clock, control mode and records, asks a provider for a
 * timeline and compares the entries field by field. A usable period gives two entries a minute
 * apart; without one the timeline is empty. Several tests also compare the stored bytes
 * afterwards, since a request may write a period record only when it rolls an ended period
 * forward. Snapshot and placeholder are held against a fixed sample instead.
 */
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "WidgetTestSupport.h"
#include "platform/core/SystemLog.h"

namespace ostrel::widget {
namespace {

using platform::Date;
using testing::number;
using testing::WidgetFixture;

// The outer array is a dictionary written flat: a date as key (here 1), then the list of records
// for it. The fields go in without a comma at either end. Plan type 0 lets an ended period roll,
// so a test that wants the record untouched needs a running period or one that cannot be rolled.
std::string coreJson(const std::string& fields) {
    return "[1,[{" + fields +
           R"(,"isManualPlan":false,"planTypeValue":0,"planControlModeValue":0}]])";
}

// The result is read as soon as getTimeline returns, so the completion has to run before that, and
// exactly once. The count uses EXPECT because a fatal assertion cannot stand in a function that
// returns a value.
platform::Timeline<Entry> requestTimeline(Provider provider) {
    std::optional<platform::Timeline<Entry>> result;
    int calls = 0;
    provider.getTimeline({}, [&](platform::Timeline<Entry> timeline) {
        ++calls;
        result.emplace(std::move(timeline));
    });
    EXPECT_EQ(calls, 1);
    return std::move(*result);
}

class ProviderTimelineTest : public ::testing::Test {
  protected:
    // GoogleTest builds a new test object for each test, so the clock, mode and provider settings
    // made here do not carry over to the next one.
    WidgetFixture fixture;
};

TEST_F(ProviderTimelineTest, NoRecordOrNoPeriodTypeGivesAnEmptyTimelineAndWritesNothing) {
    fixture.now = WidgetFixture::at(2024, 3, 5, 21);
    // With nothing stored the request must not create a record either, which is why the key is
    // looked up again afterwards.
    auto empty = requestTimeline(fixture.provider());
    EXPECT_TRUE(empty.entries.empty());
    EXPECT_EQ(empty.policy, platform::TimelineReloadPolicy::atEnd());
    EXPECT_FALSE(fixture.stored("AppGroupCore"));

    // An ended period without a type: nothing to roll, nothing written.
    const std::string withoutType =
        coreJson(R"("periodStartDate":)" + number(WidgetFixture::at(2024, 3, 5, 12)) +
                 R"(,"periodEndDate":)" + number(WidgetFixture::at(2024, 3, 5, 20)) +
                 R"(,"planStartTime":0,"planEndTime":0)");
    fixture.store("AppGroupCore", withoutType);
    auto untyped = requestTimeline(fixture.provider());
    EXPECT_TRUE(untyped.entries.empty());
    EXPECT_EQ(untyped.policy, platform::TimelineReloadPolicy::atEnd());
    EXPECT_EQ(fixture.stored("AppGroupCore"), withoutType);

    // The texts range from no bytes and broken JSON to valid JSON with an empty record, an empty
    // list and an empty dictionary. In each case the bytes must survive, so that a failed read
    // does not destroy what the app stored.
    for (const char* garbage : {"", "not json", "[1,[{}]]", "[1,[]]", "[]"}) {
        fixture.store("AppGroupCore", garbage);
        EXPECT_TRUE(requestTimeline(fixture.provider()).entries.empty()) << garbage;
        EXPECT_EQ(fixture.stored("AppGroupCore"), garbage);
    }
}

// The second week has no eating or fasting part, which lets the tests tell a missing part from a
// part of 0.
constexpr const char* kWeight =
    R"({"weightWeeks":[{"date":"1 Sep","weightLog":60,"eatingPart":0.4,"fastingPart":0.6},{"date":"8 Sep","weightLog":68}]})";

void expectWeightFields(const Entry& entry) {
    // Two weeks take the chart's two most recent places.
    constexpr std::nullopt_t none = std::nullopt;
    // The record runs from left to right as "1 Sep", "8 Sep", but the first week goes to the
    // rightmost place, so the order is reversed and the unused places on the left stay empty.
    EXPECT_EQ(entry.weightDates, (std::vector<std::string>{"", "", "", "8 Sep", "1 Sep"}));
    EXPECT_EQ(entry.weightValues, (std::vector<std::string>{"66", "64", "62", "60", "58"}));
    // A weight is stored as its distance from the top axis value, as a fraction of the axis: with
    // 66 at the top and 58 at the bottom, 60 gives (66 - 60) / 8 = 0.75. A weight of 68 gives
    // -0.25, above the top value, and is not clamped.
    EXPECT_EQ(entry.weightLogs,
              (std::vector<std::optional<CGFloat>>{none, none, none, -0.25, 0.75}));
    // The missing part of "8 Sep" stays empty and does not become 0.
    EXPECT_EQ(entry.eatingParts,
              (std::vector<std::optional<CGFloat>>{none, none, none, none, 0.4}));
    EXPECT_EQ(entry.fastingParts,
              (std::vector<std::optional<CGFloat>>{none, none, none, none, 0.6}));
}

TEST_F(ProviderTimelineTest, AnEatingWindowInAutomaticControlFillsBothEntries) {
    const Date start = WidgetFixture::at(2024, 3, 5, 12);
    const Date end = WidgetFixture::at(2024, 3, 5, 20);
    // At 14:30, 150 of the window's 480 minutes have passed and 5h 30m remain.
    fixture.now = WidgetFixture::at(2024, 3, 5, 14, 30);
    const std::string core = coreJson(
        R"("periodStartDate":)" + number(start) + R"(,"periodEndDate":)" + number(end) +
        R"(,"periodType":1,"planStartTime":)" + number(start) + R"(,"planEndTime":)" + number(end));
    fixture.store("AppGroupCore", core);
    // The log is dated 08:00 on the day of the request, so its amounts count for today and are
    // shown as stored.
    fixture.store(
        "appGroupTodayLog",
        R"({"date":)" + number(WidgetFixture::at(2024, 3, 5, 8)) +
            R"(,"log":"1.2L","goal":"2L","goalCups":8,"unit":"L","donePercentage":"60%","progress":0.6,)"
            R"("cups":5,"cupPortion":250,"volume":1.2,"lastChangeDate":0})");
    fixture.store("appGroupWeight", kWeight);

    const auto timeline = requestTimeline(fixture.provider());
    ASSERT_EQ(timeline.entries.size(), 2u);
    EXPECT_EQ(timeline.policy, platform::TimelineReloadPolicy::atEnd());
    // The second entry is worked out for its own date, one minute later, and does not repeat the
    // first: the time left falls to 5h 29m and the ring moves from 150 to 151 minutes of 480.
    const std::string progress[] = {"5h 30m", "5h 29m"};
    const double percent[] = {150.0 / 480.0, 151.0 / 480.0};
    for (int i = 0; i < 2; ++i) {
        SCOPED_TRACE(i);
        const Entry& entry = timeline.entries[i];
        EXPECT_EQ(entry.date, fixture.now.addingTimeInterval(60.0 * i));
        EXPECT_EQ(entry.state, State::autoModeEating);
        EXPECT_EQ(entry.stateTitle, "Eating Window");
        EXPECT_EQ(entry.progressTitle, "Closes in");
        EXPECT_EQ(entry.endTitle, "Fasting starts at");
        EXPECT_EQ(entry.progress, progress[i]);
        EXPECT_EQ(entry.end, "20:00");
        EXPECT_DOUBLE_EQ(entry.percent, percent[i]);
        EXPECT_EQ(entry.waterGoal, "2L");
        EXPECT_EQ(entry.waterLog, "1.2L");
        EXPECT_EQ(entry.waterDonePercentage, "60%");
        EXPECT_EQ(entry.waterProgress, 0.6);
        expectWeightFields(entry);
        // No fasting stage in an eating window: the sample's body status.
        EXPECT_EQ(entry.bodyStatusImageName, "7296hours");
        EXPECT_EQ(entry.bodyStatusHours, "72-96 hr");
        EXPECT_EQ(entry.bodyStatusTitle, "Immune renewal");
    }
    // A running period is not rolled, so the record stays byte for byte.
    EXPECT_EQ(fixture.stored("AppGroupCore"), core);
}

TEST_F(ProviderTimelineTest, AFastInManualControlFillsBothEntries) {
    fixture.mode = PlanControlMode::manual;
    const Date start = WidgetFixture::at(2024, 3, 4, 20);
    const Date end = WidgetFixture::at(2024, 3, 5, 12);
    // The fast lasts 16 hours, or 960 minutes, across midnight. At 09:00, 780 of them have passed
    // and three hours are left.
    fixture.now = WidgetFixture::at(2024, 3, 5, 9);
    fixture.store("AppGroupCore",
                  coreJson(R"("periodStartDate":)" + number(start) + R"(,"periodEndDate":)" +
                           number(end) + R"(,"periodType":0)"));
    // Yesterday's water log: the goal stays, the rest starts again at zero.
    fixture.store(
        "appGroupTodayLog",
        R"({"date":)" + number(WidgetFixture::at(2024, 3, 4, 23, 59)) +
            R"(,"log":"1.2L","goal":"2L","goalCups":8,"unit":"L","donePercentage":"60%","progress":0.6,)"
            R"("cups":5,"cupPortion":250,"volume":1.2,"lastChangeDate":0})");
    fixture.store("appGroupWeight", kWeight);

    const auto timeline = requestTimeline(fixture.provider());
    ASSERT_EQ(timeline.entries.size(), 2u);
    // Zero minutes are left out, so exactly three hours read "3h" and not "3h 0m".
    const std::string progress[] = {"3h", "2h 59m"};
    const double percent[] = {780.0 / 960.0, 781.0 / 960.0};
    for (int i = 0; i < 2; ++i) {
        SCOPED_TRACE(i);
        const Entry& entry = timeline.entries[i];
        EXPECT_EQ(entry.date, fixture.now.addingTimeInterval(60.0 * i));
        EXPECT_EQ(entry.state, State::manualModeBeforeEndFasting);
        EXPECT_EQ(entry.stateTitle, "You're Fasting");
        EXPECT_EQ(entry.progressTitle, "Ends in");
        EXPECT_EQ(entry.endTitle, "Window opens at");
        EXPECT_EQ(entry.progress, progress[i]);
        EXPECT_EQ(entry.end, "12:00");
        EXPECT_DOUBLE_EQ(entry.percent, percent[i]);
        EXPECT_EQ(entry.waterGoal, "2L");
        // The log is only about nine hours old at 09:00, but it belongs to the previous calendar
        // day, and that alone starts the amounts again.
        EXPECT_EQ(entry.waterLog, "0L");
        EXPECT_EQ(entry.waterDonePercentage, "0%");
        EXPECT_EQ(entry.waterProgress, 0);
        expectWeightFields(entry);
        // Thirteen hours into the fast.
        EXPECT_EQ(entry.bodyStatusImageName, "1324hours");
        EXPECT_EQ(entry.bodyStatusHours, "12-24 hr");
        EXPECT_EQ(entry.bodyStatusTitle, "Fat burning");
    }
}

// Each case shows one branch of the choice of state. A manual plan goes before the control mode,
// as its two cases use different modes and still get manual plan states.
TEST_F(ProviderTimelineTest, StatesCaptionsAndRingAcrossControlModes) {
    const Date start = WidgetFixture::at(2024, 3, 5, 12);
    const Date end = WidgetFixture::at(2024, 3, 5, 20);
    struct Case {
        const char* name;
        PlanControlMode mode;
        bool manualPlan;
        int type;
        Date now;
        State state;
        const char* progressTitle;
        const char* endTitle;
        const char* progress;
        const char* endText;
        double percent;
    };
    // Once a period has ended under manual control, the text counts the time since its start: a
    // window from 12:00 seen at 21:00 is "9h". An end equal to now already counts as ended, as the
    // 20:00 case shows. Under manual control a type other than 0 and 1 is treated as an ended
    // fast, even at 13:00. Before the start the ring is negative and not clamped: one hour early
    // in an eight-hour period gives -1/8.
    const Case cases[] = {
        {"manual, eating ended", PlanControlMode::manual, false, 1,
         WidgetFixture::at(2024, 3, 5, 21), State::manualModeAfterEndEating, "Open for",
         "Time to fast", "9h", "", 1},
        {"manual, fast ended", PlanControlMode::manual, false, 0, WidgetFixture::at(2024, 3, 5, 20),
         State::manualModeAfterEndFasting, "Fasting for", "Time to eat", "8h", "", 1},
        {"manual, other type", PlanControlMode::manual, false, 2, WidgetFixture::at(2024, 3, 5, 13),
         State::manualModeAfterEndFasting, "Fasting for", "Time to eat", "1h", "", 1},
        {"manual plan, eating", PlanControlMode::auto_, true, 1, WidgetFixture::at(2024, 3, 5, 13),
         State::manualPlanEating, "Open for", "", "1h", "", 0},
        {"manual plan, fasting", PlanControlMode::manual, true, 0,
         WidgetFixture::at(2024, 3, 5, 13, 5), State::manualPlanFasting, "Fasting for", "", "1h 5m",
         "", 0},
        {"auto, type 2", PlanControlMode::auto_, false, 2, WidgetFixture::at(2024, 3, 5, 13),
         State::autoModeFasting, "Ends in", "Window opens at", "", "", 1.0 / 8.0},
        {"manual, eating before the end", PlanControlMode::manual, false, 1,
         WidgetFixture::at(2024, 3, 5, 11), State::manualModeBeforeEndEating, "Closes in",
         "Fasting starts at", "9h", "20:00", -1.0 / 8.0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        fixture.mode = c.mode;
        fixture.now = c.now;
        // planTypeValue 4: nothing is ever rolled, so the states are seen as stored.
        fixture.store("AppGroupCore", "[1,[{\"periodStartDate\":" + number(start) +
                                          ",\"periodEndDate\":" + number(end) +
                                          ",\"periodType\":" + std::to_string(c.type) +
                                          ",\"isManualPlan\":" + (c.manualPlan ? "true" : "false") +
                                          R"(,"planTypeValue":4,"planControlModeValue":0}]])");
        const auto timeline = requestTimeline(fixture.provider());
        ASSERT_EQ(timeline.entries.size(), 2u);
        // Only the first entry is compared, because the expected texts are worked out for the
        // case's own time and the second entry lies a minute later.
        const Entry& entry = timeline.entries[0];
        EXPECT_EQ(entry.state, c.state);
        EXPECT_EQ(entry.progressTitle, c.progressTitle);
        EXPECT_EQ(entry.endTitle, c.endTitle);
        EXPECT_EQ(entry.progress, c.progress);
        EXPECT_EQ(entry.end, c.endText);
        EXPECT_DOUBLE_EQ(entry.percent, c.percent);
        // No water or weight record is stored in this test, so the entry has to stand on the
        // period alone: the goal is empty, the percentage still reads "0%", and the chart lists
        // are empty rather than filled with five blanks.
        EXPECT_TRUE(entry.waterGoal.empty());
        EXPECT_EQ(entry.waterDonePercentage, "0%");
        EXPECT_TRUE(entry.weightDates.empty() && entry.weightValues.empty() &&
                    entry.weightLogs.empty());
    }
}

// Start and end are the same instant, so the elapsed share would be 0 divided by 0. The ring is
// decided by comparing the date with the end instead: a second before gives 0, the instant itself
// and later give 1.
TEST_F(ProviderTimelineTest, APeriodWithoutLengthFillsTheRingOnlyOnceItIsOver) {
    const Date instant = WidgetFixture::at(2024, 3, 5, 12);
    auto provider = fixture.provider();
    fixture.store(
        "AppGroupCore",
        "[1,[{\"periodStartDate\":" + number(instant) + ",\"periodEndDate\":" + number(instant) +
            R"(,"periodType":1,"isManualPlan":false,"planTypeValue":4,"planControlModeValue":0}]])");
    EXPECT_EQ(provider.makePercent(State::autoModeEating, instant.addingTimeInterval(-1)), 0);
    EXPECT_EQ(provider.makePercent(State::autoModeEating, instant), 1);
    EXPECT_EQ(
        provider.makePercent(State::manualModeBeforeEndEating, instant.addingTimeInterval(60)), 1);
}

TEST_F(ProviderTimelineTest, SnapshotAndPlaceholderGiveTheSampleEvenWithRecords) {
    fixture.now = WidgetFixture::at(2024, 3, 5, 9);
    // The stored fast ended one second after it began, far before the clock of the test. It is
    // there to show that neither its dates nor its type reach the sample.
    fixture.store("AppGroupCore",
                  coreJson(R"("periodStartDate":0,"periodEndDate":1,"periodType":0)"));
    auto provider = fixture.provider();
    std::vector<Entry> snapshots;
    provider.getSnapshot({platform::WidgetFamily::systemLarge, {}, true},
                         [&](Entry entry) { snapshots.push_back(entry); });
    ASSERT_EQ(snapshots.size(), 1u);
    const Entry& sample = snapshots[0];
    // Whole entries are compared, dates included. That works because both calls read the same
    // fixed clock.
    EXPECT_EQ(sample, provider.placeholder({}));
    EXPECT_EQ(sample.date, fixture.now);
    EXPECT_EQ(sample.state, State::autoModeEating);
    EXPECT_EQ(sample.stateTitle, "Eating Window");
    EXPECT_EQ(sample.progressTitle, "Closes in");
    EXPECT_EQ(sample.endTitle, "Fasting starts at");
    EXPECT_EQ(sample.progress, "10hr 15m");
    EXPECT_EQ(sample.end, "19:30");
    // The sample's numbers are constants: no weight or water record is stored here from which they
    // could come.
    EXPECT_EQ(sample.percent, 0.75);
    EXPECT_EQ(sample.waterGoal, "2L");
    EXPECT_EQ(sample.waterLog, "0.75L");
    EXPECT_EQ(sample.waterDonePercentage, "50%");
    EXPECT_EQ(sample.waterProgress, 0.5);
    EXPECT_EQ(sample.weightDates,
              (std::vector<std::string>{"1 Sep", "8 Sep", "15 Sep", "22 Sep", "29 Sep"}));
    EXPECT_EQ(sample.weightValues, (std::vector<std::string>{"65", "60", "55", "50", "45"}));
    EXPECT_EQ(sample.weightLogs, (std::vector<std::optional<CGFloat>>{0.3, 0.4, 0.5, 0.6, 0.7}));
    EXPECT_EQ(sample.eatingParts.size(), 5u);
    EXPECT_EQ(sample.fastingParts.size(), 5u);
    EXPECT_EQ(sample.bodyStatusImageName, "7296hours");
    EXPECT_EQ(sample.bodyStatusHours, "72-96 hr");
    EXPECT_EQ(sample.bodyStatusTitle, "Immune renewal");
    // Neither request rolls the ended fast forward.
    EXPECT_EQ(fixture.stored("AppGroupCore"),
              coreJson(R"("periodStartDate":0,"periodEndDate":1,"periodType":0)"));
}

TEST_F(ProviderTimelineTest, ARecordThatDoesNotDecodeIsReportedOnceAndTheRestStillShows) {
    std::vector<std::string> lines;
    // The sink collects the log lines and hands back the one it replaces, which the end of the
    // test needs.
    auto previous =
        platform::SystemLog::setSink([&](std::string_view line) { lines.emplace_back(line); });
    fixture.now = WidgetFixture::at(2024, 3, 5, 14, 30);
    // The window from 12:00 to 20:00 is running at 14:30, so no roll rewrites the period record
    // while the cases compare bytes.
    const std::string core = coreJson(
        R"("periodStartDate":)" + number(WidgetFixture::at(2024, 3, 5, 12)) +
        R"(,"periodEndDate":)" + number(WidgetFixture::at(2024, 3, 5, 20)) + R"(,"periodType":1)");
    const struct {
        const char* key;
        const char* bytes;
        std::size_t entries;
    } cases[] = {
        {"appGroupWeight", R"({"a":1})", 2},
        {"appGroupTodayLog", R"({"date":1})", 2},
        {"AppGroupCore", R"({"a":1})", 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.key);
        // Each case starts from three readable records, which also replaces the broken one of the
        // case before. The request that follows must log nothing, so a line found later can only
        // come from the record broken next.
        fixture.store("AppGroupCore", core);
        fixture.store("appGroupTodayLog",
                      R"({"date":1,"log":"1L","goal":"2L","goalCups":8,"unit":"L",)"
                      R"("donePercentage":"50%","progress":0.5,"cups":4,"cupPortion":250,)"
                      R"("volume":1,"lastChangeDate":1})");
        fixture.store("appGroupWeight", kWeight);
        lines.clear();
        EXPECT_EQ(requestTimeline(fixture.provider()).entries.size(), 2u);
        EXPECT_TRUE(lines.empty());

        fixture.store(c.key, c.bytes);
        const auto timeline = requestTimeline(fixture.provider());
        ASSERT_EQ(timeline.entries.size(), c.entries);
        ASSERT_EQ(lines.size(), 1u);
        // The log line has to name the key in quotes, so that a reader can tell which of the three
        // records failed.
        EXPECT_NE(lines[0].find(std::string("\"") + c.key + "\""), std::string::npos) << lines[0];
        // A record that cannot be read is left as it is and is neither removed nor replaced.
        EXPECT_EQ(fixture.stored(c.key), c.bytes);
        // The host asks once per family: the same record is not reported again.
        EXPECT_EQ(requestTimeline(fixture.provider()).entries.size(), c.entries);
        EXPECT_EQ(lines.size(), 1u);
        // Another record that does not decode is.
        fixture.store(c.key, "7");
        requestTimeline(fixture.provider());
        EXPECT_EQ(lines.size(), 2u);
        // Without a readable period there are no entries to look at, so this part is skipped for
        // "AppGroupCore".
        if (c.entries) {
            // The other records still show.
            EXPECT_EQ(timeline.entries[0].stateTitle, "Eating Window");
            EXPECT_EQ(timeline.entries[0].waterGoal,
                      std::string(c.key) == "appGroupTodayLog" ? "" : "2L");
            EXPECT_EQ(timeline.entries[0].weightDates.empty(),
                      std::string(c.key) == "appGroupWeight");
        }
    }
    // The sink refers to the local list of lines, so it has to be taken out before that list is
    // destroyed.
    platform::SystemLog::setSink(std::move(previous));
}

TEST_F(ProviderTimelineTest, ARequestShowsTheRecordsAsTheyWereWhenItBegan) {
    fixture.now = WidgetFixture::at(2024, 3, 5, 14, 30);
    fixture.store("AppGroupCore",
                  coreJson(R"("periodStartDate":)" + number(WidgetFixture::at(2024, 3, 5, 12)) +
                           R"(,"periodEndDate":)" + number(WidgetFixture::at(2024, 3, 5, 20)) +
                           R"(,"periodType":1)"));
    const auto water = [&](const char* log, const char* goal, const char* done,
                           const char* progress) {
        return std::string(R"({"date":)") + number(fixture.now) + R"(,"log":")" + log +
               R"(","goal":")" + goal + R"(","goalCups":8,"unit":"L","donePercentage":")" + done +
               R"(","progress":)" + progress +
               R"(,"cups":4,"cupPortion":250,"volume":1,"lastChangeDate":1})";
    };
    // Each field compared below differs between the two versions, so a value read too late cannot
    // pass for the right one.
    const std::string waterThen = water("1L", "2L", "50%", "0.5");
    const std::string waterLater = water("2.5L", "3L", "83%", "0.83");
    const std::string weightThen =
        R"({"weightWeeks":[{"date":"A1","weightLog":60},{"date":"A2","weightLog":62}]})";
    const std::string weightLater = R"({"weightWeeks":[{"date":"B1","weightLog":80}]})";
    fixture.store("appGroupTodayLog", waterThen);
    fixture.store("appGroupWeight", weightThen);

    // This request runs with nothing writing in between, and its entries are the standard for the
    // disturbed one.
    const auto undisturbed = requestTimeline(fixture.provider());
    ASSERT_EQ(undisturbed.entries.size(), 2u);
    EXPECT_EQ(undisturbed.entries[0].waterGoal, "2L");
    EXPECT_EQ(undisturbed.entries[0].weightDates,
              (std::vector<std::string>{"", "", "", "A2", "A1"}));

    // The app writes other records while the request is under way: at every text it looks up.
    auto shared = Provider::SharedObjects::process();
    // The suite has to be the one the fixture writes to, or the provider would not see the records
    // at all.
    shared.suite = [suite = platform::UserDefaults::suite("group.test.widget")] { return suite; };
    shared.planControlMode = [] { return PlanControlMode::auto_; };
    shared.now = [&] { return fixture.now; };
    int writes = 0;
    // Text lookups happen while the entries are being built, which makes them a handy point to
    // write from. Odd lookups store the later records and even ones the earlier, so a provider
    // that reads again would mix the two versions within a request.
    shared.localizedString = [&](const std::string& key) {
        ++writes;
        fixture.store("appGroupTodayLog", writes % 2 ? waterLater : waterThen);
        fixture.store("appGroupWeight", writes % 2 ? weightLater : weightThen);
        return LocalizedString(key, "");
    };
    const auto timeline = requestTimeline(Provider(std::move(shared)));
    // If the hook had hardly run, the comparisons would pass without proving anything.
    ASSERT_GT(writes, 1);
    ASSERT_EQ(timeline.entries.size(), 2u);
    for (std::size_t i = 0; i < 2; ++i) {
        SCOPED_TRACE(i);
        const Entry& entry = timeline.entries[i];
        const Entry& expected = undisturbed.entries[i];
        // Only water and weight are compared, as these are the records rewritten during the
        // request.
        EXPECT_EQ(entry.waterGoal, expected.waterGoal);
        EXPECT_EQ(entry.waterLog, expected.waterLog);
        EXPECT_EQ(entry.waterDonePercentage, expected.waterDonePercentage);
        EXPECT_EQ(entry.waterProgress, expected.waterProgress);
        EXPECT_EQ(entry.weightDates, expected.weightDates);
        EXPECT_EQ(entry.weightValues, expected.weightValues);
        EXPECT_EQ(entry.weightLogs, expected.weightLogs);
    }
}

}  // namespace
}  // namespace ostrel::widget
