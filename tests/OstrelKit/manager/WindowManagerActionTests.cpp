/*
 * Checks how a WindowManager::Action turns into link text and back, along with its titles, flags
 * and errors. Links go through Action::fromRawValue, and describe() flattens the result so that
 * tables can compare one string, rejected links included. Where a link leaves out the type or
 * gives an unusable length, the answer comes from the stored settings, so the fixture fixes those
 * first and single tests change them. The later tests cover the opposite direction, rawValue(),
 * and check that both agree.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <limits>
#include <optional>
#include <string>
#include <unordered_set>

#include "OstrelKit/manager/WindowManager.h"
#include "OstrelKit/manager/WindowManagerAction.h"
#include "OstrelKit/settings/SettingsFixture.h"
#include "platform/core/DataFolder.h"
#include "platform/i18n/Bundle.h"
#include "platform/testing/ScopedEnvironment.h"

namespace ostrel {
namespace {

using Action = WindowManager::Action;
using Kind = Action::Kind;

// A stored length of 8 hours and a timed basic window unless a test says otherwise.
class WindowManagerActionTest : public testing::SettingsTest {
  protected:
    // 8.0 differs from the 5.0 used when no valid length is stored, so an expected text shows
    // which of the two was taken.
    WindowManagerActionTest() { Setting::basicWindowLength().update(8.0); }

    // Fixes the language, because titles and error descriptions are compared as English text.
    platform::testing::ScopedEnvironment env_{"America/New_York", "en_US"};
};

// The action as "kind" or "kind(type)", so a table compares one text.
std::string describe(const std::optional<Action>& action) {
    // Lets a refused link appear in the same table as the accepted ones.
    if (!action) return "none";
    switch (action->kind()) {
        case Kind::openEatingWindow:
            // An open action carries a window type, so it can be dereferenced here; the other
            // kinds are described without one.
            return "open(" + action->windowType()->caseDescription() + ")";
        case Kind::closeEatingWindow:
            return "close";
        case Kind::closeEatingWindowAndEdit:
            return "closeAndEdit";
        case Kind::discardEatingWindow:
            return "discard";
        case Kind::editEatingWindow:
            return "edit";
    }
    // Reached only by a value outside the cases above. With no default label, compilers can warn
    // when a new kind is not handled.
    return "?";
}

// The host is percent-decoded and matched by exact case first, and a failure there gives no action
// at all. For an open action the type comes next, and the duration counts only when the link
// itself says "timed": "openWindow?duration=3" gives the stored 8.0, not 3. A bad type or duration
// falls back to the settings instead of rejecting the link.
TEST_F(WindowManagerActionTest, DeepLinkTable) {
    struct Case {
        const char* rawValue;
        const char* expected;
    };
    // An item without "=" has no value and is skipped, while "type=" has an empty value and is
    // taken, so "type=&type=flexible" ends at the default. Once an item is picked, later ones of
    // that name are not tried: "duration=x&duration=3" gives 8.0. A length outside the range is
    // replaced, not clamped, so 20.5 becomes 8.0 and not 20. Broken escapes are stricter: "%zz" in
    // the query or a byte that is not UTF-8 in the host refuses the whole link.
    const Case cases[] = {
        // Raw-value paths and their case-name aliases.
        {"closeWindow", "close"},
        {"closeEatingWindow", "close"},
        {"closeWindowAndEdit", "closeAndEdit"},
        {"closeEatingWindowAndEdit", "closeAndEdit"},
        {"discardWindow", "discard"},
        {"discardEatingWindow", "discard"},
        {"editWindow", "edit"},
        {"editEatingWindow", "edit"},
        {"openWindow?type=flexible", "open(flexible)"},
        {"openEatingWindow?type=flexible", "open(flexible)"},
        {"openWindow?type=timed&duration=16.5", "open(timed(hours: 16.5))"},
        {"openEatingWindow?type=timed&duration=16.5", "open(timed(hours: 16.5))"},
        // Durations: only 0 < hours <= 20, written as a plain number, open a length of their own.
        {"openWindow?type=timed&duration=20", "open(timed(hours: 20.0))"},
        {"openWindow?type=timed&duration=0.5", "open(timed(hours: 0.5))"},
        {"openWindow?type=timed&duration=1e1", "open(timed(hours: 10.0))"},
        {"openWindow?type=timed&duration=0", "open(timed(hours: 8.0))"},
        {"openWindow?type=timed&duration=-5", "open(timed(hours: 8.0))"},
        {"openWindow?type=timed&duration=20.5", "open(timed(hours: 8.0))"},
        {"openWindow?type=timed&duration=1e3", "open(timed(hours: 8.0))"},
        {"openWindow?type=timed&duration=1e400", "open(timed(hours: 8.0))"},
        {"openWindow?type=timed&duration=%205", "open(timed(hours: 8.0))"},
        {"openWindow?type=timed&duration=5%20", "open(timed(hours: 8.0))"},
        {"openWindow?type=timed&duration=+5", "open(timed(hours: 8.0))"},
        {"openWindow?type=timed&duration=nan", "open(timed(hours: 8.0))"},
        {"openWindow?type=timed&duration=NaN", "open(timed(hours: 8.0))"},
        {"openWindow?type=timed&duration=inf", "open(timed(hours: 8.0))"},
        {"openWindow?type=timed&duration=0x10", "open(timed(hours: 8.0))"},
        {"openWindow?type=timed&duration=5,5", "open(timed(hours: 8.0))"},
        {"openWindow?type=timed&duration=5h", "open(timed(hours: 8.0))"},
        {"openWindow?type=timed&duration=", "open(timed(hours: 8.0))"},
        {"openWindow?type=timed&duration", "open(timed(hours: 8.0))"},
        {"openWindow?type=timed", "open(timed(hours: 8.0))"},
        // The first "duration" with a value counts, even when it does not parse.
        {"openWindow?type=timed&duration&duration=3", "open(timed(hours: 3.0))"},
        {"openWindow?type=timed&duration=x&duration=3", "open(timed(hours: 8.0))"},
        // The type: the first item named "type" that has a value; anything else is the default.
        {"openWindow", "open(timed(hours: 8.0))"},
        {"openWindow?", "open(timed(hours: 8.0))"},
        {"openWindow?type=weekly", "open(timed(hours: 8.0))"},
        {"openWindow?type=Flexible", "open(timed(hours: 8.0))"},
        {"openWindow?type&type=flexible", "open(flexible)"},
        {"openWindow?type=&type=flexible", "open(timed(hours: 8.0))"},
        {"openWindow?type=timed&type=flexible&duration=3", "open(timed(hours: 3.0))"},
        {"openWindow?duration=3", "open(timed(hours: 8.0))"},
        // Percent-encoded host, names and values.
        {"close%57indow", "close"},
        {"openWindow?typ%65=fl%65xible", "open(flexible)"},
        {"openWindow?type=timed&duration=1%2E5", "open(timed(hours: 1.5))"},
        {"openWindow?type=timed&duration=%31%32", "open(timed(hours: 12.0))"},
        // Path, query and fragment of the other actions are ignored.
        {"closeWindow/extra?type=flexible#now", "close"},
        {"editWindow?", "edit"},
        // Hosts are compared exactly.
        {"CloseWindow", "none"},
        {"CloseEatingWindow", "none"},
        {"CLOSEWINDOW", "none"},
        {"OpenWindow?type=flexible", "none"},
        {"closewindow", "none"},
        {"closeWindowX", "none"},
        {"close", "none"},
        {"openWindowAndEdit", "none"},
        // Not a link of ours.
        {"", "none"},
        {"ostrel://closeWindow", "none"},
        {"/closeWindow", "none"},
        {"close Window", "none"},
        {"closeWindow?%zz", "none"},
        {"close%ffWindow", "none"},
    };
    for (const auto& c : cases) {
        // The raw value is printed on failure, since many rows share the same expected text.
        EXPECT_EQ(describe(Action::fromRawValue(c.rawValue)), c.expected) << c.rawValue;
    }
}

// Without a usable type the basic window setting decides; with "timed" only its length does.
TEST_F(WindowManagerActionTest, DefaultsComeFromTheSettings) {
    // The stored type is now flexible while the stored length stays at 8.0, which lets the lines
    // below show which of the two settings was consulted.
    Setting::basicWindowScheduleType().update(BasicWindowScheduleType::flexible);
    EXPECT_EQ(describe(Action::fromRawValue("openWindow")), "open(flexible)");
    EXPECT_EQ(describe(Action::fromRawValue("openWindow?type=weekly")), "open(flexible)");
    // The link's own "timed" wins over the flexible setting, and only the missing length is read
    // from the store.
    EXPECT_EQ(describe(Action::fromRawValue("openWindow?type=timed")), "open(timed(hours: 8.0))");
    // 30 is above the limit of 20, so the stored 8.0 is used as if no duration had been given.
    EXPECT_EQ(describe(Action::fromRawValue("openWindow?type=timed&duration=30")),
              "open(timed(hours: 8.0))");

    // Removes the value set by the fixture, so that the length used without any stored one, 5.0,
    // becomes visible.
    store().removeObject(Setting::basicWindowLength().key());
    Setting::basicWindowScheduleType().update(BasicWindowScheduleType::timed);
    EXPECT_EQ(describe(Action::fromRawValue("openWindow")), "open(timed(hours: 5.0))");
    EXPECT_EQ(describe(Action::fromRawValue("openWindow?type=timed")), "open(timed(hours: 5.0))");
}

// A stored length no window may have is never used as the length of a window to open.
TEST_F(WindowManagerActionTest, StoredLengthIsValidated) {
    // The stored length must obey the same range as a link's, above 0 and up to 20. 20.5 lies just
    // past the upper end, and infinity checks that a value which is not finite is caught too.
    for (const double stored : {30.0, 20.5, -1.0, std::numeric_limits<double>::infinity()}) {
        Setting::basicWindowLength().update(stored);
        // Three ways to reach the stored length: no type at all, "timed" without a duration, and a
        // duration that is refused.
        for (const char* rawValue :
             {"openWindow", "openWindow?type=timed", "openWindow?type=timed&duration=0"}) {
            EXPECT_EQ(describe(Action::fromRawValue(rawValue)), "open(timed(hours: 5.0))")
                << stored << " " << rawValue;
        }
    }
    // A string is not converted to a number here, although "12" would be a length in range.
    put(platform::PropertyListValue(std::string("12")), Setting::basicWindowLength().key());
    EXPECT_EQ(describe(Action::fromRawValue("openWindow")), "open(timed(hours: 5.0))");
}

TEST_F(WindowManagerActionTest, RawValues) {
    EXPECT_EQ(Action::openEatingWindow(WindowType::flexible()).rawValue(),
              "openWindow?type=flexible");
    // A whole number of hours is written with ".0", so the text for 5 is "5.0".
    EXPECT_EQ(Action::openEatingWindow(WindowType::timed(5)).rawValue(),
              "openWindow?type=timed&duration=5.0");
    EXPECT_EQ(Action::openEatingWindow(WindowType::timed(16.5)).rawValue(),
              "openWindow?type=timed&duration=16.5");
    // Sixteen digits are needed here for the text to read back as the same double.
    EXPECT_EQ(Action::openEatingWindow(WindowType::timed(1.0 / 3)).rawValue(),
              "openWindow?type=timed&duration=0.3333333333333333");
    // Very small lengths come out in exponent form, so the parser has to accept that notation as
    // well.
    EXPECT_EQ(Action::openEatingWindow(WindowType::timed(0.00001)).rawValue(),
              "openWindow?type=timed&duration=1e-05");
    EXPECT_EQ(Action::closeEatingWindow().rawValue(), "closeWindow");
    EXPECT_EQ(Action::closeEatingWindowAndEdit().rawValue(), "closeWindowAndEdit");
    EXPECT_EQ(Action::discardEatingWindow().rawValue(), "discardWindow");
    EXPECT_EQ(Action::editEatingWindow().rawValue(), "editWindow");
}

TEST_F(WindowManagerActionTest, RawValuesRoundTrip) {
    // 19.999999999999996 is the double just below 20. Written with fewer digits it would round to
    // 20 and come back as a different length.
    const Action actions[] = {
        Action::openEatingWindow(WindowType::flexible()),
        Action::openEatingWindow(WindowType::timed(5)),
        Action::openEatingWindow(WindowType::timed(16.5)),
        Action::openEatingWindow(WindowType::timed(20)),
        Action::openEatingWindow(WindowType::timed(1.0 / 3)),
        Action::openEatingWindow(WindowType::timed(0.00001)),
        Action::openEatingWindow(WindowType::timed(19.999999999999996)),
        Action::closeEatingWindow(),
        Action::closeEatingWindowAndEdit(),
        Action::discardEatingWindow(),
        Action::editEatingWindow(),
    };
    // Settings the round trip must not need.
    Setting::basicWindowScheduleType().update(BasicWindowScheduleType::flexible);
    // No timed action in the list is 3 hours long, so a length taken from the settings by mistake
    // would show as a mismatch.
    Setting::basicWindowLength().update(3.0);
    for (const auto& action : actions) {
        const auto parsed = Action::fromRawValue(action.rawValue());
        // Stops the test before the empty optional would be dereferenced below.
        ASSERT_TRUE(parsed) << action.rawValue();
        EXPECT_EQ(*parsed, action) << action.rawValue();
        // Compared in addition to the action itself, so that a type changed on the way is reported
        // on its own.
        EXPECT_EQ(parsed->windowType(), action.windowType()) << action.rawValue();
        // The activity's type is the raw value, so the text must stay stable for whatever receives
        // the activity.
        EXPECT_EQ(parsed->userActivity()->activityType(), action.rawValue());
    }
    // A length no link may open comes back as the stored one.
    const auto tooLong =
        Action::fromRawValue(Action::openEatingWindow(WindowType::timed(25)).rawValue());
    // Writing a raw value does not check the range but reading does: 25 is written out, refused as
    // above 20, and replaced by the stored 3.0. Such an action therefore does not survive the
    // round trip.
    EXPECT_EQ(describe(tooLong), "open(timed(hours: 3.0))");
}

TEST_F(WindowManagerActionTest, EqualityIsByRawValue) {
    // Both lengths are the same double and give the same text, "16.0".
    EXPECT_EQ(Action::openEatingWindow(WindowType::timed(16)),
              Action::openEatingWindow(WindowType::timed(16.0)));
    EXPECT_NE(Action::openEatingWindow(WindowType::timed(16)),
              Action::openEatingWindow(WindowType::timed(16.5)));
    EXPECT_NE(Action::openEatingWindow(WindowType::timed(16)),
              Action::openEatingWindow(WindowType::flexible()));
    EXPECT_NE(Action::closeEatingWindow(), Action::closeEatingWindowAndEdit());
    // A fresh activity on every read.
    const auto action = Action::editEatingWindow();
    // Two reads give two different objects, so a caller that needs to keep one activity must hold
    // on to the result.
    EXPECT_NE(action.userActivity(), action.userActivity());
}

TEST_F(WindowManagerActionTest, TitlesAndFlags) {
    struct Case {
        Action action;
        const char* title;
        bool destructive;
        bool foreground;
    };
    // The two actions that lead to the editor are the ones that need the foreground, and their
    // titles end with "...". Discarding is the single destructive action. The title for opening
    // does not mention the window's length.
    const Case cases[] = {
        {Action::openEatingWindow(WindowType::timed(8)), "Open Window", false, false},
        {Action::closeEatingWindow(), "Close Now", false, false},
        {Action::closeEatingWindowAndEdit(), "Close & Edit...", false, true},
        {Action::discardEatingWindow(), "Cancel Window", true, false},
        {Action::editEatingWindow(), "Edit...", false, true},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(c.action.title(), c.title) << c.action.rawValue();
        EXPECT_EQ(c.action.isDestructive(), c.destructive) << c.action.rawValue();
        EXPECT_EQ(c.action.opensInForeground(), c.foreground) << c.action.rawValue();
    }
}

// The "..." is added after the lookup, so a translation never carries or loses it.
TEST_F(WindowManagerActionTest, EditorTitlesEndWithEllipsisAfterTheLookup) {
    // Declared before the French environment, which is therefore destroyed first, while this
    // folder still exists.
    platform::testing::ScopedDataHome resources;
    std::filesystem::create_directories(resources.path() / "fr.lproj");
    // The stream is a temporary that closes at the end of this statement, so the table is complete
    // on disk before a title is looked up. Its keys have no "...", and "Cancel Window" is left out
    // for the last check.
    std::ofstream(resources.path() / "fr.lproj" / "Localizable.strings")
        << "\"Edit\" = \"Modifier\";\n\"Close & Edit\" = \"Fermer et modifier\";\n"
        << "\"Close Now\" = \"Fermer\";\n";
    platform::testing::ScopedEnvironment french("Europe/Paris", "fr_FR");
    // Points the lookup at the folder made above; it has to be set before the first title is read.
    french.set(platform::appNames().resourcesVariable, resources.path().string());
    // "Edit" is looked up, gives "Modifier", and then receives the suffix. A lookup of "Edit..."
    // would find no entry in this table.
    EXPECT_EQ(Action::editEatingWindow().title(), "Modifier...");
    EXPECT_EQ(Action::closeEatingWindowAndEdit().title(), "Fermer et modifier...");
    EXPECT_EQ(Action::closeEatingWindow().title(), "Fermer");
    // No translation: the key itself, still with the suffix where it belongs.
    EXPECT_EQ(Action::discardEatingWindow().title(), "Cancel Window");
}

TEST_F(WindowManagerActionTest, ErrorDescriptions) {
    using Error = Action::Error;
    EXPECT_EQ(Error(Error::windowNotOpen).errorDescription(),
              "Your eating window is not currently open.");
    EXPECT_EQ(Error(Error::windowAlreadyOpen).errorDescription(),
              "Your eating window is already open.");
    // The 20 hours in this message are the same limit that the links and the stored length obey,
    // so the text and the limit must change together.
    EXPECT_EQ(
        Error(Error::cannotReopenWindow).errorDescription(),
        "Your eating window cannot be reopened. Eating windows can only be up to 20 hours long.");
    EXPECT_EQ(Error(Error::noRecentWindow).errorDescription(),
              "Could not find your recent eating window. It may have been deleted.");
    // The textual form is the enumerator's name, so renaming an enumerator would have to account
    // for this text.
    EXPECT_EQ(Error(Error::noRecentWindow).textualForm(), "noRecentWindow");
    // Three insertions with one duplicate leave two elements, which requires the hash and the
    // comparison of Error to agree.
    const std::unordered_set<Error> errors{Error::windowNotOpen, Error::windowNotOpen,
                                           Error::noRecentWindow};
    EXPECT_EQ(errors.size(), 2u);
    // The right side is a bare enumerator, so comparison must also work without wrapping it in an
    // Error.
    EXPECT_EQ(Error(Error::windowNotOpen), Error::windowNotOpen);
    EXPECT_NE(Error(Error::windowNotOpen), Error(Error::windowAlreadyOpen));
}

}  // namespace
}  // namespace ostrel
