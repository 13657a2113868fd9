#pragma once

#include <cstdint>

namespace platform {

// Whether the user lets the app notify, as the notification centre remembers it. The raw
// values are the stored ones.
enum class UNAuthorizationStatus : std::int64_t {
    notDetermined = 0,
    denied = 1,
    authorized = 2,
    provisional = 3,
};

// What an authorisation request asks for; a bit set.
enum class UNAuthorizationOptions : std::uint64_t {
    none = 0,
    badge = 1 << 0,
    sound = 1 << 1,
    alert = 1 << 2,
    carPlay = 1 << 3,
    criticalAlert = 1 << 4,
    providesAppNotificationSettings = 1 << 5,
    // Granted at once without asking the user; the status becomes provisional.
    provisional = 1 << 6,
};

constexpr UNAuthorizationOptions operator|(UNAuthorizationOptions a, UNAuthorizationOptions b) {
    return static_cast<UNAuthorizationOptions>(static_cast<std::uint64_t>(a) |
                                               static_cast<std::uint64_t>(b));
}
constexpr bool contains(UNAuthorizationOptions set, UNAuthorizationOptions option) {
    return (static_cast<std::uint64_t>(set) & static_cast<std::uint64_t>(option)) != 0;
}
constexpr std::uint64_t rawValue(UNAuthorizationOptions options) {
    return static_cast<std::uint64_t>(options);
}

// A snapshot of the centre's settings.
struct UNNotificationSettings {
    UNAuthorizationStatus authorizationStatus = UNAuthorizationStatus::notDetermined;
};

}  // namespace platform
