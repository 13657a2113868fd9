// `ostrel open|close|discard` and `ostrel history ...`: the user's actions on the current
// window and the history operations of the shared manager.
#include <memory>
#include <optional>
#include <string>

#include "OstrelApp/Arguments.h"
#include "OstrelApp/CommandErrors.h"
#include "OstrelApp/Commands.h"
#include "OstrelApp/Lookups.h"
#include "OstrelApp/Output.h"
#include "OstrelApp/StoredReads.h"
#include "OstrelApp/WindowActions.h"
#include "OstrelKit/manager/WindowManager.h"
#include "OstrelKit/manager/WindowManagerAction.h"
#include "OstrelKit/settings/Settings.h"

namespace ostrel::app {

namespace {

// Handles ASCII letters only, which suffices for the fixed phrases of historyProblem(): "it starts
// after now" becomes "It starts after now". Empty text is returned as it is.
std::string capitalized(std::string text) {
    if (!text.empty() && text.front() >= 'a' && text.front() <= 'z')
        text.front() = static_cast<char>(text.front() - 'a' + 'A');
    return text;
}

// One instance is shared by the commands below, each reading only its own fields. An empty string
// means that the argument was not given.
struct WindowArguments {
    std::string type;
    std::string start;
    std::string end;
    std::string from;
    std::string to;
};

void printCurrent(CommandContext& context, const WindowManager& manager) {
    if (context.json) {
        context.printJSON({{"currentWindow", windowJSON(manager.currentWindow())}});
        return;
    }
    const auto& current = manager.currentWindow();
    context.out << "Current window: " << (current ? windowText(*current) : "none") << '\n';
}

// What keeps a window out of the history, or out of being current again: one that ends
// before it starts, lasts longer than a window may, or lies ahead of now (a window being
// reopened has not ended yet, but it has begun). Empty for none.
enum class HistoryUse { add, reopen };
// Returns the first problem found, as a phrase in lower case that callers fit into their own
// sentence. Without an end only the start is checked. Equal start and end pass here, so a caller
// that needs a real length must test for it itself.
std::string historyProblem(platform::Date start, std::optional<platform::Date> end,
                           platform::Date now, HistoryUse use) {
    if (end && *end < start) return "it ends before it starts";
    // Exactly 20 hours is allowed, such as 08:00 to 04:00 the next day; anything longer is
    // refused.
    if (end && Window::kMaximumDuration < end->timeIntervalSince(start))
        return "it is longer than 20 hours, the longest an eating window may be";
    if (use == HistoryUse::add && end && now < *end)
        return "it ends after now (" + formatDate(now) + ")";
    // When adding with an end, the earlier tests already imply a start no later than now, so this
    // one matters for reopening and for windows without an end.
    if (now < start) return "it starts after now (" + formatDate(now) + ")";
    return {};
}

// Both bounds are parsed and compared before the history is consulted, so a mistyped date fails
// without any output.
void runHistoryList(CommandContext& context, const WindowArguments& arguments) {
    const std::optional<platform::Date> from =
        arguments.from.empty() ? std::nullopt : std::optional(parseDate(arguments.from, "--from"));
    const std::optional<platform::Date> to =
        arguments.to.empty() ? std::nullopt : std::optional(parseDate(arguments.to, "--to"));
    // Equal bounds are accepted and select windows starting at exactly that moment.
    if (from && to && *to < *from)
        throw UsageError("--to '" + arguments.to + "' comes before --from '" + arguments.from +
                         "'");
    const auto manager = sharedWindowManager(context);
    nlohmann::ordered_json list = nlohmann::ordered_json::array();
    // Text lines are printed as they are found, so a flag has to remember whether there were any.
    // JSON needs none: no match prints an empty list.
    bool any = false;
    for (const auto& window : manager->previousWindows()) {
        // Both bounds are inclusive and look only at the start, so a window that began before
        // --from is left out even if it ended after it.
        if (from && window->startDate() < *from) continue;
        if (to && *to < window->startDate()) continue;
        any = true;
        if (context.json)
            list.push_back(windowJSON(window));
        else
            context.out << windowText(*window) << '\n';
    }
    if (context.json)
        context.printJSON(list);
    else if (!any)
        context.out << "No windows in the history.\n";
}

void runHistoryAdd(CommandContext& context, const WindowArguments& arguments) {
    const platform::Date start = parseDate(arguments.start, "the start");
    const platform::Date end = parseDate(arguments.end, "the end");
    // Stricter than historyProblem(), which lets a window of zero length through.
    if (!(start < end)) throw UsageError("the end must come after the start");
    // Still ahead of the lock: what can be judged from the arguments alone is a usage error and
    // changes nothing.
    if (const std::string problem = historyProblem(start, end, context.now(), HistoryUse::add);
        !problem.empty())
        throw UsageError("the window from " + arguments.start + " to " + arguments.end +
                         " cannot be added to the history: " + problem);
    context.lockForWindowChange();
    const auto manager = sharedWindowManager(context);
    const auto window = std::make_shared<Window>(start, end);
    const auto result = manager->addWindow(window, false, context.now());
    // A conflict means the window was not added, so this is a failure; the other window is named
    // when the result carries one.
    if (!result.isSuccess()) {
        const auto& conflict = result.conflictingWindow();
        throw CommandFailure("the window conflicts with " +
                             (conflict ? windowText(*conflict) : std::string("another window")));
    }
    // The success line must wait for this, or it could announce a window that was never stored.
    context.requireStored();
    if (context.json)
        context.printJSON(windowJSON(window));
    else
        context.out << "Added " << windowText(*window) << '\n';
}

void runHistoryDelete(CommandContext& context, const WindowArguments& arguments) {
    // The lock is taken before the window is looked up, so that the lookup and the deletion work
    // on the same state.
    context.lockForWindowChange();
    const auto manager = sharedWindowManager(context);
    // The shared pointer keeps the window alive after its removal, which the output below depends
    // on.
    const auto window = windowStartingAt(*manager, arguments.start, WindowsSearched::history);
    manager->deleteWindow(window, false, context.now());
    context.requireStored();
    if (context.json)
        context.printJSON(windowJSON(window));
    else
        context.out << "Deleted " << windowText(*window) << '\n';
}

// Refuses in three stages: a window that breaks the general rules, one whose time has run out, and
// finally one that the manager declines to take back. Each throws before requireStored(), so the
// current window is printed only after a reopening that took effect.
void runHistoryReopen(CommandContext& context, const WindowArguments& arguments) {
    context.lockForWindowChange();
    const auto manager = sharedWindowManager(context);
    const auto window = windowStartingAt(*manager, arguments.start, WindowsSearched::history);
    // Read once, so the checks and the reopening judge the window at the same instant.
    const platform::Date now = context.now();
    // The framework's own refusal speaks of a window's length whatever kept it back; the
    // first sentence is its, the reason is told here.
    const std::string refused = "Your eating window cannot be reopened.";
    // With HistoryUse::reopen an end after now is no problem, as that is the very case in which a
    // window can be reopened.
    if (const std::string problem =
            historyProblem(window->startDate(), window->endDate(), now, HistoryUse::reopen);
        !problem.empty())
        throw CommandFailure(refused + " " + capitalized(problem) + ".");
    // A window without an end that began at 10:00 has its limit at 06:00 the next day: at 05:59 it
    // may be reopened, at 06:00 it is refused with "could stay open until". One with an end gets
    // "ended on" instead.
    const platform::Date limit = window->latestPossibleEndDate();
    if (!(now < limit))
        throw CommandFailure(
            refused + " It " + (window->endDate() ? "ended on" : "could stay open until") + " " +
            formatDate(limit) + "; only a window that has not ended yet can be reopened.");
    // A copy of the pointer, not a reference, so it still names the old current window after the
    // call. An unchanged current window is how a silent refusal by reopenWindow() is noticed.
    const auto before = manager->currentWindow();
    manager->reopenWindow(window, now);
    if (manager->currentWindow() == before)
        throw CommandFailure(
            WindowManager::Action::Error(WindowManager::Action::Error::cannotReopenWindow)
                .errorDescription()
                .value_or("the window cannot be reopened"));
    context.requireStored();
    printCurrent(context, *manager);
}

}  // namespace

void addWindowCommands(CLI::App& program, Commands& commands) {
    // Options are bound to these fields now but filled in during parsing, after this function has
    // returned; the handlers that capture the pointer keep the struct alive.
    auto arguments = std::make_shared<WindowArguments>();
    CommandContext& context = commands.context;

    CLI::App* open = program.add_subcommand("open", "Open an eating window now");
    open->add_option("TYPE", arguments->type,
                     "flexible, or the window's hours (one minute, 1/60, to 20); default: the "
                     "window type setting");
    // The default type is looked up when the command runs and not at registration, so it reflects
    // the setting at that time.
    commands.add(open, [&context, arguments] {
        const WindowType type =
            arguments->type.empty() ? Setting::windowType() : parseWindowType(arguments->type);
        // A temporary window starting now is tested first, because performAction() takes only the
        // type and would otherwise begin changing things before the problem showed.
        requireStorable(Window(context.now(), type), "the time it opens (--now)");
        performAction(context, WindowManager::Action::openEatingWindow(type));
    });
    CLI::App* close = program.add_subcommand("close", "Close the open eating window now");
    commands.add(
        close, [&context] { performAction(context, WindowManager::Action::closeEatingWindow()); });
    CLI::App* discard =
        program.add_subcommand("discard", "Discard the open eating window, keeping no record");
    commands.add(discard, [&context] {
        performAction(context, WindowManager::Action::discardEatingWindow());
    });

    // `history` has a handler of its own, the listing, besides its subcommands; --from and --to
    // belong to it and not to them.
    CLI::App* history = program.add_subcommand("history", "The windows of the past");
    history->add_option("--from", arguments->from, "only windows starting at or after, ISO 8601");
    history->add_option("--to", arguments->to, "only windows starting at or before, ISO 8601");
    commands.add(history, [&context, arguments] { runHistoryList(context, *arguments); });

    // `add`, `delete` and `reopen` bind START to the same field, and each handler takes from it
    // the start of the window it works on.
    CLI::App* add = history->add_subcommand("add", "Add a past window");
    add->add_option("START", arguments->start, "its start, ISO 8601")->required();
    add->add_option("END", arguments->end, "its end, ISO 8601")->required();
    commands.add(add, [&context, arguments] { runHistoryAdd(context, *arguments); });

    CLI::App* remove =
        history->add_subcommand("delete", "Delete the past window that starts at a date");
    remove->add_option("START", arguments->start, "its start, ISO 8601, to the second")->required();
    commands.add(remove, [&context, arguments] { runHistoryDelete(context, *arguments); });

    CLI::App* reopen = history->add_subcommand("reopen", "Make a past window current again");
    reopen->add_option("START", arguments->start, "its start, ISO 8601, to the second")->required();
    commands.add(reopen, [&context, arguments] { runHistoryReopen(context, *arguments); });
}

}  // namespace ostrel::app
