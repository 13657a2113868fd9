/*
 * Runs bitmaps through encodePNG and through cairo's own PNG writer, decodes both streams with
 * libpng and demands the same size and exactly equal RGBA pixels. The encoder's stream is also
 * walked chunk by chunk, because a successful decode alone does not show that its framing is
 * right. One test feeds rendered views, the next seeded noise in varied shapes, and the last
 * bitmaps that must yield no PNG at all.
 */
#include <cairo.h>
#include <gtest/gtest.h>
#include <png.h>
#include <zlib.h>

#include <cstdint>
#include <cstring>
#include <optional>
#include <random>
#include <string>
#include <vector>

#include "SampleView.h"
#include "UiFixture.h"
#include "platform/ui/PngRenderer.h"
#include "platform/ui/Views.h"

namespace platform::ui {
namespace {

using PngEncodingTest = testing::UiTest;

// Cairo delivers the PNG in pieces over many calls, so each piece is added to the end of the Data
// behind closure.
cairo_status_t appendBytes(void* closure, const unsigned char* bytes, unsigned int length) {
    static_cast<Data*>(closure)->append(bytes, length);
    return CAIRO_STATUS_SUCCESS;
}

// What the renderer wrote before it had its own encoder: cairo's PNG writer.
Data cairoPNG(Bitmap bitmap) {
    // The surface borrows the pixels instead of copying them, so bitmap has to outlive it. Rows
    // are packed, which is why the stride is simply four bytes times the width.
    cairo_surface_t* surface = cairo_image_surface_create_for_data(
        reinterpret_cast<unsigned char*>(bitmap.pixels.data()), CAIRO_FORMAT_ARGB32, bitmap.width,
        bitmap.height, bitmap.width * 4);
    Data bytes;
    EXPECT_EQ(cairo_surface_write_to_png_stream(surface, appendBytes, &bytes),
              CAIRO_STATUS_SUCCESS);
    cairo_surface_destroy(surface);
    return bytes;
}

// Straight RGBA, 8 bits a channel, as any PNG reader gives it.
std::vector<std::uint8_t> decodedRGBA(const Data& png, int& width, int& height) {
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    // This call reads the header and fills in width and height. The format has to be set after it
    // and before PNG_IMAGE_SIZE, which works out the buffer from all three: 3 by 30000 pixels in
    // RGBA need 360000 bytes.
    EXPECT_TRUE(png_image_begin_read_from_memory(&image, png.data(), png.size())) << image.message;
    image.format = PNG_FORMAT_RGBA;
    std::vector<std::uint8_t> pixels(PNG_IMAGE_SIZE(image));
    // A row stride of 0 means packed rows, and no background colour is needed because the output
    // format keeps alpha.
    EXPECT_TRUE(png_image_finish_read(&image, nullptr, pixels.data(), 0, nullptr)) << image.message;
    width = static_cast<int>(image.width);
    height = static_cast<int>(image.height);
    return pixels;
}

// Readers differ in what they check, so the chunks are checked here: the signature, each
// chunk's CRC, and IEND last.
::testing::AssertionResult wellFormed(const Data& png) {
    static constexpr std::uint8_t kSignature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    if (png.size() < 8 || std::memcmp(png.data(), kSignature, 8) != 0)
        return ::testing::AssertionFailure() << "no PNG signature";
    // PNG stores its integers with the highest byte first. Each byte is widened to 32 bits before
    // the shift, so a byte of 0x80 or more does not run into the sign bit of an int.
    auto be = [&](std::size_t at) {
        return std::uint32_t{png.data()[at]} << 24 | std::uint32_t{png.data()[at + 1]} << 16 |
               std::uint32_t{png.data()[at + 2]} << 8 | std::uint32_t{png.data()[at + 3]};
    };
    std::string last;
    for (std::size_t at = 8; at < png.size();) {
        // Length, type and CRC take four bytes each, so even a chunk without data needs 12.
        if (png.size() - at < 12) return ::testing::AssertionFailure() << "cut chunk at " << at;
        const std::size_t length = be(at);
        // Comparing with the bytes that remain, instead of adding length to at, keeps a huge
        // length from overflowing; the check above makes sure the subtraction cannot wrap.
        if (png.size() - at - 12 < length)
            return ::testing::AssertionFailure() << "chunk longer than the file at " << at;
        last.assign(reinterpret_cast<const char*>(png.data() + at + 4), 4);
        // The CRC covers the type and the data but not the length field. For an empty IEND that is
        // four bytes from at + 4, the stored CRC sits at at + 8, and the walk moves on by 12.
        const auto crc = crc32(0, png.data() + at + 4, static_cast<uInt>(length + 4));
        if (crc != be(at + 8 + length)) return ::testing::AssertionFailure() << last << ": bad CRC";
        at += 12 + length;
    }
    // A file of nothing but the signature also ends up here, with last still empty.
    if (last != "IEND") return ::testing::AssertionFailure() << "ends with " << last;
    return ::testing::AssertionSuccess();
}

TEST_F(PngEncodingTest, DecodesToTheSamePixelsAsCairosWriterAtMostTwiceItsSize) {
    // Opaque pictures (a background) and ones with every shade of alpha (none, and a
    // translucent overlay), where straight alpha must be rounded exactly as before.
    const View translucent =
        ZStack({testing::sampleView(), Rectangle().fill(Color(RGBA{0.2, 0.6, 0.9, 0.37})),
                Circle().fill(Color(RGBA{1, 0, 0.5, 0.01})).frame(60, 60)});
    struct Case {
        const char* name;
        View view;
        std::optional<RGBA> background;
        double scale;
    };
    for (const auto& c : {Case{"opaque", testing::sampleView(), RGBA{1, 1, 1, 1}, 3},
                          Case{"transparent", testing::sampleView(), std::nullopt, 2},
                          Case{"translucent", translucent, std::nullopt, 1.5}}) {
        SCOPED_TRACE(c.name);
        const std::optional<Bitmap> bitmap =
            renderBitmap(makeDisplayList(c.view, {170, 120}), {c.scale, c.background});
        ASSERT_TRUE(bitmap);
        const std::optional<Data> ours = encodePNG(*bitmap);
        // The checks below dereference the result, so the test must stop here if there is none.
        ASSERT_TRUE(ours);
        EXPECT_TRUE(wellFormed(*ours));
        const Data before = cairoPNG(*bitmap);
        int width = 0, height = 0, beforeWidth = 0, beforeHeight = 0;
        const auto pixels = decodedRGBA(*ours, width, height);
        const auto beforePixels = decodedRGBA(before, beforeWidth, beforeHeight);
        EXPECT_EQ(width, bitmap->width);
        EXPECT_EQ(height, bitmap->height);
        EXPECT_EQ(beforeWidth, width);
        EXPECT_EQ(beforeHeight, height);
        // Comparing inside EXPECT_TRUE keeps the pixel values out of the failure message.
        EXPECT_TRUE(pixels == beforePixels);
        EXPECT_LE(ours->size(), 2 * before.size());
    }
}

TEST_F(PngEncodingTest, NoisePicturesOfManyStripsDecodeToCairosPixels) {
    // Noise does not compress, so every strip boundary shows in the stream; tall, wide and
    // single-pixel shapes give one strip, many, and a short last one.
    std::mt19937 random(7);
    struct Case {
        int width;
        int height;
        bool opaque;
    };
    for (const Case& c : {Case{1, 1, false}, Case{3, 30000, false}, Case{2000, 200, true},
                          Case{2000, 200, false}, Case{777, 333, true}}) {
        SCOPED_TRACE(std::to_string(c.width) + "x" + std::to_string(c.height) +
                     (c.opaque ? " opaque" : " translucent"));
        Bitmap bitmap{c.width, c.height,
                      std::vector<std::uint32_t>(static_cast<std::size_t>(c.width) *
                                                 static_cast<std::size_t>(c.height))};
        for (auto& pixel : bitmap.pixels) {
            const std::uint32_t alpha = c.opaque ? 255 : random() % 256;
            std::uint32_t value = alpha << 24;
            // Premultiplied channels may not exceed their alpha, so each is drawn from 0 to alpha.
            // With alpha 0 the remainder by 1 is 0 and the whole pixel becomes 0.
            for (int shift : {16, 8, 0}) value |= (random() % (alpha + 1)) << shift;
            pixel = value;
        }
        const std::optional<Data> ours = encodePNG(bitmap);
        ASSERT_TRUE(ours);
        EXPECT_TRUE(wellFormed(*ours));
        int width = 0, height = 0, beforeWidth = 0, beforeHeight = 0;
        const auto pixels = decodedRGBA(*ours, width, height);
        const auto beforePixels = decodedRGBA(cairoPNG(bitmap), beforeWidth, beforeHeight);
        EXPECT_EQ(width, c.width);
        EXPECT_EQ(height, c.height);
        EXPECT_TRUE(pixels == beforePixels);
    }
}

TEST_F(PngEncodingTest, EmptyOrShortBitmapsHaveNoPNG) {
    EXPECT_FALSE(encodePNG(Bitmap{}));
    // A 4 by 4 bitmap needs 16 pixels, so 15 is one too few and must be refused instead of read
    // past the end.
    EXPECT_FALSE(encodePNG(Bitmap{4, 4, std::vector<std::uint32_t>(15)}));
}

}  // namespace
}  // namespace platform::ui
