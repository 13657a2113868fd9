// Old installations stored windows and schedules as keyed archives. They are read, never
// written, and every field of the wrong kind falls back instead of failing the read.

#include "OstrelKit/schedules/LegacyArchiveDecoders.h"

#include <map>
#include <optional>

#include "OstrelKit/schedules/RepeatingWindowSchedule.h"
#include "OstrelKit/schedules/SingleWindowSchedule.h"
#include "OstrelKit/schedules/Window.h"
#include "platform/archive/NSKeyedUnarchiver.h"
#include "platform/dispatch/DispatchOnce.h"

namespace ostrel {

namespace {

using platform::ArchivedObject;
using platform::Date;
using platform::NSCoder;

// Keys the archives used where the keyed records now use others.
constexpr const char* kArchivedNoteKey = "note";
constexpr const char* kArchivedNoteImageNameKey = "noteImageName";
constexpr const char* kArchivedWindowKey = "window";
constexpr const char* kArchivedScheduleIsDailyKey = "scheduleIsDaily";

// get<Date>() gives a null pointer when the object holds another kind of value, so such a field
// reads as none and the caller chooses the fallback.
std::optional<Date> dateOrNone(const ArchivedObject& object) {
    if (const auto* date = object.get<Date>()) return *date;
    return std::nullopt;
}

std::optional<std::string> textOrNone(const ArchivedObject& object) {
    if (const auto* text = object.get<std::string>()) return *text;
    return std::nullopt;
}

// Carries the decoded values to the two decodeLegacyArchive functions below. Each is a member of
// the class it builds and so can call the non-public constructor, which this free function's code
// could not.
struct ArchivedRepeatingFields {
    RepeatingWindowSchedule::RepeatStrategy strategy;
    Date startDate;
    std::shared_ptr<Window> explicitOverride;
};

// None when the templates are not a map from integers to windows or nulls, or when a daily
// archive holds no window.
std::optional<ArchivedRepeatingFields> decodeRepeatingFields(NSCoder& coder) {
    // Both kinds of archive are read through this map: a daily one also keeps its window under a
    // weekday number, so the templates come before the daily flag.
    const ArchivedObject stored =
        coder.decodeArchivedObject(RepeatingWindowSchedule::kWeekdayTemplatesKey);
    const auto* entries = stored.get<ArchivedObject::Dictionary>();
    if (!entries) return std::nullopt;
    // Entries are gathered by raw number first, so every key and value is checked for its kind
    // before any is dropped for its range.
    std::map<std::int64_t, std::shared_ptr<Window>> byNumber;
    for (const auto& [key, value] : *entries) {
        const auto* number = key.get<std::int64_t>();
        // A key that is no integer rejects the whole archive, while an integer outside 1 to 7 only
        // loses its own entry further down.
        if (!number) return std::nullopt;
        std::shared_ptr<Window> window;
        // A null value is kept as a day without a window. A value that is neither null nor a
        // window ends the read.
        if (!value.isNull()) {
            window = value.as<Window>();
            if (!window) return std::nullopt;
        }
        // When a number occurs twice, the entry met last wins.
        byNumber.insert_or_assign(*number, std::move(window));
    }
    WeekdayTemplates templates;
    for (const auto& [number, window] : byNumber) {
        // This test must precede both the cast and the dereference: 4294967297 would narrow to 1
        // and pass for a weekday. With keys 0, 2 and 9, only 2 is kept.
        if (number < 1 || number > 7) continue;  // no weekday has that number
        templates.emplace(*DayOfWeek::fromRawValue(static_cast<int>(number)), window);
    }

    const ArchivedObject isDaily = coder.decodeArchivedObject(kArchivedScheduleIsDailyKey);
    // A flag of another kind counts as false, so the archive is then read as weekly.
    const bool daily = isDaily.get<bool>() && *isDaily.get<bool>();
    std::optional<RepeatingWindowSchedule::RepeatStrategy> strategy;
    if (daily) {
        // The first day that has a window, in the map's key order, supplies the daily template and
        // the other windows are dropped. Days holding null, A and B in that order give A.
        for (const auto& [day, window] : templates) {
            if (window) {
                strategy = RepeatingWindowSchedule::RepeatStrategy::daily(window);
                break;
            }
        }
        // A daily strategy must hold a window, because weekdayTemplates() and description()
        // dereference it. A weekly one may be empty or hold only nulls, so the other branch has no
        // such test.
        if (!strategy) return std::nullopt;
    } else {
        strategy = RepeatingWindowSchedule::RepeatStrategy::weekly(std::move(templates));
    }

    // Anything but a window here means no override; it does not reject the archive.
    auto explicitOverride =
        coder.decodeArchivedObject(RepeatingWindowSchedule::kExplicitOverrideKey).as<Window>();
    // With the distant past as start date, nextEatingWindow() searches from the moment it is asked
    // about, so a lost start date holds no window back.
    const Date startDate =
        dateOrNone(coder.decodeArchivedObject(RepeatingWindowSchedule::kStartDateKey))
            .value_or(Date::distantPast());
    return ArchivedRepeatingFields{std::move(*strategy), startDate, std::move(explicitOverride)};
}

}  // namespace

std::shared_ptr<Window> Window::decodeLegacyArchive(NSCoder& coder) {
    // The start is the one field a window cannot do without. An end date or note of the wrong kind
    // merely becomes none.
    const auto startDate = dateOrNone(coder.decodeArchivedObject(kStartDateKey));
    if (!startDate) return nullptr;
    auto window =
        std::make_shared<Window>(*startDate, dateOrNone(coder.decodeArchivedObject(kEndDateKey)));
    window->noteText_ = textOrNone(coder.decodeArchivedObject(kArchivedNoteKey));
    window->noteId_ = textOrNone(coder.decodeArchivedObject(kNoteIdKey));
    window->noteImageName_ = textOrNone(coder.decodeArchivedObject(kArchivedNoteImageNameKey));
    return window;
}

std::shared_ptr<SingleWindowSchedule> SingleWindowSchedule::decodeLegacyArchive(NSCoder& coder) {
    auto window = coder.decodeArchivedObject(kArchivedWindowKey).as<Window>();
    // The schedule's methods use their window without testing it, so a null one must not get past
    // this point.
    if (!window) return nullptr;
    return std::make_shared<SingleWindowSchedule>(std::move(window));
}

std::shared_ptr<RepeatingWindowSchedule> RepeatingWindowSchedule::decodeLegacyArchive(
    NSCoder& coder) {
    auto fields = decodeRepeatingFields(coder);
    if (!fields) return nullptr;
    // The constructor is protected, so std::make_shared could not call it. It takes the strategy
    // as decoded and, unlike the public weekly constructor, does not copy the windows onto their
    // weekdays.
    return std::shared_ptr<RepeatingWindowSchedule>(new RepeatingWindowSchedule(
        std::move(fields->strategy), fields->startDate, std::move(fields->explicitOverride)));
}

std::shared_ptr<FastingPlanWindowSchedule> FastingPlanWindowSchedule::decodeLegacyArchive(
    NSCoder& coder) {
    auto fields = decodeRepeatingFields(coder);
    if (!fields) return nullptr;
    // Differs from the base decoder only in the class it builds, which makes type() report a
    // fasting plan.
    return std::shared_ptr<FastingPlanWindowSchedule>(new FastingPlanWindowSchedule(
        std::move(fields->strategy), fields->startDate, std::move(fields->explicitOverride)));
}

void registerLegacyArchiveDecoders() {
    static platform::DispatchOnce once;
    // The function-local static is initialised once even when threads arrive together, and it
    // guards the registrations as one group.
    once.perform([] {
        using platform::NSKeyedUnarchiver;
        NSKeyedUnarchiver::registerMappedObjectClass<Window>(kWindowClassName,
                                                             &Window::decodeLegacyArchive);
        NSKeyedUnarchiver::registerMappedObjectClass<SingleWindowSchedule, WindowSchedule>(
            kSingleWindowScheduleClassName, &SingleWindowSchedule::decodeLegacyArchive);
        NSKeyedUnarchiver::registerMappedObjectClass<RepeatingWindowSchedule, WindowSchedule>(
            kRepeatingWindowScheduleClassName, &RepeatingWindowSchedule::decodeLegacyArchive);
    });
}

}  // namespace ostrel
