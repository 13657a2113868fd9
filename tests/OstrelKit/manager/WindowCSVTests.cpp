/*
 * Checks window history as CSV in both directions: rows go out through
 * WindowManager::generateTextRepresentation and come back through importData on a manager. The
 * import tests look at the windows returned, at the manager's history and at the events collected
 * in log_. Those events pile up during set-up, so a test clears them before the step it wants to
 * observe. The filter for image names is tested directly and again through an import, and a round
 * trip over 1,100 days ties both directions together.
 */
#include <gtest/gtest.h>

#include "OstrelKit/foundation/DateHelpers.h"
#include "OstrelKit/manager/WindowCSV.h"
#include "OstrelKit/manager/WindowManagerTestSupport.h"

namespace ostrel {
namespace {

using namespace manager_testing;
using ::testing::ElementsAre;
using ::testing::IsEmpty;

constexpr const char* kHeader = "Day,Start Time,End Time,Note Text";
// The image column comes last, so a row written under the shorter header has the same first four
// fields.
constexpr const char* kHeaderWithImages = "Day,Start Time,End Time,Note Text,Note Image ID";

class WindowCSVTest : public WindowManagerTest {
  protected:
    // Keeps the "update " entries in the order they were logged, so other events do not disturb a
    // comparison.
    std::vector<std::string> updates() const {
        std::vector<std::string> result;
        for (const auto& event : log_.events)
            if (event.starts_with("update ")) result.push_back(event);
        return result;
    }
};

TEST_F(WindowCSVTest, ExportRows) {
    const auto evening = window(local(2024, 3, 5, 17), local(2024, 3, 5, 22, 30));
    evening->setNoteText("n/a");
    EXPECT_EQ(WindowManager::generateTextRepresentation({evening}, false),
              std::string(kHeader) + "\nMarch 5 2024,5:00\u00A0pm,10:30\u00A0pm,n/a");

    // A window without an end is exported with its start time in both columns, here 9:05 am twice.
    const auto open = window(local(2024, 3, 6, 9, 5), std::nullopt);
    // The comma and the quotes force this field into quotes, and each inner quote is doubled.
    open->setNoteText("Eggs, toast and \"coffee\"");
    open->setNoteImageName("breakfast.jpg");
    EXPECT_EQ(WindowManager::generateTextRepresentation({evening, open}, true),
              std::string(kHeaderWithImages) +
                  "\nMarch 5 2024,5:00\u00A0pm,10:30\u00A0pm,n/a,n/a"
                  "\nMarch 6 2024,9:05\u00A0am,9:05\u00A0am,\"Eggs, toast and \"\"coffee\"\"\","
                  "breakfast.jpg");

    // An empty history still gives the header, with no line break after it.
    EXPECT_EQ(WindowManager::generateTextRepresentation({}, true), kHeaderWithImages);
}

// The header follows the user's language; the rows stay in en-US formats.
TEST_F(WindowCSVTest, ExportInAnotherLanguage) {
    platform::testing::ScopedEnvironment german{"Europe/Berlin", "de_DE"};
    const auto text = WindowManager::generateTextRepresentation(
        {window(local(2024, 3, 5, 17), local(2024, 3, 5, 18))}, false);
    // Comparing from the first line break on leaves the translated header out of the check.
    EXPECT_EQ(text.substr(text.find('\n')), "\nMarch 5 2024,5:00\u00A0pm,6:00\u00A0pm,n/a");
}

TEST_F(WindowCSVTest, ImportRows) {
    auto manager = makeManager();
    // Line ends (CRLF and LF), no-break and plain spaces, and the case of am/pm are mixed on
    // purpose. The rows for March 8 and 9 and the blank line are dropped without stopping the
    // import, which leaves March 5, 6, 10 and 11. The break inside the quoted March 10 note does
    // not end its row, and that row's sixth field is ignored.
    const std::string text = std::string(kHeaderWithImages) +
                             "\r\n"
                             "March 5 2024,5:00\u00A0pm,10:30\u00A0pm,n/a,n/a\r\n"
                             "March 6 2024,10:00 PM,1:30 AM,\"late, \"\"very\"\" late\",dinner\n"
                             "March 8 2024,9:00 am\n"         // two fields
                             "March 9 2024,9:00 am,noon,x\n"  // unreadable end
                             "\n"
                             "March 10 2024,8:00 am,9:00 am,\"two\nlines\",photo.jpg,extra\n"
                             "March 11 2024,8:00 am,9:00 am";  // no note, no image column
    const auto added = manager->importData(text);
    // An ASSERT, because the indexing below would run past the end of a shorter result.
    ASSERT_EQ(added.size(), 4u);
    EXPECT_EQ(added[0]->startDate(), local(2024, 3, 5, 17));
    EXPECT_EQ(added[0]->endDate(), local(2024, 3, 5, 22, 30));
    // "n/a" stands for an absent value in both the note and the image column.
    EXPECT_FALSE(added[0]->noteText());
    EXPECT_FALSE(added[0]->noteImageName());
    // Across midnight: the end is on the next day.
    EXPECT_EQ(added[1]->startDate(), local(2024, 3, 6, 22));
    EXPECT_EQ(added[1]->endDate(), local(2024, 3, 7, 1, 30));
    EXPECT_EQ(added[1]->noteText(), "late, \"very\" late");
    EXPECT_EQ(added[1]->noteImageName(), "dinner.jpg");
    EXPECT_EQ(added[2]->noteText(), "two\nlines");
    EXPECT_EQ(added[2]->noteImageName(), "photo.jpg");
    EXPECT_EQ(added[3]->startDate(), local(2024, 3, 11, 8));
    EXPECT_FALSE(added[3]->noteText());

    EXPECT_EQ(manager->previousWindows(), added);
    // Four added windows cause a single update. Its key carries the start of the last one: 8:00 am
    // on March 11 is 12:00Z at four hours behind UTC.
    EXPECT_THAT(updates(),
                ElementsAre("update historicalData(2024-03-11T12:00:00Z) " + iso(clock_.now())));
}

TEST_F(WindowCSVTest, ImportOfConflictsOrNothingReportsNothing) {
    auto manager = makeManager();
    const std::string text =
        std::string(kHeader) +
        "\nMarch 5 2024,5:00 pm,10:30 pm,n/a\nMarch 5 2024,6:00 pm,7:00 pm,n/a";
    ASSERT_EQ(manager->importData(text).size(), 1u);  // the second is on the same day
    // The first import logged an update of its own, which would spoil the empty check at the end.
    log_.events.clear();
    // The same text again adds nothing, since its day is now taken by the window already in the
    // history.
    EXPECT_THAT(manager->importData(text), IsEmpty());
    for (const char* empty : {"", " \n\t\n", kHeader})
        EXPECT_THAT(manager->importData(empty), IsEmpty());
    EXPECT_THAT(updates(), IsEmpty());
    EXPECT_EQ(manager->previousWindows().size(), 1u);
}

// A name from the file becomes a file's name in the note image folders: only a bare name
// that stays in its folder is taken.
TEST_F(WindowCSVTest, ImageNamesOnlyAsBareFileNames) {
    // 251 letters and the four bytes of ".jpg" make 255, the longest name accepted; one more
    // letter gives 256 and is refused.
    const std::string longest(251, 'a');
    struct Case {
        std::string field;
        std::optional<std::string> name;
    };
    // The suffix is matched by exact case, so "photo.JPG" gets a second one. Both slash directions
    // are refused whatever the platform, as are the two dot names and an embedded NUL. That last
    // field is built with an explicit length of 3, because a plain C string would end at the NUL.
    const std::vector<Case> cases = {
        {"photo", "photo.jpg"},
        {"photo.jpg", "photo.jpg"},
        {"photo.JPG", "photo.JPG.jpg"},
        {"Mittagessen ü 🍲", "Mittagessen ü 🍲.jpg"},
        {longest, longest + ".jpg"},  // 255 bytes
        {longest + "b", std::nullopt},
        {std::string(256, 'a') + ".jpg", std::nullopt},
        {"n/a", std::nullopt},
        {"", std::nullopt},
        {".", std::nullopt},
        {"..", std::nullopt},
        {"../x", std::nullopt},
        {"../x.jpg", std::nullopt},
        {"/etc/passwd", std::nullopt},
        {"a/b", std::nullopt},
        {"..\\x", std::nullopt},
        {"a\\b.jpg", std::nullopt},
        {std::string("a\0b", 3), std::nullopt},
    };
    for (const auto& c : cases) EXPECT_EQ(WindowCSV::noteImageName(c.field), c.name) << c.field;

    // Through the import: the window comes in, without the name.
    auto manager = makeManager();
    const auto added = manager->importData(std::string(kHeaderWithImages) +
                                           "\nMarch 5 2024,5:00 pm,6:00 pm,n/a,../../x"
                                           "\nMarch 6 2024,5:00 pm,6:00 pm,n/a,\"a\\b\"");
    ASSERT_EQ(added.size(), 2u);
    EXPECT_FALSE(added[0]->noteImageName());
    EXPECT_FALSE(added[1]->noteImageName());
}

// 1,100 days of windows with notes full of separators, quotes, line breaks and non-ASCII
// text come back as the same windows.
TEST_F(WindowCSVTest, HostileNotesSurviveExportAndImport) {
    // A bare "n/a" is not in this list, because it would come back as no note. The combining
    // accent right after a quote checks that the quote is still recognised as a character of its
    // own.
    const std::vector<std::optional<std::string>> notes = {
        std::nullopt,
        "Lunch, then dinner",
        "She said \"hi\"",
        "\"",
        "\"\"",
        ",",
        ",,\",\"",
        "line one\nline two",
        "\n",
        "lone\rreturn",
        "\"quoted\", with a comma\nand a new line",
        "Zoë ate crème brûlée — 美味しい 🍰",
        "Привет, мир",
        "a quote with a mark \"\u0301, and a comma",
        "",
        "   ",
        "n/a, but more",
    };
    // 4 images against 17 notes share no factor, so every pairing occurs within 68 days.
    const std::vector<std::optional<std::string>> images = {std::nullopt, "meal.jpg", "食事 1.jpg",
                                                            "a,b \"c\".jpg"};
    std::vector<std::shared_ptr<Window>> windows;
    for (int day = 0; day < 1100; ++day) {
        // One day in seven runs from 21:xx to 0:30 the next day, which makes the import work out
        // the end's date.
        const bool acrossMidnight = day % 7 == 3;
        // The other windows start between 8:00 and 16:59 and last 1 to 6 hours, so they end by
        // 22:59 on the same day. With one start per day, no row conflicts with another.
        const int hour = acrossMidnight ? 21 : 8 + day % 9;
        const Date start = addingDays(local(2021, 1, 1, hour, (day * 7) % 60), day);
        const Date end = acrossMidnight ? addingDays(local(2021, 1, 2, 0, 30), day)
                                        : start.addingTimeInterval(3600.0 * (1 + day % 6));
        auto w = window(start, end);
        w->setNoteText(notes[static_cast<std::size_t>(day) % notes.size()]);
        w->setNoteImageName(images[static_cast<std::size_t>(day) % images.size()]);
        windows.push_back(w);
    }
    const std::string text = WindowManager::generateTextRepresentation(windows, true);

    auto manager = makeManager();
    const auto added = manager->importData(text);
    ASSERT_EQ(added.size(), windows.size());
    for (std::size_t i = 0; i < windows.size(); ++i)
        ASSERT_TRUE(added[i]->isEqual(*windows[i]))
            << i << ": " << windows[i]->description() << " note "
            << windows[i]->noteText().value_or("(none)") << " came back as "
            << added[i]->description() << " note " << added[i]->noteText().value_or("(none)");
    EXPECT_EQ(manager->previousWindows().size(), windows.size());
}

TEST_F(WindowCSVTest, DeleteAllData) {
    auto manager = makeManager();
    WindowManagerTestPeer::setPreviousWindows(
        *manager, {window(local(2024, 5, 1, 10), local(2024, 5, 1, 15))});
    WindowManagerTestPeer::setSchedule(*manager, daily(12, 0, 6));
    manager->updateActiveWindow(timed(local(2024, 6, 1, 12), 6));
    log_.events.clear();
    // Moving the clock on makes a renewed creation date differ from the one set at construction.
    clock_.advance(90);

    manager->deleteAllData();
    EXPECT_TRUE(manager->isEmpty());
    EXPECT_EQ(manager->dateCreated(), clock_.now());
    // The order counts: the current window is cleared first, then the schedule, and one update
    // follows. Clearing the history logs no event of its own.
    EXPECT_THAT(log_.events, ElementsAre("current nil", "schedule nil",
                                         "update eatingWindowSchedule " + iso(clock_.now())));
}

}  // namespace
}  // namespace ostrel
