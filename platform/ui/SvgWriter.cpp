/*
 * Turns a display list into one SVG text in a single pass, appending to one string. Small helpers
 * write numbers, colours, path data and embedded pictures, and drawing items become elements as
 * they are met. Clips, opacities and links instead go on a stack of scopes, and after each change
 * the tags standing open in the output are brought into line with that stack. Emptying the stack
 * at the end closes whatever is still open, so the elements stay balanced even when the list's
 * pushes and pops are not.
 */
#include "platform/ui/SvgWriter.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <fstream>
#include <numbers>
#include <sstream>

#include "platform/core/Data.h"
#include "platform/core/XmlEscape.h"
#include "platform/ui/TextLayout.h"

namespace platform::ui {

namespace {

constexpr double kTwoPi = 2 * std::numbers::pi;

// Writes at most four decimals and cuts trailing zeros: 12.5 becomes 12.5000 and then 12.5, while
// 3 ends as 3 without its point. std::to_chars ignores the locale, so the decimal separator is a
// point everywhere.
std::string number(double value) {
    // Half of the last decimal place: -0.00004 would otherwise come out as a negative zero.
    if (std::fabs(value) < 5e-5) value = 0;
    char buffer[64];
    auto [end, error] =
        std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::fixed, 4);
    // Fixed notation of a huge value can outgrow the buffer: 1e60 needs 61 digits, the point and
    // four decimals, 66 characters in all.
    if (error != std::errc()) return "0";
    std::string text(buffer, end);
    if (text.find('.') != std::string::npos) {
        while (text.back() == '0') text.pop_back();
        if (text.back() == '.') text.pop_back();
    }
    return text == "-0" ? "0" : text;
}

// XML text or attribute content; characters XML cannot hold are left out.
std::string escaped(const std::string& text) {
    std::string out;
    appendXmlEscaped(out, text, {.quotes = true, .dropControlCharacters = true});
    return out;
}

// Clamping holds each channel to two hex digits, so seven characters and the terminator just fill
// the buffer. 0.5 gives 127.5, rounded to 128 and written as 80. Callers must rule out NaN with
// finite() first, and alpha is left to paint().
std::string hexColor(const RGBA& color) {
    auto component = [](double v) {
        return static_cast<int>(std::lround(std::clamp(v, 0.0, 1.0) * 255));
    };
    char buffer[8];
    std::snprintf(buffer, sizeof buffer, "#%02x%02x%02x", component(color.red),
                  component(color.green), component(color.blue));
    return buffer;
}

bool finite(const RGBA& c) {
    return std::isfinite(c.red) && std::isfinite(c.green) && std::isfinite(c.blue) &&
           std::isfinite(c.alpha);
}

// Starts with a space so it can follow other attributes directly. Red at alpha 0.25 for "fill"
// gives fill #ff0000 and fill-opacity 0.25; an opaque colour gets no opacity attribute.
std::string paint(const char* attribute, const RGBA& color) {
    std::string out = std::string(" ") + attribute + "=\"" + hexColor(color) + "\"";
    if (color.alpha < 1)
        out += std::string(" ") + attribute + "-opacity=\"" +
               number(std::clamp(color.alpha, 0.0, 1.0)) + "\"";
    return out;
}

// Angles are in radians. As y grows downwards in SVG, growing angles turn clockwise on the screen.
Point pointOn(const Path::Arc& arc, double angle) {
    return {arc.center.x + arc.radius * std::cos(angle),
            arc.center.y + arc.radius * std::sin(angle)};
}

// Path data as cairo traces it: an arc joins the current point by a line, sweeps towards
// growing angles unless clockwise, and never turns more than once.
std::string pathData(const Path& path) {
    std::string d;
    // Path data has to begin with a move, so a line or arc that comes first is written as M.
    // Closing leaves this flag alone, because after Z the current point is the start of the
    // subpath.
    bool hasCurrent = false;
    auto append = [&](char command, Point p) {
        d += command;
        d += number(p.x) + " " + number(p.y) + " ";
    };
    for (const auto& element : path.elements()) {
        if (auto* move = std::get_if<Path::MoveTo>(&element)) {
            append('M', move->point);
            hasCurrent = true;
        } else if (auto* line = std::get_if<Path::LineTo>(&element)) {
            append(hasCurrent ? 'L' : 'M', line->point);
            hasCurrent = true;
        } else if (auto* arc = std::get_if<Path::Arc>(&element)) {
            double sweep =
                arc->clockwise ? arc->startAngle - arc->endAngle : arc->endAngle - arc->startAngle;
            // Brings an end that lies behind the start forward by whole turns: from 0 to -π/2 the
            // sweep is -π/2, and one added turn makes it 3π/2.
            if (sweep < 0) sweep += std::ceil(-sweep / kTwoPi) * kTwoPi;
            sweep = std::min(sweep, kTwoPi);
            double direction = arc->clockwise ? -1 : 1;
            bool degenerate = sweep <= 0 || arc->radius <= 0;
            Point start = pointOn(*arc, arc->startAngle);
            append(hasCurrent ? 'L' : 'M', start);
            // A lone move draws nothing, where cairo strokes its caps as a dot: a
            // zero-length segment gets the same caps in a browser.
            if (degenerate && !hasCurrent) append('L', start);
            hasCurrent = true;
            if (degenerate) continue;
            // An SVG arc is given by its end points, so a full circle in one piece would start and
            // end at the same point and vanish. Pieces of at most a quarter turn avoid this: a
            // full turn gives four.
            int segments = std::max(1, static_cast<int>(std::ceil(sweep / (std::numbers::pi / 2))));
            for (int i = 1; i <= segments; ++i) {
                // Each angle is worked out from the start, not from the previous piece, so
                // rounding errors do not add up.
                double angle = arc->startAngle + direction * sweep * i / segments;
                Point end = pointOn(*arc, angle);
                // The large-arc flag stays 0 because no piece reaches half a turn. The sweep flag
                // is 1 for growing angles and must agree with `direction`, or the pieces would
                // bulge the wrong way.
                d += "A" + number(arc->radius) + " " + number(arc->radius) + " 0 0 " +
                     (arc->clockwise ? "0 " : "1 ") + number(end.x) + " " + number(end.y) + " ";
            }
        } else {
            d += "Z ";
        }
    }
    if (!d.empty()) d.pop_back();
    return d;
}

std::string dataURI(const std::string& file) {
    std::ifstream in(file, std::ios::binary);
    if (!in) return {};
    std::stringstream bytes;
    bytes << in.rdbuf();
    std::string content = bytes.str();
    bool svg = file.size() > 4 && file.compare(file.size() - 4, 4, ".svg") == 0;
    return std::string("data:") + (svg ? "image/svg+xml" : "image/png") + ";base64," +
           Data(content.data(), content.size()).base64EncodedString();
}

std::string rect(const Rect& r) {
    return " x=\"" + number(r.x) + "\" y=\"" + number(r.y) + "\" width=\"" + number(r.width) +
           "\" height=\"" + number(r.height) + "\"";
}

// An invisible rectangle that makes the whole area of a link clickable.
std::string hitArea(const Rect& r) {
    // A fill with zero opacity still receives clicks, which fill="none" would not.
    return "<rect" + rect(r) + " fill=\"#000000\" fill-opacity=\"0\"/>\n";
}

}  // namespace

