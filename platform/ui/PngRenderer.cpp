/*
 * Draws a display list into a 32-bit bitmap with cairo and packs that bitmap as a PNG. Rendering
 * walks the items once, keeping a stack of open clips and opacity groups. Encoding cuts the rows
 * into strips that several threads claim from a shared counter, compress independently and store
 * by index, so the caller can join them in order. Pictures and Pango objects live per thread.
 * Failure at either stage comes back as nothing rather than a partial picture.
 */
#include "platform/ui/PngRenderer.h"

#include <cairo.h>
#include <libdeflate.h>
#include <librsvg/rsvg.h>
#include <pango/pangocairo.h>
#include <zlib.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdint>
#include <map>
#include <memory>
#include <system_error>
#include <thread>
#include <vector>

#include "platform/ui/PangoSupport.h"

namespace platform::ui {

namespace {

// The limit for one side, in pixels. A bitmap at the limit on both sides takes 1 GiB.
constexpr double kMaximumPixels = 16384;

void setColor(cairo_t* cr, const RGBA& c) {
    cairo_set_source_rgba(cr, c.red, c.green, c.blue, c.alpha);
}

void tracePath(cairo_t* cr, const Path& path) {
    // Drops what an earlier item may have left as current path, which would otherwise be drawn
    // again with this one.
    cairo_new_path(cr);
    for (const auto& element : path.elements()) {
        if (auto* move = std::get_if<Path::MoveTo>(&element)) {
            cairo_move_to(cr, move->point.x, move->point.y);
        } else if (auto* line = std::get_if<Path::LineTo>(&element)) {
            cairo_line_to(cr, line->point.x, line->point.y);
        } else if (auto* arc = std::get_if<Path::Arc>(&element)) {
            // Cairo has one function per direction, and the same two angles give the complementary
            // arc in the other.
            if (arc->clockwise)
                cairo_arc_negative(cr, arc->center.x, arc->center.y, arc->radius, arc->startAngle,
                                   arc->endAngle);
            else
                cairo_arc(cr, arc->center.x, arc->center.y, arc->radius, arc->startAngle,
                          arc->endAngle);
        } else {
            cairo_close_path(cr);
        }
    }
}

cairo_line_cap_t cap(LineCap value) {
    switch (value) {
        case LineCap::butt:
            return CAIRO_LINE_CAP_BUTT;
        case LineCap::round:
            return CAIRO_LINE_CAP_ROUND;
        case LineCap::square:
            return CAIRO_LINE_CAP_SQUARE;
    }
    return CAIRO_LINE_CAP_BUTT;
}

cairo_line_join_t join(LineJoin value) {
    switch (value) {
        case LineJoin::miter:
            return CAIRO_LINE_JOIN_MITER;
        case LineJoin::round:
            return CAIRO_LINE_JOIN_ROUND;
        case LineJoin::bevel:
            return CAIRO_LINE_JOIN_BEVEL;
    }
    return CAIRO_LINE_JOIN_MITER;
}

bool finite(const RGBA& c) {
    return std::isfinite(c.red) && std::isfinite(c.green) && std::isfinite(c.blue) &&
           std::isfinite(c.alpha);
}

// Pictures decoded once per thread; cairo and librsvg objects stay on the thread using them.
class PictureCache {
  public:
    // Runs when the thread ends. A picture owns one of the two objects or neither.
    ~PictureCache() {
        for (auto& [file, picture] : pictures_) {
            if (picture.svg) g_object_unref(picture.svg);
            if (picture.png) cairo_surface_destroy(picture.png);
        }
    }
    struct Picture {
        RsvgHandle* svg = nullptr;
        cairo_surface_t* png = nullptr;
        double width = 0;
        double height = 0;
    };
    // The returned reference stays valid while the cache lives, since map entries do not move when
    // others are added.
    const Picture& get(const std::string& file) {
        auto found = pictures_.find(file);
        if (found != pictures_.end()) return found->second;
        Picture picture;
        // The match is case-sensitive and any other ending is read as PNG. The length test keeps
        // the position from wrapping below zero for short names.
        if (file.size() > 4 && file.compare(file.size() - 4, 4, ".svg") == 0) {
            GError* error = nullptr;
            picture.svg = rsvg_handle_new_from_file(file.c_str(), &error);
            if (error != nullptr) g_error_free(error);
            gdouble w = 0, h = 0;
            if (picture.svg && rsvg_handle_get_intrinsic_size_in_pixels(picture.svg, &w, &h)) {
                picture.width = w;
                picture.height = h;
            }
        } else {
            cairo_surface_t* surface = cairo_image_surface_create_from_png(file.c_str());
            if (cairo_surface_status(surface) == CAIRO_STATUS_SUCCESS) {
                picture.png = surface;
                picture.width = cairo_image_surface_get_width(surface);
                picture.height = cairo_image_surface_get_height(surface);
            } else {
                // An error surface is still an object that must be released. The picture then
                // keeps size zero, which makes drawImage skip it.
                cairo_surface_destroy(surface);
            }
        }
        // Failures are stored too, so an unreadable file is not opened again on this thread.
        return pictures_.emplace(file, picture).first->second;
    }

