// JPEG encoding of a 12-megapixel photo (4000 x 3000) at quality 0.8, as a note image is
// stored. Each run reports its time per encode beside the floor, libjpeg-turbo's own encode
// of the same pixels at the same settings through its plain interface, and the ratio.

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <vector>
// jpeglib.h needs FILE and size_t declared first.
#include <jpeglib.h>

#include "BestTime.h"
#include "platform/uikit/UIImage.h"

namespace {

constexpr std::size_t kWidth = 4000;
constexpr std::size_t kHeight = 3000;
constexpr int kQuality = 80;

// A photo-like picture: smooth gradients with some texture, so the entropy coder has work.
std::vector<std::uint8_t> photoPixels() {
    std::vector<std::uint8_t> rgb(kWidth * kHeight * 3);
    std::uint32_t noise = 12345;
    for (std::size_t y = 0; y < kHeight; ++y) {
        for (std::size_t x = 0; x < kWidth; ++x) {
            noise = noise * 1664525u + 1013904223u;
            const auto grain = static_cast<int>(noise >> 28) - 8;
            std::uint8_t* p = &rgb[(y * kWidth + x) * 3];
            p[0] = static_cast<std::uint8_t>(std::clamp(int(x * 255 / kWidth) + grain, 0, 255));
            p[1] = static_cast<std::uint8_t>(std::clamp(int(y * 255 / kHeight) + grain, 0, 255));
            p[2] = static_cast<std::uint8_t>(std::clamp(int((x + y) % 256) + grain, 0, 255));
        }
    }
    return rgb;
}

std::size_t libjpegEncode(const std::vector<std::uint8_t>& rgb) {
    jpeg_compress_struct info{};
    jpeg_error_mgr errors{};
    info.err = jpeg_std_error(&errors);
    jpeg_create_compress(&info);
    unsigned char* output = nullptr;
    unsigned long size = 0;
    jpeg_mem_dest(&info, &output, &size);
    info.image_width = kWidth;
    info.image_height = kHeight;
    info.input_components = 3;
    info.in_color_space = JCS_RGB;
    jpeg_set_defaults(&info);
    jpeg_set_quality(&info, kQuality, TRUE);
    jpeg_start_compress(&info, TRUE);
    while (info.next_scanline < info.image_height) {
        auto row = const_cast<JSAMPROW>(&rgb[info.next_scanline * kWidth * 3]);
        jpeg_write_scanlines(&info, &row, 1);
    }
    jpeg_finish_compress(&info);
    jpeg_destroy_compress(&info);
    std::free(output);
    return size;
}

void BM_LibjpegTurboEncode(benchmark::State& state) {
    const auto rgb = photoPixels();
    for (auto _ : state) benchmark::DoNotOptimize(libjpegEncode(rgb));
}

void BM_UIImageJpegData(benchmark::State& state) {
    const auto image = platform::UIImage::fromPixels(kWidth, kHeight, photoPixels());
    const double floor =
        1000.0 * bench_support::bestSeconds(
                     [&] { benchmark::DoNotOptimize(libjpegEncode(image->rgb())); }, 3);
    std::size_t bytes = 0;
    const auto start = std::chrono::steady_clock::now();
    for (auto _ : state) {
        auto jpeg = image->jpegData(0.8);
        bytes = jpeg ? jpeg->size() : 0;
        benchmark::DoNotOptimize(bytes);
    }
    const double perEncode =
        std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start)
            .count() /
        static_cast<double>(state.iterations());
    state.counters["ms"] = perEncode;
    state.counters["floor_ms"] = floor;
    state.counters["x_floor"] = perEncode / floor;
    state.counters["bytes"] = static_cast<double>(bytes);
}

}  // namespace

BENCHMARK(BM_LibjpegTurboEncode)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_UIImageJpegData)->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
