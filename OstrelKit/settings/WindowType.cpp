/*
 * Describes, writes and reads back the planned length of an eating window. Writing and the two
 * text forms take the hours as they are, while reading applies the same range check that
 * isStorable reports, so a caller can ask beforehand whether a written record will be accepted.
 */
#include "OstrelKit/settings/WindowType.h"

#include "OstrelKit/foundation/DoubleText.h"
#include "platform/coding/CodingErrors.h"

namespace ostrel {

namespace {

// Both ends are included: 20 hours gives 72000 seconds and passes, 20.5 gives 73800 and fails.
bool hoursAreStorable(double hours) {
    const double seconds = hours * 60 * 60;
    return seconds >= 0 && seconds <= WindowType::kMaximumStoredSeconds;  // false for NaN
}

}  // namespace

// The flexible test must come first, since a flexible type has no hours to dereference.
bool WindowType::isStorable() const { return isFlexible() || hoursAreStorable(*hours_); }

std::string WindowType::description() const {
    if (isFlexible()) return "Flexible window";
    return doubleDescription(*hours_) + " hour window";
}

std::string WindowType::caseDescription() const {
    if (isFlexible()) return kFlexibleName;
    return std::string(kTimedName) + "(hours: " + doubleDescription(*hours_) + ")";
}

void WindowType::encode(platform::Encoder& encoder) const {
    auto container = encoder.container();
    if (isFlexible()) {
        container->encode(kFlexibleName, kTypeNameKey);
        return;
    }
    container->encode(kTimedName, kTypeNameKey);
    container->encode(*hours_, kDurationInHoursKey);
}

WindowType WindowType::decode(platform::Decoder& decoder) {
    auto container = decoder.container();
    const auto name = container->decode<std::string>(kTypeNameKey);
    // Returns before the duration key is looked at, so a flexible record needs none and a stray
    // one is ignored.
    if (name == kFlexibleName) return flexible();
    if (name == kTimedName) {
        const auto hours = container->decode<double>(kDurationInHoursKey);
        if (!hoursAreStorable(hours)) {
            throw platform::DecodingError::dataCorruptedError(
                kDurationInHoursKey, container->codingPath(), kInvalidDurationMessage);
        }
        return timed(hours);
    }
    throw platform::DecodingError::dataCorruptedError(kTypeNameKey, container->codingPath(),
                                                      kInvalidNameMessage);
}

}  // namespace ostrel
