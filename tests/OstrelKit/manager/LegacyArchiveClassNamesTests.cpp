/*
 * Checks that class names written by earlier modules resolve to the current classes when an
 * archive is read. The test registers the mappings first, because the lookups go through static
 * functions of NSKeyedUnarchiver and find only what has been registered by then. It then compares
 * the class returned for each archived name, and ends with names that must stay unmapped.
 */
#include <gtest/gtest.h>

#include "OstrelKit/manager/LegacyArchiveClassNames.h"
#include "platform/archive/NSKeyedUnarchiver.h"

namespace ostrel {
namespace {

TEST(LegacyArchiveClassNamesTest, MapsEveryArchivedNameToItsCurrentClass) {
    using platform::NSKeyedUnarchiver;
    registerLegacyArchiveClassNames();
    registerLegacyArchiveClassNames();  // again: same mappings
    const std::vector<std::pair<std::string, std::string>> expected = {
        {"Ostrel.WindowManager", "WindowManager"},
        {"OstrelKit.WindowManager", "WindowManager"},
        {"OstrelKit_watchOS.WindowManager", "WindowManager"},
        {"OstrelKit_iOS.WindowManager", "WindowManager"},
        {"Ostrel.Window", "Window"},
        {"OstrelKit.Window", "Window"},
        {"OstrelKit_watchOS.Window", "Window"},
        {"OstrelKit_iOS.Window", "Window"},
        {"OstrelKit.SingleWindowSchedule", "SingleWindowSchedule"},
        {"OstrelKit_watchOS.SingleWindowSchedule", "SingleWindowSchedule"},
        {"OstrelKit_iOS.SingleWindowSchedule", "SingleWindowSchedule"},
        {"OstrelKit.RepeatingWindowSchedule", "RepeatingWindowSchedule"},
        {"OstrelKit_watchOS.RepeatingWindowSchedule", "RepeatingWindowSchedule"},
        {"OstrelKit_iOS.RepeatingWindowSchedule", "RepeatingWindowSchedule"},
    };
    for (const auto& [archived, current] : expected) {
        // A name without a mapping gives an empty result, which differs from any class name, so it
        // fails here with the archived name printed.
        EXPECT_EQ(NSKeyedUnarchiver::classForClassName(archived), current) << archived;
    }
    // Only those: no single schedule was ever archived under the app module's name.
    EXPECT_FALSE(NSKeyedUnarchiver::classForClassName("Ostrel.SingleWindowSchedule"));
    // The match is case-sensitive: "OstrelKit.Window" is registered, its lower-case spelling is
    // not.
    EXPECT_FALSE(NSKeyedUnarchiver::classForClassName("ostrelkit.window"));
}

}  // namespace
}  // namespace ostrel
