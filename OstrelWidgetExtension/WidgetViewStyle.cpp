/*
 * Gives the widget's views their label colour, upper-casing and localised texts, each by handing
 * the call straight to the platform or to OstrelKit.
 */
#include "OstrelWidgetExtension/WidgetViewStyle.h"

#include "OstrelKit/foundation/LocalizedString.h"
#include "platform/i18n/StringCase.h"
#include "platform/uikit/UIColor.h"

namespace ostrel::widget {

platform::ui::Color labelColor() { return platform::ui::Color(platform::UIColor::label()); }

std::string uppercased(const std::string& text) { return platform::uppercased(text); }

std::string localized(const std::string& key) { return ostrel::LocalizedString(key, ""); }

}  // namespace ostrel::widget
