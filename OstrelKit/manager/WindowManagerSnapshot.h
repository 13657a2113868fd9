#pragma once

#include <memory>
#include <optional>
#include <string_view>

#include "OstrelKit/manager/WindowManager.h"
#include "OstrelKit/settings/Device.h"
#include "platform/coding/Coding.h"
#include "platform/core/Date.h"

namespace ostrel {

// One device's whole eating-window state as it travels to another: the manager, when the
// snapshot was taken, by which device, and how a receiver treats a conflict. A value; copies
// share the manager.
struct WindowManagerSnapshot {
    static constexpr const char* kCodingTypeName = "WindowManagerSnapshot";
    static constexpr const char* kWindowManagerKey = "windowManager";
    static constexpr const char* kDateCreatedKey = "dateCreated";
    static constexpr const char* kSourceDeviceKey = "sourceDevice";
    static constexpr const char* kConflictResolutionStrategyKey = "conflictResolutionStrategy";

    class ConflictResolutionStrategy {
      public:
        enum Value { askUser, force };

        constexpr ConflictResolutionStrategy(Value value)  // NOLINT: used like the enum
            : value_(value) {}
        constexpr operator Value() const { return value_; }  // NOLINT

        // "askUser" or "force"; none for any other text.
        static std::optional<ConflictResolutionStrategy> fromRawValue(std::string_view rawValue);
        std::string_view rawValue() const;

      private:
        Value value_;
    };
    // The enumerator: the nested class cannot be built in a constant until this one is whole.
    static constexpr ConflictResolutionStrategy::Value kDefaultConflictResolutionStrategy =
        ConflictResolutionStrategy::askUser;

    std::shared_ptr<WindowManager> windowManager;
    platform::Date dateCreated;
    Device sourceDevice;
    ConflictResolutionStrategy conflictResolutionStrategy = kDefaultConflictResolutionStrategy;

    // Keyed: "windowManager", "dateCreated", "sourceDevice", then "conflictResolutionStrategy"
    // only when it is not the default. Dates follow the coder's strategy.
    void encode(platform::Encoder& encoder) const;
    // The first three keys required; an absent or null strategy is the default, any text
    // but the two raw values a data-corrupted error.
    static WindowManagerSnapshot decode(platform::Decoder& decoder);

    // Equal managers (by isEqual), dates, devices and strategies.
    bool operator==(const WindowManagerSnapshot& other) const;

    // Whether the other snapshot may replace this one's state without asking: it is forced,
    // or it is newer and of the same manager, or this one's manager is empty. Managers are
    // matched by creation date at whole seconds, the precision their stored form keeps.
    bool canBeSynchronizedAutomatically(const WindowManagerSnapshot& with) const;
};

}  // namespace ostrel
