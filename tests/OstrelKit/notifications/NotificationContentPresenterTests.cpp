/*
 * Checks the English texts NotificationContentPresenter gives for windows, fasts, challenges,
 * water and weight. Fixed texts are compared directly; the others are derived from window dates,
 * from the locale's time format, from a random number or from the window before, which the
 * presenter reads through the shared NotificationWindowSource. FakeSource and ScopedSource put a
 * controlled source in that place for a scope. Where no sensible fast or next window can be
 * stated, the tests expect the plain text without numbers.
 */
#include <gtest/gtest.h>

#include <map>
#include <set>

#include "OstrelKit/foundation/DateTestSupport.h"
#include "OstrelKit/notifications/NotificationContentPresenter.h"
#include "OstrelKit/notifications/NotificationWindowSource.h"
#include "platform/core/RandomSource.h"
#include "platform/i18n/Bundle.h"
#include "platform/testing/FakeClock.h"
#include "platform/testing/ScopedEnvironment.h"

namespace ostrel {
namespace {

using platform::Date;
using test::local;
using P = NotificationContentPresenter;

// The no-break space between a time and its "am" or "pm". It looks like an ordinary space in a
// failure message, but an ordinary one does not match.
constexpr const char* kNbsp = "\u00A0";

std::shared_ptr<Window> window(Date start, std::optional<Date> end) {
    return std::make_shared<Window>(start, end);
}

// A window manager whose window before each window is given by the test.
class FakeSource : public NotificationWindowSource {
  public:
    // The keys are compared exactly as doubles, so an entry must be stored under the very start
    // date of the window that will be looked up.
    std::map<double, std::shared_ptr<Window>> before;  // by the window's start

