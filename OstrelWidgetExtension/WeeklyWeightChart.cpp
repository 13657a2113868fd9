/*
 * Draws the weekly chart from one Entry, with the weight scale beside a canvas and the week labels
 * under it. The canvas layers grid, weight line and bars, and takes the three series by index, so
 * element i of each must belong to the same week. Values are fractions that become points only
 * inside the geometry closures, once the height is known, and they count downwards from the top.
 * The closures hold copies, because the views that make them are temporaries.
 */
#include "OstrelWidgetExtension/WeeklyWeightChart.h"

#include <cstddef>

#include "OstrelWidgetExtension/WidgetViewStyle.h"
#include "platform/ui/Views.h"
#include "platform/uikit/UIColor.h"

namespace ostrel::widget {

namespace ui = platform::ui;
using Weight = ui::Font::Weight;

namespace {

constexpr const char* kTintColor = "tintColor";
constexpr const char* kEatingColor = "eatingColor";
constexpr const char* kChartEatingBarColor = "chartEatingBarColor";
constexpr const char* kChartFastingBarColor = "chartFastingBarColor";

// Element i of a series, or none past its end.
std::optional<CGFloat> element(const std::vector<std::optional<CGFloat>>& series, int i) {
    // A series may be shorter than the bar count: with three weeks, positions 3 and 4 give none
    // and leave their places empty.
    if (i < 0 || static_cast<std::size_t>(i) >= series.size()) return std::nullopt;
    return series[static_cast<std::size_t>(i)];
}

ui::View label(const std::string& text) {
    return ui::Text::verbatim(text)
        .font(systemFont(10, Weight::medium))
        .foregroundColor(labelColor().opacity(0.5));
}

}  // namespace

ui::View Chart::body() const {
    // The canvas takes line count, bar count and bar width, in that order.
    return ui::HStack(ui::VerticalAlignment::center, std::nullopt,
                      {LeftLabels{entry.weightValues}.body().offset(0, -14).padding(2),
                       ui::VStack(ui::HorizontalAlignment::center, std::nullopt,
                                  {ChartCanvas{entry, 5, 5, 10}.body(),
                                   BottomLabels{entry.weightDates}.body()})});
}

ui::View ChartCanvas::body() const {
    // The members are copied to locals first because naming a member inside a [=] closure would
    // capture the this pointer, not the value.
    const Entry shown = entry;
    const CGFloat lines = lineCount;
    const CGFloat bars = barCount;
    const CGFloat barWidthValue = barWidth;
    return ui::GeometryReader([=](const ui::GeometryProxy& canvas) {
        const double width = canvas.size.width;
        const double height = canvas.size.height;
        ui::Path grid;
        for (int i = 0; i < static_cast<int>(lines); ++i) {
            // Dividing by one less than the count puts the first and last lines on the edges: a
            // height of 100 with five lines gives 0, 25, 50, 75 and 100. The count has to be at
            // least 2.
            grid.move({0, height / (lines - 1) * i});
            grid.addLine({width, height / (lines - 1) * i});
        }
        ui::View barRow = ui::GeometryReader([=](const ui::GeometryProxy& inner) {
            std::vector<int> positions;
            for (int i = 0; i < static_cast<int>(bars); ++i) positions.push_back(i);
            return ui::ZStack(
                ui::Alignment::topLeading(), {ui::ForEach(positions, [&](int i) {
                    // Fasting goes in before eating. Both have the same type, so a swap would
                    // compile and exchange the bars. The offset takes off half a bar: for an inner
                    // width of 200, five bars of width 10 start at -5, 45, 95, 145 and 195.
                    return ChartDoubleBar{barWidthValue, element(shown.fastingParts, i),
                                          element(shown.eatingParts, i),
                                          element(shown.weightLogs, i)}
                        .body()
                        .offset(inner.size.width / (bars - 1) * i - barWidthValue * 0.5, 0);
                })});
        });
        // Later layers cover earlier ones, so the bars and markers lie over the weight line, and
        // the line over the grid. The line and the bars need the same side padding, since each
        // works out its positions from its own width.
        return ui::ZStack(
            ui::Alignment::center(),
            {ui::Shape(grid).stroke(ui::Color::named(kTintColor),
                                    ui::StrokeStyle(1, ui::LineCap::butt, ui::LineJoin::miter, 10)),
             LinePath{shown.weightLogs, barWidthValue}.body().padding(ui::Edge::horizontal, 20),
             ui::Group({barRow}).padding(ui::Edge::horizontal, 20)});
    });
}

ui::View ChartDoubleBar::body() const {
    const ChartDoubleBar bar = *this;
    return ui::GeometryReader([bar](const ui::GeometryProxy& geometry) {
        const double height = geometry.size.height;
        std::vector<ui::View> layers;
        // The two bars touch, as the stack has no spacing, and each takes its fraction of the
        // height: 0.4 of 100 is 40.
        if (bar.eating && bar.fasting) {
            const ui::RoundedRectangle shape({6, 6}, ui::RoundedCornerStyle::continuous);
            layers.push_back(
                ui::VStack(ui::HorizontalAlignment::center, 0,
                           {shape.frame(bar.width, height * *bar.eating)
                                .foregroundColor(ui::Color::named(kChartEatingBarColor)),
                            shape.frame(bar.width, height * *bar.fasting)
                                .foregroundColor(ui::Color::named(kChartFastingBarColor))}));
        }
        // The marker starts at mid-height, so the offset is measured from there: 0.25 at a height
        // of 200 gives -50, which is 50 from the top. The inner disc in the background colour
        // turns the outer one into a ring and hides the line beneath it.
        if (bar.value) {
            layers.push_back(
                ui::ZStack(
                    ui::Alignment::center(),
                    {ui::Circle().fill(ui::Color::named(kEatingColor)).frame(16, std::nullopt),
                     ui::Circle()
                         .fill(ui::Color(platform::UIColor::systemBackground()))
                         .frame(10, std::nullopt)})
                    .offset(0, (*bar.value - 0.5) * height));
        }
        return ui::ZStack(ui::Alignment::center(), layers);
    });
}

ui::View LinePath::body() const {
    const LinePath line = *this;
    return ui::GeometryReader([line](const ui::GeometryProxy& geometry) {
        const double width = geometry.size.width;
        const double height = geometry.size.height;
        // Holds the original indexes, so a gap keeps its width: with values at 0 and 2 only, the
        // line runs straight across two steps. Five inputs give a step of a quarter of the width,
        // the same as five bars.
        std::vector<std::size_t> present;
        for (std::size_t k = 0; k < line.inputs.size(); ++k)
            if (line.inputs[k]) present.push_back(k);
        ui::Path path;
        if (!present.empty()) {
            // One week has no spacing to divide by: its point stays at the first position.
            const double step =
                line.inputs.size() > 1 ? width / static_cast<double>(line.inputs.size() - 1) : 0;
            // Reads the input without a test, so it may be called only with indexes from present.
            auto point = [&](std::size_t k) {
                return ui::Point{step * static_cast<double>(k) + line.barWidth * 0.5,
                                 *line.inputs[k] * height};
            };
            // The loop begins with the first point again, so even a lone week adds a segment, of
            // zero length.
            path.move(point(present.front()));
            for (std::size_t k : present) path.addLine(point(k));
        }
        return ui::Shape(path).stroke(
            ui::Color::named(kEatingColor),
            ui::StrokeStyle(3, ui::LineCap::butt, ui::LineJoin::miter, 10));
    });
}

// The clear rectangle takes whatever height is offered, so the labels share the column evenly,
// while fixedSize holds each to its own width.
ui::View LeftLabels::body() const {
    return ui::VStack(ui::HorizontalAlignment::center, std::nullopt,
                      {ui::ForEach(values, [](const std::string& value) {
                          return ui::ZStack(
                                     ui::Alignment::center(),
                                     {ui::Rectangle().fill(ui::Color::clear()), label(value)})
                              .fixedSize(true, false);
                      })});
}

// The same cells turned sideways: the width is shared and the height fixed. A label too long for
// its share shrinks, down to half size, instead of wrapping.
ui::View BottomLabels::body() const {
    return ui::HStack(ui::VerticalAlignment::center, std::nullopt,
                      {ui::ForEach(values, [](const std::string& value) {
                          return ui::ZStack(ui::Alignment::center(),
                                            {ui::Rectangle().fill(ui::Color::clear()),
                                             label(value).lineLimit(1).minimumScaleFactor(0.5)})
                              .fixedSize(false, true);
                      })});
}

}  // namespace ostrel::widget
