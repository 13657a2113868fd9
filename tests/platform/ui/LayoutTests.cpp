/*
 * Checks how sizes are negotiated and children placed by stacks, padding, frames, text, images and
 * readers. Most tests ask sizeThatFits for a size under a given proposal, or run makeDisplayList
 * on a canvas and recover the placed rectangles from the fill paths through rectOf and expectRect.
 * Text sizes are measured at run time and fed into the expected values, so the arithmetic holds
 * for whatever metrics the font has. A root view smaller than the canvas is centred in it, which
 * explains many of the expected origins. Font loading and text layout are also exercised directly
 * through Pango and layoutText.
 */
#include <gtest/gtest.h>

#include "UiFixture.h"
#include "platform/ui/PangoSupport.h"
#include "platform/ui/TextLayout.h"
#include "platform/ui/Views.h"

namespace platform::ui {
namespace {

using testing::UiTest;
using LayoutTest = UiTest;

// The bounds of a filled rectangle path (move + three lines + close).
Rect rectOf(const Path& path) {
    // The bounds start inverted so that the first point replaces all four. Elements other than
    // moves and lines, such as the close, carry no point of interest and are skipped.
    double minX = 1e9, minY = 1e9, maxX = -1e9, maxY = -1e9;
    for (const auto& element : path.elements()) {
        Point p;
        if (auto* m = std::get_if<Path::MoveTo>(&element))
            p = m->point;
        else if (auto* l = std::get_if<Path::LineTo>(&element))
            p = l->point;
        else
            continue;
        minX = std::min(minX, p.x), minY = std::min(minY, p.y);
        maxX = std::max(maxX, p.x), maxY = std::max(maxY, p.y);
    }
    return Rect(minX, minY, maxX - minX, maxY - minY);
}

void expectRect(const Rect& actual, const Rect& expected) {
    EXPECT_NEAR(actual.x, expected.x, 1e-9);
    EXPECT_NEAR(actual.y, expected.y, 1e-9);
    EXPECT_NEAR(actual.width, expected.width, 1e-9);
    EXPECT_NEAR(actual.height, expected.height, 1e-9);
}

const RGBA kRed{1, 0, 0, 1};
const RGBA kBlue{0, 0, 1, 1};

TEST_F(LayoutTest, VStackGivesTextItsSizeThenSharesTheRestBetweenShapeAndSpacer) {
    Text title = Text::verbatim("Hi");
    Size text = sizeThatFits(title, {100.0, 200.0});
    ASSERT_GT(text.height, 0);

    // Default spacing 8: 200 − 16 = 184 points go to the children; the text is the least
    // flexible and takes its height; shape and spacer (both unbounded) split the rest.
    VStack stack(HorizontalAlignment::leading, std::nullopt,
                 {title, Rectangle().fill(Color(kRed)), Spacer(20)});
    auto list = makeDisplayList(stack, {100, 200});
    // With a text 14 high, for example, share is (184 - 14) / 2 = 85. That is above the spacer's
    // minimum of 20, so the minimum plays no part here.
    double share = (184 - text.height) / 2;

    auto texts = list.itemsOf<TextItem>();
    ASSERT_EQ(texts.size(), 1u);
    EXPECT_NEAR(texts[0].frame.y, 0, 1e-9);
    EXPECT_NEAR(texts[0].frame.x, 0, 1e-9);  // leading
    auto fills = list.itemsOf<FillItem>();
    ASSERT_EQ(fills.size(), 1u);
    // The shape starts one text height and one gap of 8 down, and takes the full width because it
    // accepts whatever it is offered.
    expectRect(rectOf(fills[0].path), Rect(0, text.height + 8, 100, share));
}

TEST_F(LayoutTest, SpacerNeverShrinksBelowItsMinimumLength) {
    Text title = Text::verbatim("Hi");
    Size text = sizeThatFits(title, {100.0, 60.0});
    // 60 − 16 spacing leaves 44 − text; the spacer comes first among the equally flexible
    // views, is offered half and takes its 20, the shape gets what remains.
    VStack stack(HorizontalAlignment::center, std::nullopt,
                 {title, Spacer(20), Rectangle().fill(Color(kRed))});
    auto list = makeDisplayList(stack, {100, 60});
    auto fills = list.itemsOf<FillItem>();
    ASSERT_EQ(fills.size(), 1u);
    // With a text 14 high, 30 points remain after it. Half of that is 15, the spacer insists on
    // 20, and the shape is left with 10. The minimum takes effect only while the text is taller
    // than 4, since otherwise half the rest would exceed 20.
    double rest = 44 - text.height - 20;
    ASSERT_GT(rest, 0);
    expectRect(rectOf(fills[0].path), Rect(0, text.height + 8 + 20 + 8, 100, rest));
}

TEST_F(LayoutTest, HStackGivesTheLeastFlexibleChildItsIdealWidthFirst) {
    Text label = Text::verbatim("Weight");
    // An empty proposal asks for the ideal size, with neither axis constrained.
    Size text = sizeThatFits(label, {});
    HStack row(VerticalAlignment::top, 0, {Rectangle().fill(Color(kRed)), label});
    auto list = makeDisplayList(row, {200, 50});
    auto fills = list.itemsOf<FillItem>();
    ASSERT_EQ(fills.size(), 1u);
    // The label is listed second but served first, so the rectangle gets 200 minus the label's
    // width. Order of measuring and order of placing are separate: the rectangle still stands on
    // the left.
    expectRect(rectOf(fills[0].path), Rect(0, 0, 200 - text.width, 50));
    auto texts = list.itemsOf<TextItem>();
    ASSERT_EQ(texts.size(), 1u);
    EXPECT_NEAR(texts[0].frame.x, 200 - text.width, 1e-9);
    EXPECT_NEAR(texts[0].frame.y, 0, 1e-9);  // top aligned
}

TEST_F(LayoutTest, ZStackAlignedTopTrailingSizesToItsLargestChild) {
    ZStack stack(Alignment::topTrailing(), {Rectangle().fill(Color(kRed)).frame(50, 40),
                                            Rectangle().fill(Color(kBlue)).frame(20, 10)});
    EXPECT_EQ(sizeThatFits(stack, {100.0, 80.0}), (Size{50, 40}));
    // The stack is centred in the canvas; the small rectangle sits in its top trailing corner.
    auto fills = makeDisplayList(stack, {100, 80}).itemsOf<FillItem>();
    ASSERT_EQ(fills.size(), 2u);
    // Centring 50 × 40 in 100 × 80 puts the stack at (25, 20). Its right edge is then 75, so the
    // 20-wide child begins at x = 55 and shares the top at y = 20.
    expectRect(rectOf(fills[0].path), Rect(25, 20, 50, 40));
    expectRect(rectOf(fills[1].path), Rect(55, 20, 20, 10));
}

TEST_F(LayoutTest, ZStackProposesItsOwnProposalToEveryChild) {
    ZStack stack(Alignment::center(),
                 {Rectangle().fill(Color(kRed)), Rectangle().fill(Color(kBlue)).frame(20, 10)});
    auto fills = makeDisplayList(stack, {100, 80}).itemsOf<FillItem>();
    ASSERT_EQ(fills.size(), 2u);
    expectRect(rectOf(fills[0].path), Rect(0, 0, 100, 80));
    // The large child takes the whole offer, so the stack fills the canvas and the small one is
    // centred in it: (100 - 20) / 2 = 40 and (80 - 10) / 2 = 35.
    expectRect(rectOf(fills[1].path), Rect(40, 35, 20, 10));
}

TEST_F(LayoutTest, PaddingInsetsTheProposalAndAddsToTheChosenSize) {
    struct Case {
        const char* name;
        View view;
        Rect expected;
    };
    View shape = Rectangle().fill(Color(kRed));
    // The shape fills what it is offered, so its rectangle is the 100 × 60 canvas minus the
    // insets. In the insets case, y is 15 and the height 60 - 15 - 8 = 37, which makes the third
    // value the bottom one. A call without a length uses 16.
    Case cases[] = {
        {"default", shape.padding(), Rect(16, 16, 68, 28)},
        {"length", shape.padding(6), Rect(6, 6, 88, 48)},
        {"horizontal", shape.padding(Edge::horizontal, 12), Rect(12, 0, 76, 60)},
        {"insets", shape.padding(EdgeInsets{15, 15, 8, 15}), Rect(15, 15, 70, 37)},
        {"top default", shape.padding(Edge::top), Rect(0, 16, 100, 44)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto fills = makeDisplayList(c.view, {100, 60}).itemsOf<FillItem>();
        ASSERT_EQ(fills.size(), 1u);
        expectRect(rectOf(fills[0].path), c.expected);
    }
    Text text = Text::verbatim("Goal");
    Size natural = sizeThatFits(text, {});
    // Without a proposal there is nothing to inset, so the padding shows up only as 2 × 16 = 32
    // added to the width.
    Size padded = sizeThatFits(text.padding(Edge::horizontal, 16), {});
    EXPECT_NEAR(padded.width, natural.width + 32, 1e-9);
    EXPECT_NEAR(padded.height, natural.height, 1e-9);
}

TEST_F(LayoutTest, FrameWithOneDimensionTakesTheOtherFromItsChild) {
    // Height fixed, width as offered to the shape.
    auto fills = makeDisplayList(Rectangle().fill(Color(kRed)).frame(std::nullopt, 30), {100, 80})
                     .itemsOf<FillItem>();
    ASSERT_EQ(fills.size(), 1u);
    // The fixed height of 30 is centred in the canvas: (80 - 30) / 2 = 25.
    expectRect(rectOf(fills[0].path), Rect(0, 25, 100, 30));

    // Width fixed around a text: the frame is 200 wide, as tall as the text, text centred.
    Text text = Text::verbatim("Stage");
    Size natural = sizeThatFits(text, {});
    View framed = text.frame(200, std::nullopt);
    // A fixed dimension overrides the proposal, so the frame stays 200 wide although only 100 is
    // offered.
    EXPECT_NEAR(sizeThatFits(framed, {100.0, 100.0}).width, 200, 1e-9);
    EXPECT_NEAR(sizeThatFits(framed, {100.0, 100.0}).height, natural.height, 1e-9);
    auto texts = makeDisplayList(HStack(VerticalAlignment::top, 0, {framed}), {200, 100})
                     .itemsOf<TextItem>();
    ASSERT_EQ(texts.size(), 1u);
    EXPECT_NEAR(texts[0].frame.x, (200 - natural.width) / 2, 1e-9);

    // Circles keep to the frame's width and centre themselves in the height they are offered.
    auto circles = makeDisplayList(Circle().fill(Color(kRed)).frame(16, std::nullopt), {40, 100})
                       .itemsOf<FillItem>();
    ASSERT_EQ(circles.size(), 1u);
    auto arc = std::get<Path::Arc>(circles[0].path.elements()[1]);
    // The 16-wide frame is centred in the 40-wide canvas, from x = 12 to 28, so the circle's
    // centre is at 20. Its radius is half the shorter side, min(16, 100) / 2 = 8.
    EXPECT_EQ(arc.center, (Point{20, 50}));
    EXPECT_EQ(arc.radius, 8);
}

TEST_F(LayoutTest, FixedSizeIgnoresTheProposalOnTheFixedAxisOnly) {
    Text text = Text::verbatim("A label too long for its place");
    Size natural = sizeThatFits(text, {});
    // The width of 20 is ignored because that axis is fixed, so the text stays on one line at its
    // natural size.
    Size horizontal = sizeThatFits(text.fixedSize(true, false), {20.0, 100.0});
    EXPECT_NEAR(horizontal.width, natural.width, 1e-9);
    EXPECT_NEAR(horizontal.height, natural.height, 1e-9);
    // Here the width of 40 still binds and forces wrapping, while the height of 1 is ignored.
    Size vertical = sizeThatFits(text.fixedSize(false, true), {40.0, 1.0});
    EXPECT_LE(vertical.width, 40);
    EXPECT_GT(vertical.height, natural.height);  // wrapped over several lines
}

TEST_F(LayoutTest, OneLineTextShrinksToItsMinimumScaleThenTruncates) {
    const std::string content = "Remaining time today";
    Font font = Font::system(17, Font::Weight::bold);
    View text = Text::verbatim(content).font(font).lineLimit(1).minimumScaleFactor(0.5);
    // The unshrunk width at size 17. The widths offered below are fractions of it, so each case
    // lands on the intended side of the 0.5 scale limit in any font.
    double natural = measureTextWidth(content, font, 17);

    // Lays the text out at a given width and returns its single item. ASSERT macros need a
    // function returning void, so the lambda uses EXPECT and falls back to an empty TextItem when
    // nothing was drawn.
    auto laidOut = [&](double width) {
        auto list = makeDisplayList(HStack(VerticalAlignment::center, 0, {text}), {width, 100});
        auto texts = list.itemsOf<TextItem>();
        EXPECT_EQ(texts.size(), 1u);
        return texts.empty() ? TextItem{} : texts[0];
    };

    TextItem roomy = laidOut(natural + 10);
    EXPECT_EQ(roomy.fontSize, 17);
    EXPECT_FALSE(roomy.truncated);
    EXPECT_EQ(roomy.lines.at(0).text, content);

    // Three quarters of the width: the font shrinks to about three quarters of its size.
    TextItem shrunk = laidOut(natural * 0.75);
    EXPECT_NEAR(shrunk.fontSize, 17 * 0.75, 0.1);
    EXPECT_FALSE(shrunk.truncated);
    EXPECT_EQ(shrunk.lines.size(), 1u);
    EXPECT_LE(shrunk.frame.width, natural * 0.75 + 1e-6);

    // A third of the width: half size is not enough, so the line is cut with an ellipsis.
    TextItem cut = laidOut(natural / 3);
    // The size stops at the floor of 17 × 0.5 = 8.5. Fitting a third of the width by scaling alone
    // would need about 5.7, so truncation has to do the rest.
    EXPECT_EQ(cut.fontSize, 8.5);
    EXPECT_TRUE(cut.truncated);
    ASSERT_EQ(cut.lines.size(), 1u);
    const std::string& line = cut.lines[0].text;
    // Requires some text before the ellipsis, and also keeps the unsigned subtractions below from
    // wrapping around.
    ASSERT_GT(line.size(), std::string(kEllipsis).size());
    EXPECT_EQ(line.substr(line.size() - std::string(kEllipsis).size()), kEllipsis);
    // Searching backwards from position 0 can match only at the start, so this tests that the text
    // before the ellipsis is a prefix of the content.
    EXPECT_EQ(content.rfind(line.substr(0, line.size() - std::string(kEllipsis).size()), 0), 0u);
    EXPECT_LE(cut.lines[0].width, natural / 3 + 1e-6);
}

TEST(SystemFontTest, TextIsSetInInterAtEveryWeightTheViewsUse) {
    for (auto weight : {Font::Weight::regular, Font::Weight::medium, Font::Weight::bold}) {
        auto description = makeFontDescription(weight, 12);
        // Pango substitutes another family when the requested one is not installed, so the font
        // actually loaded is inspected instead of the description that was asked for.
        PangoFont* font = pango_context_load_font(measuringContext(), description.get());
        ASSERT_NE(font, nullptr);
        // pango_font_describe returns a new description that the caller must free, hence the
        // owning pointer.
        FontDescriptionPtr loaded(pango_font_describe(font), &pango_font_description_free);
        EXPECT_STREQ(pango_font_description_get_family(loaded.get()), "Inter");
        EXPECT_EQ(pango_font_description_get_weight(loaded.get()), fontWeightValue(weight));
        // Loading handed over a reference, which is released here. The checks above are EXPECTs,
        // so a mismatch still reaches this line.
        g_object_unref(font);
    }
    // Bold is wider than medium, medium wider than regular: the weights are real faces.
    double regular = measureTextWidth("Weekly progress", Font::system(14), 14);
    double bold = measureTextWidth("Weekly progress", Font::system(14, Font::Weight::bold), 14);
    EXPECT_LT(regular, bold);
}

TEST_F(LayoutTest, TextWithoutLineLimitWrapsAndTextWithOneLineTruncates) {
    const std::string content = "The state title has no line limit and may wrap";
    auto wrapped = layoutText(content, Font::system(11, Font::Weight::medium), std::nullopt, 1,
                              {80.0, std::nullopt});
    EXPECT_GT(wrapped.lines.size(), 2u);
    EXPECT_FALSE(wrapped.truncated);
    EXPECT_LE(wrapped.size.width, 80);
    // Lines are evenly spaced: the distance between two baselines equals the total height divided
    // by the number of lines.
    EXPECT_NEAR(wrapped.lines[1].baseline - wrapped.lines[0].baseline,
                wrapped.size.height / static_cast<double>(wrapped.lines.size()), 1e-6);

    auto single =
        layoutText(content, Font::system(11, Font::Weight::medium), 1, 1, {80.0, std::nullopt});
    ASSERT_EQ(single.lines.size(), 1u);
    EXPECT_TRUE(single.truncated);
    EXPECT_LE(single.size.width, 80);

    // Empty text takes no room at all, not even the height of one line.
    EXPECT_EQ(layoutText("", Font::body(), 1, 0.5, {80.0, 20.0}).size, (Size{0, 0}));
    // Malformed UTF-8 is set with replacement characters, never rejected.
    auto repaired = layoutText("ab\xff\xfe", Font::body(), 1, 1, {});
    ASSERT_EQ(repaired.lines.size(), 1u);
    EXPECT_EQ(repaired.lines[0].text, "ab\xef\xbf\xbd\xef\xbf\xbd");
}

TEST_F(LayoutTest, GeometryReaderTakesTheOfferAndPlacesContentTopLeading) {
    Size seen;
    // The closure writes to a local variable by reference, so seen is meaningful only after
    // makeDisplayList has run the reader.
    GeometryReader reader([&](const GeometryProxy& proxy) {
        seen = proxy.size;
        return Rectangle().fill(Color(kRed)).frame(10, 10);
    });
    auto fills = makeDisplayList(reader.padding(5), {100, 60}).itemsOf<FillItem>();
    // Padding of 5 on each side turns the 100 × 60 canvas into an offer of 90 × 50, all of which
    // the reader takes.
    EXPECT_EQ(seen, (Size{90, 50}));
    ASSERT_EQ(fills.size(), 1u);
    // The content starts at the padded corner (5, 5) instead of being centred, unlike a small view
    // placed straight on the canvas.
    expectRect(rectOf(fills[0].path), Rect(5, 5, 10, 10));
}

TEST_F(LayoutTest, GroupAndForEachChildrenJoinTheStackAndModifiersApplyToEach) {
    std::vector<int> data = {1, 2, 3};
    View bars =
        ForEach(data, [](int i) { return Rectangle().fill(Color(kRed)).frame(10, 10 * i); });
    VStack stack(HorizontalAlignment::leading, 2, {Group({bars}).padding(Edge::leading, 4)});
    // The padding widens each bar to 14. Two gaps of 2 appear in the height, which shows that the
    // stack sees three children and not one group.
    EXPECT_EQ(sizeThatFits(stack, {100.0, 100.0}), (Size{14, 10 + 20 + 30 + 2 * 2}));
    // The canvas matches the stack's size exactly, so no centring shifts the positions: the bars
    // start at 0, 10 + 2 = 12 and 12 + 20 + 2 = 34.
    auto fills = makeDisplayList(stack, {14, 64}).itemsOf<FillItem>();
    ASSERT_EQ(fills.size(), 3u);
    expectRect(rectOf(fills[0].path), Rect(4, 0, 10, 10));
    expectRect(rectOf(fills[1].path), Rect(4, 12, 10, 20));
    expectRect(rectOf(fills[2].path), Rect(4, 34, 10, 30));
}

TEST_F(LayoutTest, ImagesKeepTheirNaturalSizeUnlessResizableAndMissingOnesKeepTheirFrame) {
    EXPECT_EQ(sizeThatFits(Image("testLeaf"), {100.0, 100.0}), (Size{24, 12}));
    EXPECT_EQ(sizeThatFits(Image("testLeaf").resizable(), {100.0, 50.0}), (Size{100, 50}));
    EXPECT_EQ(sizeThatFits(Image("noSuchImage"), {100.0, 100.0}), (Size{0, 0}));
    EXPECT_EQ(sizeThatFits(Image("testCorrupt"), {100.0, 100.0}), (Size{0, 0}));
    // Names an existing resource of another kind by a relative path, and counts as missing like
    // the unknown and the corrupt image.
    EXPECT_EQ(sizeThatFits(Image("../Colors/testAccent"), {100.0, 100.0}), (Size{0, 0}));

    // A missing stage picture draws nothing but its 40 × 40 frame and padding keep their place.
    HStack row(VerticalAlignment::center, 5,
               {Image("").resizable().frame(40, 40).padding(5),
                Rectangle().fill(Color(kRed)).frame(10, 10)});
    auto list = makeDisplayList(row, {65, 50});
    EXPECT_TRUE(list.itemsOf<ImageItem>().empty());
    auto fills = list.itemsOf<FillItem>();
    ASSERT_EQ(fills.size(), 1u);
    // The empty picture still occupies 40 + 2 × 5 = 50 points, so after the gap of 5 the rectangle
    // starts at x = 55. Vertically it is centred in the row: (50 - 10) / 2 = 20.
    expectRect(rectOf(fills[0].path), Rect(55, 20, 10, 10));

    auto images = makeDisplayList(Image("testLeaf").offset(8, -8), {40, 40}).itemsOf<ImageItem>();
    ASSERT_EQ(images.size(), 1u);
    // Centring 24 × 12 in 40 × 40 gives (8, 14), and the offset then moves the image to (16, 6)
    // without changing its size.
    EXPECT_EQ(images[0].frame, Rect(8 + 8, 14 - 8, 24, 12));
    EXPECT_EQ(images[0].name, "testLeaf");
}

}  // namespace
}  // namespace platform::ui
