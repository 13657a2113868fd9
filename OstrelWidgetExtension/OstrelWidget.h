#pragma once

#include <string>

#include "OstrelWidgetExtension/Entry.h"
#include "OstrelWidgetExtension/Provider.h"
#include "platform/coding/Coding.h"
#include "platform/ui/Environment.h"
#include "platform/ui/View.h"
#include "platform/widgetkit/StaticConfiguration.h"

namespace ostrel::widget {

// The one widget of the extension.
struct OstrelWidget {
    std::string kind;

    OstrelWidget();

    // Its timelines come from a new Provider; each entry is shown by OstrelWidgetEntryView.
    platform::StaticConfiguration<Provider> body() const;
};

// Shows an entry with the view of the widget's family; families beyond small and medium get
// the large view.
struct OstrelWidgetEntryView {
    Entry entry;
    platform::ui::WidgetFamily family = platform::ui::WidgetFamily::systemSmall;

    platform::ui::View body() const;
};

}  // namespace ostrel::widget

// The entry's fields, as the widget host lists them in its summary.
template <>
struct platform::CodableTraits<ostrel::widget::Entry> {
    static void encode(const ostrel::widget::Entry& entry, platform::Encoder& encoder);
};
