/*
 * Converts actions to and from the text of deep links, and supplies the button titles and error
 * texts. The kKinds table ties each kind to the names a link may use and to its title, and both
 * parsing and writing draw on it. Parsing accepts either of a kind's two names, while writing
 * produces the path alone. An open also carries a window type in its query; whatever the query
 * leaves out or gets wrong is filled from the settings during parsing, so the same short link can
 * yield different actions once the settings change.
 */
#include "OstrelKit/manager/WindowManagerAction.h"

#include <array>
#include <charconv>
#include <cmath>

#include "OstrelKit/foundation/DoubleText.h"
#include "OstrelKit/foundation/LocalizedString.h"
#include "OstrelKit/settings/Settings.h"
#include "platform/core/PercentEncoding.h"
#include "platform/core/URLComponents.h"

namespace ostrel {

namespace {

using Kind = WindowManagerAction::Kind;

constexpr const char* kOpenWindowPath = "openWindow";
// These two queries are what rawValue writes, and the item names and values below are what
// openType reads. They spell the same words separately, so a change to one needs the same change
// in the other.
constexpr const char* kFlexibleOpenQuery = "?type=flexible";
constexpr const char* kTimedOpenQuery = "?type=timed&duration=";
constexpr const char* kTypeItem = "type";
constexpr const char* kDurationItem = "duration";
constexpr const char* kFlexibleValue = "flexible";
constexpr const char* kTimedValue = "timed";
// The longest timed window a link may open, in hours.
constexpr double kMaximumLinkHours = 20;
constexpr const char* kEditorSuffix = "...";

// The case name is accepted when a link is read but never written back; the path serves both
// directions.
struct KindNames {
    Kind kind;
    const char* caseName;
    const char* path;
    const char* titleKey;
    const char* titleComment;
};

// The rows are not in the order of the enum, so a kind must be searched for and cannot serve as an
// index.
constexpr std::array<KindNames, 5> kKinds = {{
    {Kind::closeEatingWindow, "closeEatingWindow", "closeWindow", "Close Now",
     "Title of button that closes (ends) the current eating window"},
    {Kind::closeEatingWindowAndEdit, "closeEatingWindowAndEdit", "closeWindowAndEdit",
     "Close & Edit",
     "Title of button that closes the user's eating window and then allows them to edit it"},
    {Kind::discardEatingWindow, "discardEatingWindow", "discardWindow", "Cancel Window",
     "Title of a button that cancels / discards the current eating window"},
    {Kind::editEatingWindow, "editEatingWindow", "editWindow", "Edit",
     "Title of button that allows the user to modify some piece of data"},
    {Kind::openEatingWindow, "openEatingWindow", kOpenWindowPath, "Open Window",
     "Title for button that opens a new eating window"},
}};

const KindNames& namesOf(Kind kind) {
    for (const auto& names : kKinds)
        if (names.kind == kind) return names;
    // Reached only by a kind without a row, which would then pass for the open action; a new kind
    // therefore needs its own row.
    return kKinds.back();
}

struct ErrorText {
    const char* caseName;
    const char* key;
    const char* comment;
};

// Indexed directly by the numeric value of Error::Code, without a search: cannotReopenWindow is 2
// and finds the third row. The rows must keep the order of the enumerators, and a new code needs a
// row at the same position.
constexpr std::array<ErrorText, 4> kErrorTexts = {{
    {"windowNotOpen", "Your eating window is not currently open.",
     "An error shown when an action expecting an active eating window is performed when there "
     "is no eating window."},
    {"windowAlreadyOpen", "Your eating window is already open.",
     "An error shown when an action expecting no active eating window is performed when there "
     "is already an active eating window."},
    {"cannotReopenWindow",
     "Your eating window cannot be reopened. Eating windows can only be up to 20 hours long.",
     "An error shown when an eating window cannot be reopened because it would violate some "
     "rule."},
    {"noRecentWindow", "Could not find your recent eating window. It may have been deleted.",
     "An error shown when the user's eating window cannot be found in the historical data."},
}};

// An item that has the name but no value is passed over, so "type&type=timed" gives "timed". The
// result points into the items and is valid only as long as they are.
const std::string* firstValue(const std::vector<platform::URLQueryItem>& items,
                              std::string_view name) {
    for (const auto& item : items)
        if (item.name == name && item.value) return &*item.value;
    return nullptr;
}

// The whole text as a plain decimal number: no spaces, no sign other than "-", no hex, no
// locale, nothing that is not finite.
std::optional<double> parseHours(std::string_view text) {
    double value = 0;
    const char* end = text.data() + text.size();
    const auto [ptr, ec] = std::from_chars(text.data(), end, value, std::chars_format::general);
    // from_chars stops quietly at the first character it cannot use, so "16h" is caught by the end
    // test. It also accepts "inf" and "nan", which only the last test turns away.
    if (ec != std::errc() || ptr != end || !std::isfinite(value)) return std::nullopt;
    return value;
}

// With type=timed, a duration of 16.5 or 20 is used as given, while 0, -3, 25 or "abc" falls back
// to the timed length of the settings. A missing or unknown type takes the settings' whole window
// type, which need not be timed.
WindowType openType(const platform::URLComponents& url) {
    // Never destroyed: work on queues may still open windows while the process exits.
    static const auto& kNoItems = *new std::vector<platform::URLQueryItem>;
    const auto& items = url.queryItems() ? *url.queryItems() : kNoItems;
    const std::string* type = firstValue(items, kTypeItem);
    if (type && *type == kFlexibleValue) return WindowType::flexible();
    if (type && *type == kTimedValue) {
        if (const std::string* duration = firstValue(items, kDurationItem)) {
            if (auto hours = parseHours(*duration);
                hours && *hours > 0 && *hours <= kMaximumLinkHours)
                return WindowType::timed(*hours);
        }
        // A timed link keeps its kind: only the length comes from the settings.
        return Setting::timedWindowType();
    }
    return Setting::windowType();
}

}  // namespace

std::optional<WindowManagerAction> WindowManagerAction::fromRawValue(std::string_view rawValue) {
    // With the scheme in front, the first part of the text parses as the host:
    // "openWindow?type=flexible" has the host "openWindow". Callers pass the text without the
    // scheme, since a second one would match no name.
    std::string link = kScheme;
    link.append(rawValue);
    const auto url = platform::URLComponents::fromString(link);
    if (!url || !url->host()) return std::nullopt;
    const std::string& host = *url->host();
    for (const auto& names : kKinds) {
        if (host != names.caseName && host != names.path) continue;
        // Only an open looks at the query; for the other kinds it is ignored.
        if (names.kind == Kind::openEatingWindow) return openEatingWindow(openType(*url));
        return WindowManagerAction(names.kind);
    }
    return std::nullopt;
}

// Equality of actions compares this text, so any change here also changes which actions count as
// equal.
std::string WindowManagerAction::rawValue() const {
    if (kind_ != Kind::openEatingWindow) return namesOf(kind_).path;
    std::string text = kOpenWindowPath;
    // A type without hours is written as flexible.
    const auto hours = windowType_ ? windowType_->hours() : std::nullopt;
    if (!hours) return text + kFlexibleOpenQuery;
    return text + kTimedOpenQuery +
           platform::addingPercentEncoding(doubleDescription(*hours),
                                           platform::URLCharacterSet::urlQueryAllowed);
}

std::string WindowManagerAction::title() const {
    const auto& names = namesOf(kind_);
    std::string text = LocalizedString(names.titleKey, names.titleComment);
    // Added after translation, so the title keys stay free of the dots: "Edit" is looked up and
    // then becomes "Edit..." in the user's language.
    if (opensInForeground()) text += kEditorSuffix;
    return text;
}

std::shared_ptr<platform::NSUserActivity> WindowManagerAction::userActivity() const {
    return std::make_shared<platform::NSUserActivity>(rawValue());
}

std::string WindowManagerAction::Error::textualForm() const {
    return kErrorTexts[static_cast<std::size_t>(code_)].caseName;
}

std::optional<std::string> WindowManagerAction::Error::errorDescription() const {
    const auto& text = kErrorTexts[static_cast<std::size_t>(code_)];
    return LocalizedString(text.key, text.comment);
}

}  // namespace ostrel