  private:
    std::map<std::string, Picture> pictures_;
};

void drawImage(cairo_t* cr, const ImageItem& item) {
    thread_local PictureCache cache;
    const auto& picture = cache.get(item.file);
    // Both sizes matter: the picture's are divisors below, and a frame of zero would give a scale
    // that cannot be inverted and put cr into an error state.
    if (!(picture.width > 0 && picture.height > 0) ||
        !(item.frame.width > 0 && item.frame.height > 0))
        return;
    cairo_save(cr);
    cairo_translate(cr, item.frame.x, item.frame.y);
    // Scales after the move, so the picture's corner lands on the frame's origin. The axes scale
    // separately: 60 by 30 in a 120 by 120 frame is stretched by 2 and 4.
    cairo_scale(cr, item.frame.width / picture.width, item.frame.height / picture.height);
    if (picture.svg) {
        // The viewport is in the picture's own units, because the scale above already maps those
        // to the frame.
        RsvgRectangle viewport{0, 0, picture.width, picture.height};
        GError* error = nullptr;
        rsvg_handle_render_document(picture.svg, cr, &viewport, &error);
        if (error != nullptr) g_error_free(error);
    } else if (picture.png) {
        cairo_set_source_surface(cr, picture.png, 0, 0);
        cairo_pattern_set_filter(cairo_get_source(cr), CAIRO_FILTER_GOOD);
        cairo_paint(cr);
    }
    // Undoes the move and scale, which would otherwise shift the items that follow.
    cairo_restore(cr);
}

// Draws lines that were broken and positioned earlier. The layout gets no width, so Pango does not
// wrap them again.
void drawText(cairo_t* cr, const TextItem& item) {
    PangoContext* context = drawingContext(cr);
    auto description = makeFontDescription(item.weight, item.fontSize);
    std::unique_ptr<PangoLayout, decltype(&g_object_unref)> layout(pango_layout_new(context),
                                                                   &g_object_unref);
    pango_layout_set_font_description(layout.get(), description.get());
    setColor(cr, item.color);
    for (const auto& line : item.lines) {
        pango_layout_set_text(layout.get(), line.text.data(), static_cast<int>(line.text.size()));
        double baseline =
            static_cast<double>(pango_layout_get_baseline(layout.get())) / PANGO_SCALE;
        // Pango places a layout by its top-left corner while the item gives baselines, so the
        // layout's own baseline is subtracted: frame y 10, line baseline 16 and layout baseline
        // 13.5 put the top at 12.5.
        cairo_move_to(cr, item.frame.x + line.x, item.frame.y + line.baseline - baseline);
        pango_cairo_show_layout(cr, layout.get());
    }
}

enum class Scope { clip, opacity };

// Plays the items in order, later ones painting over earlier ones. The list is an open struct that
// can be filled without the builder, so numbers are checked again here. Scopes still open at the
// end are closed innermost first, since a group left open would not reach the bitmap.
void drawItems(cairo_t* cr, const DisplayList& list) {
    // The number is the group's alpha; a clip stores 1 and does not use it.
    std::vector<std::pair<Scope, double>> scopes;
    auto close = [&](Scope scope) {
        // A pop that does not match the innermost scope is ignored. Acting on it would restore
        // cairo's state in the wrong order, as groups and saves share one stack.
        if (scopes.empty() || scopes.back().first != scope) return;
        if (scope == Scope::clip) {
            cairo_restore(cr);
        } else {
            // The group was drawn apart and is now painted as one picture, so overlapping shapes
            // inside a half-transparent group do not show through each other.
            cairo_pop_group_to_source(cr);
            cairo_paint_with_alpha(cr, scopes.back().second);
        }
        scopes.pop_back();
    };
    for (const auto& item : list.items) {
        if (auto* fill = std::get_if<FillItem>(&item)) {
            if (!fill->path.isFinite() || !finite(fill->color)) continue;
            tracePath(cr, fill->path);
            cairo_set_fill_rule(cr,
                                fill->evenOdd ? CAIRO_FILL_RULE_EVEN_ODD : CAIRO_FILL_RULE_WINDING);
            setColor(cr, fill->color);
            cairo_fill(cr);
        } else if (auto* stroke = std::get_if<StrokeItem>(&item)) {
            const auto& style = stroke->style;
            if (!stroke->path.isFinite() || !finite(stroke->color) ||
                !std::isfinite(style.lineWidth) || !std::isfinite(style.miterLimit) ||
                !std::isfinite(style.dashPhase))
                continue;
            tracePath(cr, stroke->path);
            setColor(cr, stroke->color);
            cairo_set_line_width(cr, style.lineWidth);
            cairo_set_line_cap(cr, cap(style.lineCap));
            cairo_set_line_join(cr, join(style.lineJoin));
            cairo_set_miter_limit(cr, style.miterLimit);
            cairo_set_dash(cr, style.dash.data(), static_cast<int>(style.dash.size()),
                           style.dashPhase);
            cairo_stroke(cr);
            cairo_set_dash(cr, nullptr, 0, 0);
            // A cairo context keeps its first error and ignores later drawing, so the walk ends
            // here. renderBitmap reads the status and returns nothing.
            if (cairo_status(cr) != CAIRO_STATUS_SUCCESS) return;
        } else if (auto* text = std::get_if<TextItem>(&item)) {
            if (!text->frame.isFinite() || !(text->fontSize > 0) || !std::isfinite(text->fontSize))
                continue;
            drawText(cr, *text);
        } else if (auto* image = std::get_if<ImageItem>(&item)) {
            if (image->frame.isFinite()) drawImage(cr, *image);
        } else if (auto* clip = std::get_if<PushClipItem>(&item)) {
            cairo_save(cr);
            // With a bad path the scope opens without clipping. It still goes on the stack, so its
            // pop finds a partner.
            if (clip->path.isFinite()) {
                tracePath(cr, clip->path);
                cairo_clip(cr);
            }
            scopes.emplace_back(Scope::clip, 1);
        } else if (std::holds_alternative<PopClipItem>(item)) {
            close(Scope::clip);
        } else if (auto* opacity = std::get_if<PushOpacityItem>(&item)) {
            // A value that is not finite counts as fully opaque, and the group is opened all the
            // same to keep the pairs matched.
            double value = std::isfinite(opacity->opacity) ? opacity->opacity : 1;
            cairo_push_group(cr);
            scopes.emplace_back(Scope::opacity, value);
        } else if (std::holds_alternative<PopOpacityItem>(item)) {
            close(Scope::opacity);
        }
    }
    while (!scopes.empty()) close(scopes.back().first);
}

// Straight alpha from premultiplied, rounded as cairo's PNG writer does.
inline std::uint8_t unpremultiply(std::uint32_t channel, std::uint32_t alpha) {
    // Half of alpha is added to round to nearest: channel 64 at alpha 128 gives (16320 + 64) / 128
    // = 128. Alpha must not be zero, and the channel must not exceed alpha or the result would not
    // fit a byte.
    return static_cast<std::uint8_t>((channel * 255 + alpha / 2) / alpha);
}

// One row as PNG scanline bytes: filter type none, then RGB or RGBA.
void convertRow(const std::uint32_t* pixels, int width, bool opaque, std::uint8_t* out) {
    *out++ = 0;
    for (int x = 0; x < width; ++x) {
        const std::uint32_t pixel = pixels[x];
        // Cairo's ARGB32 is a native 32-bit number with alpha in the top byte, so shifts work on
        // either byte order.
        const std::uint32_t alpha = pixel >> 24;
        if (opaque) {
            *out++ = static_cast<std::uint8_t>(pixel >> 16);
            *out++ = static_cast<std::uint8_t>(pixel >> 8);
            *out++ = static_cast<std::uint8_t>(pixel);
        } else if (alpha == 0xFF) {
            // Most of a widget is opaque: no division, the same bytes.
            out[0] = static_cast<std::uint8_t>(pixel >> 16);
            out[1] = static_cast<std::uint8_t>(pixel >> 8);
            out[2] = static_cast<std::uint8_t>(pixel);
            out[3] = 0xFF;
            out += 4;
        } else if (alpha == 0) {
            // Handled apart because unpremultiply would divide by zero.
            out[0] = out[1] = out[2] = out[3] = 0;
            out += 4;
        } else {
            *out++ = unpremultiply((pixel >> 16) & 0xFF, alpha);
            *out++ = unpremultiply((pixel >> 8) & 0xFF, alpha);
            *out++ = unpremultiply(pixel & 0xFF, alpha);
            *out++ = static_cast<std::uint8_t>(alpha);
        }
    }
}

// The image data is deflated in strips of rows on several threads, as parallel gzip does:
// each strip is a raw deflate stream ended by a sync flush (the last one finished), so the
// strips join into one zlib stream whose checksum is combined from theirs. Strips depend on
// the width only, so the bytes are the same however many threads ran.
constexpr std::size_t kStripBytes = std::size_t{32} * 1024;
// Each encoder holds about 260 KB (deflate's window and tables at memory level 7, a strip of
// rows and its output); four keep the widget's memory small and take most of the time off.
constexpr unsigned kMaximumEncoders = 4;

// The result for one strip: its compressed bytes, plus the checksum and count of the bytes before
// compression, which joining the checksums needs.
struct Strip {
    std::vector<std::uint8_t> deflated;
    uLong adler = 0;
    uLong length = 0;
};

// The strips of one picture, shared by its encoders.
struct StripJob {
    // Borrowed, so the bitmap must outlive the job and stay unchanged while encoders run.
    const Bitmap& bitmap;
    bool opaque;
    int rowsPerStrip;
    std::size_t rowBytes;
    std::vector<Strip> strips;
    // The next strip to claim. fetch_add gives an index to one encoder only, so no lock is needed;
    // values past the end mean there is no work left.
    std::atomic<std::size_t> next{0};
    std::atomic<bool> failed{false};
};

// One thread's deflate state and scratch rows. Everything is allocated by the thread that
// makes it, before any helper starts, so helpers take no memory of their own beyond the
// strips' deflated bytes.
class StripEncoder {
  public:
    explicit StripEncoder(StripJob& job) : job_(job) {
        // Negative window bits ask for raw deflate without header or checksum, since encodePNG
        // writes one of each around all strips.
        ready_ = deflateInit2(&stream_, 1, Z_DEFLATED, -15, 7, Z_DEFAULT_STRATEGY) == Z_OK;
        const std::size_t rawBytes = job.rowBytes * static_cast<std::size_t>(job.rowsPerStrip);
        raw_.resize(rawBytes);
        // deflateBound covers a finished stream; the extra bytes leave room for the marker that a
        // sync flush adds.
        if (ready_) out_.resize(deflateBound(&stream_, static_cast<uLong>(rawBytes)) + 16);
    }
    ~StripEncoder() {
        if (ready_) deflateEnd(&stream_);
    }
    StripEncoder(const StripEncoder&) = delete;
    StripEncoder& operator=(const StripEncoder&) = delete;

