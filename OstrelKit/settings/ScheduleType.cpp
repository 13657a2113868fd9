/*
 * Maps a repeat strategy to and from its raw text and codes it as that single text. Encoding
 * writes rawValue, and decoding passes the text to fromRawValue, so the two must stay inverse for
 * stored values to be readable.
 */
#include "OstrelKit/settings/ScheduleType.h"

#include <string>

#include "platform/coding/CodingErrors.h"

namespace ostrel {

std::optional<ScheduleType::RepeatStrategy> ScheduleType::RepeatStrategy::fromRawValue(
    std::string_view rawValue) {
    if (rawValue == kSingleRawValue) return RepeatStrategy(single);
    if (rawValue == kRepeatingRawValue) return RepeatStrategy(repeating);
    return std::nullopt;
}

std::string_view ScheduleType::RepeatStrategy::rawValue() const {
    return value_ == single ? kSingleRawValue : kRepeatingRawValue;
}

void ScheduleType::RepeatStrategy::encode(platform::Encoder& encoder) const {
    encoder.singleValueContainer()->encode(rawValue());
}

ScheduleType::RepeatStrategy ScheduleType::RepeatStrategy::decode(platform::Decoder& decoder) {
    auto container = decoder.singleValueContainer();
    const auto text = container->decode<std::string>();
    // An empty or differently cased text, such as "Single", matches neither constant and ends in
    // the error below.
    if (auto strategy = fromRawValue(text)) return *strategy;
    throw platform::DecodingError::dataCorrupted(
        {container->codingPath(),
         "Cannot initialize RepeatStrategy from invalid String value " + text, nullptr});
}

}  // namespace ostrel
