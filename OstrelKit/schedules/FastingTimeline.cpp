/*
 * Presents the shared table of fasting hours as a stage type. The enum value doubles as the table
 * index in both directions, so the enumerators and the table rows must keep the same order and
 * count.
 */
#include "OstrelKit/schedules/FastingTimeline.h"

namespace ostrel {

// Never destroyed: work on queues may still list the cases while the process exits.
const std::vector<FastingTimeline>& FastingTimeline::allCases() {
    static const auto& cases =
        *new std::vector<FastingTimeline>{period1, period2, period3, period4,  period5,  period6,
                                          period7, period8, period9, period10, period11, period12};
    return cases;
}

FastingHoursRange FastingTimeline::containsPeriod() const {
    return kFastingStageHours[static_cast<std::size_t>(value_)].containsPeriod;
}

FastingHoursRange FastingTimeline::period() const {
    return kFastingStageHours[static_cast<std::size_t>(value_)].period;
}

std::optional<FastingTimeline> FastingTimeline::obtainTimeline(double fastingHours) {
    const auto index = fastingStageIndex(fastingHours);
    if (!index) return std::nullopt;
    // At 12 hours, a bound shared by two rows, the index is 3 and the result is period4.
    return FastingTimeline(static_cast<Value>(*index));
}

}  // namespace ostrel
