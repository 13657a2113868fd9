/*
 * Exercises the notification centre against real SQLite files in a temporary data folder, together
 * with its row encoding and the fire dates of calendar triggers. The centre answers through
 * completions on its own queue, so the helpers block on a promise until the answer arrives. Calls
 * without a completion are followed by a query, whose answer shows that the earlier work is done.
 * The prompt and the log sink belong to the whole process, so tests that replace them put the
 * former ones back. Damaged files and rows are made behind the centre's back to check that it
 * reports them and leaves the content alone.
 */
#include <gtest/gtest.h>
#include <sqlite3.h>

#include <fstream>
#include <future>
#include <iterator>
#include <string>

#include "platform/core/CivilDate.h"
#include "platform/core/SystemLog.h"
#include "platform/dispatch/DispatchQueue.h"
#include "platform/i18n/Calendar.h"
#include "platform/notifications/UNError.h"
#include "platform/notifications/UNUserNotificationCenter.h"
#include "platform/testing/ScopedEnvironment.h"

namespace platform {
namespace {

using Center = UNUserNotificationCenter;

// Counts seconds from the civil date directly, without the calendar or zone under test. For
// example, 2024-03-10 is day 19792, so 07:00 on it is 19792 * 86400 + 25200 = 1710054000.
Date utc(int y, int mo, int d, int h = 0, int mi = 0) {
    return Date::fromTimeIntervalSince1970(static_cast<double>(
        daysFromCivil(y, static_cast<unsigned>(mo), static_cast<unsigned>(d)) * 86400 + h * 3600 +
        mi * 60));
}

// Waits for one completion of the centre and hands back its value.
template <class T, class Call>
T await(Call call) {
    // The completion refers to this local promise, which is sound because get() holds the function
    // until the value is set. A completion that never runs would hang the test, and a second run
    // would throw from set_value.
    std::promise<T> promise;
    call([&promise](T value) { promise.set_value(std::move(value)); });
    return promise.get_future().get();
}

// Also serves as a barrier: the centre handles calls in order, so once this returns, the writes
// requested before it are finished.
UNAuthorizationStatus status(Center& center) {
    return await<UNNotificationSettings>([&](auto done) { center.getNotificationSettings(done); })
        .authorizationStatus;
}

// A null error means the request itself went through, even if it was not granted.
struct Answer {
    bool granted;
    Center::ErrorPointer error;
    bool onMainThread;
};

Answer request(Center& center, UNAuthorizationOptions options) {
    std::promise<Answer> promise;
    // The thread check has to happen inside the completion, since only there does it tell which
    // thread the centre answers on.
    center.requestAuthorization(options, [&](bool granted, Center::ErrorPointer error) {
        promise.set_value({granted, std::move(error), DispatchQueue::isMainThread()});
    });
    return promise.get_future().get();
}

// Binary mode keeps every byte for an exact before-and-after comparison. A file that cannot be
// opened gives an empty string.
std::string fileBytes(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
}

// Works through a connection of its own, past the centre. The failed ASSERT leaves only this
// function, which must return void for it, and the calling test goes on.
void sql(const std::filesystem::path& path, const std::string& statement) {
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(path.c_str(), &db), SQLITE_OK);
    char* message = nullptr;
    EXPECT_EQ(sqlite3_exec(db, statement.c_str(), nullptr, nullptr, &message), SQLITE_OK)
        << (message ? message : "");
    // SQLite allocates the message, so SQLite must free it; a null pointer is allowed here.
    sqlite3_free(message);
    sqlite3_close(db);
}

// Restores the process's prompt when the test ends.
struct ScopedPrompt {
    // The setter hands back the prompt it replaces, so installing the new one and saving the old
    // one is a single step.
    explicit ScopedPrompt(Center::AuthorizationPrompt prompt)
        : previous(Center::setAuthorizationPrompt(std::move(prompt))) {}
    ~ScopedPrompt() { Center::setAuthorizationPrompt(previous); }
    Center::AuthorizationPrompt previous;
};

// Both members are built anew for each test, so every test starts in New York time with its own
// empty data folder.
class CenterTest : public ::testing::Test {
  protected:
    testing::ScopedEnvironment env_{"America/New_York", "en_US"};
    testing::ScopedDataHome home_;
};

TEST_F(CenterTest, LivesInTheDataFolderAndFollowsIt) {
    auto center = Center::current();
    EXPECT_EQ(center->path(), home_.path() / "Notifications" / "notifications.sqlite");
    // While the data folder stays the same, the same centre is handed out.
    EXPECT_EQ(Center::current(), center);
    EXPECT_FALSE(center->problem());
    // A nested folder becomes the current one, so current() must now give another centre, while
    // the one already held keeps its path.
    testing::ScopedDataHome other;
    EXPECT_NE(Center::current()->path(), center->path());
}

TEST_F(CenterTest, AuthorisationAnswersOnTheCentresQueueAndPersists) {
    struct Case {
        const char* name;
        bool hasPrompt;
        std::optional<bool> promptSays;  // none: the prompt got no answer
        UNAuthorizationOptions options;
        bool granted;
        UNAuthorizationStatus stored;
        int promptCalls;
    };
    // Also the options expected at the prompt, and those of the second request in every case.
    const auto alertSound = UNAuthorizationOptions::alert | UNAuthorizationOptions::sound;
    // Without an answer, or without a prompt to ask, nothing is decided and the status stays
    // notDetermined. Provisional permission is granted without asking, which the prompt's "no" in
    // that row proves: it is never heard.
    const Case cases[] = {
        {"no prompt", false, false, alertSound, false, UNAuthorizationStatus::notDetermined, 0},
        {"user says yes", true, true, alertSound, true, UNAuthorizationStatus::authorized, 1},
        {"user says no", true, false, alertSound, false, UNAuthorizationStatus::denied, 1},
        {"no answer", true, std::nullopt, alertSound, false, UNAuthorizationStatus::notDetermined,
         1},
        {"provisional", true, false, alertSound | UNAuthorizationOptions::provisional, true,
         UNAuthorizationStatus::provisional, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // A new folder per case brings the status back to notDetermined; otherwise the answer
        // stored by one case would decide the next.
        testing::ScopedDataHome home;
        int calls = 0;
        UNAuthorizationOptions asked = UNAuthorizationOptions::none;
        // The prompt writes to calls and asked by reference. Being declared after them, it is
        // removed before they go out of scope.
        ScopedPrompt prompt(c.hasPrompt
                                ? Center::AuthorizationPrompt([&](UNAuthorizationOptions o) {
                                      ++calls;
                                      asked = o;
                                      return c.promptSays;
                                  })
                                : Center::AuthorizationPrompt());
        auto center = Center::current();
        Answer first = request(*center, c.options);
        EXPECT_EQ(first.granted, c.granted);
        EXPECT_FALSE(first.error);
        EXPECT_FALSE(first.onMainThread);
        EXPECT_EQ(status(*center), c.stored);
        EXPECT_EQ(calls, c.promptCalls);
        // If the prompt never ran, asked still holds its initial value and says nothing.
        if (c.promptCalls) {
            EXPECT_EQ(rawValue(asked), rawValue(alertSound));
        }
        // Asked again, a decided status answers without asking.
        Answer second = request(*center, alertSound);
        // An undecided status refuses again, both with no prompt and with one that gives no
        // answer.
        EXPECT_EQ(second.granted,
                  c.stored == UNAuthorizationStatus::notDetermined ? false : c.granted);
        // The bracket adds 1 only where a prompt exists and nothing was decided. "no answer" thus
        // reaches 1 + 1 = 2 calls, while "user says yes" stays at 1.
        EXPECT_EQ(calls, c.promptCalls +
                             (c.hasPrompt && c.stored == UNAuthorizationStatus::notDetermined));
        // The answer is in the file, as the system remembers it.
        if (c.stored != UNAuthorizationStatus::notDetermined) {
            // A separate store on the same path reads the file itself, not a status the centre
            // might hold in memory.
            NotificationStore reopened(center->path());
            std::string error;
            EXPECT_EQ(reopened.integer(NotificationStore::kAuthorizationStatusKey, &error),
                      static_cast<std::int64_t>(c.stored));
        }
    }
}

TEST_F(CenterTest, CategoriesAreReplacedAsAWholeAndKeepTheirOrder) {
    auto center = Center::current();
    // Two actions with different options make the later comparison cover the nested fields too.
    // The names are out of alphabetical order, so sorting by identifier would be noticed.
    UNNotificationCategory first{
        "b-first",
        {{"closeWindow", "Close Now", UNNotificationAction::kOptionNone},
         {"closeWindowAndEdit", "Close & Edit...", UNNotificationAction::kOptionForeground}},
        {},
        UNNotificationCategory::kOptionAllowInCarPlay};
    UNNotificationCategory second{"a-second", {}, {"intent"}, UNNotificationCategory::kOptionNone};
    UNNotificationCategory duplicate{"b-first", {}, {}, UNNotificationCategory::kOptionNone};
    // "old" has to be gone after the next call, since a set replaces the previous one and is not
    // merged into it.
    center->setNotificationCategories({{"old", {}, {}, 0}});
    center->setNotificationCategories({first, second, duplicate});
    auto stored = await<std::vector<UNNotificationCategory>>(
        [&](auto done) { center->getNotificationCategories(done); });
    // Three were passed, but "b-first" came twice. The first one is kept, with its actions, and
    // the later empty one is dropped.
    ASSERT_EQ(stored.size(), 2u);
    EXPECT_EQ(stored[0], first);
    EXPECT_EQ(stored[1], second);
}

TEST_F(CenterTest, PendingRequestsKeepTheirTriggersAndAreRemovedTogether) {
    auto center = Center::current();
    // 02:30 does not exist in Berlin on this day. The components must come back exactly as given,
    // not moved to a real time.
    DateComponents full;
    full.timeZone = TimeZone::named("Europe/Berlin");
    full.era = 1;
    full.year = 2024;
    full.month = 3;
    full.day = 31;
    full.hour = 2;
    full.minute = 30;
    full.second = 0;
    DateComponents daily;
    daily.hour = 8;
    daily.minute = 45;
    UNNotificationRequest once{"one",
                               {"Title", "Body", "eating-window-opened"},
                               UNCalendarNotificationTrigger::trigger(full, false)};
    UNNotificationRequest repeating{
        "two", {"T", "B", "water_tracker"}, UNCalendarNotificationTrigger::trigger(daily, true)};
    // Shares the identifier "one" with the first request and so takes its place, while only the
    // title differs.
    UNNotificationRequest replaced{"one",
                                   {"New title", "Body", "eating-window-opened"},
                                   UNCalendarNotificationTrigger::trigger(full, false)};
    for (const auto& r : {once, repeating, replaced}) {
        EXPECT_FALSE(await<Center::ErrorPointer>([&](auto done) { center->add(r, done); }));
    }
    // A request without a trigger is refused with an error from the notification domain and must
    // not show up among the pending ones.
    auto missing = await<Center::ErrorPointer>([&](auto done) {
        center->add(UNNotificationRequest{"x", {}, nullptr}, done);
    });
    ASSERT_TRUE(missing);
    EXPECT_EQ(missing->domain(), kUNErrorDomain);

    auto pending = await<std::vector<UNNotificationRequest>>(
        [&](auto done) { center->getPendingNotificationRequests(done); });
    // Four adds leave two: one replaced an earlier request and one was refused. The replacement
    // keeps the first place.
    ASSERT_EQ(pending.size(), 2u);
    EXPECT_EQ(pending[0].identifier, "one");
    EXPECT_EQ(pending[0].content, replaced.content);
    EXPECT_EQ(pending[0].trigger->dateComponents(), full);
    EXPECT_FALSE(pending[0].trigger->repeats());
    EXPECT_EQ(pending[1].trigger->dateComponents(), daily);
    EXPECT_TRUE(pending[1].trigger->repeats());

    // Has no completion of its own; the query that follows is answered after the removal.
    center->removeAllPendingNotificationRequests();
    EXPECT_TRUE(await<std::vector<UNNotificationRequest>>([&](auto done) {
                    center->getPendingNotificationRequests(done);
                }).empty());
}

TEST_F(CenterTest, RemoteRegistrationIsOnlyRecorded) {
    auto center = Center::current();
    EXPECT_FALSE(
        await<bool>([&](auto done) { center->getRegisteredForRemoteNotifications(done); }));
    // Registration gives no answer either, so the flag is read back through the getter.
    center->registerForRemoteNotifications();
    EXPECT_TRUE(await<bool>([&](auto done) { center->getRegisteredForRemoteNotifications(done); }));
}

// A file the centre did not write is outside input: it must say what is wrong and leave
// the bytes as they are.
TEST_F(CenterTest, AnUnusableDatabaseIsReportedAndNeverOverwritten) {
    std::vector<std::string> lines;
    // The sink may be called from the centre's queue while the test runs on its own thread, so the
    // lines need a lock.
    std::mutex linesMutex;
    auto previousSink = SystemLog::setSink([&](std::string_view line) {
        std::lock_guard lock(linesMutex);
        lines.emplace_back(line);
    });
    const auto path = home_.path() / "Notifications" / "notifications.sqlite";
    std::filesystem::create_directories(path.parent_path());
    struct Case {
        const char* name;
        std::function<void()> make;
        const char* reason;
    };
    // The first is not SQLite at all. The second is a valid database whose requests table has
    // other columns, so opening it succeeds and only its layout gives it away.
    const Case cases[] = {
        {"other bytes", [&] { std::ofstream(path, std::ios::binary) << std::string(4096, 'x'); },
         "not a database file"},
        {"someone else's database",
         [&] { sql(path, "CREATE TABLE requests (id INTEGER, payload BLOB)"); },
         "not a notification database"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::filesystem::remove(path);
        c.make();
        // Taken before the centre opens the file, so a change made merely by opening it would
        // count as well.
        const std::string before = fileBytes(path);
        // A new data folder and back, so the centre opens the file afresh.
        {
            testing::ScopedDataHome elsewhere;
            Center::current();
        }
        // This prompt would say yes, so a refusal below can come only from the store.
        ScopedPrompt prompt([](UNAuthorizationOptions) { return true; });
        auto center = Center::current();
        ASSERT_TRUE(center->problem());
        // The problem must name both the cause and the file, so that a user can find what to
        // repair.
        EXPECT_NE(center->problem()->find(c.reason), std::string::npos) << *center->problem();
        EXPECT_NE(center->problem()->find(path.string()), std::string::npos);

        Answer answer = request(*center, UNAuthorizationOptions::alert);
        EXPECT_FALSE(answer.granted);
        ASSERT_TRUE(answer.error);
        EXPECT_EQ(answer.error->code(), kUNErrorCodeStoreUnavailable);
        EXPECT_NE(answer.error->localizedDescription().find(c.reason), std::string::npos);
        // These three report nothing back. The add and the status query after them are answered
        // later, so their effect would already be in the file when the bytes are compared.
        center->setNotificationCategories({{"c", {}, {}, 0}});
        center->registerForRemoteNotifications();
        center->removeAllPendingNotificationRequests();
        auto added = await<Center::ErrorPointer>([&](auto done) {
            // Carries a trigger, so the error cannot be the one for a missing trigger.
            center->add({"r", {}, UNCalendarNotificationTrigger::trigger({}, false)}, done);
        });
        EXPECT_TRUE(added);
        // The status query has no error to return and falls back to notDetermined.
        EXPECT_EQ(status(*center), UNAuthorizationStatus::notDetermined);
        EXPECT_EQ(fileBytes(path), before);
    }
    // The sink refers to locals of this test and has to be gone before they are.
    SystemLog::setSink(previousSink);
    std::lock_guard lock(linesMutex);
    // Stops here when nothing was logged, since front() needs at least one line.
    ASSERT_FALSE(lines.empty());
    EXPECT_NE(lines.front().find("cannot use " + path.string()), std::string::npos)
        << lines.front();
}

TEST_F(CenterTest, BadRowsAreLeftOutAndLeftAlone) {
    // The bad rows below would otherwise fill the test output with log lines.
    auto previousSink = SystemLog::setSink([](std::string_view) {});
    auto center = Center::current();
    center->setNotificationCategories({{"good", {}, {}, 0}});
    EXPECT_FALSE(await<Center::ErrorPointer>([&](auto done) {
        center->add({"good", {"t", "b", "c"}, UNCalendarNotificationTrigger::trigger({}, false)},
                    done);
    }));
    // Wait for the writes above before touching the file behind the centre's back.
    status(*center);
    // The rows fail in different ways: one body is not JSON, one is well formed but names an
    // unknown time zone, and the category holds an array where an object belongs. The status 9
    // matches no known value.
    sql(center->path(),
        "INSERT INTO requests (identifier, body) VALUES ('bad', '{not json');"
        "INSERT INTO requests (identifier, body) VALUES ('zone', "
        "'{\"identifier\":\"zone\",\"title\":\"\",\"body\":\"\",\"categoryIdentifier\":\"\","
        "\"trigger\":{\"repeats\":false,\"dateComponents\":{\"timeZone\":\"Mars/Olympus\"}}}');"
        "INSERT INTO categories (position, identifier, body) VALUES (5, 'bad', '[]');"
        "INSERT INTO state (key, value) VALUES ('authorizationStatus', 9);");
    auto pending = await<std::vector<UNNotificationRequest>>(
        [&](auto done) { center->getPendingNotificationRequests(done); });
    // A bad row costs only itself: the good one is still delivered, and the query does not fail as
    // a whole.
    ASSERT_EQ(pending.size(), 1u);
    EXPECT_EQ(pending[0].identifier, "good");
    auto categories = await<std::vector<UNNotificationCategory>>(
        [&](auto done) { center->getNotificationCategories(done); });
    ASSERT_EQ(categories.size(), 1u);
    // A status that is not one of ours is an error, and no answer is written over it.
    ScopedPrompt prompt([](UNAuthorizationOptions) { return true; });
    Answer answer = request(*center, UNAuthorizationOptions::alert);
    EXPECT_FALSE(answer.granted);
    ASSERT_TRUE(answer.error);
    EXPECT_NE(answer.error->localizedDescription().find("authorisation status 9"),
              std::string::npos);
    std::string error;
    // Read through a store of its own, the file must still hold 9.
    EXPECT_EQ(NotificationStore(center->path())
                  .integer(NotificationStore::kAuthorizationStatusKey, &error),
              9);
    SystemLog::setSink(previousSink);
}

// Rows read back as written; a row that is not one of ours is an error naming what is wrong.
TEST(NotificationRowsTest, RowsRoundTripAndBadRowsAreErrors) {
    // Only zone, year and hour are set. The fields left out must come back as unset, not as zero,
    // or the comparison fails.
    DateComponents components;
    components.timeZone = TimeZone::named("Europe/Berlin");
    components.year = 2024;
    components.hour = 23;
    const UNNotificationRequest request{"id",
                                        {"Title ½", "Body", "hour-before-window"},
                                        UNCalendarNotificationTrigger::trigger(components, true)};
    // Encoding and decoding need no database, so a failure here lies in the row format alone.
    const auto back =
        NotificationStore::decodeRequestRow(NotificationStore::encodeRequestRow(request));
    EXPECT_EQ(back.identifier, "id");
    EXPECT_EQ(back.content, request.content);
    EXPECT_EQ(back.trigger->dateComponents(), components);
    EXPECT_TRUE(back.trigger->repeats());
    const UNNotificationCategory category{
        "c", {{"editWindow", "Edit", UNNotificationAction::kOptionForeground}}, {"i"}, 2};
    EXPECT_EQ(NotificationStore::decodeCategoryRow(NotificationStore::encodeCategoryRow(category)),
              category);

    // An unfinished object with valid text fields; each case adds a trigger and the closing brace,
    // so only the trigger can be at fault.
    const std::string good =
        R"({"identifier":"a","title":"t","body":"b","categoryIdentifier":"c","trigger":)";
    // The second string is a part of the message that must appear. 99999999999 does not fit in 32
    // bits, and -2147483649 is one below the smallest 32-bit integer, so both ends of the range
    // are checked. A 1 is not accepted as a flag, nor "9" as a number.
    const struct {
        std::string request, error;
    } requests[] = {
        {good + R"({"repeats":false,"dateComponents":{"hour":99999999999}}})", "out of range"},
        {good + R"({"repeats":false,"dateComponents":{"minute":-2147483649}}})", "out of range"},
        {good + R"({"repeats":false,"dateComponents":{"hour":"9"}}})", "not an integer"},
        {good + R"({"repeats":1,"dateComponents":{}}})", "not a flag"},
        {good + R"({"repeats":false}})", "dateComponents"},
        {R"({"identifier":"a"})", "title"},
        {"{not json", "parse"},
    };
    for (const auto& c : requests) {
        SCOPED_TRACE(c.request);
        try {
            NotificationStore::decodeRequestRow(c.request);
            // Reached only if decoding did not throw; a bad row that is accepted counts as a
            // failure.
            ADD_FAILURE() << "decoded";
        } catch (const std::exception& error) {
            EXPECT_NE(std::string(error.what()).find(c.error), std::string::npos) << error.what();
        }
    }
    // Every key is present here, so the negative options value is the only reason to refuse.
    EXPECT_THROW(NotificationStore::decodeCategoryRow(
                     R"({"identifier":"c","options":-1,"actions":[],"intentIdentifiers":[]})"),
                 std::exception);
    // A missing list of intents reads as empty, while a missing title above is an error.
    EXPECT_EQ(NotificationStore::decodeCategoryRow(R"({"identifier":"c","options":2,"actions":[]})")
                  .intentIdentifiers.size(),
              0u);
}

// Fire dates on the days the clocks change, checked against the calendar layer itself.
TEST(CalendarTriggerTest, FiresOnClockChangeDaysAsTheCalendarMatches) {
    // Daily cases leave y, mo and d at 0, and these are not passed on.
    struct Case {
        const char* zone;
        int y, mo, d, h, mi;
        bool full;  // year to second, once; else hour and minute, daily
        Date after;
        std::optional<Date> expected;
    };
    // In New York the gap ends at 03:00 daylight time, UTC-4, which is 07:00 UTC; in Berlin at
    // 03:00, UTC+2, which is 01:00 UTC. For repeated times the first pass is still on summer time,
    // so 01:30 in New York is 05:30 UTC and 02:30 in Berlin is 00:30 UTC.
    const Case cases[] = {
        // 02:30 does not exist on these days: the first moment after the gap.
        {"America/New_York", 2024, 3, 10, 2, 30, true, utc(2024, 3, 9), utc(2024, 3, 10, 7)},
        {"Europe/Berlin", 2024, 3, 31, 2, 30, true, utc(2024, 3, 30), utc(2024, 3, 31, 1)},
        // 01:30 New York and 02:30 Berlin happen twice: the first one.
        {"America/New_York", 2024, 11, 3, 1, 30, true, utc(2024, 11, 2), utc(2024, 11, 3, 5, 30)},
        {"Europe/Berlin", 2024, 10, 27, 2, 30, true, utc(2024, 10, 26), utc(2024, 10, 27, 0, 30)},
        // Daily at 02:30 from the evening before the change.
        {"America/New_York", 0, 0, 0, 2, 30, false, utc(2024, 3, 10, 3), utc(2024, 3, 10, 7)},
        {"Europe/Berlin", 0, 0, 0, 2, 30, false, utc(2024, 10, 26, 20), utc(2024, 10, 27, 0, 30)},
        // A full date already past never fires.
        {"Europe/Berlin", 2024, 3, 31, 2, 30, true, utc(2024, 4, 1), std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.zone) + " " + c.after.description());
        // The components have no zone of their own yet, so the trigger depends on this one.
        testing::ScopedEnvironment env(c.zone, "en_US");
        DateComponents components;
        if (c.full) {
            components.era = 1;
            components.year = c.y;
            components.month = c.mo;
            components.day = c.d;
            components.second = 0;
        }
        components.hour = c.h;
        components.minute = c.mi;
        // Full dates fire once, hour and minute alone repeat daily.
        auto trigger = UNCalendarNotificationTrigger::trigger(components, !c.full);
        std::optional<Date> fire = trigger->nextTriggerDate(c.after);
        // The trigger must follow exactly these calendar policies: the next valid time for a gap,
        // the first pass for a repeated time. The fixed UTC values below keep both from being
        // wrong together.
        EXPECT_EQ(fire, Calendar::current().nextDate(c.after, components,
                                                     Calendar::MatchingPolicy::nextTime,
                                                     Calendar::RepeatedTimePolicy::first,
                                                     Calendar::SearchDirection::forward));
        // Must hold before the dates are dereferenced, and also confirms that the past date yields
        // none.
        ASSERT_EQ(fire.has_value(), c.expected.has_value());
        if (fire) {
            EXPECT_EQ(fire->description(), c.expected->description());
        }
        // The components' own zone wins over the user's.
        components.timeZone = TimeZone::named(c.zone);
        // The user's zone is now Tokyo, yet the result must equal the earlier one. Without the
        // zone set above, 02:30 would be taken as Tokyo time.
        testing::ScopedEnvironment tokyo("Asia/Tokyo", "en_US");
        EXPECT_EQ(
            UNCalendarNotificationTrigger::trigger(components, !c.full)->nextTriggerDate(c.after),
            fire);
    }
}

}  // namespace
}  // namespace platform
