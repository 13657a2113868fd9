/*
 * Checks how UIImage writes and reads JPEG, using gradients whose pixels are known. Small helpers
 * read or patch bytes of the encoded stream to test the quality scale and false size claims.
 * Damaged, foreign or oversized input must give a null image. The last test lowers the process's
 * address-space limit for a moment and is left out under the address and thread sanitizers.
 */
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <unistd.h>

#include <cmath>
#include <cstdlib>
#include <fstream>
#include <new>
#include <vector>

#include "platform/uikit/UIImage.h"

namespace platform {
namespace {

// Red grows to the right, green grows downwards and blue stays at 128, three bytes a pixel, row by
// row. At width 16 the last column has red 15 * 255 / 16 = 239.
std::shared_ptr<UIImage> gradient(std::size_t width, std::size_t height) {
    std::vector<std::uint8_t> rgb;
    for (std::size_t y = 0; y < height; ++y) {
        for (std::size_t x = 0; x < width; ++x) {
            rgb.push_back(static_cast<std::uint8_t>(x * 255 / width));
            rgb.push_back(static_cast<std::uint8_t>(y * 255 / height));
            rgb.push_back(128);
        }
    }
    return UIImage::fromPixels(width, height, std::move(rgb));
}

// The frame header's height and width, replaced.
Data withClaimedSize(const Data& jpeg, std::uint16_t width, std::uint16_t height) {
    std::vector<std::uint8_t> bytes = jpeg.bytes();
    for (std::size_t i = 0; i + 8 < bytes.size(); ++i) {
        // FF C0 starts a baseline frame header. Two length bytes and one precision byte follow, so
        // the height is at offset 5 and the width at 7, both with the high byte first.
        if (bytes[i] == 0xFF && bytes[i + 1] == 0xC0) {
            bytes[i + 5] = static_cast<std::uint8_t>(height >> 8);
            bytes[i + 6] = static_cast<std::uint8_t>(height);
            bytes[i + 7] = static_cast<std::uint8_t>(width >> 8);
            bytes[i + 8] = static_cast<std::uint8_t>(width);
            return Data(std::move(bytes));
        }
    }
    ADD_FAILURE() << "no baseline frame header";
    return jpeg;
}

// The first entry of the first quantisation table: the scaled DC step of luminance.
int firstQuantisationStep(const Data& jpeg) {
    for (std::size_t i = 0; i + 5 < jpeg.size(); ++i) {
        // After the FF DB marker come two length bytes and one byte for precision and table
        // number, which puts the first entry at offset 5.
        if (jpeg[i] == 0xFF && jpeg[i + 1] == 0xDB) return jpeg[i + 5];
    }
    return -1;
}

TEST(UIImageTest, QualityScalesTheStandardTables) {
    const auto image = gradient(16, 16);
    // libjpeg's scaling of the standard DC step 16: 0.8 is quality 80, a step of 6.
    EXPECT_EQ(firstQuantisationStep(*image->jpegData(0.8)), 6);
    // Quality 50 uses the standard table unchanged. Above it the percentage is 200 - 2 * quality,
    // so 80 gives 40 % of 16, or 6.4, rounded to 6.
    EXPECT_EQ(firstQuantisationStep(*image->jpegData(0.5)), 16);
    // Quality 100 scales to 0 %, and a step is never less than 1. A value above 1.0, such as the
    // 7.0 below, gives the same result.
    EXPECT_EQ(firstQuantisationStep(*image->jpegData(1.0)), 1);
    EXPECT_EQ(firstQuantisationStep(*image->jpegData(7.0)), 1);
    EXPECT_FALSE(image->jpegData(std::nan("")).has_value());
}

TEST(UIImageTest, JpegRoundTripKeepsSizeAndPixelsClose) {
    const auto image = gradient(64, 48);
    const auto jpeg = image->jpegData(0.8);
    ASSERT_TRUE(jpeg.has_value());
    EXPECT_EQ((*jpeg)[0], 0xFF);
    EXPECT_EQ((*jpeg)[1], 0xD8);
    EXPECT_GT(jpeg->size(), image->jpegData(0.2)->size());

    const auto decoded = UIImage::fromData(*jpeg);
    ASSERT_NE(decoded, nullptr);
    EXPECT_EQ(decoded->width(), 64u);
    EXPECT_EQ(decoded->height(), 48u);
    double error = 0;
    // JPEG is lossy, so the mean difference per channel is bounded instead of asking for equal
    // bytes.
    for (std::size_t i = 0; i < image->rgb().size(); ++i) {
        error += std::abs(int(image->rgb()[i]) - int(decoded->rgb()[i]));
    }
    EXPECT_LT(error / static_cast<double>(image->rgb().size()), 3.0);
}

TEST(UIImageTest, RefusesWhatIsNotAWholeJpeg) {
    const Data jpeg = *gradient(64, 48)->jpegData(0.8);
    const Data truncated(jpeg.data(), jpeg.size() / 2);
    const Data png{0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n', 0, 0, 0, 13};
    // Nothing, plain text, half a JPEG, the start of a PNG, and a JPEG cut after its two-byte
    // start marker.
    for (const Data& bytes :
         {Data(), Data::fromString("not an image"), truncated, png, Data(jpeg.data(), 2)}) {
        EXPECT_EQ(UIImage::fromData(bytes), nullptr) << bytes.size();
    }
    // 2 by 2 pixels need 12 bytes, so 11 are refused.
    EXPECT_EQ(UIImage::fromPixels(2, 2, std::vector<std::uint8_t>(11)), nullptr);
    EXPECT_EQ(UIImage::fromPixels(0, 2, {}), nullptr);
}

TEST(UIImageTest, PixelBoundIsCheckedOnTheHeader) {
    const Data jpeg = *gradient(64, 48)->jpegData(0.8);
    // The bound is inclusive: 64 * 48 = 3072 pixels pass at 3072 and are refused at 3071.
    EXPECT_NE(UIImage::fromData(jpeg, 64 * 48), nullptr);
    EXPECT_EQ(UIImage::fromData(jpeg, 64 * 48 - 1), nullptr);
    EXPECT_EQ(UIImage::fromData(withClaimedSize(jpeg, 60000, 60000)), nullptr);
    EXPECT_EQ(UIImage::fromData(withClaimedSize(jpeg, 0, 48)), nullptr);
}

#if !defined(__SANITIZE_ADDRESS__) && !defined(__SANITIZE_THREAD__)
// Under an address-space limit far below what the claimed pixels need, a decoder that
// allocated before checking would throw std::bad_alloc instead of refusing.
TEST(UIImageTest, HugeClaimsAreRefusedWithoutAllocating) {
    const Data huge = withClaimedSize(*gradient(64, 48)->jpegData(0.8), 20000, 20000);
    long pages = 0;
    // The first number in statm is the process's total size in pages.
    std::ifstream("/proc/self/statm") >> pages;
    ASSERT_GT(pages, 0);
    rlimit saved{};
    ASSERT_EQ(::getrlimit(RLIMIT_AS, &saved), 0);
    rlimit limited = saved;
    // Leaves 256 MiB above the present size. Only the soft limit changes, so it can be raised back
    // afterwards.
    limited.rlim_cur =
        static_cast<rlim_t>(pages) * static_cast<rlim_t>(::sysconf(_SC_PAGESIZE)) + (256u << 20);
    ASSERT_EQ(::setrlimit(RLIMIT_AS, &limited), 0);
    std::shared_ptr<UIImage> image;
    bool outOfMemory = false;
    try {
        // The bound is set to exactly the claimed 400 million pixels, so the size check lets them
        // through. At three bytes each they need about 1.2 GB, far beyond the limit, and the
        // allocation has to throw.
        image = UIImage::fromData(huge, 20000u * 20000u);
    } catch (const std::bad_alloc&) {
        outOfMemory = true;
    }
    ::setrlimit(RLIMIT_AS, &saved);
    EXPECT_TRUE(outOfMemory) << "the limit did not bite; the test proves nothing";
    EXPECT_EQ(UIImage::fromData(huge), nullptr);
}
#endif

}  // namespace
}  // namespace platform
