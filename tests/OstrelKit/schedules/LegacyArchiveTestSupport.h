#pragma once

// Old-format archives of windows and schedules, laid out as the old builds wrote them.

#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "OstrelKit/manager/LegacyArchiveClassNames.h"
#include "OstrelKit/schedules/LegacyArchiveDecoders.h"
#include "platform/archive/NSKeyedUnarchiver.h"
#include "platform/archive/TestArchiveWriter.h"

namespace ostrel::legacy_archive_testing {

using platform::archive_testing::TestArchive;
using Ref = TestArchive::Ref;

inline const std::vector<std::string> kWindowClassNames = {
    "Ostrel.Window", "OstrelKit.Window", "OstrelKit_watchOS.Window", "OstrelKit_iOS.Window"};
inline const std::vector<std::string> kSingleClassNames = {"OstrelKit.SingleWindowSchedule",
                                                           "OstrelKit_watchOS.SingleWindowSchedule",
                                                           "OstrelKit_iOS.SingleWindowSchedule"};
inline const std::vector<std::string> kRepeatingClassNames = {
    "OstrelKit.RepeatingWindowSchedule", "OstrelKit_watchOS.RepeatingWindowSchedule",
    "OstrelKit_iOS.RepeatingWindowSchedule"};

struct ArchivedWindow {
    std::optional<double> start;  // seconds since the reference date
    std::optional<double> end;
    std::optional<std::string> note;
    std::optional<std::string> noteId;
    std::optional<std::string> noteImageName;
};

inline Ref archiveWindow(TestArchive& archive, const std::string& className,
                         const ArchivedWindow& window) {
    std::vector<std::pair<std::string, plist_t>> fields;
    if (window.start)
        fields.emplace_back("startDate", TestArchive::uid(archive.date(*window.start)));
    if (window.end) fields.emplace_back("endDate", TestArchive::uid(archive.date(*window.end)));
    if (window.note) fields.emplace_back("note", TestArchive::uid(archive.string(*window.note)));
    if (window.noteId)
        fields.emplace_back("noteId", TestArchive::uid(archive.string(*window.noteId)));
    if (window.noteImageName) {
        fields.emplace_back("noteImageName",
                            TestArchive::uid(archive.string(*window.noteImageName)));
    }
    return archive.object(className, fields);
}

inline Ref archiveSingle(TestArchive& archive, const std::string& className,
                         std::optional<Ref> window) {
    std::vector<std::pair<std::string, plist_t>> fields;
    if (window) fields.emplace_back("window", TestArchive::uid(*window));
    return archive.object(className, fields);
}

// The weekday templates as the old builds bridged them: a dictionary from weekday numbers
// to windows, NSNull for a day without one.
struct ArchivedRepeating {
    std::optional<std::vector<std::pair<Ref, Ref>>> templates;  // already archived keys and values
    std::optional<bool> isDaily;
    std::optional<Ref> explicitOverride;
    std::optional<double> start;
};

inline Ref archiveRepeating(TestArchive& archive, const std::string& className,
                            const ArchivedRepeating& schedule) {
    std::vector<std::pair<std::string, plist_t>> fields;
    if (schedule.templates) {
        fields.emplace_back("weekdayTemplates",
                            TestArchive::uid(archive.dictionary(*schedule.templates)));
    }
    if (schedule.isDaily) fields.emplace_back("scheduleIsDaily", plist_new_bool(*schedule.isDaily));
    if (schedule.explicitOverride)
        fields.emplace_back("explicitOverride", TestArchive::uid(*schedule.explicitOverride));
    if (schedule.start)
        fields.emplace_back("startDate", TestArchive::uid(archive.date(*schedule.start)));
    return archive.object(className, fields);
}

// The archive's root as a T, with the framework's archived classes registered; null when
// the root is of another kind. A broken archive throws NSError.
template <class T>
std::shared_ptr<T> unarchive(const platform::Data& bytes) {
    registerLegacyArchiveDecoders();
    registerLegacyArchiveClassNames();
    return platform::NSKeyedUnarchiver::unarchiveTopLevelArchivedObjectWithData(bytes).as<T>();
}

}  // namespace ostrel::legacy_archive_testing
