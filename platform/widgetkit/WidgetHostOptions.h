#pragma once

// The widget host's command line and the dates it reads and writes.

#include <filesystem>
#include <nlohmann/json.hpp>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "platform/core/Date.h"
#include "platform/ui/Color.h"
#include "platform/widgetkit/WidgetFamily.h"
#include "platform/widgetkit/WidgetFamilySizes.h"

namespace platform {

struct HostedWidget;

namespace widget_host {

enum class Request { placeholder, snapshot, timeline };

struct Options {
    Request request = Request::timeline;
    std::vector<WidgetFamily> families;
    std::vector<ui::ColorScheme> schemes{ui::ColorScheme::light, ui::ColorScheme::dark};
    std::filesystem::path output = "out/widget";
    std::optional<Date> now;
    double scale = kWidgetPixelScale;
};

struct UsageError : std::runtime_error {
    using std::runtime_error::runtime_error;
};

// The usage text, naming the program as given.
std::string usage(std::string_view program);

// The options of a request (the program's arguments without its name); throws UsageError
// for anything it does not know or a value it cannot take.
Options parseOptions(const HostedWidget& widget, const std::vector<std::string>& arguments);

std::string_view requestName(Request request);
std::string_view schemeName(ui::ColorScheme scheme);

// The date as the summary writes it: ISO 8601 in UTC with milliseconds when it has them;
// null for a date with no such text.
nlohmann::ordered_json dateJson(Date date);

}  // namespace widget_host
}  // namespace platform
