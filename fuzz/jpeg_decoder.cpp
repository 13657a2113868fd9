// Feeds arbitrary bytes to the JPEG decoder, as a file from the synced folder would arrive.
// A decoded image has the pixels its size promises, the size its header claims, and survives a
// second encode and decode.

#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "platform/uikit/UIImage.h"

namespace {

// Small enough to keep each run fast; the bound itself is what is under test.
constexpr std::size_t kMaximumPixelCount = 1u << 20;

void check(bool condition) {
    if (!condition) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const platform::Data bytes(data, size);
    // The header alone is read for any bytes; a decoded image has the size it claims.
    const auto claimed = platform::UIImage::jpegHeaderSize(bytes);
    const auto image = platform::UIImage::fromData(bytes, kMaximumPixelCount);
    if (!image) return 0;
    check(claimed && claimed->width == image->width() && claimed->height == image->height());
    check(image->width() > 0 && image->height() > 0);
    check(image->width() * image->height() <= kMaximumPixelCount);
    check(image->rgb().size() == image->width() * image->height() * 3);
    const auto jpeg = image->jpegData(0.8);
    check(jpeg.has_value());
    const auto again = platform::UIImage::fromData(*jpeg, kMaximumPixelCount);
    check(again && again->width() == image->width() && again->height() == image->height());
    return 0;
}
