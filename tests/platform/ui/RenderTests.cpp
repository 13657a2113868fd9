/*
 * Turns display lists into PNG and SVG and checks that both show what the list says. PNG bytes are
 * decoded back into a cairo surface and sampled pixel by pixel, while SVG is searched as text and
 * in several tests also parsed or drawn by librsvg. Some lists come from the sample view; others
 * are built by hand to reach nested links, arcs without sweep, characters XML cannot hold and
 * numbers that are not finite. Tests that need the fixture's resources run on RenderTest, and
 * those that only look at the writer's text are plain tests.
 */
#include <cairo.h>
#include <gtest/gtest.h>
#include <librsvg/rsvg.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <limits>
#include <numbers>

#include "SampleView.h"
#include "UiFixture.h"
#include "platform/ui/PngRenderer.h"
#include "platform/ui/SvgWriter.h"

namespace platform::ui {
namespace {

using testing::UiTest;
using RenderTest = UiTest;

// Owns its surface and releases it on destruction. Pass it by reference, because a copy would
// release the same surface a second time.
struct Decoded {
    cairo_surface_t* surface = nullptr;
    ~Decoded() {
        if (surface) cairo_surface_destroy(surface);
    }
    int width() const { return cairo_image_surface_get_width(surface); }
    int height() const { return cairo_image_surface_get_height(surface); }
    // Premultiplied ARGB of one pixel, each 0...255.
    std::array<int, 4> argb(int x, int y) const {
        // Rows lie stride bytes apart, which may be more than four times the width, so the row is
        // found in bytes before the cast to 32-bit pixels. Nothing checks x and y; they must lie
        // inside the image.
        auto* row =
            cairo_image_surface_get_data(surface) + y * cairo_image_surface_get_stride(surface);
        // Cairo keeps each ARGB32 pixel as one 32-bit number in the machine's byte order, so
        // shifts find the channels on any machine where indexing single bytes would not.
        std::uint32_t pixel = reinterpret_cast<const std::uint32_t*>(row)[x];
        return {int(pixel >> 24), int((pixel >> 16) & 255), int((pixel >> 8) & 255),
                int(pixel & 255)};
    }
};

// The read position for readBytes, kept between its calls. The data is only pointed to and must
// outlive the decoding.
struct Reader {
    const Data* data;
    std::size_t offset = 0;
};

cairo_status_t readBytes(void* closure, unsigned char* out, unsigned int length) {
    auto* reader = static_cast<Reader*>(closure);
    // Cairo expects exactly length bytes, so a request past the end is an error and not a short
    // read.
    if (reader->offset + length > reader->data->size()) return CAIRO_STATUS_READ_ERROR;
    std::memcpy(out, reader->data->data() + reader->offset, length);
    reader->offset += length;
    return CAIRO_STATUS_SUCCESS;
}

// Fills an out parameter because ASSERT_EQ needs a function returning void. The surface is stored
// before its status is checked, so Decoded releases it even when decoding failed.
void decode(const Data& png, Decoded& decoded) {
    Reader reader{&png};
    decoded.surface = cairo_image_surface_create_from_png_stream(readBytes, &reader);
    ASSERT_EQ(cairo_surface_status(decoded.surface), CAIRO_STATUS_SUCCESS);
    // Cairo requires a flush before the pixel memory is read directly, as argb does.
    cairo_surface_flush(decoded.surface);
}

std::size_t count(const std::string& text, const std::string& part) {
    std::size_t found = 0;
    // The search resumes one character after each match, so overlapping matches count too: "aa" is
    // found twice in "aaa".
    for (auto at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++found;
    return found;
}

void save(const std::string& name, const std::string& bytes) {
    // Leaves the output in the test's temporary folder for a look by eye. The write is not
    // checked, so a failed one does not fail the test.
    std::ofstream(std::filesystem::path(::testing::TempDir()) / name, std::ios::binary) << bytes;
}

TEST_F(RenderTest, SampleRendersToPngAtScaleWithShapesWhereTheListPutsThem) {
    auto list = makeDisplayList(testing::sampleView(), {170, 170});
    auto png = renderPNG(list, {2, RGBA{1, 1, 1, 1}});
    ASSERT_TRUE(png);
    save("ui-sample.png", std::string(png->stringView()));
    Decoded image;
    decode(*png, image);
    // 170 points at scale 2 make 340 pixels, and so every list coordinate below is doubled before
    // a pixel is read.
    ASSERT_EQ(image.width(), 340);
    ASSERT_EQ(image.height(), 340);

    // The middle of the linked rounded rectangle is the accent colour (#FF8000).
    auto link = list.links().at(1).frame;
    auto inside =
        image.argb(int((link.x + link.width / 2) * 2), int((link.y + link.height / 2) * 2));
    EXPECT_EQ(inside[0], 255);
    EXPECT_EQ(inside[1], 255);
    // #80 is 128; the tolerance of 1 leaves room for rounding when the colour is converted.
    EXPECT_NEAR(inside[2], 128, 1);
    EXPECT_EQ(inside[3], 0);

    // The top of the half ring is on the progress stroke's end (50 % reaches straight up).
    auto arc = std::get<Path::Arc>(list.itemsOf<StrokeItem>().at(1).path.elements()[0]);
    auto top = image.argb(int(arc.center.x * 2), int((arc.center.y - arc.radius) * 2));
    // The accent colour has no blue while the white background has 255, so full red with little
    // blue shows that the stroke covers this pixel.
    EXPECT_EQ(top[1], 255);
    EXPECT_LT(top[3], 60);
    // The right end of the ring has only the faint track over white.
    auto right = image.argb(int((arc.center.x + arc.radius) * 2), int((arc.center.y - 3) * 2));
    // The track is the accent at opacity 0.15. Its blue of 0 over white leaves about 0.85 * 255 =
    // 217, which lies between the two bounds.
    EXPECT_GT(right[3], 200);
    EXPECT_LT(right[3], 255);
    // The canvas corner keeps the background.
    EXPECT_EQ(image.argb(0, 0), (std::array<int, 4>{255, 255, 255, 255}));

    // Some text was drawn: the title's box is not all white.
    auto title = list.itemsOf<TextItem>().at(0).frame;
    // One pixel with red clearly below white's 255 is enough, and both loops stop at the first one
    // found.
    bool inked = false;
    for (int x = int(title.x * 2); x < int(title.maxX() * 2) && !inked; ++x)
        for (int y = int(title.y * 2); y < int(title.maxY() * 2) && !inked; ++y)
            inked = image.argb(x, y)[1] < 200;
    EXPECT_TRUE(inked);
}

TEST_F(RenderTest, SampleWritesSvgWithEachLinkAroundWhatItCovers) {
    auto list = makeDisplayList(testing::sampleView(), {170, 170});
    std::string svg = writeSVG(list);
    save("ui-sample.svg", svg);

    GError* error = nullptr;
    RsvgHandle* handle =
        rsvg_handle_new_from_data(reinterpret_cast<const guint8*>(svg.data()), svg.size(), &error);
    // librsvg returns no handle for text it cannot parse, so this also shows that the SVG is
    // well-formed XML.
    ASSERT_NE(handle, nullptr) << (error ? error->message : "");
    g_object_unref(handle);

    // Browsers draw nothing of an <a> inside another, so the widget URL's <a> closes
    // around the inner link and opens again after it: three <a>, never nested.
    EXPECT_EQ(count(svg, "<a href="), 3u);
    EXPECT_EQ(count(svg, "</a>"), 3u);
    int depth = 0, deepest = 0;
    // Visits every "<" in order and keeps a running depth of open links. The space in "<a " keeps
    // other tags that begin with an a from being counted.
    for (std::size_t at = 0; (at = svg.find("<", at)) != std::string::npos; ++at) {
        if (svg.compare(at, 3, "<a ") == 0) deepest = std::max(deepest, ++depth);
        if (svg.compare(at, 4, "</a>") == 0) --depth;
    }
    EXPECT_EQ(deepest, 1);
    EXPECT_EQ(depth, 0);
    auto outer = svg.find("<a href=\"ostrel://sampleStatus\"");
    auto inner = svg.find("<a href=\"ostrel://sampleLink\"");
    // The sample strokes its rings with the accent colour and fills only the linked rectangle with
    // it, so the fill attribute marks that rectangle.
    auto rounded = svg.find("fill=\"#ff8000\"");
    ASSERT_NE(outer, std::string::npos);
    ASSERT_NE(inner, std::string::npos);
    ASSERT_NE(rounded, std::string::npos);
    EXPECT_LT(outer, svg.find("<path"));
    EXPECT_LT(inner, rounded);
    EXPECT_LT(rounded, svg.find("</a>", inner));
    // The searched text is 11 characters long, so starting 12 before the end leaves exactly one
    // character after it.
    EXPECT_EQ(svg.rfind("</a>\n</svg>"), svg.size() - 12);

    // The link's tap area comes first inside its <a>, covering the link's frame.
    auto area = svg.substr(svg.find('\n', inner) + 1);
    // Searching backwards from position 0 can match only at the very start, which makes this a
    // prefix test.
    EXPECT_EQ(area.rfind("<rect x=\"16\" y=\"", 0), 0u) << area.substr(0, 80);
    // The size is the 60 by 20 frame the sample gives the link. If the rectangle is missing, find
    // returns the largest value and the comparison fails.
    EXPECT_LT(area.find("width=\"60\" height=\"20\" fill=\"#000000\" fill-opacity=\"0\"/>"),
              area.find("<path"));
    EXPECT_NE(svg.find(">FASTING</text>"), std::string::npos);
    EXPECT_NE(svg.find(">Ends 18:00</text>"), std::string::npos);
    EXPECT_NE(svg.find("href=\"data:image/svg+xml;base64,"), std::string::npos);
    EXPECT_NE(svg.find("stroke-linecap=\"round\""), std::string::npos);
}

TEST(SvgWriterTest, ArcsBecomeSvgArcsTurningTheSameWayAsCairo) {
    struct Case {
        const char* name;
        Path::Arc arc;
        const char* expected;
    };
    constexpr double pi = std::numbers::pi;
    // Angles grow clockwise on screen because y points down. In the first case pi lies at (40, 50)
    // and 1.5 pi at (50, 40), drawn with sweep flag 1. In the third the end 0 lies before the
    // start, so a full turn is added and the sweep of 1.5 pi becomes three quarter arcs. From pi
    // to -pi the added turn leads back to the start, which leaves no sweep.
    const Case cases[] = {
        {"quarter towards growing angles",
         {{50, 50}, 10, pi, 1.5 * pi, false},
         "M40 50 A10 10 0 0 1 50 40"},
        {"quarter clockwise", {{50, 50}, 10, 0, -0.5 * pi, true}, "M60 50 A10 10 0 0 0 50 40"},
        {"end before start wraps round",
         {{0, 0}, 1, 0.5 * pi, 0, false},
         "M0 1 A1 1 0 0 1 -1 0 A1 1 0 0 1 0 -1 A1 1 0 0 1 1 0"},
        {"no sweep is a zero-length segment", {{50, 50}, 10, pi, pi, false}, "M40 50 L40 50"},
        {"a full turn backwards is no sweep", {{50, 50}, 10, pi, -pi, false}, "M40 50 L40 50"},
        {"no radius sits on the centre", {{50, 50}, 0, pi, 1.5 * pi, false}, "M50 50 L50 50"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Path path;
        path.addArc(c.arc.center, c.arc.radius, c.arc.startAngle, c.arc.endAngle, c.arc.clockwise);
        DisplayList list{{100, 100}, std::nullopt, {StrokeItem{path, RGBA{}, StrokeStyle{}}}};
        std::string svg = writeSVG(list);
        // The quotes on both sides make this match the whole path attribute, so extra segments
        // before or after would fail.
        EXPECT_NE(svg.find(std::string("d=\"") + c.expected + "\""), std::string::npos) << svg;
    }
}

// Cairo strokes the round caps of an arc without sweep as a dot; a browser must see the
// same dot in the SVG, drawn here by librsvg, while a joined arc keeps only its line.
TEST_F(RenderTest, ArcWithoutSweepIsTheSameDotInPngAndSvg) {
    constexpr double pi = std::numbers::pi;
    Path dot;
    // Angle pi at radius 10 puts the dot at (10, 20).
    dot.addArc({20, 20}, 10, pi, pi, false);
    Path joined;
    joined.move({30, 5});
    // This arc shrinks to the point (30, 30), so what remains is the line to it from (30, 5).
    joined.addArc({40, 30}, 10, pi, pi, false);
    StrokeStyle round(8, LineCap::round);
    DisplayList list{
        {40, 40},
        std::nullopt,
        {StrokeItem{dot, RGBA{0, 0, 1, 1}, round}, StrokeItem{joined, RGBA{0, 0, 1, 1}, round}}};
    // At scale 1 a list coordinate is also a pixel coordinate, and the white background matches
    // the one painted below for the SVG.
    RenderOptions options{1, RGBA{1, 1, 1, 1}};
    auto png = renderPNG(list, options);
    ASSERT_TRUE(png);
    Decoded fromCairo;
    decode(*png, fromCairo);

    std::string svg = writeSVG(list);
    EXPECT_NE(svg.find("d=\"M30 5 L30 30\""), std::string::npos) << svg;
    GError* error = nullptr;
    RsvgHandle* handle =
        rsvg_handle_new_from_data(reinterpret_cast<const guint8*>(svg.data()), svg.size(), &error);
    ASSERT_NE(handle, nullptr) << (error ? error->message : "");
    Decoded fromSvg;
    fromSvg.surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, 40, 40);
    cairo_t* cr = cairo_create(fromSvg.surface);
    // The list has no background of its own, so the surface is painted white first; otherwise the
    // empty pixels would be transparent and differ from the PNG's.
    cairo_set_source_rgb(cr, 1, 1, 1);
    cairo_paint(cr);
    // A viewport of the list's own size keeps the drawing at one pixel per unit.
    RsvgRectangle viewport{0, 0, 40, 40};
    EXPECT_TRUE(rsvg_handle_render_document(handle, cr, &viewport, &error))
        << (error ? error->message : "");
    cairo_destroy(cr);
    g_object_unref(handle);
    cairo_surface_flush(fromSvg.surface);

    const std::array<int, 4> blue{255, 0, 0, 255}, white{255, 255, 255, 255};
    for (const Decoded* image : {&fromCairo, &fromSvg}) {
        SCOPED_TRACE(image == &fromCairo ? "png" : "svg");
        EXPECT_EQ(image->argb(10, 20), blue);  // the dot's middle
        EXPECT_EQ(image->argb(11, 21), blue);  // inside its round cap of radius 4
        // Six pixels below the dot's centre is past the cap's radius of 4. The next check is on
        // the arc's centre, which must stay empty too.
        EXPECT_EQ(image->argb(10, 26), white);
        EXPECT_EQ(image->argb(20, 20), white);
        EXPECT_EQ(image->argb(30, 15), blue);  // the joining line
        // The line ends at y 30 and its cap reaches only to 34.
        EXPECT_EQ(image->argb(30, 36), white);
    }
}

TEST(SvgWriterTest, LinksInsideLinksAndGroupsAreNeverNestedAndGroupsReopen) {
    Path box;
    box.addRect(Rect(0, 0, 10, 10));
    const RGBA red{1, 0, 0, 1};
    DisplayList list{{40, 40}, std::string("ostrel://outer"), {}};
    // An opacity group and a clip group stay open around two links, one begun inside the other,
    // with a fill before, inside, between and after them.
    list.items = {PushOpacityItem{0.5},
                  FillItem{box, red, false},
                  PushClipItem{box},
                  BeginLinkItem{"ostrel://inner", Rect(0, 0, 10, 10)},
                  BeginLinkItem{"ostrel://innermost", Rect(2, 2, 4, 4)},
                  FillItem{box, red, false},
                  EndLinkItem{},
                  FillItem{box, red, false},
                  EndLinkItem{},
                  FillItem{box, red, false},
                  PopClipItem{},
                  PopOpacityItem{}};
    const std::string svg = writeSVG(list);
    // Reduce to the structure: every <a>, </a>, <g> and </g> in order.
    std::string shape;
    for (std::size_t at = 0; (at = svg.find('<', at)) != std::string::npos; ++at) {
        for (const char* tag : {"<a href=\"ostrel://", "</a>", "<g ", "</g>", "<path d=\"M0 0"}) {
            if (svg.compare(at, std::strlen(tag), tag) != 0) continue;
            const std::size_t url = at + std::strlen(tag);
            // The tag's second character decides what is noted. A link adds its name and an
            // opening brace, a group "g{", and either closing tag a brace. A path adds "#" only if
            // it has a fill, so the outline inside a clipPath is left out. The result begins
            // "outer{g{#g{}}}": the widget link, the opacity group, the first fill and the clip
            // group, all closed again when the inner link begins.
            if (tag[1] == 'a')
                shape += svg.substr(url, svg.find('"', url) - url) + "{";
            else if (tag[1] == 'p')
                shape += svg.substr(at, svg.find('>', at) - at).find("fill=") != std::string::npos
                             ? "#"
                             : "";
            else
                shape += tag[1] == '/' ? "}" : "g{";
        }
    }
    // A link inside the widget URL closes it with the groups around, which reopen inside
    // no link; links then follow one another within the same groups, and at the end the
    // widget URL opens again around the groups still open.
    EXPECT_EQ(shape, "outer{g{#g{}}}g{g{inner{}innermost{#}inner{#}}}outer{g{g{#}}}") << svg;
    EXPECT_EQ(svg.find("<clipPath id=\"clip2\""), std::string::npos);  // one clip, reused
    GError* error = nullptr;
    RsvgHandle* handle =
        rsvg_handle_new_from_data(reinterpret_cast<const guint8*>(svg.data()), svg.size(), &error);
    ASSERT_NE(handle, nullptr) << (error ? error->message : "");
    g_object_unref(handle);
}

TEST(SvgWriterTest, EscapesTextAndUrlsAndDropsCharactersXmlCannotHold) {
    DisplayList list{{50, 20}, std::string("ostrel://a?b=1&c=\"2\""), {}};
    // The control character \x01 is not allowed in XML 1.0 even when escaped, so it has to vanish
    // from the text, while the markup characters before it are escaped.
    list.items.push_back(TextItem{Rect(0, 0, 50, 20),
                                  {TextLine{"<b>&\x01", 0, 15, 40}},
                                  Font::Weight::bold,
                                  12,
                                  RGBA{0, 0, 0, 1},
                                  false});
    std::string svg = writeSVG(list);
    EXPECT_NE(svg.find("href=\"ostrel://a?b=1&amp;c=&quot;2&quot;\""), std::string::npos);
    EXPECT_NE(svg.find(">&lt;b&gt;&amp;</text>"), std::string::npos);
    EXPECT_NE(svg.find("font-weight=\"700\""), std::string::npos);
}

TEST_F(RenderTest, ItemsThatAreNotFiniteNeverReachCairoOrTheSvg) {
    constexpr double nan = std::numeric_limits<double>::quiet_NaN();
    constexpr double inf = std::numeric_limits<double>::infinity();
    Path good;
    good.addRect(Rect(0, 0, 10, 10));
    Path bad;
    bad.addArc({5, 5}, 3, nan, inf, false);
    // Built by hand, bypassing the builder's own checks, with unbalanced scopes as well.
    DisplayList list{{10, 10}, std::nullopt, {}};
    // This scope is never closed, and the pop and the link end further down were never opened.
    list.items.push_back(PushOpacityItem{nan});
    list.items.push_back(StrokeItem{bad, RGBA{0, 0, 1, 1}, StrokeStyle{}});
    list.items.push_back(FillItem{bad, RGBA{0, 0, 1, 1}, false});
    list.items.push_back(TextItem{Rect(nan, 0, 5, 5),
                                  {TextLine{"x", 0, 4, 3}},
                                  Font::Weight::regular,
                                  10,
                                  RGBA{0, 0, 0, 1},
                                  false});
    list.items.push_back(ImageItem{Rect(0, inf, 5, 5), "testLeaf", ""});
    list.items.push_back(FillItem{good, RGBA{1, 0, 0, 1}, false});
    list.items.push_back(PopClipItem{});
    list.items.push_back(EndLinkItem{});

    auto png = renderPNG(list);
    ASSERT_TRUE(png);
    Decoded image;
    decode(*png, image);
    // The valid rectangle is still painted in full red, so the bad items before it are skipped
    // without taking the rest of the list along.
    EXPECT_EQ(image.argb(5, 5), (std::array<int, 4>{255, 255, 0, 0}));

    std::string svg = writeSVG(list);
    EXPECT_EQ(svg.find("nan"), std::string::npos);
    EXPECT_EQ(svg.find("inf"), std::string::npos);
    // Only the valid rectangle may become a path; the stroke and the fill of the bad arc must
    // leave none.
    EXPECT_EQ(count(svg, "<path"), 1u);
    // Groups have to balance although the list's own pushes and pops do not.
    EXPECT_EQ(count(svg, "<g"), count(svg, "</g>"));

    // Zero, NaN and infinite sizes give no picture, and neither does a width of 100000, which is
    // finite but refused all the same.
    for (Size size : {Size{0, 10}, Size{nan, 10}, Size{10, inf}, Size{100000, 10}}) {
        DisplayList empty{size, std::nullopt, {}};
        EXPECT_FALSE(renderPNG(empty));
    }
    // Here the size is valid and only the scale is NaN.
    EXPECT_FALSE(renderPNG(DisplayList{{10, 10}, std::nullopt, {}}, {nan, std::nullopt}));
}

}  // namespace
}  // namespace platform::ui
