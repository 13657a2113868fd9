/*
 * Breaks text into lines with Pango and fits them to a proposed width, height and line limit.
 * Input is first repaired and normalised, then looked up in a cache kept by each thread. On a miss
 * the text is tried at full size, then at smaller sizes if the caller allows them, and is cut with
 * an ellipsis as the last resort. Every trial and measurement builds its Pango layout in the same
 * way, so the widths that decide a fit and the widths reported agree.
 */
#include "platform/ui/TextLayout.h"

#include <pango/pangocairo.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <memory>
#include <unordered_map>

#include "platform/ui/PangoSupport.h"

namespace platform::ui {

// The SVG writer puts this same string into font-family, so a change here reaches its text too.
const char* const kSystemFontFamilies = "Inter, DejaVu Sans";
const char* const kEllipsis = "…";

// Pango's constants are the CSS weights 400, 500 and 700, which lets the SVG writer use the result
// as it is.
int fontWeightValue(Font::Weight weight) {
    switch (weight) {
        case Font::Weight::regular:
            return PANGO_WEIGHT_NORMAL;
        case Font::Weight::medium:
            return PANGO_WEIGHT_MEDIUM;
        case Font::Weight::bold:
            return PANGO_WEIGHT_BOLD;
    }
    return PANGO_WEIGHT_NORMAL;
}

namespace {

// Slack for comparing sizes, so that a rounding error does not reject an exact fit.
constexpr double kTolerance = 1e-6;
// Each step halves the range of scales, so twelve narrow it to 1/4096: from 0.5 to 1 that leaves
// about 0.00012.
constexpr int kShrinkSteps = 12;
constexpr std::size_t kCacheLimit = 4096;

// A line as Pango reports it. Start and length count bytes of the UTF-8 text, not characters; top
// and baseline are measured from the top of the whole layout.
struct RawLine {
    std::size_t start = 0;
    std::size_t length = 0;
    double width = 0;
    double top = 0;
    double height = 0;
    double baseline = 0;
};

struct RawLayout {
    std::vector<RawLine> lines;
    double lineHeight = 0;
};

using LayoutPtr = std::unique_ptr<PangoLayout, decltype(&g_object_unref)>;

// The text must be valid UTF-8, which layoutText ensures for its own calls. Without a width
// nothing wraps, and lines end only at breaks in the text itself. The returned pointer drops the
// Pango reference by itself.
LayoutPtr makeLayout(const std::string& text, Font::Weight weight, double fontSize,
                     std::optional<double> width) {
    LayoutPtr layout(pango_layout_new(measuringContext()), &g_object_unref);
    auto description = makeFontDescription(weight, fontSize);
    pango_layout_set_font_description(layout.get(), description.get());
    pango_layout_set_text(layout.get(), text.data(), static_cast<int>(text.size()));
    if (width) {
        // Rounded down so that Pango never gets more room than was asked for: 10.3 × 1024 is
        // 10547.2 and becomes 10547. Wrapping goes between words, and inside a word only when it
        // is too wide for a line.
        pango_layout_set_width(layout.get(), static_cast<int>(std::floor(*width * PANGO_SCALE)));
        pango_layout_set_wrap(layout.get(), PANGO_WRAP_WORD_CHAR);
    }
    return layout;
}

RawLayout rawLayout(const std::string& text, Font::Weight weight, double fontSize,
                    std::optional<double> width) {
    auto layout = makeLayout(text, weight, fontSize, width);
    RawLayout result;
    PangoLayoutIter* iter = pango_layout_get_iter(layout.get());
    do {
        // The line belongs to the layout, so it is only read here; the iterator is ours and is
        // freed after the loop.
        PangoLayoutLine* line = pango_layout_iter_get_line_readonly(iter);
        PangoRectangle logical;
        pango_layout_iter_get_line_extents(iter, nullptr, &logical);
        RawLine raw;
        raw.start = static_cast<std::size_t>(line->start_index);
        raw.length = static_cast<std::size_t>(line->length);
        raw.width = static_cast<double>(logical.width) / PANGO_SCALE;
        raw.top = static_cast<double>(logical.y) / PANGO_SCALE;
        raw.height = static_cast<double>(logical.height) / PANGO_SCALE;
        raw.baseline = static_cast<double>(pango_layout_iter_get_baseline(iter)) / PANGO_SCALE;
        result.lines.push_back(raw);
    } while (pango_layout_iter_next_line(iter));
    pango_layout_iter_free(iter);
    if (!result.lines.empty()) result.lineHeight = result.lines.front().height;
    return result;
}

// The smaller of the line limit and the number of whole lines the height holds, but at least one.
// A height of 50 with lines of 16 gives 3.125, so 3; a line limit of 2 lowers that to 2, and a
// height of 10 still allows 1.
std::size_t maxLinesFor(std::optional<int> lineLimit, std::optional<double> height,
                        double lineHeight) {
    std::size_t limit = std::numeric_limits<std::size_t>::max();
    if (lineLimit) limit = static_cast<std::size_t>(std::max(1, *lineLimit));
    if (height && lineHeight > 0 && std::isfinite(*height)) {
        double fitting = std::floor((*height + kTolerance) / lineHeight);
        limit = std::min(limit, static_cast<std::size_t>(std::max(1.0, fitting)));
    }
    return limit;
}

// The width is checked even after wrapping, since a single character can be wider than the space.
bool fits(const RawLayout& layout, std::optional<double> width, std::size_t maxLines) {
    if (layout.lines.size() > maxLines) return false;
    if (!width) return true;
    return std::all_of(layout.lines.begin(), layout.lines.end(),
                       [&](const RawLine& line) { return line.width <= *width + kTolerance; });
}

std::string trimmedTrailing(std::string text) {
    while (!text.empty() && (text.back() == ' ' || text.back() == '\n' || text.back() == '\t'))
        text.pop_back();
    return text;
}

// The longest start of `rest` that, with the ellipsis after it, fits `width`.
std::string truncatedLine(const std::string& rest, Font::Weight weight, double fontSize,
                          double width) {
    std::vector<std::size_t> boundaries;  // byte offsets of code-point starts, and the end
    // Bytes of the form 10xxxxxx continue a UTF-8 character. Cutting only before other bytes never
    // splits one: "é" has two bytes but one boundary.
    for (std::size_t i = 0; i < rest.size(); ++i)
        if ((static_cast<unsigned char>(rest[i]) & 0xC0) != 0x80) boundaries.push_back(i);
    boundaries.push_back(rest.size());
    auto candidate = [&](std::size_t count) {
        return trimmedTrailing(rest.substr(0, boundaries[count])) + kEllipsis;
    };
    // Bisects on the number of code points kept. The middle is rounded up because `low = middle`
    // must make progress: between 3 and 4, rounding down would try 3 forever. If nothing fits, the
    // count is 0 and the ellipsis stands alone, however narrow the width.
    std::size_t low = 0, high = boundaries.size() - 1;
    while (low < high) {
        std::size_t middle = (low + high + 1) / 2;
        if (measureTextWidth(candidate(middle), Font::system(fontSize, weight), fontSize) <=
            width + kTolerance)
            low = middle;
        else
            high = middle - 1;
    }
    return candidate(low);
}

// The layout must come from this same text, weight and size, because its byte offsets index `text`
// and the cut line is measured anew.
TextLayoutResult finish(const std::string& text, const RawLayout& layout, std::size_t maxLines,
                        Font::Weight weight, double fontSize, std::optional<double> width,
                        bool truncate) {
    TextLayoutResult result;
    result.fontSize = fontSize;
    std::size_t count = std::min(layout.lines.size(), maxLines);
    double top = 0;
    for (std::size_t i = 0; i < count; ++i) {
        const RawLine& raw = layout.lines[i];
        TextLine line;
        line.text = text.substr(raw.start, raw.length);
        line.width = raw.width;
        line.baseline = top + (raw.baseline - raw.top);
        bool last = i + 1 == count;
        if (last && truncate && (layout.lines.size() > count || (width && raw.width > *width))) {
            // With lines left over, the cut starts from all the remaining text, so it can use part
            // of a word that wrapping had moved down: "the quick" before "brownish" may become
            // "the quick br…".
            std::string rest =
                last && layout.lines.size() > count && width ? text.substr(raw.start) : line.text;
            // A line break left in the text would split the cut line in two when it is measured.
            std::replace(rest.begin(), rest.end(), '\n', ' ');
            line.text = width ? truncatedLine(rest, weight, fontSize, *width)
                              : trimmedTrailing(rest) + kEllipsis;
            line.width = measureTextWidth(line.text, Font::system(fontSize, weight), fontSize);
            result.truncated = true;
        }
        top += raw.height;
        result.size.width = std::max(result.size.width, line.width);
        result.lines.push_back(std::move(line));
    }
    result.size.height = top;
    // The reported size stays within the proposal even if a lone ellipsis is wider; the line keeps
    // its measured width.
    if (width) result.size.width = std::min(result.size.width, std::max(0.0, *width));
    return result;
}

// Holds each input that shapes the result. An input added to computeLayout must be added here and
// to the hash, or the cache would return layouts made for other values.
struct CacheKey {
    std::string text;
    double fontSize;
    int weight;
    int lineLimit;
    double minimumScaleFactor;
    double width;  // −1: none
    double height;

