/*
 * Turns small view trees into flat lists of drawing items with makeDisplayList and checks which
 * items come out, in what order, and with what geometry and colour. Tests filter the list by type
 * with itemsOf, walk list.items directly where the nesting of push and pop matters, and read tap
 * areas from links(). Expected positions are worked out from the canvas size, while text heights
 * are measured through sizeThatFits so that no font metric is written down here. An optional
 * EnvironmentValues argument varies the colour scheme, the widget family or the string resolver.
 */
#include <gtest/gtest.h>

#include <limits>
#include <numbers>

#include "SampleView.h"
#include "UiFixture.h"
#include "platform/ui/Views.h"

namespace platform::ui {
namespace {

using testing::UiTest;
using DisplayListTest = UiTest;

constexpr double kPi = std::numbers::pi;
// Light and dark values expected for the bundle colour testAccent. The dark one is translucent:
// 204 / 255 is an alpha of 0.8, so a lookup that dropped alpha would be noticed.
const RGBA kAccentLight{1, 128 / 255.0, 0, 1};
const RGBA kAccentDark{0, 128 / 255.0, 1, 204 / 255.0};

// Allows a tiny tolerance because channels such as 128 / 255 are not exact in binary. EXPECT
// instead of ASSERT reports every channel that differs in one run.
void expectColor(const RGBA& actual, const RGBA& expected) {
    EXPECT_NEAR(actual.red, expected.red, 1e-9);
    EXPECT_NEAR(actual.green, expected.green, 1e-9);
    EXPECT_NEAR(actual.blue, expected.blue, 1e-9);
    EXPECT_NEAR(actual.alpha, expected.alpha, 1e-9);
}

TEST_F(DisplayListTest, SampleViewListsArcsRoundedRectangleTextsAndLinks) {
    auto list = makeDisplayList(testing::sampleView(), {170, 170});
    // 16 points of default padding leave 138 × 138. Title, link and caption are not
    // flexible; the ring and the spacer split what they leave.
    double title = sizeThatFits(testing::sampleTitle(), {138.0, 138.0}).height;
    double caption = sizeThatFits(testing::sampleCaption(), {138.0, 138.0}).height;
    // The 20 is the fixed height of the link. If title and caption were 14 high each, 138 - 14 -
    // 20 - 14 = 90 would remain and share would be 45.
    double share = (138 - title - 20 - caption) / 2;
    // The ring rectangle below is share - 12 high, so this keeps the arc radius above 6, half the
    // line width.
    ASSERT_GT(share, 18);

    auto strokes = list.itemsOf<StrokeItem>();
    ASSERT_EQ(strokes.size(), 2u);
    // The slot of 138 × share is inset by 6 on each side, half the 12-point line width, because a
    // stroke spreads equally to both sides of its path.
    Rect ring(16 + 6, 16 + title + 6, 138 - 12, share - 12);
    // The first stroke is the faint track, the second the progress drawn over it. The track sweeps
    // from pi to 2 pi, so an end at 1.5 pi covers half of it.
    double expectedEnd[] = {2 * kPi, 1.5 * kPi};
    double expectedAlpha[] = {0.15, 1};
    for (int i = 0; i < 2; ++i) {
        SCOPED_TRACE(i);
        ASSERT_EQ(strokes[i].path.elements().size(), 1u);
        auto arc = std::get<Path::Arc>(strokes[i].path.elements()[0]);
        EXPECT_NEAR(arc.center.x, ring.x + ring.width / 2, 1e-9);
        // The centre lies on the bottom edge. With y growing downwards, the angles from pi to 2 pi
        // pass over the top, so the whole half circle stays above that edge.
        EXPECT_NEAR(arc.center.y, ring.maxY(), 1e-9);
        EXPECT_NEAR(arc.radius, ring.height, 1e-9);  // shorter than half the width
        EXPECT_EQ(arc.startAngle, kPi);
        EXPECT_NEAR(arc.endAngle, expectedEnd[i], 1e-12);
        EXPECT_FALSE(arc.clockwise);
        EXPECT_EQ(strokes[i].style.lineWidth, 12);
        EXPECT_EQ(strokes[i].style.lineCap, LineCap::round);
        EXPECT_EQ(strokes[i].style.lineJoin, LineJoin::miter);
        expectColor(strokes[i].color,
                    {kAccentLight.red, kAccentLight.green, kAccentLight.blue, expectedAlpha[i]});
    }

    auto fills = list.itemsOf<FillItem>();
    ASSERT_EQ(fills.size(), 1u);
    expectColor(fills[0].color, kAccentLight);
    // Element 1 is the arc of the top trailing corner: its centre is one radius left of the link's
    // right edge at 16 + 60 and one radius below its top.
    auto corner = std::get<Path::Arc>(fills[0].path.elements()[1]);
    EXPECT_EQ(corner.radius, 6);
    EXPECT_NEAR(corner.center.x, 16 + 60 - 6, 1e-9);
    EXPECT_NEAR(corner.center.y, 16 + title + 2 * share + 6, 1e-9);

    auto texts = list.itemsOf<TextItem>();
    ASSERT_EQ(texts.size(), 2u);
    EXPECT_EQ(texts[0].lines.at(0).text, "FASTING");
    EXPECT_EQ(texts[0].fontSize, 11);
    EXPECT_EQ(texts[0].weight, Font::Weight::medium);
    EXPECT_EQ(texts[0].frame.origin(), (Point{16, 16}));
    expectColor(texts[0].color, {0, 0, 0, 0.5});
    EXPECT_EQ(texts[1].lines.at(0).text, "Ends 18:00");
    // The caption ends at y = 154, the bottom of the padded area, which holds only if the ring and
    // the spacer used up all the height left over.
    EXPECT_NEAR(texts[1].frame.y, 16 + 138 - caption, 1e-9);

    auto images = list.itemsOf<ImageItem>();
    ASSERT_EQ(images.size(), 1u);
    // The 24 × 12 image sits in the top trailing corner of the padded area and is then shifted by
    // (8, -8), giving x = 154 - 24 + 8 = 138 and y = 8. An offset may reach into the padding.
    EXPECT_EQ(images[0].frame, Rect(16 + 138 - 24 + 8, 16 - 8, 24, 12));

    auto links = list.links();
    ASSERT_EQ(links.size(), 2u);
    // The widget-wide URL comes first and covers the full canvas, padding included. The inner link
    // follows it, so the order of this list is part of what is checked.
    EXPECT_EQ(links[0], (LinkArea{testing::kSampleWidgetURL, Rect(0, 0, 170, 170)}));
    EXPECT_EQ(links[1].url, testing::kSampleLinkURL);
    EXPECT_NEAR(links[1].frame.y, 16 + title + 2 * share, 1e-9);
    EXPECT_EQ(links[1].frame.x, 16);
    EXPECT_EQ(links[1].frame.size(), (Size{60, 20}));
}

TEST_F(DisplayListTest, DarkSchemeResolvesNamedAndSystemColoursToTheirDarkValues) {
    EnvironmentValues dark;
    dark.colorScheme = ColorScheme::dark;
    auto list = makeDisplayList(testing::sampleView(), {170, 170}, dark);
    auto fills = list.itemsOf<FillItem>();
    ASSERT_EQ(fills.size(), 1u);
    expectColor(fills[0].color, kAccentDark);
    // The text colour flips from black to white while its alpha of 0.5 is kept.
    expectColor(list.itemsOf<TextItem>().at(0).color, {1, 1, 1, 0.5});
    // The modifier overrides the scheme for its subtree.
    auto light =
        makeDisplayList(testing::sampleView().colorScheme(ColorScheme::light), {170, 170}, dark);
    expectColor(light.itemsOf<FillItem>().at(0).color, kAccentLight);
}

TEST_F(DisplayListTest, NamedColoursComeFromTheBundleAndBadOnesAreAbsent) {
    auto accent = UIColor::named("testAccent");
    ASSERT_TRUE(accent);
    expectColor(accent->light(), kAccentLight);
    expectColor(accent->dark(), kAccentDark);
    auto lightOnly = UIColor::named("testLightOnly");
    ASSERT_TRUE(lightOnly);
    // A colour defined without a dark value falls back to its light one.
    EXPECT_EQ(lightOnly->dark(), lightOnly->light());
    // Besides a malformed and an unknown entry, names containing a slash must yield nothing, even
    // when the last part, as in testAccent, is a colour that exists.
    for (const char* name : {"testBroken", "noSuchColor", "", "../Colors/testAccent", "a/b"}) {
        SCOPED_TRACE(name);
        EXPECT_FALSE(UIColor::named(name));
    }
    // In turn: five digits, no leading #, letters outside the hex range, seven digits, and nothing
    // at all.
    for (const char* hex : {"#12345", "123456", "#GG0000", "#1234567", ""}) {
        SCOPED_TRACE(hex);
        EXPECT_FALSE(RGBA::fromHex(hex));
    }
    // The argument selects the dark variant: label is black in light mode, systemBackground is
    // black in dark mode.
    EXPECT_EQ(UIColor::label().resolved(false), (RGBA{0, 0, 0, 1}));
    EXPECT_EQ(UIColor::systemBackground().resolved(true), (RGBA{0, 0, 0, 1}));
    // A colour the bundle lacks draws nothing, and the rest of the view is unaffected.
    auto list =
        makeDisplayList(ZStack({Circle().fill(Color::named("noSuchColor")),
                                Rectangle().fill(Color::named("testAccent")).frame(10, 10)}),
                        {50, 50});
    ASSERT_EQ(list.itemsOf<FillItem>().size(), 1u);
}

TEST_F(DisplayListTest, ValuesThatAreNotFiniteDropOnlyTheirOwnShape) {
    constexpr double nan = std::numeric_limits<double>::quiet_NaN();
    constexpr double inf = std::numeric_limits<double>::infinity();
    Path badAngle;
    // Only the end angle is NaN here, and only the second point is infinite below. One bad number
    // has to discard its whole path, valid parts included.
    badAngle.addArc({10, 10}, 5, kPi, nan, false);
    Path badPoint;
    badPoint.move({0, 0});
    badPoint.addLine({inf, 3});
    auto list =
        makeDisplayList(ZStack({Rectangle().fill(Color(RGBA{1, 0, 0, 1})),
                                Shape(badAngle).stroke(Color(RGBA{0, 0, 1, 1}), StrokeStyle{}),
                                Shape(badPoint).stroke(Color(RGBA{0, 0, 1, 1}), StrokeStyle{}),
                                Circle().fill(Color(RGBA{0, 1, 0, 1})).offset(0, nan),
                                Text::verbatim("moved away").offset(nan, 0),
                                Link("ostrel://nowhere", {Rectangle().frame(5, 5)}).offset(inf, 0),
                                Text::verbatim("kept")}),
                        {60, 40});
    // The red rectangle comes before the bad children and the last text after them, so both
    // surviving shows that a dropped child does not stop its siblings. The link loses its tap area
    // as well as its filled rectangle.
    ASSERT_EQ(list.itemsOf<FillItem>().size(), 1u);
    EXPECT_TRUE(list.itemsOf<StrokeItem>().empty());
    ASSERT_EQ(list.itemsOf<TextItem>().size(), 1u);
    EXPECT_EQ(list.itemsOf<TextItem>()[0].lines.at(0).text, "kept");
    EXPECT_EQ(list.links().size(), 0u);
    // A frame dimension that is not finite is treated as none.
    EXPECT_EQ(sizeThatFits(Rectangle().frame(nan, inf), {30.0, 20.0}), (Size{30, 20}));
}

TEST_F(DisplayListTest, OpacityClipAndBackgroundWrapWhatTheyCover) {
    // Modifiers wrap outwards in the order written: clipShape comes last, so it encloses the
    // background as well as the content.
    View card = HStack(VerticalAlignment::center, 0, {Image("testLeaf").opacity(0.5), Spacer()})
                    .frame(std::nullopt, 50)
                    .background(Color::named("testAccent"))
                    .clipShape(RoundedRectangle({10, 10}));
    auto list = makeDisplayList(card, {100, 60});
    // The exact count makes the indexing below valid and rules out extra items between the pairs.
    // The background fill precedes the content so that it is painted underneath.
    ASSERT_EQ(list.items.size(), 6u);
    auto* clip = std::get_if<PushClipItem>(&list.items[0]);
    ASSERT_TRUE(clip);
    EXPECT_EQ(std::get<Path::Arc>(clip->path.elements()[1]).radius, 10);
    auto* background = std::get_if<FillItem>(&list.items[1]);
    ASSERT_TRUE(background);
    expectColor(background->color, kAccentLight);
    EXPECT_EQ(std::get<PushOpacityItem>(list.items[2]).opacity, 0.5);
    EXPECT_TRUE(std::holds_alternative<ImageItem>(list.items[3]));
    EXPECT_TRUE(std::holds_alternative<PopOpacityItem>(list.items[4]));
    EXPECT_TRUE(std::holds_alternative<PopClipItem>(list.items[5]));
}

TEST_F(DisplayListTest, LinkAroundSeveralLabelViewsMakesOneTapAreaForEach) {
    VStack section(HorizontalAlignment::leading, 0,
                   {Link("ostrel://weight", {Text::verbatim("Weekly").padding(Edge::top, 5),
                                             Rectangle().frame(80, 30)})});
    auto links = makeDisplayList(section, {100, 100}).links();
    ASSERT_EQ(links.size(), 2u);
    EXPECT_EQ(links[0].url, "ostrel://weight");
    EXPECT_EQ(links[1].url, "ostrel://weight");
    EXPECT_NEAR(links[1].frame.y, links[0].frame.maxY(), 1e-9);  // stacked, spacing 0
    EXPECT_EQ(links[1].frame.size(), (Size{80, 30}));
}

TEST_F(DisplayListTest, LocalisedTextGoesThroughTheEnvironmentsResolver) {
    View caption = Text("%@ %@", {"Goal", "2L"});
    EXPECT_EQ(makeDisplayList(caption, {200, 40}).itemsOf<TextItem>().at(0).lines.at(0).text,
              "Goal 2L");

    EnvironmentValues env;
    // Reverses the two arguments for one key and returns other keys unchanged, so the result shows
    // that both the key and the argument list reach the resolver.
    env.stringResolver = [](const std::string& key, const std::vector<std::string>& arguments) {
        return key == "%@ %@" ? formatObjectPlaceholders("%2$@ : %1$@", arguments) : key;
    };
    EXPECT_EQ(makeDisplayList(caption, {200, 40}, env).itemsOf<TextItem>().at(0).lines.at(0).text,
              "2L : Goal");
    // Verbatim text is never looked up.
    EXPECT_EQ(makeDisplayList(Text::verbatim("%@ %@"), {200, 40}, env)
                  .itemsOf<TextItem>()
                  .at(0)
                  .lines.at(0)
                  .text,
              "%@ %@");
}

TEST(PlaceholderFormatTest, FillsObjectPlaceholdersInOrderAndByPosition) {
    struct Case {
        const char* format;
        std::vector<std::string> arguments;
        const char* expected;
    };
    // A missing argument becomes empty text, so "%@ %@" with one argument keeps its trailing
    // space. A lone percent sign and unsupported specifiers such as %d pass through untouched, and
    // surplus arguments are ignored.
    const Case cases[] = {
        {"%@ %@", {"Ends", "18:00"}, "Ends 18:00"},
        {"%2$@ %1$@", {"a", "b"}, "b a"},
        {"100%%", {}, "100%"},
        {"%@ %@", {"only"}, "only "},
        {"%3$@", {"a"}, ""},
        {"50%", {}, "50%"},
        {"%d left", {"x"}, "%d left"},
        {"", {"x"}, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.format);
        EXPECT_EQ(formatObjectPlaceholders(c.format, c.arguments), c.expected);
    }
}

TEST_F(DisplayListTest, EnvironmentReaderBuildsFromTheSchemeAndFamily) {
    EnvironmentReader reader([](const EnvironmentValues& env) {
        double opacity = env.colorScheme == ColorScheme::dark ? 0.5 : 1.0;
        double width = env.widgetFamily == WidgetFamily::systemSmall ? 10 : 20;
        return Rectangle().frame(width, 10).opacity(opacity);
    });
    EnvironmentValues env;
    auto light = makeDisplayList(reader, {40, 40}, env);
    // Opacity 1 adds no push and pop pair to the list.
    EXPECT_TRUE(light.itemsOf<PushOpacityItem>().empty());
    env.colorScheme = ColorScheme::dark;
    env.widgetFamily = WidgetFamily::systemLarge;
    auto dark = makeDisplayList(reader, {40, 40}, env);
    ASSERT_EQ(dark.itemsOf<PushOpacityItem>().size(), 1u);
    // Dark and systemLarge select a width of 20, centred in 40 × 40: x = (40 - 20) / 2 = 10 and y
    // = (40 - 10) / 2 = 15. The path starts at that top leading corner.
    EXPECT_EQ(std::get<Path::MoveTo>(dark.itemsOf<FillItem>().at(0).path.elements()[0]).point,
              (Point{10, 15}));
}

}  // namespace
}  // namespace platform::ui
