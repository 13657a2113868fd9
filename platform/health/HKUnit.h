#pragma once

#include <string>

namespace platform {

enum class HKMetricPrefix { none, kilo };

// A unit of mass, known by its unit string ("lb", "kg", "st", "g"). Two units are equal
// when their strings are.
class HKUnit {
  public:
    static HKUnit poundUnit();
    static HKUnit stoneUnit();
    static HKUnit gramUnit(HKMetricPrefix prefix = HKMetricPrefix::none);

    const std::string& unitString() const { return unitString_; }
    double kilogramsPerUnit() const { return kilogramsPerUnit_; }

    bool operator==(const HKUnit& other) const { return unitString_ == other.unitString_; }

  private:
    HKUnit(std::string unitString, double kilogramsPerUnit)
        : unitString_(std::move(unitString)), kilogramsPerUnit_(kilogramsPerUnit) {}

    std::string unitString_;
    double kilogramsPerUnit_;
};

// An amount of mass in the unit it was made with.
class HKQuantity {
  public:
    HKQuantity(HKUnit unit, double value) : unit_(std::move(unit)), value_(value) {}

    // The amount in `unit`: the value itself in its own unit, else through kilograms
    // (value × kilograms per own unit ÷ kilograms per `unit`).
    double doubleValue(const HKUnit& unit) const;
    const HKUnit& unit() const { return unit_; }

  private:
    HKUnit unit_;
    double value_;
};

// The body-mass unit users of a locale expect, from its measurement system (ICU): pounds
// in the United States system, stone in the British one, kilograms elsewhere.
HKUnit preferredBodyMassUnit(const std::string& localeIdentifier);

}  // namespace platform
