#include "OstrelWidgetExtension/WidgetViewStyle.h"

#include <unicode/locid.h>
#include <unicode/unistr.h>

#include "OstrelKit/foundation/LocalizedString.h"
#include "platform/uikit/UIColor.h"

namespace ostrel::widget {

platform::ui::Color labelColor() { return platform::ui::Color(platform::UIColor::label()); }

std::string uppercased(const std::string& text) {
    std::string result;
    icu::UnicodeString::fromUTF8(text).toUpper(icu::Locale::getRoot()).toUTF8String(result);
    return result;
}

std::string localized(const std::string& key) { return ostrel::LocalizedString(key, ""); }

}  // namespace ostrel::widget
