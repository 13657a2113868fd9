/*
 * Builds the medium widget's view tree from one Entry, which both structs hold by value and only
 * read. MediumWidgetArc::body puts the small widget's ring and the WaterArc in a row over a leaf
 * image and wraps each in a link. WaterArc::body arranges water texts and a progress value that
 * arrive ready in the entry, so no amount or share is worked out here.
 */
#include "OstrelWidgetExtension/MediumWidgetView.h"

#include "OstrelWidgetExtension/SmallWidgetView.h"
#include "OstrelWidgetExtension/WidgetViewStyle.h"
#include "platform/ui/Views.h"

namespace ostrel::widget {

namespace ui = platform::ui;
using Weight = ui::Font::Weight;

namespace {

constexpr const char* kLeafImage = "leaf2";
constexpr const char* kWaterDropImage = "waterDrop";
constexpr const char* kWaterColor = "waterColor";
constexpr const char* kDailyWaterGoalKey = "widget.daily.water.goal";
constexpr const char* kGoalKey = "widget.goal";
constexpr const char* kDoneKey = "widget.done";
constexpr const char* kEatingStatusURL = "ostrel://mediumWidgetEWStatus";
constexpr const char* kFastingStatusURL = "ostrel://mediumWidgetFPStatus";
constexpr const char* kWaterURL = "ostrel://mediumWidgetWater";

}  // namespace

ui::View MediumWidgetArc::body() const {
    // The leaf comes first in the stack, so the rings are drawn over it. The period link follows
    // the entry's state, while the water link is the same in every state.
    return ui::ZStack(
        ui::Alignment::center(),
        {ui::Image(kLeafImage).offset(-9, -30),
         ui::HStack(ui::VerticalAlignment::center, std::nullopt,
                    {ui::Link(isEating(entry.state) ? kEatingStatusURL : kFastingStatusURL,
                              {SmallWidgetArcView{18, entry}.body().padding()}),
                     ui::Link(kWaterURL, {WaterArc{18, entry}.body().padding()})})});
}

ui::View WaterArc::body() const {
    const ui::Color label = labelColor();
    // In WaterArc{18, entry} the 18 is `spacing`, the height of the gap between the ring and the
    // done line; left out, it is 0. The done line is held to one line and may shrink to half size,
    // from 12 to 6 points, before it is cut.
    return ui::VStack(
        ui::HorizontalAlignment::leading, 0,
        {ui::Text::verbatim(uppercased(localized(kDailyWaterGoalKey)))
             .font(systemFont(11, Weight::medium))
             .foregroundColor(label.opacity(0.5)),
         ui::ZStack(ui::Alignment::center(),
                    {ArcProgress{ui::Color::named(kWaterColor), entry.waterProgress}.body(),
                     ui::VStack(ui::HorizontalAlignment::center, 0,
                                {ui::Spacer(),
                                 ui::Text(kTwoStringsKey, {localized(kGoalKey), entry.waterGoal})
                                     .font(systemFont(12, Weight::medium))
                                     .foregroundColor(label.opacity(0.5)),
                                 ui::HStack(ui::VerticalAlignment::center, 4,
                                            {ui::Image(kWaterDropImage),
                                             ui::Text::verbatim(entry.waterLog)
                                                 .font(systemFont(17, Weight::bold))
                                                 .foregroundColor(label)})})}),
         ui::Spacer(spacing),
         ui::Text(kTwoStringsKey, {localized(kDoneKey), entry.waterDonePercentage})
             .font(systemFont(12, Weight::medium))
             .foregroundColor(label.opacity(0.5))
             .lineLimit(1)
             .minimumScaleFactor(0.5)});
}

}  // namespace ostrel::widget