std::string writeSVG(const DisplayList& list, const SvgOptions& options) {
    std::string out;
    // A negative or non-finite size becomes 0, so the size and viewBox are always valid numbers.
    double width = std::isfinite(list.size.width) ? std::max(0.0, list.size.width) : 0;
    double height = std::isfinite(list.size.height) ? std::max(0.0, list.size.height) : 0;
    out += "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n";
    out +=
        "<svg xmlns=\"http://www.w3.org/2000/svg\" xmlns:xlink=\"http://www.w3.org/1999/xlink\""
        " width=\"" +
        number(width) + "\" height=\"" + number(height) + "\" viewBox=\"0 0 " + number(width) +
        " " + number(height) + "\">\n";
    Rect canvas(0, 0, width, height);
    // SVG paints in document order, so the background has to come before everything else.
    if (options.background && finite(*options.background))
        out += "<rect" + rect(canvas) + paint("fill", *options.background) + "/>\n";
    // Browsers draw no <a> inside another <a>, so a link within a link (or within the
    // widget URL) closes the links around it, and they reopen once it ends. Groups that
    // were open around it close and reopen with them.
    enum class Scope { clip, opacity, link };
    // The tag is the complete opening text, kept so that the scope can be compared and written
    // again when it reopens.
    struct Open {
        Scope scope;
        std::string tag;
    };
    // `scopes` is what the display list has open, outermost first; `written` is what stands open
    // in the output. They differ only by the outer links that an inner link suspends.
    std::vector<Open> scopes, written;
    // Writes the fewest tags that make the output match `scopes` with only its innermost link.
    // With link A, a clip and then link B, the wanted tags are clip and B, so clip and A are
    // closed before clip and B are opened. When B ends, the same steps bring A and the clip back.
    auto sync = [&] {
        // These point into `scopes`, which must not change during the call; `written` holds
        // copies, so they outlive a popped scope.
        std::vector<const Open*> wanted;
        std::size_t innermostLink = scopes.size();
        for (std::size_t i = scopes.size(); i-- > 0;)
            if (scopes[i].scope == Scope::link) {
                innermostLink = i;
                break;
            }
        for (std::size_t i = 0; i < scopes.size(); ++i)
            if (scopes[i].scope != Scope::link || i == innermostLink) wanted.push_back(&scopes[i]);
        // The shared outer part stays open. A link directly inside another with the same URL has
        // the same tag, so nothing is written for it.
        std::size_t common = 0;
        while (common < written.size() && common < wanted.size() &&
               written[common].scope == wanted[common]->scope &&
               written[common].tag == wanted[common]->tag)
            ++common;
        while (written.size() > common) {
            out += written.back().scope == Scope::link ? "</a>\n" : "</g>\n";
            written.pop_back();
        }
        for (std::size_t i = common; i < wanted.size(); ++i) {
            out += wanted[i]->tag;
            written.push_back(*wanted[i]);
        }
    };
    // The first content is written once and is not part of the tag, so a reopened link gets no
    // second hit area. Coming first, it also lies beneath what the link covers.
    auto open = [&](Scope scope, std::string tag, const std::string& firstContent) {
        scopes.push_back({scope, std::move(tag)});
        sync();
        out += firstContent;
    };
    // A pop that does not match the innermost scope is ignored, so it cannot close another kind of
    // group.
    auto close = [&](Scope scope) {
        if (scopes.empty() || scopes.back().scope != scope) return;
        scopes.pop_back();
        sync();
    };
    auto linkTag = [](const std::string& url) {
        return "<a href=\"" + url + "\" xlink:href=\"" + url + "\">\n";
    };
    if (list.widgetURL) open(Scope::link, linkTag(escaped(*list.widgetURL)), hitArea(canvas));

    int clipCount = 0;
    for (const auto& item : list.items) {
        if (auto* fill = std::get_if<FillItem>(&item)) {
            if (!fill->path.isFinite() || !finite(fill->color)) continue;
            out += "<path d=\"" + pathData(fill->path) + "\"" + paint("fill", fill->color);
            if (fill->evenOdd) out += " fill-rule=\"evenodd\"";
            out += "/>\n";
        } else if (auto* stroke = std::get_if<StrokeItem>(&item)) {
            const auto& style = stroke->style;
            if (!stroke->path.isFinite() || !finite(stroke->color) ||
                !std::isfinite(style.lineWidth) || !std::isfinite(style.miterLimit))
                continue;
            // Indexed by the numeric values of lineCap and lineJoin, so the order here must follow
            // those enums.
            static const char* const caps[] = {"butt", "round", "square"};
            static const char* const joins[] = {"miter", "round", "bevel"};
            out += "<path d=\"" + pathData(stroke->path) + "\" fill=\"none\"" +
                   paint("stroke", stroke->color) + " stroke-width=\"" + number(style.lineWidth) +
                   "\" stroke-linecap=\"" + caps[static_cast<int>(style.lineCap)] +
                   "\" stroke-linejoin=\"" + joins[static_cast<int>(style.lineJoin)] +
                   "\" stroke-miterlimit=\"" + number(style.miterLimit) + "\"";
            if (!style.dash.empty()) {
                out += " stroke-dasharray=\"";
                for (std::size_t i = 0; i < style.dash.size(); ++i)
                    out += (i ? " " : "") + number(style.dash[i]);
                out += "\" stroke-dashoffset=\"" + number(style.dashPhase) + "\"";
            }
            out += "/>\n";
        } else if (auto* text = std::get_if<TextItem>(&item)) {
            if (!text->frame.isFinite() || !std::isfinite(text->fontSize) || !finite(text->color))
                continue;
            for (const auto& line : text->lines) {
                // The lines are already broken, so each gets its own element, placed by its
                // baseline: frame y 10 and baseline 15 give y 25. Preserving space keeps runs of
                // blanks from collapsing.
                out += "<text x=\"" + number(text->frame.x + line.x) + "\" y=\"" +
                       number(text->frame.y + line.baseline) + "\" font-family=\"" +
                       kSystemFontFamilies + "\" font-size=\"" + number(text->fontSize) +
                       "\" font-weight=\"" + std::to_string(fontWeightValue(text->weight)) + "\"" +
                       paint("fill", text->color) + " xml:space=\"preserve\">" +
                       escaped(line.text) + "</text>\n";
            }
        } else if (auto* image = std::get_if<ImageItem>(&item)) {
            if (!image->frame.isFinite()) continue;
            std::string uri = dataURI(image->file);
            if (uri.empty()) continue;
            out += "<image" + rect(image->frame) + " preserveAspectRatio=\"none\" href=\"" + uri +
                   "\"/>\n";
        } else if (auto* clip = std::get_if<PushClipItem>(&item)) {
            // A new number for each clip also makes its tag unique, so sync() never takes one clip
            // for another.
            std::string id = "clip" + std::to_string(++clipCount);
            // A clip path that is not finite becomes an empty one, which hides its content. The
            // group is opened all the same, so that the matching pop finds it.
            out += "<clipPath id=\"" + id + "\"><path d=\"" +
                   (clip->path.isFinite() ? pathData(clip->path) : std::string()) +
                   "\"/></clipPath>\n";
            open(Scope::clip, "<g clip-path=\"url(#" + id + ")\">\n", "");
        } else if (std::holds_alternative<PopClipItem>(item)) {
            close(Scope::clip);
        } else if (auto* opacity = std::get_if<PushOpacityItem>(&item)) {
            double value =
                std::isfinite(opacity->opacity) ? std::clamp(opacity->opacity, 0.0, 1.0) : 1;
            open(Scope::opacity, "<g opacity=\"" + number(value) + "\">\n", "");
        } else if (std::holds_alternative<PopOpacityItem>(item)) {
            close(Scope::opacity);
        } else if (auto* link = std::get_if<BeginLinkItem>(&item)) {
            open(Scope::link, linkTag(escaped(link->url)),
                 link->frame.isFinite() ? hitArea(link->frame) : std::string());
        } else if (std::holds_alternative<EndLinkItem>(item)) {
            close(Scope::link);
        }
    }
    // The widget link has no end item of its own; it is closed here, together with anything the
    // list left open.
    scopes.clear();
    sync();
    out += "</svg>\n";
    return out;
}

}  // namespace platform::ui
