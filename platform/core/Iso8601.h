#pragma once

// The system's one reader and writer of ISO 8601 instants: "[-]YYYY-MM-DDTHH:MM:SS", an
// optional fraction of a second, and a zone ("Z", or an offset such as "+05:30").

#include <optional>
#include <string>
#include <string_view>

#include "platform/core/Date.h"

namespace platform {

struct Iso8601Format {
    // Reading: accepts a fraction of any number of digits after the seconds. Writing: adds
    // ".fff" (milliseconds) when they are not zero; otherwise seconds are cut to whole ones.
    bool fractionalSeconds = false;
    // Reading: accepts "+HH:MM", "+HHMM" and "+HH" (or with "-") besides "Z". Writing is
    // always in UTC with "Z".
    bool zoneOffsets = true;
};

// The years both sides handle: four digits, optionally negative (year 0 is 1 BC).
inline constexpr int kIso8601LargestYear = 9999;

// The instant the text names, or none with `reason` (when given) set to what is wrong.
// Refuses anything else: a day the month lacks, 24:00 or a 60th second, fields of other
// widths, signs inside fields, surrounding spaces, trailing text.
std::optional<Date> readIso8601(std::string_view text, const Iso8601Format& format = {},
                                std::string* reason = nullptr);

// The date's text in UTC; none when it is not finite or its year has more than four digits.
std::optional<std::string> writeIso8601(Date date, const Iso8601Format& format = {});

}  // namespace platform
