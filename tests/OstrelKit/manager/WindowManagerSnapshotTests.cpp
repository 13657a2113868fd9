/*
 * Pins down how a manager snapshot is written to JSON, read back, and judged fit for
 * synchronisation without asking the user. The helpers vary the manager, the snapshot date and the
 * strategy, while the device stays fixed. The rule table treats a manager's creation date as its
 * identity, so two separately built managers with the same date count as one. The last test joins
 * storage and rules: storing drops the fraction of a second from that date, and the rules must
 * still recognise the manager.
 */
#include <gtest/gtest.h>

#include <string>

#include "../schedules/ScheduleTestSupport.h"
#include "OstrelKit/manager/WindowManagerSnapshot.h"
#include "OstrelKit/manager/WindowManagerTestSupport.h"
#include "platform/coding/CodingErrors.h"

namespace ostrel {
namespace {

using namespace manager_testing;
using schedule_testing::fromJSON;
using schedule_testing::toJSON;
using Strategy = WindowManagerSnapshot::ConflictResolutionStrategy;

const Device kPhone{DeviceType::iPhone, "Phone", "token"};

WindowManagerSnapshot snapshot(std::shared_ptr<WindowManager> manager, Date taken,
                               Strategy strategy = Strategy::askUser) {
    return {std::move(manager), taken, kPhone, strategy};
}

// The one past window keeps the manager from counting as empty. Without it the rule table would go
// wrong, since an empty receiver accepts even an older snapshot of another manager.
std::shared_ptr<WindowManager> withHistory(Date created) {
    auto manager = std::make_shared<WindowManager>(created);
    WindowManagerTestPeer::setPreviousWindows(*manager, {timed(utc(2024, 5, 30, 16), 8)});
    return manager;
}

class WindowManagerSnapshotTest : public WindowManagerTest {};

TEST_F(WindowManagerSnapshotTest, TheDefaultStrategyIsNotWritten) {
    const auto asked = snapshot(std::make_shared<WindowManager>(utc(2024, 6, 1)), utc(2024, 6, 2));
    const std::string json = toJSON(asked, true);
    // Comparing the whole text fixes the key order as well, and shows that a manager without
    // windows or schedule writes its creation date and nothing else.
    EXPECT_EQ(
        json,
        R"({"windowManager":{"dateCreated":"2024-06-01T00:00:00Z"},)"
        R"("dateCreated":"2024-06-02T00:00:00Z",)"
        R"("sourceDevice":{"type":"iPhone","name":"Phone","remoteNotificationToken":"token"}})");
    EXPECT_TRUE(fromJSON<WindowManagerSnapshot>(json, true) == asked);

    const auto forced = snapshot(withHistory(utc(2024, 6, 1)), utc(2024, 6, 2), Strategy::force);
    const std::string forcedJSON = toJSON(forced);
    // The comma and closing brace in the pattern require the strategy to be the last key of the
    // object.
    EXPECT_NE(forcedJSON.find(R"(,"conflictResolutionStrategy":"force"})"), std::string::npos);
    const auto back = fromJSON<WindowManagerSnapshot>(forcedJSON);
    EXPECT_EQ(back.conflictResolutionStrategy, Strategy::force);
    EXPECT_TRUE(back == forced);
    EXPECT_FALSE(back == asked);
}

TEST_F(WindowManagerSnapshotTest, DecodingErrors) {
    const std::string device =
        R"("sourceDevice":{"type":"Mac","name":"n","remoteNotificationToken":"t"})";
    // A null strategy falls back to askUser and an unknown key is ignored. This case also proves
    // that the device text and the numeric date decode, so the failures below come from their one
    // altered part.
    EXPECT_EQ(fromJSON<WindowManagerSnapshot>(R"({"windowManager":{},"dateCreated":0,)" + device +
                                              R"(,"conflictResolutionStrategy":null,"other":1})")
                  .conflictResolutionStrategy,
              Strategy::askUser);
    // In order: no manager, no date, no device, a strategy in the wrong case, and a number where
    // the current window belongs. The third element needs its explicit std::string because a
    // braced list in a range-for must hold a single type.
    for (const std::string& json :
         {R"({"dateCreated":0,)" + device + "}", R"({"windowManager":{},)" + device + "}",
          std::string(R"({"windowManager":{},"dateCreated":0})"),
          R"({"windowManager":{},"dateCreated":0,)" + device +
              R"(,"conflictResolutionStrategy":"Force"})",
          R"({"windowManager":{"currentWindow":1},"dateCreated":0,)" + device + "}"}) {
        SCOPED_TRACE(json);
        EXPECT_THROW(fromJSON<WindowManagerSnapshot>(json), platform::DecodingError);
    }
    EXPECT_EQ(Strategy::fromRawValue("askUser"), Strategy::askUser);
    EXPECT_EQ(Strategy::fromRawValue("force"), Strategy::force);
    EXPECT_EQ(Strategy::fromRawValue("ask"), std::nullopt);
}

TEST_F(WindowManagerSnapshotTest, AutomaticSynchronisationRules) {
    const Date created = utc(2024, 1, 1);
    const Date earlier = utc(2024, 6, 1);
    const Date later = utc(2024, 6, 2);
    struct Case {
        const char* name;
        WindowManagerSnapshot receiver;
        WindowManagerSnapshot other;
        bool automatic;
    };
    // The first row fails on both date and identity, so only the other side's force can make it
    // true. Without force, a receiver with history needs the same manager and a strictly later
    // date; equal dates are refused.
    const Case cases[] = {
        {"forced other", snapshot(withHistory(created), later),
         snapshot(withHistory(utc(2023, 1, 1)), earlier, Strategy::force), true},
        {"forced receiver does not count", snapshot(withHistory(created), earlier, Strategy::force),
         snapshot(withHistory(utc(2023, 1, 1)), later), false},
        {"newer, same manager", snapshot(withHistory(created), earlier),
         snapshot(withHistory(created), later), true},
        {"same moment, same manager", snapshot(withHistory(created), earlier),
         snapshot(withHistory(created), earlier), false},
        {"older, same manager", snapshot(withHistory(created), later),
         snapshot(withHistory(created), earlier), false},
        {"newer, other manager", snapshot(withHistory(created), earlier),
         snapshot(withHistory(utc(2023, 1, 1)), later), false},
        {"empty receiver, older other", snapshot(std::make_shared<WindowManager>(created), later),
         snapshot(withHistory(utc(2023, 1, 1)), earlier), true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(c.receiver.canBeSynchronizedAutomatically(c.other), c.automatic);
    }
}

// A manager created with fractions of a second is still the same manager after its stored
// form (whole seconds) comes back.
TEST_F(WindowManagerSnapshotTest, AManagerMatchesItsOwnStoredCopy) {
    const auto mine = withHistory(utc(2024, 1, 1).addingTimeInterval(0.75));
    const auto stored = WindowManager::from(mine->data());
    // Makes sure the fraction really was lost. With equal dates the checks below would pass
    // without testing anything.
    ASSERT_NE(stored->dateCreated(), mine->dateCreated());
    EXPECT_TRUE(snapshot(mine, utc(2024, 6, 1))
                    .canBeSynchronizedAutomatically(snapshot(stored, utc(2024, 6, 2))));
    // The match has to hold whichever side carries the fraction.
    EXPECT_TRUE(snapshot(stored, utc(2024, 6, 1))
                    .canBeSynchronizedAutomatically(snapshot(mine, utc(2024, 6, 2))));
    // This date is only 0.25 s after the original, nearer than the stored copy at 0.75 s, yet it
    // is another manager. Matching by closeness or by rounding to the nearest second would fail
    // here.
    const auto nextSecond = withHistory(utc(2024, 1, 1, 0, 0, 1));
    EXPECT_FALSE(snapshot(mine, utc(2024, 6, 1))
                     .canBeSynchronizedAutomatically(snapshot(nextSecond, utc(2024, 6, 2))));
}

}  // namespace
}  // namespace ostrel
