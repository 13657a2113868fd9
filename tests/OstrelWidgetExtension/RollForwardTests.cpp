/*
 * Checks how an ended period is rolled forward to the one that holds the present, and when the
 * stored record must be left alone. A test stores one period with its plan, sets the clock, and
 * has the provider make entries, which rolls and saves on the way; the record is then decoded
 * again or compared byte for byte. Types 1 and 0, an eating window and a fast, alternate, with
 * ends taken from the plan's times of day or, for plan type 2, from goal lengths. The last tests
 * let the app write during the work, and its record must win.
 */
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "OstrelWidgetExtension/AppGroupCore.h"
#include "WidgetTestSupport.h"
#include "platform/coding/JSONDecoder.h"

namespace ostrel::widget {
namespace {

using platform::Date;
using testing::number;
using testing::WidgetFixture;

// The type is 1 for an eating window and 0 for a fast.
struct Period {
    Date start;
    Date end;
    std::int64_t type;
};

class RollForwardTest : public ::testing::Test {
  protected:
    // A period of the given type with a plan that opens at `opens` and closes at `closes`
    // (hours of the day), stored on its own under "AppGroupCore".
    std::string storePeriod(const Period& period, int planType, int opens, int closes,
                            const std::string& extra = "") {
        // The plan times are dated 1 January 2020 because only their time of day matters: the
        // rolled ends fall on days of 2024. The record's own key is the date 1, so a record
        // written by the widget can be told by its new key. Any extra fields must begin with a
        // comma, as they are put right before the closing brace. The exact text is returned for
        // tests that compare bytes.
        const std::string json =
            "[1,[{\"periodStartDate\":" + number(period.start) +
            ",\"periodEndDate\":" + number(period.end) +
            ",\"periodType\":" + std::to_string(period.type) +
            ",\"isManualPlan\":false,\"planStartTime\":" +
            number(WidgetFixture::at(2020, 1, 1, opens)) +
            ",\"planEndTime\":" + number(WidgetFixture::at(2020, 1, 1, closes)) +
            ",\"periodID\":\"p7\",\"planTypeValue\":" + std::to_string(planType) +
            ",\"planControlModeValue\":0" + extra + "}]]";
        fixture.store("AppGroupCore", json);
        return json;
    }

    AppGroupCoreDictionary storedDictionary() {
        return platform::JSONDecoder().decode<AppGroupCoreDictionary>(
            platform::Data::fromString(*fixture.stored("AppGroupCore")));
    }

    // A write replaces the whole dictionary: there must be one key, dated at the fixture's clock,
    // with one record under it. The clock therefore has to stay as it was during the roll until
    // this is called.
    void expectStored(const Period& expected) {
        const auto dictionary = storedDictionary();
        ASSERT_EQ(dictionary.entries.size(), 1u);
        EXPECT_EQ(dictionary.entries[0].first, fixture.now);  // dated at the write
        ASSERT_EQ(dictionary.entries[0].second.size(), 1u);
        const AppGroupCore& record = dictionary.entries[0].second[0];
        EXPECT_EQ(record.periodStartDate, expected.start);
        EXPECT_EQ(record.periodEndDate, expected.end);
        EXPECT_EQ(record.periodType, expected.type);
        EXPECT_EQ(record.periodID, "p7");  // the other fields are kept
    }

