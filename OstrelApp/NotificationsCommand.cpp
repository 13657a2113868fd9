// `ostrel notifications plan|permission`: the planned notifications, and the permission flow
// with the app's consent prompt and the system's, both on the terminal.
#include <algorithm>
#include <atomic>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "OstrelApp/CommandErrors.h"
#include "OstrelApp/Commands.h"
#include "OstrelApp/MainQueueWait.h"
#include "OstrelApp/Output.h"
#include "OstrelApp/RecordingNotificationManager.h"
#include "OstrelApp/StoredReads.h"
#include "OstrelApp/TerminalPrompt.h"
#include "OstrelKit/manager/WindowManager.h"
#include "OstrelKit/notifications/NotificationManager.h"
#include "platform/notifications/UNUserNotificationCenter.h"

namespace ostrel::app {

namespace {

// Gets the plan by really planning: a recorder takes the shared manager's place, the window
// manager schedules as usual, and the requests are read back from the recorder, sorted and
// printed.
void runPlan(CommandContext& context) {
    // Planning removes the pending requests first.
    context.lockDataFolder();
    const auto recorder =
        std::make_shared<RecordingNotificationManager>(NotificationManager::shared());
    // Has to precede the scheduling call below, as only requests that pass through the recorder
    // can be listed.
    NotificationManager::setShared(recorder);
    // One moment serves both the planning and the fire times, so the two cannot disagree about
    // what is still to come.
    const platform::Date now = context.now();
    sharedWindowManager(context)->scheduleLocalNotifications(now);
    // By fire time, as the user will meet them; equal times keep the planning order, and
    // requests that never fire come last.
    struct Planned {
        RecordingNotificationManager::Request request;
        // Empty when the request has no trigger or its trigger has no date left after now.
        std::optional<platform::Date> fire;
    };
    std::vector<Planned> planned;
    for (const auto& request : recorder->requests())
        planned.push_back(
            {request, request.trigger ? request.trigger->nextTriggerDate(now) : std::nullopt});
    std::stable_sort(planned.begin(), planned.end(), [](const Planned& lhs, const Planned& rhs) {
        // With a date missing, lhs goes first only if it alone has one; two undated requests
        // compare as equal and keep their order. Fire times 14:00, none, 09:00 come out as 09:00,
        // 14:00, none.
        if (!lhs.fire || !rhs.fire) return lhs.fire.has_value() && !rhs.fire.has_value();
        return *lhs.fire < *rhs.fire;
    });

    if (context.json) {
        // Made an array explicitly, since a default JSON value is null and an empty plan has to
        // print as an empty list.
        nlohmann::ordered_json list = nlohmann::ordered_json::array();
        for (const auto& [request, fire] : planned) {
            list.push_back({{"category", request.category ? nlohmann::ordered_json(
                                                                request.category->identifier())
                                                          : nlohmann::ordered_json(nullptr)},
                            {"nextFireDate", isoDate(fire)},
                            {"repeats", request.trigger && request.trigger->repeats()},
                            {"title", request.title},
                            {"body", request.body}});
        }
        context.printJSON(list);
        return;
    }
    if (planned.empty()) context.out << "No notifications planned.\n";
    for (const auto& [request, fire] : planned) {
        context.out << (request.category ? request.category->identifier() : "-") << "  "
                    << (fire ? formatDate(*fire) : "never")
                    << (request.trigger && request.trigger->repeats() ? " (repeats)" : "") << '\n'
                    << "  " << request.title << '\n'
                    << "  " << request.body << '\n';
    }
}

// Installs terminal versions of both questions, starts the registration, and serves the main queue
// until it completes or a question gets no answer. The blocks are taken off again before the
// result is judged.
void runPermission(CommandContext& context, std::istream& in) {
    // The questions are asked without the data folder's lock, so other commands go on while
    // the user thinks; the lock is taken once an answer is to be stored. The end of the
    // input is no answer: nothing is stored, and the next run asks again.
    std::ostream& err = context.err;
    // Atomic, so the flag can be set in a prompt on another thread while the wait below polls it.
    auto unanswered = std::make_shared<std::atomic<bool>>(false);
    // Both questions pass their answer through here. A no takes the lock just as a yes does, since
    // either is an answer to store; with both questions answered, the lock is requested twice.
    const auto answered = [&context, unanswered](std::optional<bool> answer) {
        if (answer)
            context.lockDataFolder();
        else
            unanswered->store(true);
        return answer;
    };
    const auto previousPrompt = platform::UNUserNotificationCenter::setAuthorizationPrompt(
        [&in, &err, answered](platform::UNAuthorizationOptions) {
            return answered(readYesNo(
                in, err,
                "\"Ostrel\" would like to send you notifications (alerts and sounds). Allow?"));
        });
    const auto manager = NotificationManager::shared();
    manager->setConsentPresentationBlock(
        [&in, &err, answered](const std::function<void(bool)>& decision) {
            const std::optional<bool> answer = answered(
                readYesNo(in, err, "Get a reminder when your eating window opens and closes?"));
            // Without an answer the decision is never delivered, so the registration may not
            // complete; the unanswered flag is what ends the wait then.
            if (answer) decision(*answer);
        });
    // The terminal has no consent screen to close, so the flow is told at once that it is gone.
    manager->setConsentDismissBlock([](const std::function<void()>& dismissed) { dismissed(); });
    auto completed = std::make_shared<bool>(false);
    // Three states: empty while no access answer has come, then true or false. The output keeps
    // them apart as null, true and false, or as "not asked for", "allowed" and "not allowed".
    auto granted = std::make_shared<std::optional<bool>>();
    manager->setAccessGrantedBlock([granted](bool answer) { *granted = answer; });
    manager->registerForNotifications([completed] { *completed = true; });
    serveMainQueueUntil([completed, unanswered] { return *completed || unanswered->load(); },
                        "the permission flow");
    // The blocks refer to this call's streams and context, so they must not stay installed once it
    // returns. This is done before the throw below, so an unanswered question clears them too.
    manager->setConsentPresentationBlock({});
    manager->setConsentDismissBlock({});
    manager->setAccessGrantedBlock({});
    platform::UNUserNotificationCenter::setAuthorizationPrompt(previousPrompt);
    if (unanswered->load())
        throw CommandFailure("the question was not answered; nothing was stored");

    if (context.json) {
        context.printJSON({{"granted", *granted ? nlohmann::ordered_json(**granted)
                                                : nlohmann::ordered_json(nullptr)}});
        return;
    }
    if (!*granted)
        context.out << "Notifications: not asked for\n";
    else
        context.out << "Notifications: " << (**granted ? "allowed" : "not allowed") << '\n';
}

}  // namespace

// The actions hold Commands by reference and read its context and input only when run, so it has
// to outlive the parsing. Only the permission action needs the input stream.
void addNotificationsCommand(CLI::App& program, Commands& commands) {
    CLI::App* notifications =
        program.add_subcommand("notifications", "The planned notifications and their permission");
    notifications->require_subcommand(1);
    CLI::App* plan = notifications->add_subcommand(
        "plan", "Every planned notification: category, next fire time, title and body");
    commands.add(plan, [&commands] { runPlan(commands.context); });
    CLI::App* permission = notifications->add_subcommand(
        "permission", "Ask for permission to notify (answers are read from the terminal)");
    commands.add(permission, [&commands] { runPermission(commands.context, commands.in); });
}

}  // namespace ostrel::app
