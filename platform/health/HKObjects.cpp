#include "platform/health/HKObjects.h"

#include <sqlite3.h>

#include <array>
#include <cstdint>

namespace platform {

HKQuantitySample::HKQuantitySample(HKQuantityType type, HKQuantity quantity, Date startDate,
                                   Date endDate)
    : HKQuantitySample(makeHealthUUID(), std::move(type), std::move(quantity), startDate, endDate,
                       HKSourceRevision{}) {}

std::string makeHealthUUID() {
    std::array<std::uint8_t, 16> bytes{};
    // SQLite's generator is seeded from the system's randomness and is thread-safe.
    sqlite3_randomness(static_cast<int>(bytes.size()), bytes.data());
    bytes[6] = static_cast<std::uint8_t>((bytes[6] & 0x0F) | 0x40);
    bytes[8] = static_cast<std::uint8_t>((bytes[8] & 0x3F) | 0x80);
    static constexpr char kHex[] = "0123456789ABCDEF";
    std::string text;
    for (std::size_t i = 0; i < bytes.size(); ++i) {
        if (i == 4 || i == 6 || i == 8 || i == 10) text += '-';
        text += kHex[bytes[i] >> 4];
        text += kHex[bytes[i] & 0x0F];
    }
    return text;
}

}  // namespace platform
