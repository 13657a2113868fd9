// `ostrel status`: the shared manager's status, current window, schedule and last window, and
// with a running window the text of the alert that asks before closing it.
#include <optional>

#include "OstrelApp/Commands.h"
#include "OstrelApp/Output.h"
#include "OstrelApp/StoredReads.h"
#include "OstrelKit/manager/CloseCurrentWindowConfirmationAlertContentPresenter.h"
#include "OstrelKit/manager/WindowManager.h"
#include "OstrelKit/manager/WindowManagerAction.h"
#include "OstrelKit/manager/WindowManagerStatus.h"

namespace ostrel::app {

namespace {

using Presenter = CloseCurrentWindowConfirmationAlertContentPresenter;

// The spelling used in JSON, one word without a space; modeText gives the wording for people.
const char* modeName(WindowManager::Status::Mode mode) {
    return mode == WindowManager::Status::Mode::fasting ? "fasting" : "eatingWindow";
}

const char* modeText(WindowManager::Status::Mode mode) {
    return mode == WindowManager::Status::Mode::fasting ? "fasting" : "eating window";
}

void runStatus(CommandContext& context) {
    // Revalidation may archive windows and so change the stored state.
    context.lockDataFolder();
    const auto manager = sharedWindowManager(context);
    const platform::Date now = context.now();
    // Asked for before anything else is read, because it revalidates the manager: a window that
    // has ended may move to the history, so reading the current window or the history earlier
    // could show the state before that move.
    const std::optional<WindowManager::Status> status = manager->currentStatus(now);
    const auto& current = manager->currentWindow();
    const auto& schedule = manager->schedule();
    const auto& history = manager->previousWindows();
    // back() on an empty history would be undefined, hence the test; null then stands for no last
    // window.
    const std::shared_ptr<Window> last = history.empty() ? nullptr : history.back();
    // The app offers the alert only for a window that closing would close: begun, and
    // neither past its end nor at its 20 hours (then it closed itself).
    std::optional<Presenter> alert;
    // Strictly earlier: a window starting exactly now has not begun.
    if (current && current->startDate() < now) {
        const auto end = current->endDate();
        // A window with an end still runs at that very moment: with an end of 18:00 it counts at
        // 18:00 and no longer a second later. Without an end the limit is exclusive, so at
        // latestPossibleEndDate itself it has stopped running.
        const bool running = end ? !(*end < now) : now < current->latestPossibleEndDate();
        if (running) alert = Presenter::make(current);
    }

    if (context.json) {
        // All five keys are written in every case, with null for a missing status, schedule or
        // alert, so a reader of the JSON can count on finding them.
        nlohmann::ordered_json record;
        if (status) {
            record["status"] = {{"mode", modeName(status->mode())},
                                {"startTime", isoDate(status->startTime())},
                                {"endTime", isoDate(status->endTime())}};
        } else {
            record["status"] = nullptr;
        }
        record["currentWindow"] = windowJSON(current);
        record["schedule"] = schedule ? nlohmann::ordered_json(scheduleKindText(*schedule))
                                      : nlohmann::ordered_json(nullptr);
        record["lastWindow"] = windowJSON(last);
        if (alert) {
            nlohmann::ordered_json actions = nlohmann::ordered_json::array();
            // Each action pairs its button title with a link made by putting the scheme directly
            // before the raw value. The text output below builds the same link, so the two should
            // change together.
            for (const Presenter::Action action : alert->actions())
                actions.push_back({{"title", action.title()},
                                   {"link", std::string(WindowManager::Action::kScheme) +
                                                action.windowManagerAction().rawValue()}});
            record["closeAlert"] = {{"body", alert->alertBody()}, {"actions", actions}};
        } else {
            record["closeAlert"] = nullptr;
        }
        context.printJSON(record);
        return;
    }

    auto& out = context.out;
    if (status) {
        out << "Status: " << modeText(status->mode()) << " since "
            << formatDate(status->startTime());
        // A status may have no end time; the text then stops after the start.
        if (const auto end = status->endTime()) out << ", until " << formatDate(*end);
        out << '\n';
    } else {
        out << "Status: unknown\n";
    }
    out << "Current window: " << (current ? windowText(*current) : "none") << '\n';
    out << "Schedule: " << (schedule ? scheduleKindText(*schedule) : "none") << '\n';
    out << "Last window: " << (last ? windowText(*last) : "none") << '\n';
    // The same condition as in the JSON: the alert's body, then one indented line for each action
    // with its title and link.
    if (alert) {
        out << alert->alertBody() << '\n';
        for (const Presenter::Action action : alert->actions())
            out << "  " << action.title() << "  " << WindowManager::Action::kScheme
                << action.windowManagerAction().rawValue() << '\n';
    }
}

}  // namespace

void addStatusCommand(CLI::App& program, Commands& commands) {
    CLI::App* status = program.add_subcommand(
        "status",
        "Whether you are eating or fasting, the current window, schedule and last window");
    // `commands` is captured by reference and must outlive the handler. Nothing is locked or read
    // until the handler runs.
    commands.add(status, [&commands] { runStatus(commands.context); });
}

}  // namespace ostrel::app
