#pragma once

#include <string>
#include <utility>

#include "platform/archive/UnitVolume.h"

namespace platform {

// A unit of length: its symbol and its conversion to metres, the base unit. A value; two
// units are equal when symbol and conversion are.
class UnitLength {
  public:
    static constexpr const char* kCentimetersSymbol = "cm";
    static constexpr const char* kFeetSymbol = "ft";
    static constexpr double kMetersPerCentimeter = 0.01;
    static constexpr double kMetersPerFoot = 0.3048;

    UnitLength(std::string symbol, UnitConverterLinear converter)
        : symbol_(std::move(symbol)), converter_(std::move(converter)) {}

    static UnitLength centimeters();
    static UnitLength feet();

    const std::string& symbol() const { return symbol_; }
    const UnitConverterLinear& converter() const { return converter_; }

    // The value in this unit expressed in `other`: through metres, as
    // (value × coefficient + constant − other's constant) / other's coefficient.
    double convert(double value, const UnitLength& other) const;

    bool operator==(const UnitLength& other) const {
        return symbol_ == other.symbol_ && converter_ == other.converter_;
    }

  private:
    std::string symbol_;
    UnitConverterLinear converter_;
};

}  // namespace platform