    bool operator==(const CacheKey&) const = default;
};

struct CacheKeyHash {
    std::size_t operator()(const CacheKey& key) const {
        std::size_t seed = std::hash<std::string>()(key.text);
        auto mix = [&seed](std::size_t value) {
            // Mixing in the shifted seed makes the order count, so swapping width and height
            // generally gives another hash.
            seed ^= value + 0x9e3779b97f4a7c15ULL + (seed << 6) + (seed >> 2);
        };
        mix(std::hash<double>()(key.fontSize));
        mix(std::hash<int>()(key.weight * 31 + key.lineLimit));
        mix(std::hash<double>()(key.minimumScaleFactor));
        mix(std::hash<double>()(key.width));
        mix(std::hash<double>()(key.height));
        return seed;
    }
};

TextLayoutResult computeLayout(const std::string& text, const Font& font,
                               std::optional<int> lineLimit, double minimumScaleFactor,
                               std::optional<double> width, std::optional<double> height) {
    auto weight = font.weight();
    double size = font.size();
    RawLayout full = rawLayout(text, weight, size, width);
    std::size_t maxLines = maxLinesFor(lineLimit, height, full.lineHeight);
    if (fits(full, width, maxLines))
        return finish(text, full, maxLines, weight, size, width, false);

    double minimum = std::clamp(minimumScaleFactor, 0.0, 1.0);
    // A factor of 0 or 1 turns shrinking off and leads straight to cutting at full size.
    if (minimum < 1 && minimum > 0) {
        // The smallest size is tried first: if even that does not fit, no size between can help,
        // and the text is cut at that size.
        RawLayout smallest = rawLayout(text, weight, size * minimum, width);
        std::size_t smallestMax = maxLinesFor(lineLimit, height, smallest.lineHeight);
        if (fits(smallest, width, smallestMax)) {
            // `low` is always a scale that fits, with `best` and `bestMax` belonging to it. From
            // 0.5 to 1 the first trial is 0.75; if it fits, the next is 0.875, otherwise 0.625.
            double low = minimum, high = 1;
            RawLayout best = smallest;
            std::size_t bestMax = smallestMax;
            for (int step = 0; step < kShrinkSteps; ++step) {
                double middle = (low + high) / 2;
                RawLayout trial = rawLayout(text, weight, size * middle, width);
                // Counted again for each size, as smaller lines are lower: a height of 40 holds
                // two lines of 16 but five of 8.
                std::size_t trialMax = maxLinesFor(lineLimit, height, trial.lineHeight);
                if (fits(trial, width, trialMax)) {
                    low = middle;
                    best = std::move(trial);
                    bestMax = trialMax;
                } else {
                    high = middle;
                }
            }
            return finish(text, best, bestMax, weight, size * low, width, false);
        }
        return finish(text, smallest, smallestMax, weight, size * minimum, width, true);
    }
    return finish(text, full, maxLines, weight, size, width, true);
}

}  // namespace

// Only the weight is taken from the font; the size is passed separately so that shrunk text can be
// measured. Text with line breaks gives the width of its widest line.
double measureTextWidth(const std::string& text, const Font& font, double fontSize) {
    auto layout = makeLayout(text, font.weight(), fontSize, std::nullopt);
    PangoRectangle logical;
    pango_layout_get_extents(layout.get(), nullptr, &logical);
    return static_cast<double>(logical.width) / PANGO_SCALE;
}

TextLayoutResult layoutText(const std::string& text, const Font& font, std::optional<int> lineLimit,
                            double minimumScaleFactor, ProposedSize proposal) {
    // Written as a negated comparison so that a NaN size is caught as well.
    if (text.empty() || !(font.size() > 0) || !std::isfinite(font.size())) return {};
    // Text from outside may be malformed; Pango needs UTF-8, so bad bytes become U+FFFD.
    if (!g_utf8_validate(text.data(), static_cast<gssize>(text.size()), nullptr)) {
        // The repaired text passes the check on the second call, so the recursion goes one level
        // deep. GLib's memory is copied into a string before it is freed.
        gchar* valid = g_utf8_make_valid(text.data(), static_cast<gssize>(text.size()));
        std::string repaired(valid);
        g_free(valid);
        return layoutText(repaired, font, lineLimit, minimumScaleFactor, proposal);
    }
    std::optional<double> width = proposal.width;
    if (width && (!std::isfinite(*width) || std::isnan(*width))) width.reset();
    // Pango reads a width of -1 as no limit, so a negative proposal is raised to 0.
    if (width) width = std::max(0.0, *width);
    std::optional<double> height = proposal.height;
    if (height && !std::isfinite(*height)) height.reset();

    // One cache for each thread needs no lock.
    thread_local std::unordered_map<CacheKey, TextLayoutResult, CacheKeyHash> cache;
    // Built after the clean-up above, so an infinite width and a missing one share an entry.
    CacheKey key{text,
                 font.size(),
                 static_cast<int>(font.weight()),
                 lineLimit.value_or(-1),
                 minimumScaleFactor,
                 width.value_or(-1.0),
                 height.value_or(-1.0)};
    auto found = cache.find(key);
    if (found != cache.end()) return found->second;
    auto result = computeLayout(text, font, lineLimit, minimumScaleFactor, width, height);
    // A full cache is emptied at once, with no record of use. Results are returned by value, so
    // callers keep theirs.
    if (cache.size() >= kCacheLimit) cache.clear();
    cache.emplace(std::move(key), result);
    return result;
}

}  // namespace platform::ui
