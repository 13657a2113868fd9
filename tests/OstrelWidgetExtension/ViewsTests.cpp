/*
 * Renders the widget views into display lists on fixed canvases and checks the links, texts,
 * images, strokes, fills and clips that come out, so no pixels are compared. The fixture puts a
 * scoped environment in place before a test body runs and drops it afterwards. A typical test
 * takes a filled-in sample from entry(), changes the fields it is about, passes a view's body to
 * draw() and reduces the list with urls(), texts(), images() or arcs(). Expected colours are
 * looked up by name, so the tests pin which named colour a view uses and not its channel values.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <memory>
#include <numbers>
#include <optional>
#include <string>
#include <vector>

#include "OstrelWidgetExtension/LargeWidgetView.h"
#include "OstrelWidgetExtension/MediumWidgetView.h"
#include "OstrelWidgetExtension/OstrelWidget.h"
#include "OstrelWidgetExtension/SmallWidgetView.h"
#include "OstrelWidgetExtension/WeeklyWeightChart.h"
#include "platform/testing/ScopedEnvironment.h"
#include "platform/ui/DisplayList.h"
#include "platform/ui/Views.h"
#include "platform/uikit/UIColor.h"

namespace ostrel::widget {
namespace {

namespace ui = platform::ui;
using platform::RGBA;

constexpr double kPi = std::numbers::pi;
// Medium shares its height with small and its width with large, so a layout that mixes up two
// sizes can still look right in one dimension.
const ui::Size kSmall{170, 170};
const ui::Size kMedium{364, 170};
const ui::Size kLarge{364, 382};

// The helpers are static and hold no state; the environment is the one thing that lives as long as
// a test.
class WidgetViewsTest : public ::testing::Test {
  protected:
    void SetUp() override {
        environment_ = std::make_unique<platform::testing::ScopedEnvironment>("UTC", "en_US");
        // OSTREL_SOURCE_DIR has to expand to a string literal, because it is joined to
        // "/resources" by literal concatenation before the std::string is built.
        environment_->set("OSTREL_RESOURCES", std::string(OSTREL_SOURCE_DIR "/resources"));
    }
    // Ends the environment at tear-down instead of leaving it to the fixture's destructor.
    void TearDown() override { environment_.reset(); }

    // The texts are the same whatever state is passed: an eating entry still says "You're Fasting"
    // and still carries body status fields. Differences between states in the drawn output
    // therefore come from the state itself.
    static Entry entry(State state) {
        Entry e;
        e.state = state;
        e.stateTitle = "You're Fasting";
        e.progressTitle = "Ends in";
        e.endTitle = "Window opens at";
        e.progress = "1h 30m";
        e.end = "16:00";
        e.percent = 0.5;
        e.waterGoal = "2L";
        e.waterLog = "1.25L";
        e.waterDonePercentage = "63%";
        // Agrees with the texts above: 1.25 of 2 litres is 0.625, shown rounded as 63%.
        e.waterProgress = 0.625;
        e.weightDates = {"8 Apr", "15 Apr", "22 Apr", "29 Apr", "6 May"};
        e.weightValues = {"74", "73", "72", "71", "70"};
        // The weight is missing in week 2 and the eating part in week 3. Keeping the gaps in
        // different weeks lets the chart test tell a skipped marker from a skipped bar.
        e.weightLogs = {0.1, 0.25, std::nullopt, 0.5, 0.7};
        e.eatingParts = {0.4, 0.35, 0.3, std::nullopt, 0.25};
        e.fastingParts = {0.35, 0.4, 0.45, 0.5, 0.55};
        e.bodyStatusImageName = "1324hours";
        e.bodyStatusHours = "12-24 hr";
        e.bodyStatusTitle = "Fat burning";
        return e;
    }

    // Leaves the widget family at the environment's default, so views that read the family from
    // there need their own set-up, as in the EntryView test.
    static ui::DisplayList draw(const ui::View& view, ui::Size size,
                                ui::ColorScheme scheme = ui::ColorScheme::light) {
        ui::EnvironmentValues environment;
        environment.colorScheme = scheme;
        return ui::makeDisplayList(view, size, environment);
    }

    // Keeps list order and duplicates: a link wrapped around two views appears twice, and
    // expectations have to list it twice.
    static std::vector<std::string> urls(const ui::DisplayList& list) {
        std::vector<std::string> found;
        for (const auto& link : list.links()) found.push_back(link.url);
        return found;
    }

    static RGBA named(const std::string& name, bool dark = false) {
        return platform::UIColor::named(name).value().resolved(dark);
    }

    // Gives one string per text item however many lines it was laid out in, since the lines are
    // joined with nothing added between them.
    static std::vector<std::string> texts(const ui::DisplayList& list) {
        std::vector<std::string> found;
        for (const auto& item : list.itemsOf<ui::TextItem>()) {
            std::string text;
            for (const auto& line : item.lines) text += line.text;
            found.push_back(text);
        }
        return found;
    }

    static std::vector<std::string> images(const ui::DisplayList& list) {
        std::vector<std::string> found;
        for (const auto& item : list.itemsOf<ui::ImageItem>()) found.push_back(item.name);
        return found;
    }

    // The arcs stroked, in drawing order.
    static std::vector<std::pair<ui::Path::Arc, RGBA>> arcs(const ui::DisplayList& list) {
        // Arcs are copied out with their stroke's colour, so callers may pass a temporary list.
        // Path elements of other kinds are skipped, which means indices count arcs and not
        // strokes.
        std::vector<std::pair<ui::Path::Arc, RGBA>> found;
        for (const auto& stroke : list.itemsOf<ui::StrokeItem>())
            for (const auto& element : stroke.path.elements())
                if (const auto* arc = std::get_if<ui::Path::Arc>(&element))
                    found.emplace_back(*arc, stroke.color);
        return found;
    }

    // Scales the existing alpha instead of replacing it: a colour with alpha 0.8 scaled by 0.15
    // ends at 0.12.
    static RGBA withAlpha(RGBA color, double alpha) {
        color.alpha *= alpha;
        return color;
    }

  private:
    std::unique_ptr<platform::testing::ScopedEnvironment> environment_;
};

// Compares channel by channel with a small tolerance, because an expected alpha may be a product
// such as the one from withAlpha(). The checks are non-fatal, so one failure still reports the
// other channels.
void expectColor(const RGBA& actual, const RGBA& expected) {
    EXPECT_NEAR(actual.red, expected.red, 1e-9);
    EXPECT_NEAR(actual.green, expected.green, 1e-9);
    EXPECT_NEAR(actual.blue, expected.blue, 1e-9);
    EXPECT_NEAR(actual.alpha, expected.alpha, 1e-9);
}

// The two lists split the states by the layout the tests expect. State::unknown belongs with the
// fasting ones, so an unrecognised state is expected to look like fasting.
const std::vector<State> kEatingStates{State::autoModeEating, State::manualModeBeforeEndEating,
                                       State::manualModeAfterEndEating, State::manualPlanEating};
const std::vector<State> kFastingStates{State::autoModeFasting, State::manualModeBeforeEndFasting,
                                        State::manualModeAfterEndFasting, State::manualPlanFasting,
                                        State::unknown};

TEST_F(WidgetViewsTest, EveryTapAreaOpensItsDeepLinkByState) {
    for (State state : kEatingStates) {
        // The checks below fail on the same line for whichever state is at fault; the trace adds
        // its number to the message.
        SCOPED_TRACE(static_cast<int>(state));
        const Entry e = entry(state);
        EXPECT_EQ(urls(draw(SmallWidgetArc{e}.body(), kSmall)),
                  std::vector<std::string>{"ostrel://smallWidgetEWStatus"});
        EXPECT_EQ(urls(draw(MediumWidgetArc{e}.body(), kMedium)),
                  (std::vector<std::string>{"ostrel://mediumWidgetEWStatus",
                                            "ostrel://mediumWidgetWater"}));
        // The weight title and the chart are one link around two views.
        EXPECT_EQ(
            urls(draw(LargeWidgetArc{e}.body(), kLarge)),
            (std::vector<std::string>{"ostrel://largeWidgetEWStatus", "ostrel://largeWidgetWater",
                                      "ostrel://largeWidgetWeight", "ostrel://largeWidgetWeight"}));
    }
    // Fasting states swap the status link from EW to FP, and the large widget gains a body status
    // link between water and weight, making five links instead of four.
    for (State state : kFastingStates) {
        SCOPED_TRACE(static_cast<int>(state));
        const Entry e = entry(state);
        EXPECT_EQ(urls(draw(SmallWidgetArc{e}.body(), kSmall)),
                  std::vector<std::string>{"ostrel://smallWidgetFPStatus"});
        EXPECT_EQ(urls(draw(MediumWidgetArc{e}.body(), kMedium)),
                  (std::vector<std::string>{"ostrel://mediumWidgetFPStatus",
                                            "ostrel://mediumWidgetWater"}));
        EXPECT_EQ(
            urls(draw(LargeWidgetArc{e}.body(), kLarge)),
            (std::vector<std::string>{"ostrel://largeWidgetFPStatus", "ostrel://largeWidgetWater",
                                      "ostrel://largeWidgetBodyStatus",
                                      "ostrel://largeWidgetWeight", "ostrel://largeWidgetWeight"}));
    }
}

TEST_F(WidgetViewsTest, SmallWidgetCoversTheWholeCanvasAndMediumSplitsItInTwo) {
    const auto small = draw(SmallWidgetArc{entry(State::unknown)}.body(), kSmall).links();
    // Fatal on purpose: indexing below would run past the end if the count were wrong.
    ASSERT_EQ(small.size(), 1u);
    EXPECT_EQ(small[0].frame, ui::Rect(0, 0, 170, 170));

    const auto medium = draw(MediumWidgetArc{entry(State::autoModeEating)}.body(), kMedium).links();
    ASSERT_EQ(medium.size(), 2u);
    // The tolerance lets the two areas touch edge to edge but rejects a real overlap.
    EXPECT_LT(medium[0].frame.x + medium[0].frame.width, medium[1].frame.x + 1e-9);
    // Guards against one half collapsing; the halves need not be equally wide.
    EXPECT_GT(medium[0].frame.width, 100);
    EXPECT_GT(medium[1].frame.width, 100);
}

TEST_F(WidgetViewsTest, RingsTakeTheirColourFromTheStateAndTheWaterRingIsAlwaysWater) {
    for (bool dark : {false, true}) {
        const auto scheme = dark ? ui::ColorScheme::dark : ui::ColorScheme::light;
        for (State state : {State::autoModeEating, State::manualPlanEating, State::autoModeFasting,
                            State::unknown}) {
            SCOPED_TRACE(static_cast<int>(state));
            // Resolved for the same scheme the view is drawn in. A light colour compared with a
            // dark drawing would fail even when the view picks the right name.
            const RGBA period = named(isEating(state) ? "eatingColor" : "fastingColor", dark);
            const auto medium = arcs(draw(MediumWidgetArc{entry(state)}.body(), kMedium, scheme));
            // Track and stroke of the period ring, then of the water ring.
            ASSERT_EQ(medium.size(), 4u);
            expectColor(medium[0].second, withAlpha(period, 0.15));
            expectColor(medium[1].second, period);
            expectColor(medium[2].second, withAlpha(named("waterColor", dark), 0.15));
            expectColor(medium[3].second, named("waterColor", dark));
        }
    }
}

TEST_F(WidgetViewsTest, ArcEndsWhereTheFractionSaysAndNeverOverrunsOrSweepsBack) {
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double infinity = std::numeric_limits<double>::infinity();
    struct Case {
        double progress;
        double endAngle;
    };
    // The ring is a half circle from pi to 2 pi, so the end is pi plus the clamped fraction times
    // pi: 0.25 gives 1.25 pi and 1.7 stops at 2 pi. NaN compares false with everything and slips
    // through a plain clamp, so it has its own row and must give the empty ring.
    const Case cases[] = {{0, kPi},
                          {0.5, 1.5 * kPi},
                          {0.25, 1.25 * kPi},
                          {1, 2 * kPi},
                          {1.7, 2 * kPi},
                          {infinity, 2 * kPi},
                          // A negative fraction once drew a nearly full circle over the texts.
                          {-0.3, kPi},
                          {-infinity, kPi},
                          {nan, kPi}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.progress);
        // Checks the calculation alone first; the drawn ring is then checked to use the same
        // result when the fraction arrives through Entry::percent.
        EXPECT_DOUBLE_EQ(Arc::endAngle(c.progress), c.endAngle);
        Entry e = entry(State::autoModeEating);
        e.percent = c.progress;
        const auto drawn = arcs(draw(SmallWidgetArcView{18, e}.body(), {138, 138}));
        // Two arcs in drawing order: the track lies underneath and the progress stroke is on top.
        ASSERT_EQ(drawn.size(), 2u);
        EXPECT_DOUBLE_EQ(drawn[0].first.startAngle, kPi);
        EXPECT_DOUBLE_EQ(drawn[0].first.endAngle, 2 * kPi);  // the track is always whole
        EXPECT_DOUBLE_EQ(drawn[1].first.startAngle, kPi);
        EXPECT_DOUBLE_EQ(drawn[1].first.endAngle, c.endAngle);
        // The direction matters as much as the angles. Without clamping, -0.3 would end at 0.7 pi,
        // and sweeping onwards from pi to there would cover 1.7 pi.
        EXPECT_FALSE(drawn[1].first.clockwise);
    }
}

TEST_F(WidgetViewsTest, ArcStandsOnTheBottomEdgeWithTheRadiusThatFits) {
    struct Case {
        ui::Size size;
        double radius;
    };
    // The radius is the smaller of half the width and the full height. For 200 by 50 that is
    // min(100, 50) = 50, for 60 by 100 it is min(30, 100) = 30, and in 100 by 50 both limits meet.
    for (const auto& c : {Case{{200, 50}, 50}, Case{{60, 100}, 30}, Case{{100, 50}, 50}}) {
        const auto list = draw(Arc{ui::Color::named("eatingColor"), 0.5}.body(), c.size);
        const auto strokes = list.itemsOf<ui::StrokeItem>();
        // Arc on its own strokes once; the track seen in the ring views is not part of it.
        ASSERT_EQ(strokes.size(), 1u);
        const auto& arc = std::get<ui::Path::Arc>(strokes[0].path.elements().at(0));
        EXPECT_DOUBLE_EQ(arc.radius, c.radius);
        EXPECT_DOUBLE_EQ(arc.center.x, c.size.width / 2);
        // The centre sits on the bottom edge, since y grows downwards and the half circle rises
        // above it.
        EXPECT_DOUBLE_EQ(arc.center.y, c.size.height);
        // The radius runs to the middle of the 12 wide stroke, so the ring reaches 6 beyond the
        // radius checked above.
        EXPECT_EQ(strokes[0].style,
                  ui::StrokeStyle(12, ui::LineCap::round, ui::LineJoin::miter, 10, {}, 0));
    }
}

TEST_F(WidgetViewsTest, SmallWidgetShowsTheTitleInUpperCaseAndTheEndLine) {
    Entry e = entry(State::autoModeEating);
    e.stateTitle = "Eating Window";
    e.endTitle = "Fasting starts at";
    e.end = "19:30";
    const auto shown = texts(draw(SmallWidgetArc{e}.body(), kSmall));
    // The view upper-cases the state title itself and joins the end title and end time with a
    // space; the other texts pass through unchanged.
    EXPECT_EQ(shown, (std::vector<std::string>{"EATING WINDOW", "Ends in", "1h 30m",
                                               "Fasting starts at 19:30"}));
    EXPECT_EQ(images(draw(SmallWidgetArc{e}.body(), kSmall)), std::vector<std::string>{"leaf3"});

    // With both parts empty the joining space is all that remains. The line is still emitted as a
    // text item instead of vanishing from the layout.
    e.endTitle.clear();
    e.end.clear();
    EXPECT_EQ(texts(draw(SmallWidgetArc{e}.body(), kSmall)).back(), " ");
}

TEST_F(WidgetViewsTest, WaterRingShowsCaptionsBeforeTheValues) {
    const auto shown = texts(draw(WaterArc{18, entry(State::unknown)}.body(), {160, 138}));
    // "Goal" and "Done" are put in front by the view; the entry holds just "2L" and "63%".
    EXPECT_EQ(shown,
              (std::vector<std::string>{"DAILY WATER GOAL", "Goal 2L", "1.25L", "Done 63%"}));
    EXPECT_EQ(images(draw(WaterArc{18, entry(State::unknown)}.body(), {160, 138})),
              std::vector<std::string>{"waterDrop"});
}

TEST_F(WidgetViewsTest, LargeWidgetEatingLayoutHasTheSeparatorAndFastingLayoutTheCard) {
    for (State state : kEatingStates) {
        const auto list = draw(LargeWidgetArc{entry(state)}.body(), kLarge);
        const auto pictures = images(list);
        EXPECT_NE(std::find(pictures.begin(), pictures.end(), "separator"), pictures.end());
        // The entry names this picture in eating states too, so its absence shows that the layout
        // leaves the card out, not that the data was missing.
        EXPECT_EQ(std::find(pictures.begin(), pictures.end(), "1324hours"), pictures.end());
        const auto shown = texts(list);
        EXPECT_EQ(std::find(shown.begin(), shown.end(), "Body Status 12-24 hr"), shown.end());
    }
    for (State state : kFastingStates) {
        const auto list = draw(LargeWidgetArc{entry(state)}.body(), kLarge);
        const auto pictures = images(list);
        EXPECT_EQ(std::find(pictures.begin(), pictures.end(), "separator"), pictures.end());
        EXPECT_NE(std::find(pictures.begin(), pictures.end(), "1324hours"), pictures.end());
        const auto shown = texts(list);
        // The card joins "Body Status" and the hours into one text item, hence the search for the
        // whole string.
        EXPECT_NE(std::find(shown.begin(), shown.end(), "Body Status 12-24 hr"), shown.end());
        EXPECT_NE(std::find(shown.begin(), shown.end(), "Fat burning"), shown.end());
        EXPECT_NE(std::find(shown.begin(), shown.end(), "Weekly Weight Progress"), shown.end());
    }
}

TEST_F(WidgetViewsTest, BodyStatusCardKeepsItsPictureFrameWithoutAPicture) {
    Entry e = entry(State::autoModeFasting);
    // No width is given, so the card may fill the canvas, while its height is fixed at 50. A 40
    // point picture leaves 10 points of height, and the x of 5 checked below is the matching
    // inset.
    const auto withPicture = draw(BodyStatus{e}.body().frame(std::nullopt, 50), {340, 50});
    const auto picture = withPicture.itemsOf<ui::ImageItem>();
    ASSERT_EQ(picture.size(), 1u);
    EXPECT_DOUBLE_EQ(picture[0].frame.width, 40);
    EXPECT_DOUBLE_EQ(picture[0].frame.height, 40);
    EXPECT_DOUBLE_EQ(picture[0].frame.x, 5);
    // The card is the tint colour clipped to a rounded rectangle.
    ASSERT_FALSE(withPicture.itemsOf<ui::PushClipItem>().empty());
    expectColor(withPicture.itemsOf<ui::FillItem>().at(0).color, named("tintColor"));

    e.bodyStatusImageName.clear();
    const auto without = draw(BodyStatus{e}.body().frame(std::nullopt, 50), {340, 50});
    EXPECT_TRUE(without.itemsOf<ui::ImageItem>().empty());
    // Equal x positions prove that the picture's place stays reserved. If it collapsed, the text
    // would move left.
    EXPECT_EQ(without.itemsOf<ui::TextItem>().at(0).frame.x,
              withPicture.itemsOf<ui::TextItem>().at(0).frame.x);
}

TEST_F(WidgetViewsTest, LeafIsDimmedOnlyInTheDarkEatingLayout) {
    // The list is flat, and opacity applies to whatever lies between a push and its pop. The
    // lambda replays those items on a stack and, on reaching the leaf, multiplies the values still
    // open: two nested pushes of 0.5 would give 0.25.
    auto leafOpacity = [&](State state, ui::ColorScheme scheme) {
        const auto list = draw(LargeWidgetArc{entry(state)}.body(), kLarge, scheme);
        double opacity = 1;
        std::vector<double> stack;
        for (const auto& item : list.items) {
            if (const auto* push = std::get_if<ui::PushOpacityItem>(&item))
                stack.push_back(push->opacity);
            if (std::holds_alternative<ui::PopOpacityItem>(item)) stack.pop_back();
            if (const auto* image = std::get_if<ui::ImageItem>(&item);
                image && image->name == "leaf2") {
                for (double value : stack) opacity *= value;
                return opacity;
            }
        }
        // Not a possible opacity, so a missing leaf fails the comparison instead of passing as
        // fully opaque.
        return -1.0;
    };
    EXPECT_DOUBLE_EQ(leafOpacity(State::autoModeEating, ui::ColorScheme::dark), 0.5);
    EXPECT_DOUBLE_EQ(leafOpacity(State::autoModeEating, ui::ColorScheme::light), 1.0);
    EXPECT_DOUBLE_EQ(leafOpacity(State::autoModeFasting, ui::ColorScheme::dark), 1.0);
    EXPECT_DOUBLE_EQ(leafOpacity(State::unknown, ui::ColorScheme::light), 1.0);
}

TEST_F(WidgetViewsTest, LargeLayoutsDifferInRingSpacingAndTitlePadding) {
    // The fasting layout's rings keep 6 points below them where the eating one keeps 18,
    // and its weight title loses its 4 points of bottom padding.
    auto linkHeight = [&](State state, const std::string& url) {
        // The weight address occurs twice in the list; returning at the first match picks the
        // title, which comes before the chart.
        for (const auto& link : draw(LargeWidgetArc{entry(state)}.body(), kLarge).links())
            if (link.url == url) return link.frame.height;
        return -1.0;
    };
    // Proposing a height of zero makes the view report the least it can take. Just the difference
    // between two spacings is used, so the height of the ring and its texts cancels out: 18 - 6 =
    // 12.
    auto minimumRingHeight = [&](CGFloat spacing) {
        return ui::sizeThatFits(SmallWidgetArcView{spacing, entry(State::autoModeEating)}.body(),
                                {170.0, 0.0})
            .height;
    };
    EXPECT_DOUBLE_EQ(minimumRingHeight(18) - minimumRingHeight(6), 12);
    const double eatingTitle = linkHeight(State::autoModeEating, "ostrel://largeWidgetWeight");
    const double fastingTitle = linkHeight(State::autoModeFasting, "ostrel://largeWidgetWeight");
    EXPECT_DOUBLE_EQ(eatingTitle - fastingTitle, 4);
}

TEST_F(WidgetViewsTest, ChartDrawsGridLineBarsMarkersAndLabelsForFiveWeeks) {
    const Entry e = entry(State::autoModeFasting);
    const auto list = draw(Chart{e}.body(), {334, 160});
    // Value labels are drawn before the dates.
    EXPECT_EQ(texts(list), (std::vector<std::string>{"74", "73", "72", "71", "70", "8 Apr",
                                                     "15 Apr", "22 Apr", "29 Apr", "6 May"}));
    const auto strokes = list.itemsOf<ui::StrokeItem>();
    // The grid is stroked first and the weight line second; the indices below depend on that
    // order.
    ASSERT_EQ(strokes.size(), 2u);
    // Five grid lines across the canvas at equal steps, in the tint colour.
    expectColor(strokes[0].color, named("tintColor"));
    // Each grid line is a move followed by a line, so five lines make ten elements, line i starts
    // at index 2 * i and the last one at 8.
    ASSERT_EQ(strokes[0].path.elements().size(), 10u);
    const auto top = std::get<ui::Path::MoveTo>(strokes[0].path.elements()[0]).point;
    const auto bottom = std::get<ui::Path::MoveTo>(strokes[0].path.elements()[8]).point;
    const double height = bottom.y - top.y;
    const auto right = std::get<ui::Path::LineTo>(strokes[0].path.elements()[1]).point;
    const double width = right.x - top.x;
    for (int i = 0; i < 5; ++i)
        EXPECT_NEAR(std::get<ui::Path::MoveTo>(strokes[0].path.elements()[2 * i]).point.y,
                    top.y + height / 4 * i, 1e-9);

    // The line skips the week without a weight: a move and four lines to weeks 0, 1, 3, 4.
    expectColor(strokes[1].color, named("eatingColor"));
    EXPECT_EQ(strokes[1].style.lineWidth, 3);
    const auto& line = strokes[1].path.elements();
    ASSERT_EQ(line.size(), 5u);
    // The columns keep 20 free at either side, and five weeks have four gaps. A 300 wide grid
    // gives steps of 260 / 4 = 65.
    const double step = (width - 40) / 4;
    // Week 0 appears twice because the path moves to the first point and then also draws a line to
    // it. Week 2 has to stay out of this array: its log is empty and is dereferenced below.
    const int weeks[] = {0, 0, 1, 3, 4};
    for (std::size_t i = 0; i < line.size(); ++i) {
        const ui::Point point = i == 0 ? std::get<ui::Path::MoveTo>(line[i]).point
                                       : std::get<ui::Path::LineTo>(line[i]).point;
        const int week = weeks[i];
        // The 5 is half a bar, which centres the point on its column. With a 300 wide grid, week 3
        // lies 20 + 195 + 5 = 220 from the left edge.
        EXPECT_NEAR(point.x, top.x + 20 + step * week + 5, 1e-9);
        // Logs are fractions measured down from the top grid line, so 0.1 is near the top and
        // larger values lie lower, matching labels that fall from 74 to 70.
        EXPECT_NEAR(point.y, top.y + *e.weightLogs[static_cast<std::size_t>(week)] * height, 1e-9);
    }

    // Bars only where both parts are known (not week 3): two per week; a marker (two
    // circles) for each week with a weight (not week 2).
    int eatingBars = 0, fastingBars = 0, markers = 0;
    for (const auto& fill : list.itemsOf<ui::FillItem>()) {
        if (fill.color == named("chartEatingBarColor")) ++eatingBars;
        if (fill.color == named("chartFastingBarColor")) ++fastingBars;
        // A single circle of the marker has this colour, so each marker counts once here although
        // it fills two.
        if (fill.color == named("eatingColor")) ++markers;
    }
    EXPECT_EQ(eatingBars, 4);
    // Week 3 has a fasting part of 0.5 but no eating part, so its fasting bar is left out as well
    // and the count is 4, not 5.
    EXPECT_EQ(fastingBars, 4);
    EXPECT_EQ(markers, 4);
}

// One week leaves no gap between columns, so a step found by dividing by the number of gaps would
// divide by zero. The point must land on the first column with finite coordinates.
TEST_F(WidgetViewsTest, ChartOfOneWeekDrawsItsOnePoint) {
    Entry e = entry(State::autoModeFasting);
    e.weightDates = {"6 May"};
    // Five values for a single week, because these labels go with the five grid lines and not with
    // the weeks.
    e.weightValues = {"72", "71", "70", "69", "68"};
    e.weightLogs = {0.5};
    e.eatingParts = {0.25};
    e.fastingParts = {0.5};
    const auto list = draw(Chart{e}.body(), {334, 160});
    EXPECT_EQ(texts(list), (std::vector<std::string>{"72", "71", "70", "69", "68", "6 May"}));
    const auto strokes = list.itemsOf<ui::StrokeItem>();
    ASSERT_EQ(strokes.size(), 2u);
    const auto grid = std::get<ui::Path::MoveTo>(strokes[0].path.elements()[0]).point;
    const auto gridBottom = std::get<ui::Path::MoveTo>(strokes[0].path.elements()[8]).point;
    const auto& line = strokes[1].path.elements();
    // A move and a line to the same point, just as the first point is doubled in a longer path.
    ASSERT_EQ(line.size(), 2u);
    const auto point = std::get<ui::Path::MoveTo>(line[0]).point;
    EXPECT_EQ(std::get<ui::Path::LineTo>(line[1]).point, point);
    EXPECT_NEAR(point.x, grid.x + 20 + 5, 1e-9);
    EXPECT_NEAR(point.y, (grid.y + gridBottom.y) / 2, 1e-9);
    // Ten in all: two bars, two marker circles, five value cells and one date cell.
    EXPECT_EQ(list.itemsOf<ui::FillItem>().size(), 2u + 2u + 5u + 1u);  // bars, marker, label cells
}

TEST_F(WidgetViewsTest, LinePathPlacesPointsByStepAndHalfABar) {
    struct Case {
        std::vector<std::optional<CGFloat>> inputs;
        std::vector<ui::Point> points;  // the move, then each line
    };
    // On the 200 by 50 canvas, x is the index times the step plus 5, half of the bar width 10, and
    // y is the value times 50. Three inputs give a step of 200 / 2 = 100, so 0.6 at index 2 lands
    // at (205, 30). Gaps keep their column, and -0.25 gives -12.5, so values are not clamped.
    // Without a value there are no points.
    const Case cases[] = {
        {{}, {}},
        {{std::nullopt, std::nullopt}, {}},
        {{0.2, std::nullopt, 0.6}, {{5, 10}, {5, 10}, {205, 30}}},
        {{std::nullopt, -0.25}, {{205, -12.5}, {205, -12.5}}},
        {{0.4}, {{5, 20}, {5, 20}}},
    };
    for (const auto& c : cases) {
        const auto strokes =
            draw(LinePath{c.inputs, 10}.body(), {200, 50}).itemsOf<ui::StrokeItem>();
        std::vector<ui::Point> points;
        for (const auto& stroke : strokes)
            for (const auto& element : stroke.path.elements()) {
                if (const auto* move = std::get_if<ui::Path::MoveTo>(&element))
                    points.push_back(move->point);
                if (const auto* to = std::get_if<ui::Path::LineTo>(&element))
                    points.push_back(to->point);
            }
        EXPECT_EQ(points, c.points) << c.inputs.size();
    }
}

TEST_F(WidgetViewsTest, DoubleBarStacksEatingOverFastingAndShiftsTheMarker) {
    const auto bars =
        draw(ChartDoubleBar{10, 0.5, 0.25, std::nullopt}.body(), {10, 100}).itemsOf<ui::FillItem>();
    ASSERT_EQ(bars.size(), 2u);
    expectColor(bars[0].color, named("chartEatingBarColor"));
    expectColor(bars[1].color, named("chartFastingBarColor"));

    // Finds the marker's vertical centre from the extent of the arcs in its first fill, so it
    // doesn't depend on how many arcs make up the circle.
    auto markerCentre = [&](std::optional<CGFloat> value) {
        const auto fills =
            draw(ChartDoubleBar{10, std::nullopt, std::nullopt, value}.body(), {10, 100})
                .itemsOf<ui::FillItem>();
        // Non-fatal, because a fatal assertion needs a function returning void. The early return
        // below is what protects the indexing when nothing was drawn.
        EXPECT_EQ(fills.size(), value ? 2u : 0u);
        if (fills.empty()) return 0.0;
        const auto& element = fills[0].path.elements().front();
        double lowest = 1e9, highest = -1e9;
        for (const auto& e : fills[0].path.elements()) {
            if (const auto* arc = std::get_if<ui::Path::Arc>(&e)) {
                lowest = std::min(lowest, arc->center.y - arc->radius);
                highest = std::max(highest, arc->center.y + arc->radius);
            }
        }
        (void)element;
        return (lowest + highest) / 2;
    };
    // Positions are compared with the one for 0.5, so no absolute offset is assumed. On a height
    // of 100, a value of -0.25 lies (-0.25 - 0.5) * 100 = -75 away, again without clamping.
    const double centre = markerCentre(0.5);
    EXPECT_NEAR(markerCentre(0) - centre, -50, 1e-9);
    EXPECT_NEAR(markerCentre(1) - centre, 50, 1e-9);
    EXPECT_NEAR(markerCentre(-0.25) - centre, -75, 1e-9);
    // Called for the check inside it, which expects no fills; the returned 0.0 means nothing.
    markerCentre(std::nullopt);
    // Without both parts no bar is drawn, and with neither marker nor bars nothing at all.
    EXPECT_TRUE(
        draw(ChartDoubleBar{10, 0.5, std::nullopt, std::nullopt}.body(), {10, 100}).items.empty());
}

TEST_F(WidgetViewsTest, ChartWithoutWeightRecordShowsTheGridOnly) {
    Entry e = entry(State::autoModeFasting);
    e.weightDates.clear();
    e.weightValues.clear();
    e.weightLogs.clear();
    e.eatingParts.clear();
    e.fastingParts.clear();
    const auto list = draw(Chart{e}.body(), {334, 160});
    EXPECT_TRUE(texts(list).empty());
    EXPECT_TRUE(list.itemsOf<ui::FillItem>().empty());
    const auto strokes = list.itemsOf<ui::StrokeItem>();
    // The weight line may still appear as a stroke when there are no weights, so further strokes
    // are accepted as long as their paths are empty.
    ASSERT_GE(strokes.size(), 1u);
    EXPECT_EQ(strokes[0].path.elements().size(), 10u);
    for (std::size_t i = 1; i < strokes.size(); ++i) EXPECT_TRUE(strokes[i].path.isEmpty());
}

TEST_F(WidgetViewsTest, EntryViewPicksTheViewOfTheFamily) {
    const Entry e = entry(State::autoModeFasting);
    // Sets the family in the environment, which draw() doesn't do; the configuration's content at
    // the end has no other way to learn it.
    auto listOf = [&](ui::WidgetFamily family, const ui::View& view, ui::Size size) {
        ui::EnvironmentValues environment;
        environment.widgetFamily = family;
        return ui::makeDisplayList(view, size, environment);
    };
    // Links are enough to identify a view, since their addresses name the widget size and their
    // frames show the layout.
    const auto links = [](const ui::DisplayList& list) { return list.links(); };
    EXPECT_EQ(links(listOf(ui::WidgetFamily::systemSmall,
                           OstrelWidgetEntryView{e, ui::WidgetFamily::systemSmall}.body(), kSmall)),
              links(draw(SmallWidgetArc{e}.body(), kSmall)));
    EXPECT_EQ(
        links(listOf(ui::WidgetFamily::systemMedium,
                     OstrelWidgetEntryView{e, ui::WidgetFamily::systemMedium}.body(), kMedium)),
        links(draw(MediumWidgetArc{e}.body(), kMedium)));
    // Extra large falls back to the large view.
    for (auto family : {ui::WidgetFamily::systemLarge, ui::WidgetFamily::systemExtraLarge})
        EXPECT_EQ(links(listOf(family, OstrelWidgetEntryView{e, family}.body(), kLarge)),
                  links(draw(LargeWidgetArc{e}.body(), kLarge)));

    // The configuration's content reads the family from the environment.
    const auto configuration = OstrelWidget().body();
    // Only the entry is passed in, so a match with the medium view shows that the family was taken
    // from the environment.
    EXPECT_EQ(links(listOf(ui::WidgetFamily::systemMedium, configuration.content(e), kMedium)),
              links(draw(MediumWidgetArc{e}.body(), kMedium)));
}

TEST_F(WidgetViewsTest, WidgetOffersSmallMediumAndLargeInThatOrder) {
    const OstrelWidget widget;
    EXPECT_EQ(widget.kind, "OstrelWidget");
    const auto configuration = widget.body();
    EXPECT_EQ(configuration.kind(), "OstrelWidget");
    // Vector equality also fixes the order. Extra large is not offered, even though the entry view
    // can draw it.
    EXPECT_EQ(configuration.families(),
              (std::vector<platform::WidgetFamily>{platform::WidgetFamily::systemSmall,
                                                   platform::WidgetFamily::systemMedium,
                                                   platform::WidgetFamily::systemLarge}));
    EXPECT_EQ(configuration.displayName(), "Ostrel");
    // Checks presence alone, so the wording can change without touching this test.
    EXPECT_FALSE(configuration.descriptionText().empty());
}

}  // namespace
}  // namespace ostrel::widget
