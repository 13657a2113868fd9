/*
 * Lets the keyed unarchiver read archives that carry older, module-qualified class names. Decoders
 * for the current classes are put in place first, then each archived name is pointed at one of
 * four current names. Reads through nsCodedObjectForKey run this every time, so repeating it must
 * change nothing.
 */
#include "OstrelKit/manager/LegacyArchiveClassNames.h"

#include "OstrelKit/manager/WindowManager.h"
#include "OstrelKit/schedules/LegacyArchiveDecoders.h"
#include "platform/archive/NSKeyedUnarchiver.h"
#include "platform/dispatch/DispatchOnce.h"

namespace ostrel {

void registerLegacyArchiveClassNames() {
    // The current classes must know how to decode before archived names point at them.
    registerLegacyArchiveDecoders();
    // Guards the manager's decoder only: it is registered once per process, while the name table
    // below is applied on every call.
    static platform::DispatchOnce managerRegistered;
    managerRegistered.perform([] {
        platform::NSKeyedUnarchiver::registerMappedObjectClass<WindowManager>(
            kWindowManagerClassName, &WindowManager::decodeLegacyArchive);
    });
    struct Mapping {
        const char* archived;
        const char* current;
    };
    // An archived name without a row here is not mapped by this function. For example, both
    // Ostrel.Window and OstrelKit_iOS.Window lead to kWindowClassName.
    static constexpr Mapping kMappings[] = {
        {"Ostrel.WindowManager", kWindowManagerClassName},
        {"OstrelKit.WindowManager", kWindowManagerClassName},
        {"OstrelKit_watchOS.WindowManager", kWindowManagerClassName},
        {"OstrelKit_iOS.WindowManager", kWindowManagerClassName},
        {"Ostrel.Window", kWindowClassName},
        {"OstrelKit.Window", kWindowClassName},
        {"OstrelKit_watchOS.Window", kWindowClassName},
        {"OstrelKit_iOS.Window", kWindowClassName},
        {"OstrelKit.SingleWindowSchedule", kSingleWindowScheduleClassName},
        {"OstrelKit_watchOS.SingleWindowSchedule", kSingleWindowScheduleClassName},
        {"OstrelKit_iOS.SingleWindowSchedule", kSingleWindowScheduleClassName},
        {"OstrelKit.RepeatingWindowSchedule", kRepeatingWindowScheduleClassName},
        {"OstrelKit_watchOS.RepeatingWindowSchedule", kRepeatingWindowScheduleClassName},
        {"OstrelKit_iOS.RepeatingWindowSchedule", kRepeatingWindowScheduleClassName},
    };
    for (const auto& mapping : kMappings) {
        // Setting the same pair again leaves the table as it was, and puts back a pair that was
        // changed in between.
        platform::NSKeyedUnarchiver::setClass(mapping.current, mapping.archived);
    }
}

}  // namespace ostrel
