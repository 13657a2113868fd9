/*
 * Converts masses between units by way of kilograms: each factory fixes a unit's kilograms per
 * unit, and a quantity multiplies by its own factor and divides by the target's.
 */
#include "platform/health/HKUnit.h"

#include <unicode/ulocdata.h>

namespace platform {

namespace {

constexpr double kKilogramsPerPound = 0.45359237;
constexpr double kPoundsPerStone = 14;

}  // namespace

HKUnit HKUnit::poundUnit() { return HKUnit("lb", kKilogramsPerPound); }

HKUnit HKUnit::stoneUnit() { return HKUnit("st", kKilogramsPerPound * kPoundsPerStone); }

HKUnit HKUnit::gramUnit(HKMetricPrefix prefix) {
    if (prefix == HKMetricPrefix::kilo) return HKUnit("kg", 1.0);
    return HKUnit("g", 0.001);
}

double HKQuantity::doubleValue(const HKUnit& unit) const {
    // Equal units skip the arithmetic, so the value comes back without rounding. Otherwise 11 st
    // in pounds is 11 × 6.35029318 ÷ 0.45359237, about 154.
    if (unit == unit_) return value_;
    return value_ * unit_.kilogramsPerUnit() / unit.kilogramsPerUnit();
}

HKUnit preferredBodyMassUnit(const std::string& localeIdentifier) {
    UErrorCode status = U_ZERO_ERROR;
    const UMeasurementSystem system =
        ulocdata_getMeasurementSystem(localeIdentifier.c_str(), &status);
    // Kilograms also serve a locale whose system ICU cannot tell.
    if (U_FAILURE(status)) return HKUnit::gramUnit(HKMetricPrefix::kilo);
    switch (system) {
        case UMS_US:
            return HKUnit::poundUnit();
        case UMS_UK:
            return HKUnit::stoneUnit();
        default:
            return HKUnit::gramUnit(HKMetricPrefix::kilo);
    }
}

}  // namespace platform
