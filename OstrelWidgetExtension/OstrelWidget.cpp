/*
 * Declares the widget to the host and chooses a view for each entry. The configuration made by
 * OstrelWidget::body holds a Provider for the timelines and a closure that wraps each entry in an
 * EnvironmentReader; the reader hands the entry and the widget family to OstrelWidgetEntryView,
 * which picks the small, medium or large layout. Separately, the CodableTraits specialization
 * writes an entry out field by field, with its state as a name.
 */
#include "OstrelWidgetExtension/OstrelWidget.h"

#include "OstrelWidgetExtension/LargeWidgetView.h"
#include "OstrelWidgetExtension/MediumWidgetView.h"
#include "OstrelWidgetExtension/SmallWidgetView.h"
#include "OstrelWidgetExtension/WidgetViewStyle.h"
#include "platform/ui/Views.h"

namespace ostrel::widget {

namespace ui = platform::ui;

namespace {

constexpr const char* kWidgetKind = "OstrelWidget";
constexpr const char* kDisplayNameKey = "widget.display.name";
constexpr const char* kDescriptionKey = "widget.description";

}  // namespace

OstrelWidget::OstrelWidget() : kind(kWidgetKind) {}

platform::StaticConfiguration<Provider> OstrelWidget::body() const {
    // The display name and description are looked up when body() runs, so they are in the language
    // of that moment.
    return platform::StaticConfiguration<Provider>(
               kind, Provider(),
               [](const Entry& entry) -> ui::View {
                   // The family is known only from the environment, hence the reader. The entry is
                   // captured by value because the inner closure may run after the reference
                   // passed to the outer one has ended.
                   return ui::EnvironmentReader([entry](const ui::EnvironmentValues& environment) {
                       return OstrelWidgetEntryView{entry, environment.widgetFamily}.body();
                   });
               })
        .configurationDisplayName(localized(kDisplayNameKey))
        .description(localized(kDescriptionKey))
        .supportedFamilies({platform::WidgetFamily::systemSmall,
                            platform::WidgetFamily::systemMedium,
                            platform::WidgetFamily::systemLarge});
}

ui::View OstrelWidgetEntryView::body() const {
    // A family added to supportedFamilies needs its own case here, or it falls to the large
    // layout.
    switch (family) {
        case ui::WidgetFamily::systemSmall:
            return SmallWidgetArc{entry}.body();
        case ui::WidgetFamily::systemMedium:
            return MediumWidgetArc{entry}.body();
        default:
            return LargeWidgetArc{entry}.body();
    }
}

namespace {

// These strings end up in the encoded entry, so changing one changes what readers of the summary
// see. The switch has no default, which lets a compiler warn when a new State has no name yet.
const char* stateName(State state) {
    switch (state) {
        case State::autoModeEating:
            return "autoModeEating";
        case State::autoModeFasting:
            return "autoModeFasting";
        case State::manualModeBeforeEndEating:
            return "manualModeBeforeEndEating";
        case State::manualModeBeforeEndFasting:
            return "manualModeBeforeEndFasting";
        case State::manualModeAfterEndEating:
            return "manualModeAfterEndEating";
        case State::manualModeAfterEndFasting:
            return "manualModeAfterEndFasting";
        case State::manualPlanEating:
            return "manualPlanEating";
        case State::manualPlanFasting:
            return "manualPlanFasting";
        case State::unknown:
            return "unknown";
    }
    // Reached only when the value matches no enumerator, such as one cast from an integer; it then
    // reads the same as State::unknown.
    return "unknown";
}

}  // namespace

}  // namespace ostrel::widget

void platform::CodableTraits<ostrel::widget::Entry>::encode(const ostrel::widget::Entry& entry,
                                                            platform::Encoder& encoder) {
    auto container = encoder.container();
    container->encode(entry.date, "date");
    // The state goes out as text, so reordering the enumerators does not alter the output. In
    // overload resolution a bare const char* converts to bool more readily than to std::string, so
    // the string is made explicitly.
    container->encode(std::string(ostrel::widget::stateName(entry.state)), "state");
    container->encode(entry.stateTitle, "stateTitle");
    container->encode(entry.progressTitle, "progressTitle");
    container->encode(entry.endTitle, "endTitle");
    container->encode(entry.progress, "progress");
    container->encode(entry.end, "end");
    container->encode(entry.percent, "percent");
    container->encode(entry.waterGoal, "waterGoal");
    container->encode(entry.waterLog, "waterLog");
    container->encode(entry.waterDonePercentage, "waterDonePercentage");
    container->encode(entry.waterProgress, "waterProgress");
    container->encode(entry.weightDates, "weightDates");
    container->encode(entry.weightValues, "weightValues");
    container->encode(entry.weightLogs, "weightLogs");
    container->encode(entry.eatingParts, "eatingParts");
    container->encode(entry.fastingParts, "fastingParts");
    container->encode(entry.bodyStatusImageName, "bodyStatusImageName");
    container->encode(entry.bodyStatusHours, "bodyStatusHours");
    container->encode(entry.bodyStatusTitle, "bodyStatusTitle");
}
