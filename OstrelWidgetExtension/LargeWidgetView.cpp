/*
 * Composes the large widget from the ring views, the weekly chart and, outside the eating states,
 * a card for the fasting stage. LargeWidgetArc picks the layout from the entry's state, and both
 * layouts stack their parts with no spacing, so the gaps come from each part's own padding. The
 * rows shared by both layouts are built by two helpers, which take the few measures that differ.
 * Each tap area is a link with its own URL.
 */
#include "OstrelWidgetExtension/LargeWidgetView.h"

#include "OstrelWidgetExtension/MediumWidgetView.h"
#include "OstrelWidgetExtension/SmallWidgetView.h"
#include "OstrelWidgetExtension/WeeklyWeightChart.h"
#include "OstrelWidgetExtension/WidgetViewStyle.h"
#include "platform/ui/Views.h"

namespace ostrel::widget {

namespace ui = platform::ui;
using Weight = ui::Font::Weight;

namespace {

constexpr const char* kLeafImage = "leaf2";
constexpr const char* kSeparatorImage = "separator";
constexpr const char* kTintColor = "tintColor";
constexpr const char* kWeightTitleKey = "widget.weight.weekly.progress";
constexpr const char* kBodyStatusKey = "widget.body.status";
constexpr const char* kEatingStatusURL = "ostrel://largeWidgetEWStatus";
constexpr const char* kFastingStatusURL = "ostrel://largeWidgetFPStatus";
constexpr const char* kWaterURL = "ostrel://largeWidgetWater";
constexpr const char* kBodyStatusURL = "ostrel://largeWidgetBodyStatus";
constexpr const char* kWeightURL = "ostrel://largeWidgetWeight";

constexpr ui::EdgeInsets kRingInsets{15, 15, 8, 15};

// Both rings over the leaf; `leafOpacity` is left out where the layout never dims it.
ui::View ringsRow(const Entry& entry, CGFloat spacing, std::optional<double> leafOpacity) {
    // The opacity is applied to the leaf alone, before stacking, so the rings keep their full
    // strength.
    ui::View leaf = ui::Image(kLeafImage);
    if (leafOpacity) leaf = leaf.opacity(*leafOpacity);
    return ui::ZStack(
        ui::Alignment::center(),
        {leaf.offset(-9, -30),
         ui::HStack(
             ui::VerticalAlignment::center, std::nullopt,
             {ui::Link(isEating(entry.state) ? kEatingStatusURL : kFastingStatusURL,
                       {SmallWidgetArcView{spacing, entry}.body().padding(kRingInsets)}),
              ui::Link(kWaterURL, {WaterArc{spacing, entry}.body().padding(kRingInsets)})})});
}

ui::View weightSection(const Entry& entry, double titleBottomPadding) {
    // The title and the chart sit in one link, so a tap on either opens the same URL. The title is
    // already localised, hence the verbatim text.
    return ui::Link(kWeightURL, {ui::Text::verbatim(localized(kWeightTitleKey))
                                     .font(systemFont(14, Weight::bold))
                                     .padding(ui::EdgeInsets{5, 15, titleBottomPadding, 15}),
                                 Chart{entry}.body().padding(ui::EdgeInsets{14, 15, 15, 15})});
}

}  // namespace

ui::View LargeWidgetArc::body() const {
    if (!isEating(entry.state)) return LargeWidgetArcFasting{entry}.body();
    // The closure captures this copy rather than the struct itself, so it stays valid however long
    // the view keeps it. Only the eating layout needs the colour scheme, so the fasting one is
    // returned without a reader.
    const Entry shown = entry;
    return ui::EnvironmentReader([shown](const ui::EnvironmentValues& environment) {
        return LargeWidgetArcEating{shown, environment.colorScheme}.body();
    });
}

ui::View LargeWidgetArcEating::body() const {
    return ui::VStack(ui::HorizontalAlignment::leading, 0,
                      {ringsRow(entry, 18, colorScheme == ui::ColorScheme::dark ? 0.5 : 1.0),
                       ui::Image(kSeparatorImage).padding(ui::EdgeInsets{10, 20, 12, 20}),
                       weightSection(entry, 4)});
}

ui::View LargeWidgetArcFasting::body() const {
    // The card takes the place of the separator, with narrower ring spacing than the eating layout
    // (6 against 18) and no padding below the weight title.
    return ui::VStack(
        ui::HorizontalAlignment::leading, 0,
        {ringsRow(entry, 6, std::nullopt),
         ui::Link(
             kBodyStatusURL,
             {BodyStatus{entry}.body().frame(std::nullopt, 50).padding(ui::Edge::horizontal, 12)}),
         weightSection(entry, 0)});
}

ui::View BodyStatus::body() const {
    const ui::Color label = labelColor();
    // The picture's 40 points plus 5 of padding on each side make 50, the height the fasting
    // layout gives the card; change them together. Long texts stay on one line and may shrink to
    // half size, from 12 to 6 points. The spacer takes up the remaining width, so the tint spans
    // the row. The background comes before the clip, as the rounded corners must cut the tint too.
    return ui::HStack(ui::VerticalAlignment::center, 5,
                      {ui::Image(entry.bodyStatusImageName).resizable().frame(40, 40).padding(5),
                       ui::VStack(ui::HorizontalAlignment::leading, 2,
                                  {ui::Text(kTwoStringsKey,
                                            {localized(kBodyStatusKey), entry.bodyStatusHours})
                                       .font(systemFont(12, Weight::bold))
                                       .foregroundColor(label)
                                       .lineLimit(1)
                                       .minimumScaleFactor(0.5),
                                   ui::Text::verbatim(entry.bodyStatusTitle)
                                       .font(systemFont(12, Weight::medium))
                                       .foregroundColor(label.opacity(0.5))
                                       .lineLimit(1)
                                       .minimumScaleFactor(0.5)}),
                       ui::Spacer()})
        .background(ui::Color::named(kTintColor))
        .clipShape(ui::RoundedRectangle({10, 10}, ui::RoundedCornerStyle::continuous));
}

}  // namespace ostrel::widget
