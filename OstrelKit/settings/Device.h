#pragma once

#include <cstddef>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "platform/coding/Coding.h"

namespace ostrel {

// The kind of a user's device; coded as its raw text.
class DeviceType {
  public:
    enum Value { iPhone, iPad, appleWatch, mac };
    static constexpr const char* kCodingTypeName = "DeviceType";

    constexpr DeviceType(Value value) : value_(value) {}  // NOLINT: used like the enum
    constexpr operator Value() const { return value_; }   // NOLINT

    // "iPhone", "iPad", "Apple Watch" or "Mac", exactly; none for any other text.
    static std::optional<DeviceType> fromRawValue(std::string_view rawValue);
    std::string_view rawValue() const;

    // A single text; any other text is a data-corrupted error.
    void encode(platform::Encoder& encoder) const;
    static DeviceType decode(platform::Decoder& decoder);

  private:
    Value value_;
};

// One device of a user, as the social feature and the synchronisation snapshot record it.
struct Device {
    static constexpr const char* kCodingTypeName = "Device";
    static constexpr const char* kTypeKey = "type";
    static constexpr const char* kNameKey = "name";
    static constexpr const char* kRemoteNotificationTokenKey = "remoteNotificationToken";

    DeviceType type;
    std::string name;
    std::string remoteNotificationToken;

    bool operator==(const Device&) const = default;

    // Every key required; a missing or mistyped field fails the whole decoding.
    void encode(platform::Encoder& encoder) const;
    static Device decode(platform::Decoder& decoder);
};

}  // namespace ostrel

template <>
struct std::hash<ostrel::DeviceType> {
    std::size_t operator()(ostrel::DeviceType type) const noexcept {
        return std::hash<std::string_view>()(type.rawValue());
    }
};
template <>
struct std::hash<ostrel::Device> {
    std::size_t operator()(const ostrel::Device& device) const noexcept;
};
