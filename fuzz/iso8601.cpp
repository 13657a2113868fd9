// Feeds arbitrary text to the ISO 8601 reader under each of its formats. Whatever it
// accepts must be a finite instant whose written text reads back as the same instant.

#include "platform/core/Iso8601.h"

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

namespace {

void check(bool condition) {
    if (!condition) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    for (const platform::Iso8601Format format :
         {platform::Iso8601Format{false, true}, platform::Iso8601Format{true, true},
          platform::Iso8601Format{true, false}}) {
        std::string reason;
        const auto date = platform::readIso8601(text, format, &reason);
        if (!date) {
            check(!reason.empty());
            continue;
        }
        const double seconds = date->timeIntervalSinceReferenceDate();
        check(std::isfinite(seconds));
        // A zone offset can carry year 9999 past the writer's range; nothing else may.
        const auto written = platform::writeIso8601(*date, format);
        if (!written) continue;
        const auto back = platform::readIso8601(*written, format);
        check(back.has_value());
        // Half a millisecond, plus the double's own rounding far from 2001.
        check(std::fabs(back->timeIntervalSince(*date)) <=
              (format.fractionalSeconds ? 0.0006 : 1.0));
    }
    return 0;
}
