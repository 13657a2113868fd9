/*
 * Converts between JPEG bytes and packed RGB rows through libjpeg. The public methods check their
 * arguments and own the buffers, while the helpers above them run the C library. Each helper sets
 * a jump point before creating its libjpeg object, so a fatal error lands back in the helper,
 * which destroys the object and reports failure.
 */
#include "platform/uikit/UIImage.h"

#include <csetjmp>
#include <cstdio>
#include <cstdlib>
// jpeglib.h needs FILE and size_t declared first.
#include <jpeglib.h>

#include <algorithm>
#include <cmath>

namespace platform {

namespace {

// A progressive file may hold any number of scans, each costing a pass over the image;
// libjpeg-turbo suggests a bound for untrusted input.
constexpr int kMaximumScans = 500;
// JPEG's own limit per side.
constexpr std::size_t kMaximumSide = 65500;

// The base must stay the first member: libjpeg hands back a pointer to it, which jumpOut casts to
// the whole struct.
struct ErrorManager {
    jpeg_error_mgr base;
    std::jmp_buf jump;
};

// Replaces libjpeg's default handler, which would end the process. libjpeg relies on this call not
// returning.
[[noreturn]] void jumpOut(j_common_ptr info) {
    std::longjmp(reinterpret_cast<ErrorManager*>(info->err)->jump, 1);
}

// Keeps libjpeg from printing to stderr; warnings are still counted in num_warnings.
void ignoreMessage(j_common_ptr) {}

// libjpeg calls this as it works through the data, so scan 501 aborts the decode midway.
void checkScans(j_common_ptr info) {
    if (info->is_decompressor) {
        auto* decompress = reinterpret_cast<j_decompress_ptr>(info);
        if (decompress->input_scan_number > kMaximumScans) jumpOut(info);
    }
}

// Everything libjpeg touches lives in plain C objects and the caller's buffer: a longjmp
// from inside libjpeg then skips no C++ destructor.
bool decode(const std::uint8_t* bytes, std::size_t size, std::size_t maximumPixelCount,
            std::vector<std::uint8_t>& pixels, std::size_t& width, std::size_t& height) {
    jpeg_decompress_struct info{};
    ErrorManager errors{};
    jpeg_progress_mgr progress{};
    info.err = jpeg_std_error(&errors.base);
    errors.base.error_exit = jumpOut;
    errors.base.output_message = ignoreMessage;
    progress.progress_monitor = checkScans;
    // Returns 0 when first called and 1 after jumpOut, so this branch is the cleanup for every
    // fatal error below.
    if (setjmp(errors.jump) != 0) {
        jpeg_destroy_decompress(&info);
        return false;
    }
    jpeg_create_decompress(&info);
    // Must follow jpeg_create_decompress, which clears the struct except for a few fields such as
    // err.
    info.progress = &progress;
    jpeg_mem_src(&info, bytes, static_cast<unsigned long>(size));
    if (jpeg_read_header(&info, TRUE) != JPEG_HEADER_OK) {
        jpeg_destroy_decompress(&info);
        return false;
    }
    const std::size_t claimedWidth = info.image_width;
    const std::size_t claimedHeight = info.image_height;
    // The sides are tested before they are multiplied: at most 65500 × 65500 = 4290250000, which
    // fits even 32 bits. CMYK and YCCK are refused because libjpeg does not convert them to RGB.
    if (claimedWidth == 0 || claimedHeight == 0 || claimedWidth > kMaximumSide ||
        claimedHeight > kMaximumSide || claimedWidth * claimedHeight > maximumPixelCount ||
        info.jpeg_color_space == JCS_CMYK || info.jpeg_color_space == JCS_YCCK) {
        jpeg_destroy_decompress(&info);
        return false;
    }
    info.out_color_space = JCS_RGB;
    jpeg_start_decompress(&info);
    if (info.output_components != 3) {
        jpeg_destroy_decompress(&info);
        return false;
    }
    width = info.output_width;
    height = info.output_height;
    const std::size_t stride = width * 3;
    // A failed allocation throws past the C object, so it is destroyed here before the exception
    // goes on.
    try {
        pixels.resize(stride * height);
    } catch (...) {
        jpeg_destroy_decompress(&info);
        throw;
    }
    while (info.output_scanline < info.output_height) {
        JSAMPROW row = pixels.data() + static_cast<std::size_t>(info.output_scanline) * stride;
        jpeg_read_scanlines(&info, &row, 1);
    }
    jpeg_finish_decompress(&info);
    // For data that ends early libjpeg warns and supplies an end marker itself, so decoding seems
    // to succeed and only this count tells.
    const bool sound = errors.base.num_warnings == 0;
    jpeg_destroy_decompress(&info);
    return sound;
}

// Applies none of decode's size or colour limits, so it can report a size for an image that decode
// refuses.
bool readHeader(const std::uint8_t* bytes, std::size_t size, std::size_t& width,
                std::size_t& height) {
    jpeg_decompress_struct info{};
    ErrorManager errors{};
    info.err = jpeg_std_error(&errors.base);
    errors.base.error_exit = jumpOut;
    errors.base.output_message = ignoreMessage;
    if (setjmp(errors.jump) != 0) {
        jpeg_destroy_decompress(&info);
        return false;
    }
    jpeg_create_decompress(&info);
    jpeg_mem_src(&info, bytes, static_cast<unsigned long>(size));
    const bool read = jpeg_read_header(&info, TRUE) == JPEG_HEADER_OK;
    width = info.image_width;
    height = info.image_height;
    jpeg_destroy_decompress(&info);
    return read;
}

bool encode(const std::vector<std::uint8_t>& pixels, std::size_t width, std::size_t height,
            int quality, unsigned char*& output, unsigned long& outputSize) {
    jpeg_compress_struct info{};
    ErrorManager errors{};
    info.err = jpeg_std_error(&errors.base);
    errors.base.error_exit = jumpOut;
    errors.base.output_message = ignoreMessage;
    if (setjmp(errors.jump) != 0) {
        jpeg_destroy_compress(&info);
        return false;
    }
    jpeg_create_compress(&info);
    jpeg_mem_dest(&info, &output, &outputSize);
    info.image_width = static_cast<JDIMENSION>(width);
    info.image_height = static_cast<JDIMENSION>(height);
    info.input_components = 3;
    info.in_color_space = JCS_RGB;
    // The defaults depend on in_color_space, so that is set first; they also reset the quality, so
    // jpeg_set_quality comes after.
    jpeg_set_defaults(&info);
    jpeg_set_quality(&info, quality, TRUE);
    jpeg_start_compress(&info, TRUE);
    const std::size_t stride = width * 3;
    while (info.next_scanline < info.image_height) {
        // libjpeg's row type is not const, though compression only reads the samples.
        auto row = const_cast<JSAMPROW>(pixels.data() +
                                        static_cast<std::size_t>(info.next_scanline) * stride);
        jpeg_write_scanlines(&info, &row, 1);
    }
    jpeg_finish_compress(&info);
    jpeg_destroy_compress(&info);
    return true;
}

}  // namespace

std::shared_ptr<UIImage> UIImage::fromPixels(std::size_t width, std::size_t height,
                                             std::vector<std::uint8_t> rgb) {
    if (width == 0 || height == 0 || width > kMaximumSide || height > kMaximumSide ||
        rgb.size() != width * height * 3) {
        return nullptr;
    }
    return std::make_shared<UIImage>(width, height, std::move(rgb));
}

std::shared_ptr<UIImage> UIImage::fromData(const Data& data, std::size_t maximumPixelCount) {
    if (data.empty()) return nullptr;
    std::vector<std::uint8_t> pixels;
    std::size_t width = 0;
    std::size_t height = 0;
    if (!decode(data.data(), data.size(), maximumPixelCount, pixels, width, height)) {
        return nullptr;
    }
    return std::make_shared<UIImage>(width, height, std::move(pixels));
}

std::optional<UIImage::Size> UIImage::jpegHeaderSize(const Data& data) {
    if (data.empty()) return std::nullopt;
    Size size;
    if (!readHeader(data.data(), data.size(), size.width, size.height)) return std::nullopt;
    return size;
}

std::optional<Data> UIImage::jpegData(double compressionQuality) const {
    // NaN would pass through clamp, and lround has no meaningful result for it.
    if (std::isnan(compressionQuality)) return std::nullopt;
    // Maps 0.854 to 85. A quality of 0 gives 0 here and is raised to 1 in the call below, the
    // lowest on libjpeg's scale.
    const int quality =
        static_cast<int>(std::lround(std::clamp(compressionQuality, 0.0, 1.0) * 100.0));
    // A null pointer makes jpeg_mem_dest allocate the buffer with malloc, which is why it is
    // released with std::free and not delete.
    unsigned char* output = nullptr;
    unsigned long outputSize = 0;
    const bool ok = encode(rgb_, width_, height_, std::max(quality, 1), output, outputSize);
    std::optional<Data> result;
    if (ok) result = Data(output, outputSize);
    std::free(output);
    return result;
}

}  // namespace platform
