#include <cairo.h>
#include <gtest/gtest.h>
#include <png.h>

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "SampleView.h"
#include "UiFixture.h"
#include "platform/ui/PngRenderer.h"
#include "platform/ui/Views.h"

namespace platform::ui {
namespace {

using PngEncodingTest = testing::UiTest;

cairo_status_t appendBytes(void* closure, const unsigned char* bytes, unsigned int length) {
    static_cast<Data*>(closure)->append(bytes, length);
    return CAIRO_STATUS_SUCCESS;
}

// What the renderer wrote before it had its own encoder: cairo's PNG writer.
Data cairoPNG(Bitmap bitmap) {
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
    EXPECT_TRUE(png_image_begin_read_from_memory(&image, png.data(), png.size())) << image.message;
    image.format = PNG_FORMAT_RGBA;
    std::vector<std::uint8_t> pixels(PNG_IMAGE_SIZE(image));
    EXPECT_TRUE(png_image_finish_read(&image, nullptr, pixels.data(), 0, nullptr)) << image.message;
    width = static_cast<int>(image.width);
    height = static_cast<int>(image.height);
    return pixels;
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
        ASSERT_TRUE(ours);
        const Data before = cairoPNG(*bitmap);
        int width = 0, height = 0, beforeWidth = 0, beforeHeight = 0;
        const auto pixels = decodedRGBA(*ours, width, height);
        const auto beforePixels = decodedRGBA(before, beforeWidth, beforeHeight);
        EXPECT_EQ(width, bitmap->width);
        EXPECT_EQ(height, bitmap->height);
        EXPECT_EQ(beforeWidth, width);
        EXPECT_EQ(beforeHeight, height);
        EXPECT_TRUE(pixels == beforePixels);
        EXPECT_LE(ours->size(), 2 * before.size());
    }
}

TEST_F(PngEncodingTest, EmptyOrShortBitmapsHaveNoPNG) {
    EXPECT_FALSE(encodePNG(Bitmap{}));
    EXPECT_FALSE(encodePNG(Bitmap{4, 4, std::vector<std::uint32_t>(15)}));
}

}  // namespace
}  // namespace platform::ui
