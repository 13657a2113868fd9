/*
 * Writes linear converters and volume units to keyed archives and rebuilds them. A unit stores its
 * converter as a nested object, so encoding a unit hands the converter to the archiver and
 * decoding asks the unarchiver for it back. Both directions share the same key constants, so
 * changing one makes archives written earlier unreadable under the new key.
 */
#include "platform/archive/UnitVolume.h"

#include "platform/archive/NSKeyedArchiver.h"
#include "platform/archive/NSKeyedUnarchiver.h"
#include "platform/core/Error.h"

namespace platform {

namespace {

constexpr const char* kDimensionClassName = "NSDimension";
constexpr const char* kUnitClassName = "NSUnit";
constexpr const char* kObjectClassName = "NSObject";

// Never returns, so the code after a failed check in decode can dereference its pointer or
// optional.
[[noreturn]] void corrupt(const std::string& why) {
    throw NSError(KeyedArchiveFormat::kErrorDomain, KeyedArchiveFormat::kReadCorruptError, why);
}

}  // namespace

// Lists the class itself first, then its ancestors up to the root.
std::vector<std::string> UnitConverterLinear::archivedClassNames() const {
    return {kArchivedClassName, "NSUnitConverter", kObjectClassName};
}

void UnitConverterLinear::encodeWithCoder(NSKeyedArchiver& coder) const {
    coder.encodeDouble(coefficient_, kCoefficientKey);
    coder.encodeDouble(constant_, kConstantKey);
}

std::shared_ptr<NSCoding> UnitConverterLinear::decode(NSKeyedUnarchiver& coder) {
    // C++ leaves the order of these two reads open; each names its own key, so neither relies on
    // running first.
    return std::make_shared<UnitConverterLinear>(coder.decodeDouble(kCoefficientKey),
                                                 coder.decodeDouble(kConstantKey));
}

UnitVolume UnitVolume::liters() { return UnitVolume(kLitersSymbol, UnitConverterLinear(1.0)); }

UnitVolume UnitVolume::fluidOunces() {
    return UnitVolume(kFluidOuncesSymbol, UnitConverterLinear(kLitersPerFluidOunce));
}

std::vector<std::string> UnitVolume::archivedClassNames() const {
    return {kArchivedClassName, kDimensionClassName, kUnitClassName, kObjectClassName};
}

void UnitVolume::encodeWithCoder(NSKeyedArchiver& coder) const {
    coder.encodeString(symbol_, kSymbolKey);
    coder.encodeObject(&converter_, kConverterKey);
}

std::shared_ptr<NSCoding> UnitVolume::decode(NSKeyedUnarchiver& coder) {
    auto symbol = coder.decodeString(kSymbolKey);
    if (!symbol) corrupt("A unit has no symbol.");
    // The cast yields null both for a null object and for one of another class, so the single
    // check below covers both.
    auto converter =
        std::dynamic_pointer_cast<UnitConverterLinear>(coder.decodeObject(kConverterKey));
    if (!converter) corrupt("A unit of volume has no linear converter.");
    return std::make_shared<UnitVolume>(std::move(*symbol), *converter);
}

}  // namespace platform
