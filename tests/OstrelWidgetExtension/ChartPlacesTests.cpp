/*
 * Checks that the weekly chart keeps a week's line point, marker, eating bar and label at the same
 * horizontal place however many weeks are recorded. A stored record goes through the provider's
 * timeline into an entry, the chart body of that entry is laid out as a display list, and the x
 * positions are read back from its strokes, fills and texts. They are compared with those of a
 * chart whose five weeks are all filled, so no position is written down as a number here.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "OstrelWidgetExtension/WeeklyWeightChart.h"
#include "WidgetTestSupport.h"
#include "platform/ui/DisplayList.h"
#include "platform/uikit/UIColor.h"

namespace ostrel::widget {
namespace {

namespace ui = platform::ui;
using testing::number;
using testing::WidgetFixture;

// The horizontal middle of a filled shape.
double middle(const ui::Path& path) {
    // Both bounds start far outside the 334 wide chart, so the first element replaces them. A path
    // with none of the three element kinds keeps them and yields 0.
    double low = 1e9, high = -1e9;
    for (const auto& element : path.elements()) {
        if (const auto* move = std::get_if<ui::Path::MoveTo>(&element)) {
            low = std::min(low, move->point.x);
            high = std::max(high, move->point.x);
        } else if (const auto* line = std::get_if<ui::Path::LineTo>(&element)) {
            low = std::min(low, line->point.x);
            high = std::max(high, line->point.x);
        } else if (const auto* arc = std::get_if<ui::Path::Arc>(&element)) {
            // An arc counts as its whole circle: a centre at 50 with radius 4 spans 46 to 54,
            // whatever part of it is drawn.
            low = std::min(low, arc->center.x - arc->radius);
            high = std::max(high, arc->center.x + arc->radius);
        }
    }
    return (low + high) / 2;
}

// Where the chart of the first entry of a timeline puts its line points, its markers and its
// eating bars, from left to right, and the middle of each week's label, by its text.
struct Places {
    std::vector<double> line, markers, bars;
    std::map<std::string, double> labels;
};

Places chartPlaces(const Entry& entry) {
    const auto list = ui::makeDisplayList(Chart{entry}.body(), {334, 160}, {});
    Places places;
    const auto strokes = list.itemsOf<ui::StrokeItem>();
    // The weight line is found by its order, as the second stroke of the list. A stroke added
    // before it in the chart would put another path here; with fewer than two strokes at() throws.
    const auto& line = strokes.at(1).path.elements();
    // The first point is moved to and then drawn to.
    for (std::size_t i = 1; i < line.size(); ++i)
        places.line.push_back(std::get<ui::Path::LineTo>(line[i]).point.x);
    // Markers and bars are told apart by their resolved colour alone, so another fill in either
    // colour would upset the counts checked below.
    const auto marker = platform::UIColor::named("eatingColor").value().resolved(false);
    const auto bar = platform::UIColor::named("chartEatingBarColor").value().resolved(false);
    for (const auto& fill : list.itemsOf<ui::FillItem>()) {
        // A marker is two circles, the coloured one first.
        if (fill.color == marker) places.markers.push_back(middle(fill.path));
        if (fill.color == bar) places.bars.push_back(middle(fill.path));
    }
    for (const auto& text : list.itemsOf<ui::TextItem>()) {
        // The week labels of the fixtures start with "w"; the axis labels are numbers.
        if (text.lines.size() == 1 && text.lines[0].text.rfind('w', 0) == 0)
            places.labels[text.lines[0].text] = text.frame.x + text.frame.width / 2;
    }
    return places;
}

// Weeks are taken from the front of the record and placed from the right: w0 lands in place 4 and
// w1 in place 3. Of 6 or 50 weeks only w0 to w4 are shown.
TEST(ChartPlacesTest, LinePointsMarkersAndBarsOfEveryWeekShareTheFivePlaces) {
    const struct {
        int weeks;
        std::vector<int> filled;  // the places, left to right, that hold a week
    } cases[] = {
        {1, {4}}, {2, {3, 4}}, {5, {0, 1, 2, 3, 4}}, {6, {0, 1, 2, 3, 4}}, {50, {0, 1, 2, 3, 4}}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.weeks);
        WidgetFixture fixture;
        const platform::Date start = WidgetFixture::at(2024, 3, 5, 12);
        // 14:00 lies inside the window from 12:00 to 20:00, so the period is still running and the
        // request has no ended period to roll.
        fixture.now = WidgetFixture::at(2024, 3, 5, 14);
        fixture.store(
            "AppGroupCore",
            "[1,[{\"periodStartDate\":" + number(start) +
                ",\"periodEndDate\":" + number(WidgetFixture::at(2024, 3, 5, 20)) +
                R"(,"periodType":1,"isManualPlan":false,"planTypeValue":0,"planControlModeValue":0}]])");
        std::string weeks;
        for (int i = 0; i < c.weeks; ++i) {
            weeks += (i ? "," : "") + std::string(R"({"date":"w)") + std::to_string(i) +
                     R"(","weightLog":)" + std::to_string(70 + i % 3) +
                     R"(,"eatingPart":0.3,"fastingPart":0.4})";
        }
        fixture.store("appGroupWeight", R"({"weightWeeks":[)" + weeks + "]}");
        std::vector<Entry> entries;
        fixture.provider().getTimeline(
            {}, [&](platform::Timeline<Entry> timeline) { entries = timeline.entries; });
        ASSERT_EQ(entries.size(), 2u);
        ASSERT_EQ(entries[0].weightDates.size(), 5u);

        const Places places = chartPlaces(entries[0]);
        ASSERT_EQ(places.line.size(), c.filled.size());
        ASSERT_EQ(places.markers.size(), c.filled.size());
        ASSERT_EQ(places.bars.size(), c.filled.size());
        ASSERT_EQ(places.labels.size(), c.filled.size());
        // The chart's five places, as a record of five weeks fills them.
        const Places fiveWeeks = [&] {
            // Only the weekly values of the copy are replaced. The equal weights of 0.5 do not
            // matter, because just the horizontal positions are compared.
            Entry full = entries[0];
            full.weightLogs.assign(5, 0.5);
            full.eatingParts.assign(5, 0.3);
            full.fastingParts.assign(5, 0.4);
            full.weightDates = {"w4", "w3", "w2", "w1", "w0"};
            return chartPlaces(full);
        }();
        ASSERT_EQ(fiveWeeks.line.size(), 5u);
        ASSERT_EQ(fiveWeeks.markers.size(), 5u);
        ASSERT_EQ(fiveWeeks.bars.size(), 5u);
        for (std::size_t i = 0; i < c.filled.size(); ++i) {
            const auto place = static_cast<std::size_t>(c.filled[i]);
            EXPECT_NEAR(places.line[i], fiveWeeks.line[place], 1e-9) << i;
            EXPECT_NEAR(places.markers[i], fiveWeeks.markers[place], 1e-9) << i;
            EXPECT_NEAR(places.bars[i], fiveWeeks.bars[place], 1e-9) << i;
            // The last filled place is 4 in each case, so place 3 expects "w1" with two weeks as
            // well as with fifty.
            const std::string label = "w" + std::to_string(c.filled.back() - c.filled[i]);
            EXPECT_EQ(entries[0].weightDates[place], label);
            ASSERT_TRUE(places.labels.count(label)) << label;
            EXPECT_NEAR(places.labels.at(label),
                        fiveWeeks.labels.at("w" + std::to_string(4 - c.filled[i])), 1e-9)
                << label;
        }
    }
}

}  // namespace
}  // namespace ostrel::widget
