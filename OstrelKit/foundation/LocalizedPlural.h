#pragma once

#include <concepts>
#include <cstdint>
#include <string>

namespace ostrel {

// The plural format of key from the app's main table, filled with count in the current
// locale; the table's plural rules pick the form. A "0.0" in the result shows the count.
std::string LocalizedPlural(const std::string& key, std::int64_t count, const std::string& comment);

// The same for a fractional count (NaN counts as 0): the form is that of the count rounded
// up (0.5 reads like 1), and the number is written with at most one decimal in the current
// locale, so 2.5 gives "2.5 hours", or "2,5 hours" where the separator is a comma.
std::string LocalizedPlural(const std::string& key, double count, const std::string& comment);

template <std::integral T>
requires(!std::same_as<T, std::int64_t> && !std::same_as<T, bool>) std::string
    LocalizedPlural(const std::string& key, T count, const std::string& comment) {
    return LocalizedPlural(key, static_cast<std::int64_t>(count), comment);
}

}  // namespace ostrel
