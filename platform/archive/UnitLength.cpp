/*
 * Builds two length units and converts values between units by way of metres.
 */
#include "platform/archive/UnitLength.h"

namespace platform {

UnitLength UnitLength::centimeters() {
    return UnitLength(kCentimetersSymbol, UnitConverterLinear(kMetersPerCentimeter));
}

UnitLength UnitLength::feet() {
    return UnitLength(kFeetSymbol, UnitConverterLinear(kMetersPerFoot));
}

double UnitLength::convert(double value, const UnitLength& other) const {
    // Equal units return the value untouched, with no floating-point rounding; otherwise 1 ft
    // becomes 0.3048 m, then 0.3048 / 0.01 = 30.48 cm.
    if (*this == other) return value;
    const double meters = converter_.baseUnitValue(value);
    return (meters - other.converter_.constant()) / other.converter_.coefficient();
}

}  // namespace platform
