#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

#include "platform/core/Data.h"

namespace platform {

// An image of 8-bit RGB pixels, rows top to bottom, with JPEG coding (libjpeg-turbo).
// Immutable; safe to share across threads.
class UIImage {
  public:
    // Enough for a 48-megapixel photo; larger claims are refused before any pixel memory.
    static constexpr std::size_t kDefaultMaximumPixelCount = std::size_t{64} * 1024 * 1024;

    // The pixels must hold width * height * 3 bytes; null otherwise, or for an empty image.
    static std::shared_ptr<UIImage> fromPixels(std::size_t width, std::size_t height,
                                               std::vector<std::uint8_t> rgb);
    // Decodes a JPEG. Null when the bytes are not a whole, sound JPEG (a warning of corrupt
    // data counts: a half-synced file must not pass), or when the header claims more than
    // maximumPixelCount pixels, which is checked before anything is allocated for them.
    static std::shared_ptr<UIImage> fromData(
        const Data& data, std::size_t maximumPixelCount = kDefaultMaximumPixelCount);

    struct Size {
        std::size_t width = 0;
        std::size_t height = 0;
    };
    // The size a JPEG's header claims, read without decoding a pixel; none when the bytes
    // do not begin as a JPEG. Tells an image too large to decode from one that is no image.
    static std::optional<Size> jpegHeaderSize(const Data& data);

    // Baseline JPEG at a quality in [0, 1] (clamped), 4:2:0. None when encoding fails.
    std::optional<Data> jpegData(double compressionQuality) const;

    std::size_t width() const { return width_; }
    std::size_t height() const { return height_; }
    const std::vector<std::uint8_t>& rgb() const { return rgb_; }

    UIImage(std::size_t width, std::size_t height, std::vector<std::uint8_t> rgb)
        : width_(width), height_(height), rgb_(std::move(rgb)) {}

  private:
    std::size_t width_;
    std::size_t height_;
    std::vector<std::uint8_t> rgb_;
};

}  // namespace platform