    // Encodes strips until none is left; on a failure of zlib or memory, stops every encoder.
    void run() noexcept {
        bool ok = ready_;
        // An exception leaving a thread's function would end the process, so it becomes a failure
        // flag instead.
        try {
            for (std::size_t index; ok && (index = job_.next.fetch_add(1)) < job_.strips.size();)
                ok = encode(index);
        } catch (...) {
            ok = false;
        }
        if (!ok) {
            job_.failed.store(true);
            // Moves the counter to the end, so the other encoders stop after their current strip.
            job_.next.store(job_.strips.size());
        }
    }

  private:
    bool encode(std::size_t index) {
        const Bitmap& bitmap = job_.bitmap;
        const int first = static_cast<int>(index) * job_.rowsPerStrip;
        // The last strip may be shorter: with 36 rows per strip and height 300, index 8 covers
        // rows 288 to 299.
        const int last = std::min(bitmap.height, first + job_.rowsPerStrip);
        const std::size_t rawBytes = job_.rowBytes * static_cast<std::size_t>(last - first);
        for (int y = first; y < last; ++y)
            convertRow(bitmap.pixels.data() +
                           static_cast<std::size_t>(y) * static_cast<std::size_t>(bitmap.width),
                       bitmap.width, job_.opaque,
                       raw_.data() + job_.rowBytes * static_cast<std::size_t>(y - first));
        const bool final = index + 1 == job_.strips.size();
        // Starts without history from the previous strip, so the output does not depend on which
        // encoder took which strips.
        if (deflateReset(&stream_) != Z_OK) return false;
        stream_.next_in = raw_.data();
        stream_.avail_in = static_cast<uInt>(rawBytes);
        stream_.next_out = out_.data();
        stream_.avail_out = static_cast<uInt>(out_.size());
        // A sync flush ends on a byte boundary without marking the stream as finished, so the next
        // strip's bytes can follow directly. Only the last strip carries the end mark, whichever
        // thread encodes it.
        const int status = deflate(&stream_, final ? Z_FINISH : Z_SYNC_FLUSH);
        // Input left over, or a status other than the expected one, means the strip is incomplete
        // and the whole picture fails.
        if (stream_.avail_in != 0 || (final ? status != Z_STREAM_END : status != Z_OK))
            return false;
        Strip& strip = job_.strips[index];
        // Copies just the bytes written, as avail_out is the unused tail. Encoders write to
        // different elements of strips, whose size is fixed before they start.
        strip.deflated.assign(out_.begin(), out_.end() - stream_.avail_out);
        // libdeflate sums with SIMD, several times zlib's speed; the strips combine in zlib.
        strip.adler = libdeflate_adler32(1, raw_.data(), rawBytes);
        strip.length = static_cast<uLong>(rawBytes);
        return true;
    }

