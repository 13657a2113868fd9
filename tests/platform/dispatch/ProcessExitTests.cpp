// Work on queues may still be running when the process exits: what it reads of the
// platform's process-wide objects (caches, hooks, shared instances) outlives the static
// destructors. The sanitizer builds report any read of a destroyed object, and the process
// then exits with another code.
#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "platform/archive/NSKeyedUnarchiver.h"
#include "platform/coding/JSONDecoder.h"
#include "platform/core/Clock.h"
#include "platform/core/RandomSource.h"
#include "platform/core/SystemLog.h"
#include "platform/defaults/UserDefaults.h"
#include "platform/dispatch/DispatchQueue.h"
#include "platform/files/NotificationCenter.h"
#include "platform/files/UbiquityStore.h"
#include "platform/health/HKHealthStore.h"
#include "platform/i18n/Bundle.h"
#include "platform/i18n/Calendar.h"
#include "platform/i18n/DateFormatter.h"
#include "platform/i18n/NumberFormatter.h"
#include "platform/i18n/PluralRules.h"
#include "platform/i18n/StringFormat.h"
#include "platform/i18n/TimeZone.h"
#include "platform/notifications/UNUserNotificationCenter.h"
#include "platform/testing/QueuesAtExit.h"
#include "platform/testing/ScopedEnvironment.h"
#include "platform/ui/ImageStore.h"
#include "platform/uikit/UIColor.h"

namespace platform {
namespace {

using Reader = platform::testing::QueueReader;

// Each entry pairs a name with a call that reaches platform state and returns true when it got the
// expected kind of answer. Code that adds another process-wide object should add a reader here, or
// its behaviour at exit goes untested by this list.
const std::vector<Reader>& readers() {
    // Allocated once and never deleted. A plain static vector would be destroyed during exit,
    // while queues may still be calling the functions it holds.
    static const auto& all = *new std::vector<Reader>{
        {"calendar",
         [] {
             // Only the presence of the year is checked: the point is that the lookup still works,
             // not which year it finds.
             return Calendar::current()
                 .dateComponents({Calendar::Component::year}, Date(1e8))
                 .year.has_value();
         }},
        {"named zone", [] { return TimeZone::named("Europe/Paris").has_value(); }},
        {"zone GMT", [] { return TimeZone::gmt().identifier() == "GMT"; }},
        {"styled date",
         [] {
             return !DateFormatter::localizedString(Date(0), DateFormatter::Style::medium,
                                                    DateFormatter::Style::short_)
                         .empty();
         }},
        {"formatted date",
         [] {
             // Each call builds its own formatter, so concurrent readers share no formatter
             // object. The text is parsed back, but the pattern has no seconds, so the result is
             // tested for presence and not for equality with the date.
             DateFormatter formatter;
             formatter.setDateFormat("yyyy-MM-dd HH:mm");
             return formatter.date(formatter.string(Date(1e8))).has_value();
         }},
        {"number",
         [] {
             NumberFormatter formatter;
             formatter.numberStyle = NumberFormatter::Style::decimal;
             return formatter.string(1234.5).has_value();
         }},
        {"plural rules", [] { return PluralRules::forLocale("ru") != nullptr; }},
        {"string format", [] { return !String::format("%.1f", Locale::current(), {2.5}).empty(); }},
        {"bundle text", [] { return !Bundle::main().localizedString("Close Now").empty(); }},
        {"named colour", [] { return UIColor::named("eatingColor").has_value(); }},
        {"bundle image", [] { return ui::loadBundleImage("leaf2").has_value(); }},
        {"clock", [] { return Clock::now() > Date(0); }},
        {"random", [] { return RandomSource::uniform(1, 6) >= 1; }},
        {"system log",
         [] {
             // There is no result to inspect; getting past the call is the whole check, and true
             // reports that.
             SystemLog::write("still working");
             return true;
         }},
        {"standard defaults",
         [] { return UserDefaults::standard()->object("absent") == std::nullopt; }},
        {"suite", [] { return UserDefaults::suite("group.exit")->isUsable(); }},
        {"notification centre", [] { return UNUserNotificationCenter::current() != nullptr; }},
        {"notification prompt",
         [] {
             // This one writes the process-wide hook instead of reading it, passing an empty
             // prompt.
             UNUserNotificationCenter::setAuthorizationPrompt({});
             return true;
         }},
        {"health prompt",
         [] {
             // Replaces the prompt first, then lets the availability answer decide the result.
             HKHealthStore::setAuthorizationPrompt({});
             return HKHealthStore::isHealthDataAvailable();
         }},
        {"file notifications",
         [] {
             NotificationCenter::defaultCenter().post("exit");
             return true;
         }},
        {"ubiquity store",
         [] {
             (void)UbiquityStore::current();
             // The result is dropped on purpose, so having no current store does not count as a
             // failure.
             return true;
         }},
        {"archived class names",
         [] { return !NSKeyedUnarchiver::classForClassName("Unregistered").has_value(); }},
        {"JSON",
         [] {
             // Compares the whole decoded list, so a partial or empty result would count as a
             // failure.
             return JSONDecoder().decode<std::vector<std::int64_t>>(Data::fromString("[1,2]")) ==
                    std::vector<std::int64_t>{1, 2};
         }},
    };
    return all;
}

TEST(ProcessExitTest, QueuesStillReadingWhileTheProcessExitsReadLiveObjects) {
    // In this style the child runs the test from its beginning, so the scoped objects below are
    // set up there as well, before the readers start.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    testing::ScopedEnvironment environment("America/New_York", "en_US");
    testing::ScopedDataHome home;
    // The child has to leave with code 0. A crash, or the other exit code of a sanitizer report,
    // fails the test.
    EXPECT_EXIT(platform::testing::exitWhileQueuesRead(readers()), ::testing::ExitedWithCode(0),
                "");
}

// Without TZ the zone is the system's, asked for on every call.
TEST(ProcessExitTest, QueuesAskingForTheSystemZoneWhileTheProcessExitsGetOne) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    testing::ScopedEnvironment environment("America/New_York", "en_US");
    // Has to follow the constructor above, which sets a zone; passing no value removes the
    // variable again.
    environment.set("TZ", std::nullopt);
    // Never deleted, for the same reason as the list in readers().
    static const auto& systemZone = *new std::vector<Reader>{
        {"system zone", [] { return !TimeZone::current().identifier().empty(); }},
        {"system calendar",
         [] {
             // Turning an instant into a day depends on the zone, so this reaches the zone by way
             // of the calendar, where the entry above asks for it directly.
             return Calendar::current()
                 .dateComponents({Calendar::Component::day}, Date(0))
                 .day.has_value();
         }},
    };
    EXPECT_EXIT(platform::testing::exitWhileQueuesRead(systemZone), ::testing::ExitedWithCode(0),
                "");
}

}  // namespace
}  // namespace platform
