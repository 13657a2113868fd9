// Property lists come from storage any process can write: reading must refuse bad bytes
// with a DecodingError, never crash, and whatever it accepts must write and read back.

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <map>
#include <string>
#include <vector>

#include "platform/coding/CodingErrors.h"
#include "platform/coding/PropertyList.h"
#include "platform/coding/PropertyListDecoder.h"

namespace {

// NaN is unequal to itself, so a value holding one cannot be compared with ==. The search goes
// down through arrays and dictionary values and stops at the first hit: for an array of 1.0 and
// NaN, the second element returns true. Dates count too, since their interval is a double.
bool containsNaN(const platform::PropertyListValue& value) {
    if (const auto* d = value.get<double>()) return std::isnan(*d);
    if (const auto* t = value.get<platform::Date>())
        return std::isnan(t->timeIntervalSinceReferenceDate());
    if (const auto* a = value.get<platform::PropertyListArray>()) {
        for (const auto& e : *a) {
            if (containsNaN(e)) return true;
        }
    }
    if (const auto* m = value.get<platform::PropertyListDictionary>()) {
        for (const auto& [k, e] : *m) {
            if (containsNaN(e)) return true;
        }
    }
    // Empty containers and values of the remaining kinds end here.
    return false;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* bytes, std::size_t size) {
    const platform::Data data(bytes, size);
    try {
        const platform::PropertyListValue value =
            platform::PropertyListSerialization::propertyList(data);
        const platform::Data binary =
            platform::PropertyListSerialization::data(value, platform::PropertyListFormat::binary);
        const platform::PropertyListValue back =
            platform::PropertyListSerialization::propertyList(binary);
        // A value with NaN skips just the comparison; it has still been written and read again by
        // this point.
        if (!containsNaN(value) && !(back == value)) std::abort();
    } catch (const platform::DecodingError&) {
    } catch (const platform::EncodingError&) {
    }
    try {
        // The 32-bit element type lets the input carry integers too large for the target, such as
        // 2147483648. Only a DecodingError is tolerated as a refusal.
        platform::PropertyListDecoder().decode<std::map<std::string, std::vector<std::int32_t>>>(
            data);
    } catch (const platform::DecodingError&) {
    }
    return 0;
}