    StripJob& job_;
    z_stream stream_{};
    bool ready_ = false;
    std::vector<std::uint8_t> raw_;
    std::vector<std::uint8_t> out_;
};

void appendBigEndian(Data& bytes, std::uint32_t value) {
    const std::uint8_t be[4] = {
        static_cast<std::uint8_t>(value >> 24), static_cast<std::uint8_t>(value >> 16),
        static_cast<std::uint8_t>(value >> 8), static_cast<std::uint8_t>(value)};
    bytes.append(be, 4);
}

// A PNG chunk is length, type, body and CRC. The length counts the body alone, while the CRC
// covers type and body. The array of five is four letters and the closing null, which is not
// written.
void appendChunk(Data& bytes, const char (&type)[5], const std::vector<std::uint8_t>& body) {
    appendBigEndian(bytes, static_cast<std::uint32_t>(body.size()));
    bytes.append(type, 4);
    bytes.append(body.data(), body.size());
    uLong crc = crc32(0, reinterpret_cast<const Bytef*>(type), 4);
    // crc32 with no buffer answers its initial value, so an empty body is left out.
    if (!body.empty()) crc = crc32(crc, body.data(), static_cast<uInt>(body.size()));
    appendBigEndian(bytes, static_cast<std::uint32_t>(crc));
}

}  // namespace

std::optional<Bitmap> renderBitmap(const DisplayList& list, const RenderOptions& options) {
    // Rounds up so that a partly covered last pixel is kept: 155 points at scale 1.5 are 232.5, so
    // 233 pixels.
    const double width = std::ceil(list.size.width * options.scale);
    const double height = std::ceil(list.size.height * options.scale);
    // The negated range test also refuses NaN. The scale is tested apart because a negative size
    // times a negative scale would look valid.
    if (!(width >= 1 && width <= kMaximumPixels && height >= 1 && height <= kMaximumPixels) ||
        !(options.scale > 0))
        return std::nullopt;
    Bitmap bitmap;
    bitmap.width = static_cast<int>(width);
    bitmap.height = static_cast<int>(height);
    // Zero is transparent black. Cairo borrows this memory, so the vector must not be resized
    // until the surface is destroyed.
    bitmap.pixels.assign(
        static_cast<std::size_t>(bitmap.width) * static_cast<std::size_t>(bitmap.height), 0);
    // Cairo draws straight into the bitmap: ARGB32 rows of width × 4 bytes need no padding.
    cairo_surface_t* surface = cairo_image_surface_create_for_data(
        reinterpret_cast<unsigned char*>(bitmap.pixels.data()), CAIRO_FORMAT_ARGB32, bitmap.width,
        bitmap.height, bitmap.width * 4);
    cairo_t* cr = cairo_create(surface);
    // From here on the items draw in points and cairo turns them into pixels.
    cairo_scale(cr, options.scale, options.scale);
    if (options.background && finite(*options.background)) {
        setColor(cr, *options.background);
        cairo_paint(cr);
    }
    drawItems(cr, list);
    // Read before cr is destroyed, as the first drawing error is kept there.
    const cairo_status_t status = cairo_status(cr);
    cairo_destroy(cr);
    // Completes pending drawing before the pixels are read directly.
    cairo_surface_flush(surface);
    const bool drawn =
        status == CAIRO_STATUS_SUCCESS && cairo_surface_status(surface) == CAIRO_STATUS_SUCCESS;
    cairo_surface_destroy(surface);
    if (!drawn) return std::nullopt;
    return bitmap;
}

std::optional<Data> encodePNG(const Bitmap& bitmap) {
    const auto pixelCount =
        static_cast<std::size_t>(bitmap.width) * static_cast<std::size_t>(bitmap.height);
    // Callers can pass a bitmap of their own, so its size is checked against its pixels. Surplus
    // pixels are ignored.
    if (bitmap.width <= 0 || bitmap.height <= 0 || bitmap.pixels.size() < pixelCount)
        return std::nullopt;
    bool opaque = true;
    // Stops at the first pixel that is not opaque. A fully opaque picture drops the alpha channel
    // and stores three bytes a pixel instead of four.
    for (std::size_t i = 0; i < pixelCount && opaque; ++i)
        opaque = (bitmap.pixels[i] >> 24) == 0xFF;

    // Widget pictures are mostly flat colour: the fastest deflate level without row filters
    // compresses them as well as cairo's writer (level 6, adaptive filters) at a quarter of
    // the time.
    const std::size_t rowBytes = 1 + static_cast<std::size_t>(bitmap.width) * (opaque ? 3 : 4);
    // Whole rows only, and at least one even if a row is longer than a strip. An opaque width of
    // 300 gives rows of 901 bytes, so 32768 / 901 = 36 rows.
    const int rowsPerStrip = static_cast<int>(std::min<std::size_t>(
        static_cast<std::size_t>(bitmap.height), std::max<std::size_t>(1, kStripBytes / rowBytes)));
    StripJob job{bitmap, opaque, rowsPerStrip, rowBytes, {}};
    // Division rounded up: 300 rows at 36 per strip give 335 / 36 = 9 strips.
    job.strips.resize(static_cast<std::size_t>((bitmap.height + rowsPerStrip - 1) / rowsPerStrip));
    // No more encoders than strips. hardware_concurrency may answer 0 when unknown, which then
    // counts as 1.
    const auto count = static_cast<unsigned>(std::min<std::size_t>(
        {job.strips.size(), kMaximumEncoders, std::max(1U, std::thread::hardware_concurrency())}));
    std::vector<std::unique_ptr<StripEncoder>> encoders;
    for (unsigned i = 0; i < count; ++i) encoders.push_back(std::make_unique<StripEncoder>(job));
    std::vector<std::thread> helpers;
    // Starts at 1 because encoder 0 runs on the calling thread. A thread that cannot be started
    // loses no strip, as none was assigned to it in advance.
    for (unsigned i = 1; i < count; ++i) {
        try {
            helpers.emplace_back([&encoder = *encoders[i]] { encoder.run(); });
        } catch (const std::system_error&) {
            break;  // fewer threads: this one encodes what is left
        }
    }
    encoders.front()->run();
    // The strips and the failure flag are complete only after the joins, and the helpers still use
    // their encoders until then.
    for (auto& helper : helpers) helper.join();
    // Frees the scratch buffers before the output grows.
    encoders.clear();
    if (job.failed.load()) return std::nullopt;

    Data bytes;
    static constexpr std::uint8_t kSignature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    bytes.append(kSignature, sizeof kSignature);
    std::vector<std::uint8_t> header(13);
    for (int i = 0; i < 4; ++i) {
        header[static_cast<std::size_t>(i)] =
            static_cast<std::uint8_t>(static_cast<std::uint32_t>(bitmap.width) >> (24 - 8 * i));
        header[4 + static_cast<std::size_t>(i)] =
            static_cast<std::uint8_t>(static_cast<std::uint32_t>(bitmap.height) >> (24 - 8 * i));
    }
    header[8] = 8;               // bits a channel
    header[9] = opaque ? 2 : 6;  // RGB or RGBA; compression, filter and interlace stay 0
    appendChunk(bytes, "IHDR", header);

    // The zlib stream in one chunk: its header (deflate, 32 KB window, fastest level), the
    // strips, the checksum of all the scanlines.
    static constexpr std::uint8_t kZlibHeader[2] = {0x78, 0x01};
    // The chunk's length comes before its data, so it is summed up first: two header bytes, four
    // checksum bytes and the strips.
    std::size_t length = sizeof kZlibHeader + 4;
    for (const Strip& strip : job.strips) length += strip.deflated.size();
    appendBigEndian(bytes, static_cast<std::uint32_t>(length));
    // The CRC starts at the type, so its place is remembered as an offset, which holds while bytes
    // grows.
    const std::size_t typeAt = bytes.size();
    bytes.append("IDAT", 4);
    bytes.append(kZlibHeader, sizeof kZlibHeader);
    // Without a buffer this gives Adler-32's starting value, 1, which is also what each strip's
    // own sum began with.
    uLong adler = adler32(0, nullptr, 0);
    for (Strip& strip : job.strips) {
        bytes.append(strip.deflated.data(), strip.deflated.size());
        // Order matters: the combined sum depends on the length of the strip that follows, so
        // strips are added from first to last.
        adler = adler32_combine(adler, strip.adler, static_cast<z_off_t>(strip.length));
        // Swapping with an empty vector gives the memory back at once, where clear would keep it.
        // The compressed data is thus not held twice in full.
        std::vector<std::uint8_t>().swap(strip.deflated);
    }
    appendBigEndian(bytes, static_cast<std::uint32_t>(adler));
    // Covers the four type bytes as well as the body, hence length + 4.
    appendBigEndian(bytes, static_cast<std::uint32_t>(
                               crc32(0, bytes.data() + typeAt, static_cast<uInt>(length + 4))));
    appendChunk(bytes, "IEND", {});
    return bytes;
}

std::optional<Data> renderPNG(const DisplayList& list, const RenderOptions& options) {
    std::optional<Bitmap> bitmap = renderBitmap(list, options);
    if (!bitmap) return std::nullopt;
    return encodePNG(*bitmap);
}

}  // namespace platform::ui
