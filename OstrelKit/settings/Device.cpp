/*
 * Converts a user's device and its kind to coded form and back, and hashes devices. One table
 * pairs each kind with its text; lookups in both directions use it, and through them so do coding
 * and hashing. Device leaves the coding of its kind to DeviceType.
 */
#include "OstrelKit/settings/Device.h"

#include <array>
#include <utility>

#include "OstrelKit/settings/HashCombine.h"
#include "platform/coding/CodingErrors.h"

namespace ostrel {

namespace {

// These texts are the coded form: changing one makes records that hold the old text fail to
// decode. A new kind needs a row here and a larger array size.
constexpr std::array<std::pair<DeviceType::Value, std::string_view>, 4> kRawValues = {{
    {DeviceType::iPhone, "iPhone"},
    {DeviceType::iPad, "iPad"},
    {DeviceType::appleWatch, "Apple Watch"},
    {DeviceType::mac, "Mac"},
}};

}  // namespace

std::optional<DeviceType> DeviceType::fromRawValue(std::string_view rawValue) {
    for (const auto& [value, raw] : kRawValues) {
        if (raw == rawValue) return DeviceType(value);
    }
    return std::nullopt;
}

std::string_view DeviceType::rawValue() const {
    for (const auto& [value, raw] : kRawValues) {
        if (value == value_) return raw;
    }
    // Reached only for a value without a row, which then reads as "iPhone".
    return kRawValues.front().second;
}

void DeviceType::encode(platform::Encoder& encoder) const {
    encoder.singleValueContainer()->encode(std::string(rawValue()));
}

DeviceType DeviceType::decode(platform::Decoder& decoder) {
    auto container = decoder.singleValueContainer();
    const auto text = container->decode<std::string>();
    if (auto type = fromRawValue(text)) return *type;
    // The error carries the coding path and the rejected text, so the bad field can be found in a
    // larger record.
    throw platform::DecodingError::dataCorrupted(
        {container->codingPath(), "Cannot initialize DeviceType from invalid String value " + text,
         nullptr});
}

void Device::encode(platform::Encoder& encoder) const {
    auto container = encoder.container();
    container->encode(type, kTypeKey);
    container->encode(name, kNameKey);
    container->encode(remoteNotificationToken, kRemoteNotificationTokenKey);
}

Device Device::decode(platform::Decoder& decoder) {
    auto container = decoder.container();
    auto type = container->decode<DeviceType>(kTypeKey);
    auto name = container->decode<std::string>(kNameKey);
    auto token = container->decode<std::string>(kRemoteNotificationTokenKey);
    return Device{type, std::move(name), std::move(token)};
}

}  // namespace ostrel

// Hashes the same three fields that the defaulted == compares, so equal devices get equal hashes.
// A field added to Device joins == by itself; here it has to be added by hand, and until then
// devices differing only in it collide.
std::size_t std::hash<ostrel::Device>::operator()(const ostrel::Device& device) const noexcept {
    std::size_t seed = std::hash<ostrel::DeviceType>()(device.type);
    ostrel::hashCombine(seed, std::hash<std::string>()(device.name));
    ostrel::hashCombine(seed, std::hash<std::string>()(device.remoteNotificationToken));
    return seed;
}
