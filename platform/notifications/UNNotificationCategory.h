#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace platform {

// A button of a notification. Options are a bit set of the kOption constants.
struct UNNotificationAction {
    static constexpr std::uint64_t kOptionNone = 0;
    static constexpr std::uint64_t kOptionAuthenticationRequired = 1 << 0;
    static constexpr std::uint64_t kOptionDestructive = 1 << 1;
    static constexpr std::uint64_t kOptionForeground = 1 << 2;

    std::string identifier;
    std::string title;
    std::uint64_t options = kOptionNone;

    bool operator==(const UNNotificationAction&) const = default;
};

// A kind of notification declared to the centre: its buttons and options.
struct UNNotificationCategory {
    static constexpr std::uint64_t kOptionNone = 0;
    static constexpr std::uint64_t kOptionCustomDismissAction = 1 << 0;
    static constexpr std::uint64_t kOptionAllowInCarPlay = 1 << 1;

    std::string identifier;
    std::vector<UNNotificationAction> actions;
    std::vector<std::string> intentIdentifiers;
    std::uint64_t options = kOptionNone;

    bool operator==(const UNNotificationCategory&) const = default;
};

}  // namespace platform
