#pragma once

// Answering a request: every entry drawn in every family and scheme, and the summary.

#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "platform/widgetkit/WidgetHostOptions.h"

namespace platform {

struct HostedWidget;

namespace widget_host {

struct OutputFile {
    std::string name;
    std::string bytes;
};

// Asks the widget for the request in every family of the options and draws each entry in
// every scheme, adding PNG and SVG pictures to `files`; returns the summary that lists them.
// Throws std::runtime_error when the provider or the drawing fails.
nlohmann::ordered_json answer(const HostedWidget& widget, const Options& options,
                              std::vector<OutputFile>& files);

}  // namespace widget_host
}  // namespace platform
