#pragma once

// How setting values meet the store: which value types the settings hold, how a stored
// property-list value converts to each, and how raw-valued options are read and written.

#include <concepts>
#include <cstdint>
#include <limits>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

#include "platform/coding/PropertyList.h"
#include "platform/core/Date.h"
#include "platform/defaults/ValueConversion.h"

namespace ostrel::setting_detail {

// How an option type names its raw value: members rawValue() and static fromRawValue().
template <class A>
struct RawValueTraits {
    template <class T = A>
    static auto rawValue(const T& value) -> decltype(value.rawValue()) {
        return value.rawValue();
    }
    template <class Raw>
    static std::optional<A> fromRawValue(const Raw& raw) {
        return A::fromRawValue(raw);
    }
};

template <class A>
using RawValueOf =
    std::remove_cvref_t<decltype(RawValueTraits<A>::rawValue(std::declval<const A&>()))>;

// An enumeration in the sense of the settings: a C++ enum, or a type with raw values.
template <class A>
concept SettingEnumeration = std::is_enum_v<A> || requires(const A& value) {
    value.rawValue();
};

// An option whose raw value is an integer or a text, stored as a number or a string.
template <class A>
concept RawRepresentable = requires(const A& value) {
    RawValueTraits<A>::rawValue(value);
}
&&(std::is_integral_v<RawValueOf<A>> || std::is_convertible_v<RawValueOf<A>, std::string_view>);

// The value types a primitive setting holds; never an enumeration.
template <class A>
concept PrimitiveSettingValue =
    !SettingEnumeration<A> &&
    (std::same_as<A, bool> || std::same_as<A, std::int64_t> || std::same_as<A, double> ||
     std::same_as<A, std::string> || std::same_as<A, std::optional<std::string>> ||
     std::same_as<A, platform::Date> || std::same_as<A, std::vector<platform::Date>>);

// The argument of update(withRawValue:): a wide integer, so that no stored or given number
// narrows into a case it does not name, or a text.
template <class A>
using RawValueArgument =
    std::conditional_t<std::is_integral_v<RawValueOf<A>>, std::int64_t, std::string>;

// The stored object as the value type, when it converts exactly; else none.
template <PrimitiveSettingValue A>
std::optional<A> convert(const platform::PropertyListValue& stored) {
    using platform::PropertyListValue;
    if constexpr (std::same_as<A, bool>) {
        return platform::exactBool(stored);
    } else if constexpr (std::same_as<A, std::int64_t>) {
        return platform::exactInteger(stored);
    } else if constexpr (std::same_as<A, double>) {
        return platform::exactDouble(stored);
    } else if constexpr (std::same_as<A, std::string> ||
                         std::same_as<A, std::optional<std::string>>) {
        if (const auto* text = stored.get<std::string>()) return A(*text);
        return std::nullopt;
    } else if constexpr (std::same_as<A, platform::Date>) {
        if (const auto* date = stored.get<platform::Date>()) return *date;
        return std::nullopt;
    } else {
        // All or nothing: one element that is no date makes the whole array unusable.
        const auto* array = stored.get<platform::PropertyListArray>();
        if (!array) return std::nullopt;
        std::vector<platform::Date> dates;
        dates.reserve(array->size());
        for (const auto& element : *array) {
            const auto* date = element.get<platform::Date>();
            if (!date) return std::nullopt;
            dates.push_back(*date);
        }
        return dates;
    }
}

// The stored form of a value; none for an absent optional string (the key is removed).
template <PrimitiveSettingValue A>
std::optional<platform::PropertyListValue> storedForm(const A& value) {
    if constexpr (std::same_as<A, std::optional<std::string>>) {
        if (!value) return std::nullopt;
        return platform::PropertyListValue(*value);
    } else if constexpr (std::same_as<A, std::vector<platform::Date>>) {
        return platform::PropertyListValue(platform::PropertyListArray(value.begin(), value.end()));
    } else {
        return platform::PropertyListValue(value);
    }
}

// The case a stored raw value names: a number for integer raw values, a string for text ones.
template <RawRepresentable A>
std::optional<A> caseFromStored(const platform::PropertyListValue& stored) {
    using Raw = RawValueOf<A>;
    if constexpr (std::is_integral_v<Raw>) {
        const auto number = platform::exactInteger(stored);
        if (!number || *number < std::numeric_limits<Raw>::min() ||
            *number > std::numeric_limits<Raw>::max()) {
            return std::nullopt;
        }
        return RawValueTraits<A>::fromRawValue(static_cast<Raw>(*number));
    } else {
        const auto* text = stored.get<std::string>();
        if (!text) return std::nullopt;
        return RawValueTraits<A>::fromRawValue(*text);
    }
}

template <RawRepresentable A>
std::optional<A> caseFromRawValue(const RawValueArgument<A>& raw) {
    using Raw = RawValueOf<A>;
    if constexpr (std::is_integral_v<Raw>) {
        if (raw < std::numeric_limits<Raw>::min() || raw > std::numeric_limits<Raw>::max())
            return std::nullopt;
        return RawValueTraits<A>::fromRawValue(static_cast<Raw>(raw));
    } else {
        return RawValueTraits<A>::fromRawValue(raw);
    }
}

template <RawRepresentable A>
platform::PropertyListValue storedRawValue(const A& value) {
    const auto raw = RawValueTraits<A>::rawValue(value);
    if constexpr (std::is_integral_v<RawValueOf<A>>) {
        return platform::PropertyListValue(static_cast<std::int64_t>(raw));
    } else {
        return platform::PropertyListValue(std::string(std::string_view(raw)));
    }
}

}  // namespace ostrel::setting_detail
