/*
 * Builds keyed archives of a window manager in memory and checks what the decoder makes of them,
 * from complete archives under four class names to wrong kinds and stored values that are no
 * archive. A test adds windows, schedules and dates to a TestArchive, keeps the refs it gets back
 * and passes them to archiveManager, which finishes the archive. The result goes straight to
 * unarchive, or through the shared user defaults to unarchiveWindowManager. The last two tests
 * differ: one reads seed files from disk, the other checks that encoding ends the process.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "../schedules/LegacyArchiveTestSupport.h"
#include "OstrelKit/foundation/SharedDefaults.h"
#include "OstrelKit/manager/WindowManagerTestSupport.h"
#include "platform/defaults/UserDefaults.h"

namespace ostrel {
namespace {

using namespace manager_testing;
using namespace legacy_archive_testing;
using ::testing::ElementsAre;

// The order matters: the first test uses a position here to pick the window class name and,
// shifted by one, the single-schedule class name. A name added or moved here needs matching
// changes there.
inline const std::vector<std::string> kManagerClassNames = {
    "Ostrel.WindowManager", "OstrelKit.WindowManager", "OstrelKit_watchOS.WindowManager",
    "OstrelKit_iOS.WindowManager"};

double ref(Date date) { return date.timeIntervalSinceReferenceDate(); }

// The fields of an archived manager; absent ones are not written.
struct ArchivedManager {
    // Tests fill these fields by position, as in {current, single, history, created, {}}. They
    // share one type, so reordering them would compile and archive values under the wrong keys.
    std::optional<Ref> currentWindow;
    std::optional<Ref> schedule;
    std::optional<Ref> previousWindows;
    std::optional<Ref> dateCreated;
    std::optional<Ref> nextWindow;
};

// Finishes the archive with the manager as its root, so this is the last call made on that
// archive. The refs are written as uids into it and must come from the same TestArchive. An empty
// ArchivedManager gives an object with no fields at all.
platform::Data archiveManager(TestArchive& archive, const std::string& className,
                              const ArchivedManager& manager) {
    std::vector<std::pair<std::string, plist_t>> fields;
    auto add = [&](const char* key, const std::optional<Ref>& value) {
        if (value) fields.emplace_back(key, TestArchive::uid(*value));
    };
    add("currentWindow", manager.currentWindow);
    add("schedule", manager.schedule);
    add("previousWindows", manager.previousWindows);
    add("dateCreated", manager.dateCreated);
    add("nextWindow", manager.nextWindow);
    return archive.finish(archive.object(className, fields));
}

Ref archivedWindow(TestArchive& archive, Date start, Date end,
                   const std::string& className = "OstrelKit.Window") {
    return archiveWindow(archive, className,
                         {ref(start), ref(end), "note", std::nullopt, std::nullopt});
}

class WindowManagerLegacyArchiveTest : public WindowManagerTest {};

TEST_F(WindowManagerLegacyArchiveTest, EveryArchivedNameReadsEveryField) {
    for (std::size_t i = 0; i < kManagerClassNames.size(); ++i) {
        const std::string& name = kManagerClassNames[i];
        SCOPED_TRACE(name);
        const std::string& windowClass = kWindowClassNames[i];
        // Positions 0, 1, 2 and 3 map to 0, 0, 1 and 2, so the first two manager names share a
        // schedule name. Raising i to at least 1 before subtracting keeps the unsigned index from
        // wrapping.
        const std::string& singleClass = kSingleClassNames[std::max<std::size_t>(i, 1) - 1];
        TestArchive archive;
        const Ref current =
            archivedWindow(archive, utc(2024, 6, 2, 16), utc(2024, 6, 3), windowClass);
        const Ref scheduled =
            archivedWindow(archive, utc(2024, 6, 2, 16), utc(2024, 6, 3), windowClass);
        const Ref single = archiveSingle(archive, singleClass, scheduled);
        const Ref later =
            archivedWindow(archive, utc(2024, 5, 30, 16), utc(2024, 5, 31), windowClass);
        const Ref earlier =
            archivedWindow(archive, utc(2024, 5, 28, 16), utc(2024, 5, 29), windowClass);
        // The later window goes in first, while the check below expects order of start, so a
        // decoder that merely kept the archived order would fail.
        const Ref history = archive.array({later, earlier}, "NSMutableArray");
        const Ref created = archive.date(ref(utc(2024, 1, 1)));
        // The empty last field leaves out nextWindow. With one present the schedule would be
        // replaced by a daily one, and the single type expected below would not hold.
        const auto bytes = archiveManager(archive, name, {current, single, history, created, {}});

        const auto manager = unarchive<WindowManager>(bytes);
        ASSERT_TRUE(manager);
        ASSERT_TRUE(manager->currentWindow());
        EXPECT_EQ(manager->currentWindow()->noteText(), "note");
        ASSERT_TRUE(manager->schedule());
        EXPECT_EQ(manager->schedule()->type(), ScheduleType::single());
        EXPECT_THAT(starts(manager->previousWindows()),
                    ElementsAre("2024-05-28T16:00:00Z", "2024-05-30T16:00:00Z"));
        EXPECT_EQ(manager->dateCreated(), utc(2024, 1, 1));
        EXPECT_FALSE(manager->scheduleWasUnreadable());
        EXPECT_FALSE(manager->updateHandler);
    }
}

// The archive holds both a schedule and a nextWindow, and the nextWindow wins: the single schedule
// for June 9 gives way to a repeating one whose daily template is the June 3 window.
TEST_F(WindowManagerLegacyArchiveTest,
       NextWindowBecomesADailyScheduleOverriddenByTheCurrentWindow) {
    TestArchive archive;
    const Ref current = archivedWindow(archive, utc(2024, 6, 2, 16), utc(2024, 6, 3));
    const Ref scheduled = archivedWindow(archive, utc(2024, 6, 9, 16), utc(2024, 6, 10));
    const Ref single = archiveSingle(archive, "OstrelKit.SingleWindowSchedule", scheduled);
    const Ref next = archivedWindow(archive, utc(2024, 6, 3, 16), utc(2024, 6, 4));
    const auto manager = unarchive<WindowManager>(
        archiveManager(archive, "OstrelKit.WindowManager", {current, single, {}, {}, next}));
    ASSERT_TRUE(manager);
    const auto daily = std::dynamic_pointer_cast<RepeatingWindowSchedule>(manager->schedule());
    ASSERT_TRUE(daily);
    EXPECT_EQ(daily->type(), ScheduleType::daily());
    EXPECT_EQ(daily->startDate(), clock_.now());
    ASSERT_TRUE(daily->repeatStrategy().dailyTemplate());
    EXPECT_EQ(daily->repeatStrategy().dailyTemplate()->startDate(), utc(2024, 6, 3, 16));
    // This compares pointers: the override has to be the same window object that the manager holds
    // as current, not an equal copy.
    EXPECT_EQ(daily->explicitOverride(), manager->currentWindow());
    // No creation date and no history: created now.
    EXPECT_EQ(manager->dateCreated(), clock_.now());
}

// A value of the wrong kind reads as absent and does not fail the whole decode. One string is used
// for the current window, schedule, creation date and next window, and the manager still loads
// with its history.
TEST_F(WindowManagerLegacyArchiveTest, FallbacksForMissingAndWrongKinds) {
    TestArchive archive;
    const Ref later = archivedWindow(archive, utc(2024, 6, 3, 16), utc(2024, 6, 4));
    const Ref earlier = archivedWindow(archive, utc(2024, 6, 1, 16), utc(2024, 6, 2));
    const Ref history = archive.array({later, earlier});
    const Ref text = archive.string("not a window");
    const auto manager = unarchive<WindowManager>(
        archiveManager(archive, "OstrelKit.WindowManager", {text, text, history, text, text}));
    ASSERT_TRUE(manager);
    EXPECT_EQ(manager->currentWindow(), nullptr);
    EXPECT_EQ(manager->schedule(), nullptr);
    EXPECT_THAT(starts(manager->previousWindows()),
                ElementsAre("2024-06-01T16:00:00Z", "2024-06-03T16:00:00Z"));
    // Without a usable creation date the earliest start in the history is taken: June 1 16:00,
    // although the June 3 window comes first in the archive.
    EXPECT_EQ(manager->dateCreated(), utc(2024, 6, 1, 16));

    TestArchive mixed;
    const Ref window = archivedWindow(mixed, utc(2024, 6, 1, 16), utc(2024, 6, 2));
    // One element of the wrong kind empties the whole history, so the valid June 1 window beside
    // the string is dropped too.
    const Ref list = mixed.array({window, mixed.string("x")});
    const auto noHistory = unarchive<WindowManager>(
        archiveManager(mixed, "OstrelKit.WindowManager", {{}, {}, list, {}, {}}));
    ASSERT_TRUE(noHistory);
    EXPECT_TRUE(noHistory->previousWindows().empty());
}

// A fasting-goal schedule was never archivable: it reads as no schedule, and the windows
// beside it still load.
TEST_F(WindowManagerLegacyArchiveTest, AFastingGoalScheduleReadsAsNoSchedule) {
    for (const char* className :
         {"OstrelKit.FastingGoalSchedule", "OstrelKit_watchOS.FastingGoalSchedule",
          "OstrelKit_iOS.FastingGoalSchedule"}) {
        SCOPED_TRACE(className);
        TestArchive archive;
        const Ref goal =
            archive.object(className, {{"targetFastingDuration", plist_new_real(57600)},
                                       {"startDate", TestArchive::uid(archive.date(0))}});
        const Ref current = archivedWindow(archive, utc(2024, 6, 3, 16), utc(2024, 6, 4));
        const Ref history =
            archive.array({archivedWindow(archive, utc(2024, 6, 1, 16), utc(2024, 6, 2))});
        const auto bytes =
            archiveManager(archive, "OstrelKit.WindowManager", {current, goal, history, {}, {}});
        // Its class was never registered, so the goal's own archive decoder (which ends the
        // process) is never reached.
        auto defaults = sharedUserDefaults();
        defaults->set(platform::PropertyListValue(bytes), "archived");
        const auto manager = WindowManager::unarchiveWindowManager("archived", *defaults);
        ASSERT_TRUE(manager);
        EXPECT_EQ(manager->schedule(), nullptr);
        // A null schedule alone would not show that something had been archived under that key;
        // this flag does.
        EXPECT_TRUE(manager->scheduleWasUnreadable());
        ASSERT_TRUE(manager->currentWindow());
        EXPECT_EQ(manager->currentWindow()->startDate(), utc(2024, 6, 3, 16));
        ASSERT_EQ(manager->previousWindows().size(), 1u);
        EXPECT_EQ(manager->previousWindows()[0]->startDate(), utc(2024, 6, 1, 16));
    }
}

TEST_F(WindowManagerLegacyArchiveTest, UnarchiveFromDefaults) {
    auto defaults = sharedUserDefaults();
    TestArchive archive;
    // No field is required: a manager archived with none of them still loads.
    defaults->set(
        platform::PropertyListValue(archiveManager(archive, "OstrelKit_watchOS.WindowManager", {})),
        "archived");
    TestArchive windowOnly;
    // A well-formed archive whose root is a window. Reading it as a manager has to give null, just
    // as for data or text that is no archive.
    defaults->set(platform::PropertyListValue(windowOnly.finish(
                      archivedWindow(windowOnly, utc(2024, 6, 1), utc(2024, 6, 2)))),
                  "window");
    defaults->set(platform::PropertyListValue(platform::Data::fromString("{}")), "json");
    defaults->set(platform::PropertyListValue(std::string("text")), "text");

    EXPECT_TRUE(WindowManager::unarchiveWindowManager("archived", *defaults));
    EXPECT_FALSE(WindowManager::unarchiveWindowManager("window", *defaults));
    EXPECT_FALSE(WindowManager::unarchiveWindowManager("json", *defaults));
    EXPECT_FALSE(WindowManager::unarchiveWindowManager("text", *defaults));
    EXPECT_FALSE(WindowManager::unarchiveWindowManager("missing", *defaults));
    // The current name itself is not an archived name.
    TestArchive current;
    defaults->set(platform::PropertyListValue(archiveManager(current, "WindowManager", {})),
                  "current");
    EXPECT_FALSE(WindowManager::unarchiveWindowManager("current", *defaults));
}

TEST_F(WindowManagerLegacyArchiveTest, ReadsTheSeedArchivesOfAnotherWriter) {
    // The fuzz seeds, written by Python's plistlib.
    const std::filesystem::path folder =
        std::filesystem::path(OSTREL_SOURCE_DIR) / "fuzz/corpus/keyed_archive";
    int seen = 0;
    for (const auto& entry : std::filesystem::directory_iterator(folder)) {
        const std::string name = entry.path().filename().string();
        // Files without this prefix are skipped. Those with it share the checks below, so a new
        // one must hold the same history and note, and a schedule.
        if (!name.starts_with("manager_")) continue;
        SCOPED_TRACE(name);
        std::ifstream file(entry.path(), std::ios::binary);
        const auto manager = unarchive<WindowManager>(
            platform::Data::fromString(std::string(std::istreambuf_iterator<char>(file), {})));
        ASSERT_TRUE(manager);
        EXPECT_THAT(starts(manager->previousWindows()),
                    ElementsAre("2024-05-29T16:00:00Z", "2024-05-30T16:00:00Z"));
        ASSERT_TRUE(manager->currentWindow());
        EXPECT_EQ(manager->currentWindow()->noteText(), "lunch");
        ASSERT_TRUE(manager->schedule());
        ++seen;
    }
    // Without the count, a folder with no matching file would pass unchecked. Adding or removing a
    // seed with the prefix means changing this number.
    EXPECT_EQ(seen, 4);
}

TEST(WindowManagerLegacyArchiveDeathTest, ArchivingEndsTheProcess) {
    // Finds nothing under any key. Encoding is expected to end the process, so this coder just
    // makes the call possible.
    struct NoCoder : platform::NSCoder {
        bool containsValue(const std::string&) const override { return false; }
        platform::ArchivedObject decodeArchivedObject(const std::string&) override { return {}; }
        std::optional<std::string> decodeString(const std::string&) override { return {}; }
        double decodeDouble(const std::string&) override { return 0; }
        std::int64_t decodeInt64(const std::string&) override { return 0; }
        bool decodeBool(const std::string&) override { return false; }
    };
    const WindowManager manager(Date(0));
    NoCoder coder;
    // The call runs in a child process, so the test run itself survives. The text is matched as a
    // pattern against the child's standard error.
    EXPECT_DEATH(manager.encodeWithCoder(coder),
                 "Encoding using NSCoding is no longer supported. Use Codable instead.");
}

}  // namespace
}  // namespace ostrel
