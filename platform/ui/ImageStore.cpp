/*
 * Finds a bundle picture by name and measures it, without keeping the decoded picture. A name is
 * checked, made into a path without extension, looked up in a process-wide cache and, on a miss,
 * tried as SVG and then as PNG. One mutex covers both lookup and loading.
 */
#include "platform/ui/ImageStore.h"

#include <cairo.h>
#include <librsvg/rsvg.h>

#include <map>
#include <mutex>

#include "platform/core/ResourceName.h"
#include "platform/i18n/Bundle.h"

namespace platform::ui {

namespace {

constexpr const char* kImagesFolder = "Images";

std::optional<Size> svgSize(const std::filesystem::path& file) {
    GError* error = nullptr;
    RsvgHandle* handle = rsvg_handle_new_from_file(file.c_str(), &error);
    if (handle == nullptr) {
        if (error != nullptr) g_error_free(error);
        return std::nullopt;
    }
    gdouble width = 0, height = 0;
    std::optional<Size> size;
    if (rsvg_handle_get_intrinsic_size_in_pixels(handle, &width, &height)) {
        size = Size{width, height};
    } else {
        // Taken when the SVG states no size that converts to pixels. The null id measures the
        // whole document, and the logical rectangle leaves stroke widths out.
        RsvgRectangle viewport{0, 0, 0, 0}, ink, logical;
        if (rsvg_handle_get_geometry_for_layer(handle, nullptr, &viewport, &ink, &logical, nullptr))
            size = Size{logical.width, logical.height};
    }
    g_object_unref(handle);
    // Written as a negation so that NaN is refused along with negative sizes; zero passes.
    if (size && !(size->width >= 0 && size->height >= 0)) size.reset();
    return size;
}

std::optional<Size> pngSize(const std::filesystem::path& file) {
    cairo_surface_t* surface = cairo_image_surface_create_from_png(file.c_str());
    std::optional<Size> size;
    // Cairo hands back a surface object even on failure, so the status decides, and the surface is
    // destroyed either way.
    if (cairo_surface_status(surface) == CAIRO_STATUS_SUCCESS)
        size = Size{static_cast<double>(cairo_image_surface_get_width(surface)),
                    static_cast<double>(cairo_image_surface_get_height(surface))};
    cairo_surface_destroy(surface);
    return size;
}

std::optional<BundleImage> load(const std::filesystem::path& base) {
    std::error_code error;
    auto svg = base;
    svg += ".svg";
    if (std::filesystem::is_regular_file(svg, error)) {
        // An SVG that exists but cannot be measured falls through to the PNG of the same name.
        if (auto size = svgSize(svg)) return BundleImage{svg, *size, true};
    }
    auto png = base;
    png += ".png";
    if (std::filesystem::is_regular_file(png, error)) {
        if (auto size = pngSize(png)) return BundleImage{png, *size, false};
    }
    return std::nullopt;
}

}  // namespace

std::optional<BundleImage> loadBundleImage(const std::string& name) {
    // Must come before the name is joined to the path, as it keeps the lookup inside the images
    // folder.
    if (!isSafeResourceName(name)) return std::nullopt;
    auto base = platform::Bundle::main().resourcePath() / kImagesFolder / name;
    // Never destroyed: work on queues may still draw while the process exits.
    static auto& mutex = *new std::mutex;
    static auto& cache = *new std::map<std::filesystem::path, std::optional<BundleImage>>;
    // Held while loading too, so two threads asking for one new picture read it once; the second
    // waits.
    std::lock_guard lock(mutex);
    auto found = cache.find(base);
    if (found != cache.end()) return found->second;
    auto image = load(base);
    // Failures are cached as well: a picture that was absent at first stays absent until the
    // process ends.
    cache.emplace(base, image);
    return image;
}

}  // namespace platform::ui
