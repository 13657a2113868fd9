/*
 * Builds the small widget from the outside in. The outer view adds the leaf and the tap link, the
 * inner one stacks title, ring and end line, and the ring is one arc drawn twice. Each type hands
 * its values down by copy, and isEating settles both the ring's colour and the link, so the two
 * agree. The arc's size is known only inside the geometry closure, where its path is made.
 */
#include "OstrelWidgetExtension/SmallWidgetView.h"

#include <cmath>
#include <numbers>

#include "OstrelWidgetExtension/WidgetViewStyle.h"
#include "platform/ui/Views.h"

namespace ostrel::widget {

namespace ui = platform::ui;
using Weight = ui::Font::Weight;

namespace {

constexpr const char* kLeafImage = "leaf3";
constexpr const char* kEatingColor = "eatingColor";
constexpr const char* kFastingColor = "fastingColor";
constexpr const char* kEatingStatusURL = "ostrel://smallWidgetEWStatus";
constexpr const char* kFastingStatusURL = "ostrel://smallWidgetFPStatus";

constexpr double kPi = std::numbers::pi;

}  // namespace

ui::Color periodColor(State state) {
    return ui::Color::named(isEating(state) ? kEatingColor : kFastingColor);
}

ui::View SmallWidgetArc::body() const {
    return ui::ZStack(ui::Alignment::topTrailing(),
                      {ui::Image(kLeafImage).offset(8, -8),
                       SmallWidgetArcView{18, entry}.body().widgetURL(
                           isEating(entry.state) ? kEatingStatusURL : kFastingStatusURL)})
        .padding();
}

ui::View SmallWidgetArcView::body() const {
    const ui::Color label = labelColor();
    // The stack's own spacing is 0, so the one set gap is the spacer between the ring and the end
    // line, at least 18 in the small widget.
    return ui::VStack(ui::HorizontalAlignment::leading, 0,
                      {ui::Text::verbatim(uppercased(entry.stateTitle))
                           .font(systemFont(11, Weight::medium))
                           .foregroundColor(label.opacity(0.5)),
                       ui::ZStack(ui::Alignment::center(),
                                  {ArcProgress{periodColor(entry.state), entry.percent}.body(),
                                   ui::VStack(ui::HorizontalAlignment::center, 0,
                                              {ui::Spacer(),
                                               ui::Text::verbatim(entry.progressTitle)
                                                   .font(systemFont(12, Weight::medium))
                                                   .foregroundColor(label.opacity(0.5))
                                                   .lineLimit(1)
                                                   .minimumScaleFactor(0.5)
                                                   .padding(ui::Edge::horizontal, 16),
                                               ui::Text::verbatim(entry.progress)
                                                   .font(systemFont(17, Weight::bold))
                                                   .foregroundColor(label)
                                                   .lineLimit(1)
                                                   .minimumScaleFactor(0.5)
                                                   .padding(ui::Edge::horizontal, 12)})}),
                       ui::Spacer(spacing),
                       ui::Text(kTwoStringsKey, {entry.endTitle, entry.end})
                           .font(systemFont(12, Weight::medium))
                           .foregroundColor(label.opacity(0.5))
                           .lineLimit(1)
                           .minimumScaleFactor(0.5)});
}

// The stroke is centred on its path, so half of its 12 points and the round caps reach 6 points
// past the ring. The padding keeps that room free; without it they would run over the frame.
ui::View ArcProgress::body() const {
    return ui::ZStack(ui::Alignment::center(), {Arc{strokeColor.opacity(0.15), 1.0}.body(),
                                                Arc{strokeColor, progress}.body()})
        .padding(Arc::kLineWidth / 2);
}

// Maps progress on to the upper half turn: 0.25 gives (45 + 180) degrees, or 1.25π. The NaN test
// is needed because NaN fails both comparisons and would otherwise end as a full ring.
double Arc::endAngle(double progress) {
    if (std::isnan(progress) || progress < 0) progress = 0;
    return progress < 1 ? (progress * 180 + 180) * kPi / 180 : 2 * kPi;
}

ui::View Arc::body() const {
    // The closure keeps copies, as the Arc it came from is a temporary in ArcProgress.
    const ui::Color color = strokeColor;
    const double end = endAngle(progress);
    return ui::GeometryReader([color, end](const ui::GeometryProxy& geometry) {
        const double width = geometry.size.width;
        const double height = geometry.size.height;
        ui::Path path;
        // The centre is the middle of the bottom edge, and the radius is the smaller of the height
        // and half the width, so the half circle fits: 100 by 40 gives 40, 100 by 80 gives 50.
        path.addArc({width * 0.5, height}, height < width * 0.5 ? height : width * 0.5, kPi, end,
                    false);
        return ui::Shape(path).stroke(
            color, ui::StrokeStyle(kLineWidth, ui::LineCap::round, ui::LineJoin::miter, 10, {}, 0));
    });
}

}  // namespace ostrel::widget