    WidgetFixture fixture;
};

TEST_F(RollForwardTest, AnEndedEatingWindowBecomesTheFastUntilTheNextOpening) {
    storePeriod({WidgetFixture::at(2024, 3, 5, 12), WidgetFixture::at(2024, 3, 5, 20), 1}, 0, 12,
                20);
    fixture.now = WidgetFixture::at(2024, 3, 5, 21);
    // Making the entries rolls the period first, so the entries already show the new fast: from
    // 21:00 to 12:00 the next day is 15 hours.
    const auto entries = fixture.provider().makeEntries();
    expectStored({WidgetFixture::at(2024, 3, 5, 20), WidgetFixture::at(2024, 3, 6, 12), 0});
    EXPECT_EQ(entries[0].state, State::autoModeFasting);
    EXPECT_EQ(entries[0].progress, "15h");
    EXPECT_EQ(entries[0].end, "12:00");
}

TEST_F(RollForwardTest, AnEndedFastBecomesTheEatingWindowUntilTheClosing) {
    storePeriod({WidgetFixture::at(2024, 3, 4, 20), WidgetFixture::at(2024, 3, 5, 12), 0}, 1, 12,
                20);
    fixture.now = WidgetFixture::at(2024, 3, 5, 13);
    fixture.provider().makeEntries();
    expectStored({WidgetFixture::at(2024, 3, 5, 12), WidgetFixture::at(2024, 3, 5, 20), 1});
}

TEST_F(RollForwardTest, SeveralEndedPeriodsAlternateUpToThePresent) {
    storePeriod({WidgetFixture::at(2024, 3, 5, 12), WidgetFixture::at(2024, 3, 5, 20), 1}, 3, 12,
                20);
    // Four steps lead here: a fast to 12:00 on the 6th, a window to 20:00, a fast to 12:00 on the
    // 7th, and the window that holds 13:00. Only the last one is stored.
    fixture.now = WidgetFixture::at(2024, 3, 7, 13);
    fixture.provider().makeEntries();
    expectStored({WidgetFixture::at(2024, 3, 7, 12), WidgetFixture::at(2024, 3, 7, 20), 1});
}

TEST_F(RollForwardTest, ARecordLeftForAYearCatchesUpToTheSamePeriod) {
    storePeriod({WidgetFixture::at(2023, 3, 5, 12), WidgetFixture::at(2023, 3, 5, 20), 1}, 0, 12,
                20);
    // 368 days lie between the two dates, which makes 737 changes of period. The result has to be
    // the same as if each had been made in turn.
    fixture.now = WidgetFixture::at(2024, 3, 7, 21);
    fixture.provider().makeEntries();
    expectStored({WidgetFixture::at(2024, 3, 7, 20), WidgetFixture::at(2024, 3, 8, 12), 0});
}

TEST_F(RollForwardTest, AFastAcrossTheSpringChangeEndsAtTheWallTimeOfOpening) {
    // New York moves its clocks from 02:00 to 03:00 on 10 March 2024: that fast lasts 15 hours.
    storePeriod({WidgetFixture::at(2024, 3, 9, 12), WidgetFixture::at(2024, 3, 9, 20), 1}, 0, 12,
                20);
    fixture.now = WidgetFixture::at(2024, 3, 10, 9);
    fixture.provider().makeEntries();
    // The end is found as a time of day and not by adding 16 hours to 20:00, which would give
    // 13:00 on this night.
    const Date end = WidgetFixture::at(2024, 3, 10, 12);
    expectStored({WidgetFixture::at(2024, 3, 9, 20), end, 0});
    EXPECT_EQ(end.timeIntervalSince(WidgetFixture::at(2024, 3, 9, 20)), 15 * 3600);
}

TEST_F(RollForwardTest, PeriodsThatHaveNotEndedOrMayNotRollStayAsStored) {
    // This window would roll at 21:00 under automatic control with plan type 0; each case changes
    // something that prevents it. The end has to lie strictly before now, so a period that ends at
    // this very moment still stands. Plan type 2 needs its goals, which the last case leaves out.
    const Period ended{WidgetFixture::at(2024, 3, 5, 12), WidgetFixture::at(2024, 3, 5, 20), 1};
    struct Case {
        const char* name;
        int planType;
        Date now;
        PlanControlMode mode;
        const char* extra;
    };
    const Case cases[] = {
        {"end equal to now", 0, ended.end, PlanControlMode::auto_, ""},
        {"plan type 4", 4, WidgetFixture::at(2024, 3, 5, 21), PlanControlMode::auto_, ""},
        {"plan type -1", -1, WidgetFixture::at(2024, 3, 5, 21), PlanControlMode::auto_, ""},
        {"manual control", 0, WidgetFixture::at(2024, 3, 5, 21), PlanControlMode::manual, ""},
        {"manual plan", 0, WidgetFixture::at(2024, 3, 5, 21), PlanControlMode::auto_, ""},
        {"goal rule without goals", 2, WidgetFixture::at(2024, 3, 5, 21), PlanControlMode::auto_,
         ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::string json = storePeriod(ended, c.planType, 12, 20, c.extra);
        // The case is recognised by its name, so renaming it in the table would drop this change.
        // The 20 characters replaced are exactly the length of the field with its value false, and
        // the record is stored again because the helper has already stored it unchanged.
        if (std::string(c.name) == "manual plan") {
            json.replace(json.find("\"isManualPlan\":false"), 20, "\"isManualPlan\":true");
            fixture.store("AppGroupCore", json);
        }
        fixture.now = c.now;
        fixture.mode = c.mode;
        fixture.provider().makeEntries();
        // Comparing bytes also catches a rewrite with equal values, since a written record gets a
        // new key date.
        EXPECT_EQ(fixture.stored("AppGroupCore"), json);
    }
}

TEST_F(RollForwardTest, EqualOpeningAndClosingTimesEndTheRollWithoutWriting) {
    const std::string json = storePeriod(
        {WidgetFixture::at(2024, 3, 5, 12), WidgetFixture::at(2024, 3, 5, 20), 1}, 0, 12, 12);
    fixture.now = WidgetFixture::at(2024, 3, 9, 13);
    // The roll sees within a cycle that the end never moves and stops there; one that went on
    // would read the clock at every step, without end.
    fixture.clockReadLimit = 1000;
    const auto entries = fixture.provider().makeEntries();
    EXPECT_LE(fixture.clockReads, fixture.clockReadLimit);
    EXPECT_EQ(fixture.stored("AppGroupCore"), json);
    // The request still gives both entries, built from the record that could not be rolled.
    EXPECT_EQ(entries.size(), 2u);
}

TEST_F(RollForwardTest, TheGoalRuleAlternatesGoalLengthsUpToThePresent) {
    // The goals are in seconds: 28800 is 8 hours of eating and 57600 is 16 hours of fasting,
    // together a cycle of one day.
    const std::string goals = R"(,"planEatingGoal":28800,"planFastingGoal":57600)";
    // An eating window ended at 20:00: a 16-hour fast to 12:00, then 8 hours of eating.
    storePeriod({WidgetFixture::at(2024, 3, 5, 12), WidgetFixture::at(2024, 3, 5, 20), 1}, 2, 0, 0,
                goals);
    fixture.now = WidgetFixture::at(2024, 3, 6, 13);
    fixture.provider().makeEntries();
    expectStored({WidgetFixture::at(2024, 3, 6, 12), WidgetFixture::at(2024, 3, 6, 20), 1});

    // Forty days later: whole cycles are skipped, and the same rhythm comes out.
    storePeriod({WidgetFixture::at(2024, 1, 25, 12), WidgetFixture::at(2024, 1, 25, 20), 1}, 2, 0,
                0, goals);
    fixture.now = WidgetFixture::at(2024, 3, 6, 13);
    fixture.provider().makeEntries();
    // From 20:00 on 25 January, 41 days lead to 20:00 on 6 March, the end of the window that holds
    // 13:00; eight hours earlier it began. The sum is done in plain seconds because goals are
    // lengths, not times of day.
    const Date start = WidgetFixture::at(2024, 1, 25, 20).addingTimeInterval(41 * 86400 - 8 * 3600);
    expectStored({start, start.addingTimeInterval(8 * 3600), 1});
}

TEST_F(RollForwardTest, GoalsThatNeverMoveTheEndLeaveTheRecordAsStored) {
    // In each pair a full cycle adds 0 or fewer seconds: 0 + 0, 3600 - 3600, and -10 - 20. The end
    // can therefore never reach the present, and the roll has to give up without writing.
    for (const char* goals : {R"(,"planEatingGoal":0,"planFastingGoal":0)",
                              R"(,"planEatingGoal":3600,"planFastingGoal":-3600)",
                              R"(,"planEatingGoal":-10,"planFastingGoal":-20)"}) {
        SCOPED_TRACE(goals);
        const std::string json =
            storePeriod({WidgetFixture::at(2024, 3, 5, 12), WidgetFixture::at(2024, 3, 5, 20), 1},
                        2, 0, 0, goals);
        fixture.now = WidgetFixture::at(2024, 3, 6, 13);
        fixture.provider().makeEntries();
        EXPECT_EQ(fixture.stored("AppGroupCore"), json);
    }
}

TEST_F(RollForwardTest, AnAppWriteAfterTheWidgetsReadIsKept) {
    const std::string widgetRead = storePeriod(
        {WidgetFixture::at(2024, 3, 5, 12), WidgetFixture::at(2024, 3, 5, 20), 1}, 0, 12, 20);
    fixture.now = WidgetFixture::at(2024, 3, 5, 21);
    auto provider = fixture.provider();
    // The app closes the fast and writes its own record after the widget read its one.
    const std::string appWrite = storePeriod(
        {WidgetFixture::at(2024, 3, 5, 20), WidgetFixture::at(2024, 3, 6, 9), 0}, 0, 9, 17);
    // The last argument is the record as the widget read it. The write happens only if the stored
    // bytes still equal it; otherwise the call returns false and changes nothing.
    EXPECT_FALSE(provider.savePeriod(WidgetFixture::at(2024, 3, 5, 20),
                                     WidgetFixture::at(2024, 3, 6, 12), 0,
                                     platform::Data::fromString(widgetRead)));
    EXPECT_EQ(fixture.stored("AppGroupCore"), appWrite);
    // With the bytes unchanged the same write goes through.
    EXPECT_TRUE(provider.savePeriod(WidgetFixture::at(2024, 3, 5, 20),
                                    WidgetFixture::at(2024, 3, 6, 12), 0,
                                    platform::Data::fromString(appWrite)));
    expectStored({WidgetFixture::at(2024, 3, 5, 20), WidgetFixture::at(2024, 3, 6, 12), 0});
}

TEST_F(RollForwardTest, AnAppWriteDuringTheRollIsKept) {
    storePeriod({WidgetFixture::at(2024, 3, 5, 12), WidgetFixture::at(2024, 3, 5, 20), 1}, 0, 12,
                20);
    const Date now = WidgetFixture::at(2024, 3, 5, 21);
    // The app's record has another key date and another end than the roll would write, so the two
    // cannot be confused.
    const std::string appWrite =
        "[2,[{\"periodEndDate\":" + number(WidgetFixture::at(2024, 3, 6, 9)) +
        R"(,"periodType":0,"isManualPlan":false,"planTypeValue":0,"planControlModeValue":0}]])";
    // The clock is read inside the roll, after the record was read: the app writes then.
    auto shared = Provider::SharedObjects::process();
    auto suite = platform::UserDefaults::suite("group.test.widget");
    int reads = 0;
    shared.suite = [suite] { return suite; };
    shared.planControlMode = [] { return PlanControlMode::auto_; };
    shared.now = [&] {
        // The fourth reading of the clock falls after the record was read and before the roll
        // saves. The number depends on how often the provider reads the clock, so a change there
        // may need another number here. Testing for equality makes the app write just once.
        if (++reads == 4)
            suite->set(platform::PropertyListValue(platform::Data::fromString(appWrite)),
                       "AppGroupCore");
        return now;
    };
    Provider(std::move(shared)).advancePeriodIfNeeded();
    // Fewer readings would mean that the app did not write at all.
    EXPECT_GE(reads, 4);
    EXPECT_EQ(fixture.stored("AppGroupCore"), appWrite);
}

TEST_F(RollForwardTest, TheEntriesShowTheRecordTheRequestWroteOrTheOneTheAppWroteMeanwhile) {
    const std::string appWrite =
        "[2,[{\"periodStartDate\":" + number(WidgetFixture::at(2024, 3, 5, 20)) +
        ",\"periodEndDate\":" + number(WidgetFixture::at(2024, 3, 6, 9)) +
        R"(,"periodType":0,"isManualPlan":false,"planTypeValue":0,"planControlModeValue":0}]])";
    // The first round has no interference and shows the widget's own roll; the second has the app
    // write in the middle of it.
    for (const bool appWrites : {false, true}) {
        SCOPED_TRACE(appWrites);
        storePeriod({WidgetFixture::at(2024, 3, 5, 12), WidgetFixture::at(2024, 3, 5, 20), 1}, 0,
                    12, 20);
        const Date now = WidgetFixture::at(2024, 3, 5, 21);
        auto shared = Provider::SharedObjects::process();
        auto suite = platform::UserDefaults::suite("group.test.widget");
        int reads = 0;
        shared.suite = [suite] { return suite; };
        shared.planControlMode = [] { return PlanControlMode::auto_; };
        shared.now = [&] {
            // Inside the roll, after the request read the records.
            if (appWrites && ++reads == 4) {
                suite->set(platform::PropertyListValue(platform::Data::fromString(appWrite)),
                           "AppGroupCore");
            }
            return now;
        };
        std::vector<Entry> entries;
        Provider(std::move(shared)).getTimeline({}, [&](platform::Timeline<Entry> timeline) {
            entries = timeline.entries;
        });
        ASSERT_EQ(entries.size(), 2u);
        EXPECT_EQ(entries[0].state, State::autoModeFasting);
        // The roll would end the fast at 12:00, 15 hours after 21:00, while the app's record ends
        // it at 09:00, 12 hours after. If the save is refused, the entries must therefore come
        // from the app's record and not from the period the roll had worked out.
        EXPECT_EQ(entries[0].end, appWrites ? "09:00" : "12:00");
        EXPECT_EQ(entries[0].progress, appWrites ? "12h" : "15h");
        if (appWrites) {
            EXPECT_EQ(fixture.stored("AppGroupCore"), appWrite);
        }
    }
}

}  // namespace
}  // namespace ostrel::widget
