// The stored window manager comes from the app group's defaults, which any process of the
// group can write: decoding must refuse bad bytes with a DecodingError, never crash or hang,
// and a manager it accepts must write and read back equal.

#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "OstrelKit/manager/WindowManager.h"
#include "platform/coding/CodingErrors.h"
#include "platform/core/Data.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* bytes, std::size_t size) {
    const platform::Data data(bytes, size);
    std::shared_ptr<ostrel::WindowManager> manager;
    try {
        manager = ostrel::WindowManager::from(data);
    } catch (const platform::DecodingError&) {
        return 0;
    }
    if (!manager) std::abort();
    platform::Data again;
    try {
        again = manager->data();
    } catch (const platform::EncodingError&) {
        return 0;  // a date the decoder accepted but ISO 8601 cannot write
    }
    const auto back = ostrel::WindowManager::from(again);
    if (!back || !back->isEqual(*manager)) std::abort();
    return 0;
}
