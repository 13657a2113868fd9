#pragma once

#include <memory>
#include <string>
#include <vector>

#include "platform/archive/NSCoding.h"

namespace platform {

class NSKeyedUnarchiver;

// value in the base unit = value × coefficient + constant.
class UnitConverterLinear : public NSCoding {
  public:
    static constexpr const char* kArchivedClassName = "NSUnitConverterLinear";
    static constexpr const char* kCoefficientKey = "NS.coefficient";
    static constexpr const char* kConstantKey = "NS.constant";

    explicit UnitConverterLinear(double coefficient, double constant = 0.0)
        : coefficient_(coefficient), constant_(constant) {}

    double coefficient() const { return coefficient_; }
    double constant() const { return constant_; }
    double baseUnitValue(double value) const { return value * coefficient_ + constant_; }

    bool operator==(const UnitConverterLinear& other) const {
        return coefficient_ == other.coefficient_ && constant_ == other.constant_;
    }

    std::vector<std::string> archivedClassNames() const override;
    bool supportsSecureCoding() const override { return true; }
    void encodeWithCoder(NSKeyedArchiver& coder) const override;
    static std::shared_ptr<NSCoding> decode(NSKeyedUnarchiver& coder);

  private:
    double coefficient_;
    double constant_;
};

// A unit of volume: its symbol and its conversion to litres, the base unit. A value;
// two units are equal when symbol and conversion are.
class UnitVolume : public NSCoding {
  public:
    static constexpr const char* kArchivedClassName = "NSUnitVolume";
    static constexpr const char* kSymbolKey = "NS.symbol";
    static constexpr const char* kConverterKey = "NS.converter";
    static constexpr const char* kLitersSymbol = "L";
    static constexpr const char* kFluidOuncesSymbol = "fl oz";
    // US fluid ounces in litres.
    static constexpr double kLitersPerFluidOunce = 0.0295735;

    UnitVolume(std::string symbol, UnitConverterLinear converter)
        : symbol_(std::move(symbol)), converter_(std::move(converter)) {}

    static UnitVolume liters();
    static UnitVolume fluidOunces();

    const std::string& symbol() const { return symbol_; }
    const UnitConverterLinear& converter() const { return converter_; }

    bool operator==(const UnitVolume& other) const {
        return symbol_ == other.symbol_ && converter_ == other.converter_;
    }

    // "NSUnitVolume", "NSDimension", "NSUnit", "NSObject".
    std::vector<std::string> archivedClassNames() const override;
    bool supportsSecureCoding() const override { return true; }
    // The symbol as a string object and the converter as an object.
    void encodeWithCoder(NSKeyedArchiver& coder) const override;
    // Throws NSError (corrupt archive) without a symbol or with a converter of another class.
    static std::shared_ptr<NSCoding> decode(NSKeyedUnarchiver& coder);

  private:
    std::string symbol_;
    UnitConverterLinear converter_;
};

}  // namespace platform
