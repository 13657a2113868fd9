#pragma once

#include <concepts>
#include <string_view>

namespace ostrel::widget {

// A record the app shares with the widget through the app group's defaults, under its own key.
template <class T>
concept AppGroupSavable = requires {
    { T::storageKey } -> std::convertible_to<std::string_view>;
};

}  // namespace ostrel::widget