    std::vector<std::shared_ptr<Window>> allWindows() const override { return {}; }
    std::vector<std::shared_ptr<Window>> previousWindows() const override { return {}; }
    std::optional<StatusMode> currentStatusMode(Date) const override { return std::nullopt; }
    // Only the start of the given window is used. An unknown start gives null, meaning that no
    // window before is known.
    std::shared_ptr<const Window> windowBefore(const Window& w) const override {
        auto found = before.find(w.startDate().timeIntervalSinceReferenceDate());
        return found == before.end() ? nullptr : found->second;
    }
};

// The destructor sets the source to null and does not restore an earlier one, so after a nested
// scope ends the outer source is no longer installed.
struct ScopedSource {
    explicit ScopedSource(std::shared_ptr<NotificationWindowSource> source) {
        NotificationWindowSource::setShared(std::move(source));
    }
    ~ScopedSource() { NotificationWindowSource::setShared(nullptr); }
};

class PresenterTest : public ::testing::Test {
  protected:
    platform::testing::ScopedEnvironment env_{"America/New_York", "en_US"};
    // This is 10:30 in the morning in New York.
    platform::testing::FakeClock clock_{test::utc(2024, 5, 6, 14, 30)};  // a Monday
    P presenter_;
};

// A user must never read a key: every fixed text has its English wording.
TEST_F(PresenterTest, EveryFixedTextIsEnglish) {
    for (const char* locale : {"en_US", "en_GB"}) {
        SCOPED_TRACE(locale);
        // Replaces the fixture's environment for this pass. The two locales must give the same
        // wording, and the time zone plays no part in fixed texts.
        platform::testing::ScopedEnvironment env("Europe/London", locale);
        // The recommendation text keeps its %@ because this method returns it before a number is
        // filled in. The pairs hold the title first and the body second. Apostrophes are the curly
        // kind, so a straight one fails the comparison.
        const std::pair<std::string, std::string> cases[] = {
            {presenter_.hourBeforeWindowTitle(), "Your eating window opens in an hour"},
            {presenter_.hourBeforeWindowSubtitle(), "Your fast is nearly done. Get ready to eat!"},
            {presenter_.windowOpenTitle(), "Window Open"},
            {presenter_.recommendationSubtitle(),
             "That’s eating window number %@! Open the app to see how your plan is going."},
            {presenter_.genericWindowOpenSubtitle(), "Good news, your window just opened!"},
            {presenter_.halfOfFastingTitle(), "Halfway there!"},
            {presenter_.halfOfFastingSubtitle(), "You are half-way through your fast. Keep it up!"},
            {presenter_.windowClosedTitle(), "It’s time to fast!"},
            {presenter_.windowClosedTimeToFastSubtitle(), "Time to fast!"},
            {presenter_.hourBeforeFastingTitle(), "Your eating window closes in an hour"},
            {presenter_.hourBeforeFastingSubtitle(), "Time for your last meal before your fast."},
            {presenter_.flexibleWindowReminderTitle(), "Window Status"},
            {presenter_.flexibleWindowFiveHourReminderSubtitle(),
             "Your flexible window has been open for five hours and counting."},
            {presenter_.flexibleWindowTenHourReminderSubtitle(),
             "Your flexible window has been open for ten hours and counting."},
            {presenter_.flexibleWindowTwentyHourSubtitle(),
             "Your flexible window has been open for 20 hours, so we closed it automatically."},
            {presenter_.windowOpenManualControlTitle(), "Time to eat"},
            {presenter_.windowClosedManualControlTitle(), "Time to fast"},
            {presenter_.singleChallengeLocalsTexts().first, "Your challenge ends today"},
            {presenter_.singleChallengeLocalsTexts().second, "Make the most of its last day!"},
            {presenter_.multChallengeFinishLocalsTexts().first, "Last day of your challenge"},
            {presenter_.multChallengeFinishLocalsTexts().second,
             "Your challenge ends today. Finish strong!"},
            {presenter_.multChallengeRemindLocalsTexts().first, "Your challenge is on"},
            {presenter_.multChallengeRemindLocalsTexts().second,
             "Keep going: every day of your challenge counts."},
            {presenter_.weightRemindLocalsTexts().first, "Time to weigh in"},
            {presenter_.weightRemindLocalsTexts().second,
             "It’s been a week. Log your weight to see your progress."},
        };
        for (const auto& [actual, expected] : cases) EXPECT_EQ(actual, expected);
    }
}

TEST_F(PresenterTest, WaterTextsShareTheirNumberAndEveryNumberCanCome) {
    // Which number each English text belongs to.
    std::map<std::string, int> titleNumber, bodyNumber;
    const auto bundle = platform::Bundle::main();
    for (int n = 1; n <= 11; ++n) {
        const std::string title =
            bundle.localizedString("water_tracker_local_title_" + std::to_string(n));
        const std::string body =
            bundle.localizedString("water_tracker_local_body_" + std::to_string(n));
        // A text that still contains the key prefix means the lookup found no wording for that
        // number.
        ASSERT_EQ(title.find("water_tracker"), std::string::npos) << n;
        ASSERT_EQ(body.find("water_tracker"), std::string::npos) << n;
        titleNumber[title] = n;
        bodyNumber[body] = n;
    }
    // The maps go from text back to number, so two equal texts would share an entry and make the
    // number ambiguous. Eleven entries prove that the texts differ.
    ASSERT_EQ(titleNumber.size(), 11u);
    ASSERT_EQ(bodyNumber.size(), 11u);
    // A fixed seed makes the 300 draws repeatable. With equal chances for the 11 numbers, the risk
    // of missing one would be far below one in a billion, so a gap points to a number that cannot
    // be drawn.
    platform::RandomSource::setSeed(7);
    std::set<int> seen;
    std::vector<int> sequence;
    for (int i = 0; i < 300; ++i) {
        auto [title, body] = presenter_.waterTrackerLocalsTexts();
        // This has to stop the test before the lookups below, since operator[] would quietly add
        // an unknown title as number 0. An unknown body also reads as 0, which matches no title's
        // number.
        ASSERT_TRUE(titleNumber.count(title)) << title;
        EXPECT_EQ(titleNumber[title], bodyNumber[body]);
        seen.insert(titleNumber[title]);
        sequence.push_back(titleNumber[title]);
    }
    EXPECT_EQ(seen.size(), 11u);
    // The same seed must bring back the first draw, which shows that the presenter takes its
    // number from this source.
    platform::RandomSource::setSeed(7);
    EXPECT_EQ(titleNumber[presenter_.waterTrackerLocalsTexts().first], sequence[0]);
    // The seed is shared by the whole process, so it is taken out again for the tests that follow.
    platform::RandomSource::setSeed(std::nullopt);
}

// Times of day in a 12-hour and a 24-hour locale.
TEST_F(PresenterTest, TimesFollowTheLocale) {
    const Date start = local(2024, 5, 6, 8);
    const Date end = local(2024, 5, 6, 14);
    struct Case {
        const char* locale;
        std::string opened, nextToday, manualOpen, manualClose;
    };
    const std::string pm = std::string("2:00") + kNbsp + "pm";
    const std::string am = std::string("8:00") + kNbsp + "am";
    // The locale decides more than the am or pm: en_US writes 8:00 without a leading zero, en_GB
    // writes 08:00.
    const Case cases[] = {
        {"en_US", "Good news, your window just opened! You can eat until " + pm + ".",
         "Your next eating window starts at " + pm + ".",
         "Your eating window is open until " + pm + ".",
         "Your eating window has closed. It opens again at " + am + "."},
        {"en_GB", "Good news, your window just opened! You can eat until 14:00.",
         "Your next eating window starts at 14:00.", "Your eating window is open until 14:00.",
         "Your eating window has closed. It opens again at 08:00."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.locale);
        platform::testing::ScopedEnvironment env("America/New_York", c.locale);
        EXPECT_EQ(presenter_.windowOpenSubtitle(*window(start, end)), c.opened);
        // This window closes at 7:00 and the next opens at 14:00 on the same day, so the text
        // needs no day name.
        EXPECT_EQ(
            presenter_.windowClosedSubtitle(*window(local(2024, 5, 6, 6), local(2024, 5, 6, 7)),
                                            window(end, std::nullopt)),
            c.nextToday);
        // The two bodies take different ends of the window: the opening text states when it
        // closes, the closing text when it opens again.
        EXPECT_EQ(presenter_.windowOpenManualControlBody(end), c.manualOpen);
        EXPECT_EQ(presenter_.windowCloseManualControlBody(start), c.manualClose);
    }
    // Without an end there is no time to state, so a separate wording is used.
    EXPECT_EQ(presenter_.windowOpenSubtitle(*window(start, std::nullopt)),
              "Your flexible window just opened!");
}

// Calendar days decide: the same day, the next day, else the weekday, even a week away.
TEST_F(PresenterTest, ClosedTextNamesTheDayOfTheNextWindow) {
    const auto closed = window(local(2024, 5, 6, 12), local(2024, 5, 6, 20));  // Monday
    const std::string at = std::string("2:00") + kNbsp + "pm";
    // The day is chosen by calendar date and not by hours passed. Tuesday 23:00 is 27 hours after
    // the close at Monday 20:00 and is still "tomorrow". Monday a week later is named by its
    // weekday, although the closed window ended on a Monday too.
    const struct {
        std::shared_ptr<Window> next;
        std::string expected;
    } cases[] = {
        {window(local(2024, 5, 6, 23, 30), std::nullopt),
         std::string("Your next eating window starts at 11:30") + kNbsp + "pm."},
        {window(local(2024, 5, 7, 14), std::nullopt),
         "Your next eating window starts tomorrow at " + at + "."},
        {window(local(2024, 5, 7, 23), std::nullopt),  // more than 24 hours later
         std::string("Your next eating window starts tomorrow at 11:00") + kNbsp + "pm."},
        {window(local(2024, 5, 8, 14), std::nullopt),
         "Your next eating window starts on Wednesday at " + at + "."},
        {window(local(2024, 5, 13, 14), std::nullopt),
         "Your next eating window starts on Monday at " + at + "."},
        {window(local(2024, 5, 14, 14), std::nullopt),
         "Your next eating window starts on Tuesday at " + at + "."},
        {nullptr, "Time to fast!"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(presenter_.windowClosedSubtitle(*closed, c.next), c.expected);
    // A window without an end has no closing day to count from, so the plain text appears even
    // though the next window is known.
    EXPECT_EQ(presenter_.windowClosedSubtitle(*window(local(2024, 5, 6, 12), std::nullopt),
                                              cases[1].next),
              "Time to fast!");
}

// The hour-before-window text speaks of the fast that ends when the window opens.
TEST_F(PresenterTest, HourBeforeWindowStatesTheFastThatEndsAtTheWindow) {
    auto source = std::make_shared<FakeSource>();
    ScopedSource scoped(source);
    const Date start = local(2024, 5, 7, 12);
    const auto coming = window(start, local(2024, 5, 7, 18));
    // A decoy: from 18:00 to 16:00 the next day is 22 hours. If the presenter measured the fast
    // after the coming window, the text would say 22 and the case would fail.
    const auto next = window(local(2024, 5, 8, 16), local(2024, 5, 8, 20));  // a 22-hour fast after
    // Comparing with 16.5 is exact, as halves have an exact binary form. The other values passed
    // in are whole hours, so the cast loses nothing.
    auto fastOf = [](double hours) {
        return "Your eating window opens in an hour, after " +
               std::string(hours == 16.5 ? "16½" : std::to_string(static_cast<int>(hours))) +
               " hours of fasting. Keep going!";
    };
    const std::string plain = presenter_.hourBeforeWindowSubtitle();
    // Hours are rounded to the nearest half: 16 h 20 min becomes 16½ and 16 h 10 min becomes 16.
    // Seven days (168 hours) are still stated, but one second more gives the plain text, as do a
    // gap of zero and a negative one.
    const struct {
        std::optional<double> previousEndHoursBefore;  // none: no window before is known
        std::string expected;
    } cases[] = {
        {16.0, fastOf(16)},    {16.0 + 20.0 / 60, fastOf(16.5)}, {16.0 + 10.0 / 60, fastOf(16)},
        {168.0, fastOf(168)},  {168.0 + 1.0 / 3600, plain},      {0.0, plain},
        {-1.0, plain},  // the window before ends after this one starts
        {std::nullopt, plain},
    };
    for (const auto& c : cases) {
        // Drops the entry of the case before, which would otherwise answer for the case that has
        // no window before.
        source->before.clear();
        if (c.previousEndHoursBefore) {
            // A value of -1 puts the end an hour after the coming window's start, so the two
            // windows overlap.
            const Date end = start.addingTimeInterval(-*c.previousEndHoursBefore * 3600);
            source->before[start.timeIntervalSinceReferenceDate()] =
                window(end.addingTimeInterval(-3600), end);
        }
        EXPECT_EQ(presenter_.hourBeforeWindowSubtitle(*coming, next), c.expected);
    }
    source->before.clear();
    // Having no source at all is a different case from a source that knows no window, and both
    // must lead to the plain text.
    ScopedSource none(nullptr);
    EXPECT_EQ(presenter_.hourBeforeWindowSubtitle(*coming, next), plain);
}

TEST_F(PresenterTest, HourBeforeFastingStatesTheComingFast) {
    const auto w = window(local(2024, 5, 6, 12), local(2024, 5, 6, 20));
    const std::string plain = presenter_.hourBeforeFastingSubtitle();
    // The fast is measured from the close at 20:00 to the next start, so 12:20 the next day is 16
    // h 20 min and reads as 16½. Unlike the text before a window, exactly seven days already fall
    // back to the plain text here.
    const struct {
        std::shared_ptr<Window> next;
        std::string expected;
    } cases[] = {
        {window(local(2024, 5, 7, 12), std::nullopt),
         "Time for your last meal before 16 hours of fasting."},
        {window(local(2024, 5, 7, 12, 20), std::nullopt),
         "Time for your last meal before 16½ hours of fasting."},
        {window(local(2024, 5, 13, 20), std::nullopt), plain},  // exactly 7 days
        {window(local(2024, 5, 6, 20), std::nullopt), plain},   // no fast between
        {nullptr, plain},
    };
    for (const auto& c : cases)
        EXPECT_EQ(presenter_.hourBeforeFastingSubtitle(*w, c.next), c.expected);
    // With no end the fast has no beginning, so a known next window does not help.
    EXPECT_EQ(presenter_.hourBeforeFastingSubtitle(*window(local(2024, 5, 6, 12), std::nullopt),
                                                   cases[0].next),
              plain);
}

// Manual control gives times of day only; a window across midnight has its fast in between.
TEST_F(PresenterTest, ManualControlFastsComeFromTheTimesOfDay) {
    // The fast is what remains of 24 hours outside the window. A window from 20 to 2 lasts 6 hours
    // and leaves 18. Equal times, 9 and 9, count as a full day of fasting and not as none.
    const struct {
        int startHour, endHour;
        std::string window, fasting;
    } cases[] = {
        {12, 20, "Your eating window opens in an hour, after 16 hours of fasting. Keep going!",
         "Time for your last meal before 16 hours of fasting."},
        {20, 2, "Your eating window opens in an hour, after 18 hours of fasting. Keep going!",
         "Time for your last meal before 18 hours of fasting."},
        {9, 9, "Your eating window opens in an hour, after 24 hours of fasting. Keep going!",
         "Time for your last meal before 24 hours of fasting."},
    };
    for (const auto& c : cases) {
        // Only the time of day of the stored dates counts.
        const Date start = local(2023, 1, 9, c.startHour);
        // The end lies months before the start, and in summer time where the start is in winter
        // time. Subtracting the dates themselves would give a wrong length, so only the wall times
        // can lead to the expected hours.
        const Date end = local(2022, 7, 1, c.endHour);
        // Both texts state the same fast, one as it ends and one as it is about to begin.
        EXPECT_EQ(presenter_.hourBeforeWindowSubtitle(start, end), c.window);
        EXPECT_EQ(presenter_.hourBeforeFastingSubtitle(start, end), c.fasting);
    }
}

}  // namespace
}  // namespace ostrel
