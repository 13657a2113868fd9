// `ostrel link URL`: a deep link of the "ostrel://" scheme, as the app takes it.
#include <array>
#include <optional>
#include <string>
#include <string_view>

#include "OstrelApp/CommandErrors.h"
#include "OstrelApp/Commands.h"
#include "OstrelApp/WindowActions.h"
#include "OstrelKit/manager/WindowManager.h"
#include "OstrelKit/manager/WindowManagerAction.h"

namespace ostrel::app {

namespace {

// The hosts of the widget's links: each opens a screen of the app, which a terminal lacks.
constexpr std::array<std::string_view, 10> kWidgetScreenHosts = {
    "smallWidgetEWStatus",   "smallWidgetFPStatus", "mediumWidgetEWStatus", "mediumWidgetFPStatus",
    "mediumWidgetWater",     "largeWidgetEWStatus", "largeWidgetFPStatus",  "largeWidgetWater",
    "largeWidgetBodyStatus", "largeWidgetWeight"};

// The screen of the app a widget link opens; empty for a link of another kind.
std::string_view widgetScreen(std::string_view path) {
    const std::string_view host = path.substr(0, path.find_first_of("/?#"));
    for (const std::string_view screen : kWidgetScreenHosts)
        if (host == screen) return screen;
    return {};
}

void runLink(CommandContext& context, const std::string& url) {
    const std::string_view scheme = WindowManager::Action::kScheme;
    if (url.compare(0, scheme.size(), scheme) != 0)
        throw UsageError("'" + url + "' is not an " + std::string(scheme) + " link");
    const std::string path = url.substr(scheme.size());
    if (const std::string_view screen = widgetScreen(path); !screen.empty()) {
        if (context.json) {
            context.printJSON({{"link", url}, {"screen", std::string(screen)}, {"opened", false}});
            return;
        }
        context.out << url << " opens a screen of the app, which "
                    << "this program does not have\n";
        return;
    }
    const std::optional<WindowManager::Action> action = WindowManager::Action::fromRawValue(path);
    if (!action) throw CommandFailure("the link " + url + " names no action");
    performAction(context, *action);
}

}  // namespace

void addLinkCommand(CLI::App& program, Commands& commands) {
    CLI::App* link = program.add_subcommand("link",
                                            "Take a deep link, e.g. ostrel://closeWindow or "
                                            "ostrel://openWindow?type=timed&duration=16.0");
    auto url = std::make_shared<std::string>();
    link->add_option("URL", *url, "the link")->required();
    commands.add(link, [&commands, url] { runLink(commands.context, *url); });
}

}  // namespace ostrel::app
