// Keyed archives come from stored settings and old stored windows and schedules, which any
// process of the app group can write: unarchiving must refuse bad bytes with an NSError,
// never crash, hang or grow without bound, and an archive it accepts must write and read back.

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <memory>

#include "OstrelKit/manager/LegacyArchiveClassNames.h"
#include "OstrelKit/manager/WindowManager.h"
#include "OstrelKit/schedules/LegacyArchiveDecoders.h"
#include "OstrelKit/schedules/RepeatingWindowSchedule.h"
#include "OstrelKit/schedules/SingleWindowSchedule.h"
#include "OstrelKit/schedules/Window.h"
#include "platform/archive/ArchivePropertyList.h"
#include "platform/archive/NSKeyedArchiver.h"
#include "platform/archive/NSKeyedUnarchiver.h"
#include "platform/archive/UnitVolume.h"
#include "platform/coding/CodingErrors.h"
#include "platform/core/Error.h"

namespace {

// Decoded windows hold only what the archive gave: finite dates, never an impossible state.
void checkWindow(const std::shared_ptr<ostrel::Window>& window) {
    // Null passes, because callers hand over optional slots and the results of casts that may not
    // match.
    if (!window) return;
    if (!std::isfinite(window->startDate().timeIntervalSinceReferenceDate())) std::abort();
    // A window without an end date is accepted; the date is tested just when there is one.
    if (window->endDate() && !std::isfinite(window->endDate()->timeIntervalSinceReferenceDate()))
        std::abort();
}

// The casts pick the kind of schedule; null, or a schedule of another kind, matches neither and
// passes. A single schedule must own a window, whereas the explicit override of a repeating one
// may be null.
void checkSchedule(const std::shared_ptr<ostrel::WindowSchedule>& schedule) {
    if (auto single = std::dynamic_pointer_cast<ostrel::SingleWindowSchedule>(schedule)) {
        if (!single->window()) std::abort();
        checkWindow(single->window());
    }
    if (auto repeating = std::dynamic_pointer_cast<ostrel::RepeatingWindowSchedule>(schedule)) {
        const auto& strategy = repeating->repeatStrategy();
        // The template is compulsory for the daily kind alone. Other kinds may leave it null,
        // which checkWindow below lets through.
        if (strategy.kind() == ostrel::RepeatingWindowSchedule::RepeatStrategy::Kind::daily &&
            !strategy.dailyTemplate()) {
            std::abort();
        }
        checkWindow(strategy.dailyTemplate());
        for (const auto& [day, window] : strategy.weekdayTemplates()) checkWindow(window);
        checkWindow(repeating->explicitOverride());
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* bytes, std::size_t size) {
    // The static initialiser runs once per process, on the first input, so the decoders and class
    // names are registered before an archive is read and are not registered again on later inputs.
    static const bool registered = [] {
        ostrel::registerLegacyArchiveDecoders();
        ostrel::registerLegacyArchiveClassNames();
        return true;
    }();
    (void)registered;

    const platform::Data data(bytes, size);
    try {
        // readBinary and writeBinary apply the same nesting bound, counting the top container as
        // depth 0 and refusing one at kMaximumDepth. Depth alone therefore cannot stop a value
        // that was just read from being written.
        const platform::PropertyListValue value = platform::archive_plist::readBinary(data);
        const platform::PropertyListValue back =
            platform::archive_plist::readBinary(platform::archive_plist::writeBinary(value));
        (void)back;
    } catch (const platform::DecodingError&) {
    } catch (const platform::EncodingError&) {
    }
    // Each block has its own try, so bytes refused by one reader still reach the next. An
    // exception of a type not named in the catch clauses escapes and ends the process.
    try {
        auto object = platform::NSKeyedUnarchiver::unarchiveTopLevelObjectWithData(data);
        if (auto unit = std::dynamic_pointer_cast<platform::UnitVolume>(object)) {
            auto again = std::dynamic_pointer_cast<platform::UnitVolume>(
                platform::NSKeyedUnarchiver::unarchiveTopLevelObjectWithData(
                    platform::NSKeyedArchiver::archivedData(*unit, true)));
            // A null again means that the archive came back as something other than a UnitVolume;
            // the symbol is what identifies the unit here.
            if (!again || again->symbol() != unit->symbol()) std::abort();
        }
    } catch (const platform::NSError&) {
    }
    try {
        const auto root =
            platform::NSKeyedUnarchiver::unarchiveTopLevelArchivedObjectWithData(data);
        // The checks accept null, so the same root can be tried as a window, a schedule and a
        // manager in turn without asking first which class it holds.
        checkWindow(root.as<ostrel::Window>());
        checkSchedule(root.as<ostrel::WindowSchedule>());
        if (auto manager = root.as<ostrel::WindowManager>()) {
            checkWindow(manager->currentWindow());
            checkSchedule(manager->schedule());
            for (const auto& window : manager->previousWindows()) checkWindow(window);
        }
    } catch (const platform::NSError&) {
    }
    return 0;
}
