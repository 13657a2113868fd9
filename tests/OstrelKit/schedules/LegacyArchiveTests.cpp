/*
 * Builds keyed archives in the old format in memory, decodes them and checks the windows and
 * schedules that come out. A test archives the children first, because a parent stores only
 * references to them, then hands the root to finish() and the bytes to unarchive(), which
 * registers the decoders before it reads. Two kinds of failure are kept apart throughout: a known
 * class with unusable contents decodes to null, while an unknown class name throws NSError. The
 * last tests turn to archives stored on disk and to encoding, which must end the process.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>

#include "LegacyArchiveTestSupport.h"
#include "OstrelKit/schedules/FastingGoalSchedule.h"
#include "OstrelKit/schedules/RepeatingWindowSchedule.h"
#include "OstrelKit/schedules/SingleWindowSchedule.h"
#include "OstrelKit/schedules/Window.h"
#include "platform/core/Error.h"

namespace ostrel {
namespace {

using namespace legacy_archive_testing;
using platform::Data;
using platform::Date;

// Counted in seconds from the reference date, the start of 2001 in UTC. It falls on a Wednesday
// evening in UTC, so no expectation may be derived from its weekday or its hour; the tests only
// compare it with itself or with offsets such as 8 * kHour.
constexpr double kMonday8 = 700000000.0;  // any moment will do: the decoders move nothing
constexpr double kHour = 3600.0;

// All five fields are set, so a field that the decoder drops or swaps with another shows up as a
// mismatch. The end is 28800 seconds after the start.
const ArchivedWindow kTimed{kMonday8, kMonday8 + 8 * kHour, "oats", "note-1", "photo.jpg"};
// Only the start is set, 108000 seconds after kTimed's, so the two windows can't be mistaken for
// each other when one schedule holds both.
const ArchivedWindow kOpen{kMonday8 + 30 * kHour, std::nullopt, std::nullopt, std::nullopt,
                           std::nullopt};

// Compares field by field, with an unset field expected to read as nullopt. The expected start
// must be set, because it is dereferenced without a check. The null assertion leaves only this
// helper, which is enough to protect the dereferences below it; the calling test runs on.
void expectWindow(const std::shared_ptr<Window>& window, const ArchivedWindow& expected) {
    ASSERT_NE(window, nullptr);
    EXPECT_EQ(window->startDate(), Date(*expected.start));
    EXPECT_EQ(window->endDate(),
              expected.end ? std::optional<Date>(Date(*expected.end)) : std::nullopt);
    EXPECT_EQ(window->noteText(), expected.note);
    EXPECT_EQ(window->noteId(), expected.noteId);
    EXPECT_EQ(window->noteImageName(), expected.noteImageName);
}

// Four class names times two windows make eight archives. The trace names the class, since a
// failure inside expectWindow would otherwise point only at the helper's line.
TEST(LegacyArchiveWindow, TimedAndOpenWindowsUnderEveryArchivedName) {
    for (const auto& className : kWindowClassNames) {
        for (const ArchivedWindow& fields : {kTimed, kOpen}) {
            TestArchive archive;
            const Data bytes = archive.finish(archiveWindow(archive, className, fields));
            SCOPED_TRACE(className);
            expectWindow(unarchive<Window>(bytes), fields);
        }
    }
}

// The start is the one field a window can't do without. The first half breaks it and expects null,
// the second keeps it valid and breaks the others, expecting a window that has lost just those
// fields.
TEST(LegacyArchiveWindow, FieldsOfTheWrongKindFallBack) {
    // A start that is missing or no date gives no window at all, not an unreadable archive.
    for (const bool withText : {false, true}) {
        TestArchive archive;
        std::vector<std::pair<std::string, plist_t>> fields;
        if (withText)
            fields.emplace_back("startDate", TestArchive::uid(archive.string("yesterday")));
        const Data bytes = archive.finish(archive.object("OstrelKit.Window", fields));
        EXPECT_EQ(unarchive<Window>(bytes), nullptr);
        // Asks the unarchiver directly, to show that the root itself is null and that the null
        // above doesn't come from a failed cast to Window. It has to follow unarchive(), which has
        // registered the class names by then; with an unknown name this call would throw.
        EXPECT_TRUE(
            platform::NSKeyedUnarchiver::unarchiveTopLevelArchivedObjectWithData(bytes).isNull());
    }
    // Every other field of the wrong kind reads as none.
    TestArchive archive;
    // Each bad field uses a kind the decoder might be tempted to convert: text for a date, the
    // number 4 for a note, a date for an identifier. The image name is present but refers to the
    // archive's null, which must read the same as a missing key.
    const Ref root = archive.object("OstrelKit.Window",
                                    {{"startDate", TestArchive::uid(archive.date(kMonday8))},
                                     {"endDate", TestArchive::uid(archive.string("later"))},
                                     {"note", TestArchive::uid(archive.integer(4))},
                                     {"noteId", TestArchive::uid(archive.date(kMonday8))},
                                     {"noteImageName", TestArchive::uid(TestArchive::kNull)},
                                     // The keyed record's name for the note is not the archive's.
                                     {"noteText", TestArchive::uid(archive.string("ignored"))}});
    expectWindow(unarchive<Window>(archive.finish(root)), ArchivedWindow{kMonday8, {}, {}, {}, {}});
}

TEST(LegacyArchiveSingleSchedule, HoldsTheArchivedWindowUnderEveryArchivedName) {
    for (const auto& className : kSingleClassNames) {
        TestArchive archive;
        // The window comes first because archiveSingle needs its reference, and both must go into
        // the same archive for that reference to mean anything.
        const Ref window = archiveWindow(archive, "OstrelKit.Window", kTimed);
        const Data bytes = archive.finish(archiveSingle(archive, className, window));
        SCOPED_TRACE(className);
        auto schedule = unarchive<SingleWindowSchedule>(bytes);
        ASSERT_NE(schedule, nullptr);
        EXPECT_EQ(schedule->type(), ScheduleType::single());
        expectWindow(schedule->window(), kTimed);
        // Read through the interface, as the window manager reads its schedule slot.
        EXPECT_NE(unarchive<WindowSchedule>(bytes), nullptr);
    }
}

TEST(LegacyArchiveSingleSchedule, NoWindowGivesNoSchedule) {
    // The entries are functions, not ready references, because a reference belongs to the archive
    // it was made in and each case gets a new one. "missing" leaves the "window" key out, whereas
    // "null" writes the key and points it at the archive's null. The window without a start is
    // itself decoded to null, so it leaves the schedule with nothing to hold.
    const std::vector<std::pair<const char*, std::function<std::optional<Ref>(TestArchive&)>>>
        cases = {
            {"missing", [](TestArchive&) { return std::nullopt; }},
            {"null", [](TestArchive&) { return TestArchive::kNull; }},
            {"a date", [](TestArchive& a) { return a.date(kMonday8); }},
            {"a window without a start",
             [](TestArchive& a) { return archiveWindow(a, "OstrelKit.Window", {}); }},
            {"another schedule",
             [](TestArchive& a) { return archiveSingle(a, "OstrelKit.SingleWindowSchedule", {}); }},
        };
    for (const auto& [name, window] : cases) {
        TestArchive archive;
        const auto ref = window(archive);
        const Data bytes =
            archive.finish(archiveSingle(archive, "OstrelKit.SingleWindowSchedule", ref));
        EXPECT_EQ(unarchive<SingleWindowSchedule>(bytes), nullptr) << name;
    }
}

// With the daily flag set, a single window out of the weekday map becomes the daily template. The
// keys count from Sunday as 1, so 2 is Monday, and the null under 1 has to be passed over rather
// than taken as the template.
TEST(LegacyArchiveRepeatingSchedule, DailyUnderEveryArchivedName) {
    for (const auto& className : kRepeatingClassNames) {
        TestArchive archive;
        const Ref monday = archiveWindow(archive, "OstrelKit_iOS.Window", kTimed);
        const Ref override = archiveWindow(archive, "OstrelKit_iOS.Window", kOpen);
        // Sunday has no window, so Monday's is the first the map yields.
        const Ref root = archiveRepeating(
            archive, className,
            {{{{archive.integer(1), archive.nsNull()}, {archive.integer(2), monday}}},
             true,
             override,
             kMonday8 - kHour});
        SCOPED_TRACE(className);
        auto schedule = unarchive<RepeatingWindowSchedule>(archive.finish(root));
        ASSERT_NE(schedule, nullptr);
        EXPECT_EQ(schedule->type(), ScheduleType::daily());
        expectWindow(schedule->repeatStrategy().dailyTemplate(), kTimed);
        expectWindow(schedule->explicitOverride(), kOpen);
        EXPECT_EQ(schedule->startDate(), Date(kMonday8 - kHour));
    }
}

// Leaving out the daily flag makes the schedule weekly. Of the four keys, 2, 3 and 5 become
// Monday, Tuesday and Thursday, and 9 is dropped without spoiling the rest. Tuesday stays in the
// map with a null window, which differs from a day that isn't there, so the size is three and not
// two.
TEST(LegacyArchiveRepeatingSchedule, WeeklyUnderEveryArchivedName) {
    for (const auto& className : kRepeatingClassNames) {
        TestArchive archive;
        const Ref window = archiveWindow(archive, "OstrelKit.Window", kTimed);
        const Ref thursday = archiveWindow(archive, "OstrelKit.Window", kOpen);
        // No "scheduleIsDaily", no override and no start date: their defaults.
        const Ref root = archiveRepeating(archive, className,
                                          {{{{archive.integer(2), window},
                                             {archive.integer(3), archive.nsNull()},
                                             {archive.integer(5), thursday},
                                             {archive.integer(9), window}}},
                                           {},
                                           {},
                                           {}});
        SCOPED_TRACE(className);
        auto schedule = unarchive<RepeatingWindowSchedule>(archive.finish(root));
        ASSERT_NE(schedule, nullptr);
        EXPECT_EQ(schedule->type(), ScheduleType::weekly());
        EXPECT_EQ(schedule->explicitOverride(), nullptr);
        EXPECT_EQ(schedule->startDate(), Date::distantPast());
        const WeekdayTemplates& days = schedule->repeatStrategy().weekdayTemplates();
        ASSERT_EQ(days.size(), 3u);                        // 9 is no weekday
        expectWindow(days.at(DayOfWeek::monday), kTimed);  // as stored, not moved to its day
        ASSERT_TRUE(days.count(DayOfWeek::tuesday));
        EXPECT_EQ(days.at(DayOfWeek::tuesday), nullptr);
        expectWindow(days.at(DayOfWeek::thursday), kOpen);
    }
}

// Weekday entries are judged more strictly than a window's optional fields: one key or value of
// the wrong kind costs the whole schedule. Compare the weekly test above, where a number outside
// the week loses only its own entry.
TEST(LegacyArchiveRepeatingSchedule, UnreadableTemplatesGiveNoSchedule) {
    using Make = std::function<Ref(TestArchive&)>;
    // Makes a case from a function that supplies the entries. The returned lambda captures by copy
    // because it runs later, in the loop, when the parameters of this call are gone. Leaving daily
    // unset omits the flag, which gives a weekly schedule.
    auto withTemplates = [](std::function<std::vector<std::pair<Ref, Ref>>(TestArchive&)> entries,
                            std::optional<bool> daily = std::nullopt) -> Make {
        return [=](TestArchive& a) {
            return archiveRepeating(a, "OstrelKit.RepeatingWindowSchedule",
                                    {entries(a), daily, {}, kMonday8});
        };
    };
    const std::vector<std::pair<const char*, Make>> cases = {
        {"no templates",
         [](TestArchive& a) {
             return archiveRepeating(a, "OstrelKit.RepeatingWindowSchedule",
                                     {{}, true, {}, kMonday8});
         }},
        {"templates that are an array",
         [](TestArchive& a) {
             // Written by hand because ArchivedRepeating can only express a dictionary. The start
             // date and the flag are missing too, but the weekly test shows that both have
             // defaults, so the array alone is what makes this null.
             const Ref list = a.array({archiveWindow(a, "OstrelKit.Window", kTimed)});
             return a.object("OstrelKit.RepeatingWindowSchedule",
                             {{"weekdayTemplates", TestArchive::uid(list)}});
         }},
        {"a key that is text", withTemplates([](TestArchive& a) {
             // The text "2" isn't read as the number 2, although the window beside it is sound.
             return std::vector<std::pair<Ref, Ref>>{
                 {a.string("2"), archiveWindow(a, "OstrelKit.Window", kTimed)}};
         })},
        {"a value that is a date", withTemplates([](TestArchive& a) {
             // A null value would be accepted here as a day without a window; a date is not.
             return std::vector<std::pair<Ref, Ref>>{{a.integer(2), a.date(kMonday8)}};
         })},
        {"daily without any window",
         withTemplates(
             [](TestArchive& a) {
                 // A lone null day would do for a weekly schedule, but a daily one needs a window
                 // to repeat.
                 return std::vector<std::pair<Ref, Ref>>{{a.integer(1), a.nsNull()}};
             },
             true)},
        {"daily with no templates at all",
         withTemplates([](TestArchive&) { return std::vector<std::pair<Ref, Ref>>{}; }, true)},
    };
    for (const auto& [name, make] : cases) {
        TestArchive archive;
        const Ref root = make(archive);
        EXPECT_EQ(unarchive<RepeatingWindowSchedule>(archive.finish(root)), nullptr) << name;
    }
    // Weekly with no templates is a schedule, if one without windows.
    TestArchive archive;
    // The same empty dictionary as in the last case, without the flag. It decodes, and asking for
    // the next window then gives null.
    auto empty = unarchive<RepeatingWindowSchedule>(archive.finish(
        withTemplates([](TestArchive&) { return std::vector<std::pair<Ref, Ref>>{}; })(archive)));
    ASSERT_NE(empty, nullptr);
    EXPECT_EQ(empty->nextEatingWindow(Date(kMonday8)), nullptr);
}

TEST(LegacyArchiveRepeatingSchedule, FastingPlanScheduleReadsTheSameArchive) {
    // Uses a name of this test's own, so the plan class can be decoded without claiming one of the
    // archived names. The base classes listed after it let the object also be asked for as a
    // RepeatingWindowSchedule, which the last expectation does. The registration must come before
    // the bytes are read.
    platform::NSKeyedUnarchiver::registerObjectClass<FastingPlanWindowSchedule,
                                                     RepeatingWindowSchedule, WindowSchedule>(
        "LegacyArchiveTests.FastingPlan", &FastingPlanWindowSchedule::decodeLegacyArchive);
    TestArchive archive;
    const Ref window = archiveWindow(archive, "OstrelKit.Window", kTimed);
    const Ref root = archiveRepeating(archive, "LegacyArchiveTests.FastingPlan",
                                      {{{{archive.integer(4), window}}}, true, {}, kMonday8});
    const Data bytes = archive.finish(root);
    auto plan = unarchive<FastingPlanWindowSchedule>(bytes);
    ASSERT_NE(plan, nullptr);
    // The type follows the class that decodes the archive, not the flag: the fields say daily, and
    // the schedule still reports a fasting plan while keeping its window as the daily template.
    EXPECT_EQ(plan->type(), ScheduleType::fastingPlan());
    expectWindow(plan->repeatStrategy().dailyTemplate(), kTimed);
    EXPECT_EQ(plan->startDate(), Date(kMonday8));
    EXPECT_NE(unarchive<RepeatingWindowSchedule>(bytes), nullptr);
}

// One reference is used for Monday, Tuesday and the override. The comparisons are between
// pointers, so they hold only if the unarchiver builds the window once and the schedule keeps it
// without copying.
TEST(LegacyArchiveSchedules, WindowsReferredToTwiceAreOneObject) {
    TestArchive archive;
    const Ref window = archiveWindow(archive, "OstrelKit.Window", kTimed);
    const Ref root = archiveRepeating(
        archive, "OstrelKit.RepeatingWindowSchedule",
        {{{{archive.integer(2), window}, {archive.integer(3), window}}}, {}, window, kMonday8});
    auto schedule = unarchive<RepeatingWindowSchedule>(archive.finish(root));
    ASSERT_NE(schedule, nullptr);
    const auto& days = schedule->repeatStrategy().weekdayTemplates();
    EXPECT_EQ(days.at(DayOfWeek::monday), days.at(DayOfWeek::tuesday));
    EXPECT_EQ(days.at(DayOfWeek::monday), schedule->explicitOverride());
}

TEST(LegacyArchiveSchedules, ClassesNeverArchivedDoNotDecode) {
    // Neither the goal schedule (whose archive decoder would end the process), nor names
    // that were never registered, nor the current names no archive ever carried.
    for (const char* className :
         {"FastingGoalSchedule", "OstrelKit.FastingGoalSchedule", "Ostrel.SingleWindowSchedule",
          "OstrelKit.FastingPlanWindowSchedule", "ostrelkit.window", "Window",
          "SingleWindowSchedule", "RepeatingWindowSchedule", "WindowManager"}) {
        // The field is a valid start date, so the class name is left as the reason for the
        // failure. The result must be an NSError; a null would mean that the name was recognised.
        TestArchive archive;
        const Data bytes = archive.finish(
            archive.object(className, {{"startDate", TestArchive::uid(archive.date(kMonday8))}}));
        EXPECT_THROW(unarchive<WindowSchedule>(bytes), platform::NSError) << className;
    }
}

TEST(LegacyArchiveSchedules, ReadsTheSeedArchivesOfAnotherWriter) {
    // The fuzz seeds, written by Python's plistlib: every one decodes into its class.
    const std::filesystem::path folder =
        std::filesystem::path(OSTREL_SOURCE_DIR) / "fuzz/corpus/keyed_archive";
    // Without this count the test would also pass over an empty folder or renamed seeds, because
    // the loop would then check nothing.
    int seen = 0;
    for (const auto& entry : std::filesystem::directory_iterator(folder)) {
        const std::string name = entry.path().filename().string();
        std::ifstream file(entry.path(), std::ios::binary);
        // The file is opened as binary so that its bytes arrive unchanged.
        const Data bytes = Data::fromString(std::string(std::istreambuf_iterator<char>(file), {}));
        SCOPED_TRACE(name);
        if (name.starts_with("window_")) {
            EXPECT_NE(unarchive<Window>(bytes), nullptr);
        } else if (name.starts_with("single_")) {
            EXPECT_NE(unarchive<SingleWindowSchedule>(bytes), nullptr);
        } else if (name.starts_with("daily_") || name.starts_with("weekly_")) {
            auto schedule = unarchive<RepeatingWindowSchedule>(bytes);
            ASSERT_NE(schedule, nullptr);
            EXPECT_EQ(schedule->type(),
                      name.starts_with("daily_") ? ScheduleType::daily() : ScheduleType::weekly());
        } else {
            // Files with other prefixes may share the folder; they are skipped and don't count.
            continue;
        }
        ++seen;
    }
    // That is 8 + 9 = 17 files. Only the total is compared, so a seed that is added or removed
    // means changing this sum.
    EXPECT_EQ(seen, 4 * 2 + 3 * 3);
}

// EXPECT_DEATH runs its statement in a child process, which is why one test can check three fatal
// calls in a row. The suite's name ends in DeathTest because GoogleTest runs such suites ahead of
// the others.
TEST(LegacyArchiveDeathTest, ArchivingEndsTheProcess) {
    TestArchive archive;
    const Data bytes = archive.finish(archiveWindow(archive, "OstrelKit.Window", kTimed));
    // The archive and its unarchiver exist only to provide a coder to pass in; nothing is read
    // from it.
    platform::NSKeyedUnarchiver coder(bytes);
    const Window window(Date(kMonday8), std::nullopt);
    const SingleWindowSchedule single(window.copy());
    const RepeatingWindowSchedule repeating(window.copy(), Date(kMonday8));
    // Each stop names the class's own source file.
    const std::string message =
        "Encoding using NSCoding is no longer supported\\. Use Codable instead\\.: file ";
    // The expected message is a regular expression. "file " before the class name and the comma
    // after it pin the whole name, so "Window," can't be satisfied by the message of
    // SingleWindowSchedule.
    EXPECT_DEATH(single.encodeWithCoder(coder), message + "SingleWindowSchedule,");
    EXPECT_DEATH(repeating.encodeWithCoder(coder), message + "RepeatingWindowSchedule,");
    EXPECT_DEATH(window.encodeWithCoder(coder), message + "Window,");
}

}  // namespace
}  // namespace ostrel
