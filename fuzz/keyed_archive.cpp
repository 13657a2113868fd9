// Keyed archives come from stored settings any process can write: unarchiving must refuse
// bad bytes with an NSError, never crash, and an archive it accepts must write and read back.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <memory>

#include "platform/archive/ArchivePropertyList.h"
#include "platform/archive/NSKeyedArchiver.h"
#include "platform/archive/NSKeyedUnarchiver.h"
#include "platform/coding/CodingErrors.h"
#include "platform/core/Error.h"
#include "platform/i18n/UnitVolume.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* bytes, std::size_t size) {
    const platform::Data data(bytes, size);
    try {
        const platform::ArchiveValue value = platform::archive_plist::readBinary(data);
        const platform::ArchiveValue back =
            platform::archive_plist::readBinary(platform::archive_plist::writeBinary(value));
        (void)back;
    } catch (const platform::DecodingError&) {
    } catch (const platform::EncodingError&) {
    }
    try {
        auto object = platform::NSKeyedUnarchiver::unarchiveTopLevelObjectWithData(data);
        if (auto unit = std::dynamic_pointer_cast<platform::UnitVolume>(object)) {
            auto again = std::dynamic_pointer_cast<platform::UnitVolume>(
                platform::NSKeyedUnarchiver::unarchiveTopLevelObjectWithData(
                    platform::NSKeyedArchiver::archivedData(*unit, true)));
            if (!again || again->symbol() != unit->symbol()) std::abort();
        }
    } catch (const platform::NSError&) {
    }
    return 0;
}
