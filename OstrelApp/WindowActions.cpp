/*
 * Runs one action on the current eating window and reports what came of it, as JSON or as lines of
 * text. performAction() locks the data folder, notes whether a window without an end has already
 * run out, takes the lock for a window change, performs the action, confirms that it was stored
 * and only then prints. The note must come before the action, which may replace the current
 * window. requireStorable() is a check for callers to make beforehand; performAction() does not
 * call it.
 */
#include "OstrelApp/WindowActions.h"

#include <string>

#include "OstrelApp/CommandErrors.h"
#include "OstrelApp/Output.h"
#include "OstrelApp/StoredReads.h"
#include "OstrelKit/foundation/DateHelpers.h"
#include "OstrelKit/manager/WindowManager.h"

namespace ostrel::app {

namespace {

using Kind = WindowManagerAction::Kind;

bool isClose(const WindowManagerAction& action) {
    return action.kind() == Kind::closeEatingWindow ||
           action.kind() == Kind::closeEatingWindowAndEdit;
}

}  // namespace

void requireStorable(const Window& window, const std::string& what) {
    if (const auto problem = WindowManager::storingProblem(window))
        throw CommandFailure(what + " gives a window that cannot be stored: " + *problem +
                             " Nothing was changed.");
}

void performAction(CommandContext& context, const WindowManagerAction& action) {
    context.lockDataFolder();
    const auto manager = sharedWindowManager(context);
    const platform::Date now = context.now();
    // A window without an end that reached its 20 hours closed itself there; the user is
    // told so, whichever road archives it.
    std::optional<platform::Date> closedItselfAt;
    // Only a window without an end is of interest; one with a planned end leaves closedItselfAt
    // empty.
    if (const auto& current = manager->currentWindow(); current && !current->endDate()) {
        const platform::Date mark = current->latestPossibleEndDate();
        // A window opened at 10:00 has its mark at 06:00 the next day. At 06:00 exactly it already
        // counts as closed, at 05:59 it does not.
        if (current->startDate() < now && !(now < mark)) closedItselfAt = mark;
    }
    context.lockForWindowChange();
    // Stays empty when the error below is forgiven, so the later uses test it before asking for
    // success.
    std::optional<WindowManager::ImportResult> result;
    try {
        result = manager->perform(action);
    } catch (const WindowManagerAction::Error& error) {
        // Closing a window that closed itself is done already.
        if (!(closedItselfAt && isClose(action) &&
              error.code() == WindowManagerAction::Error::windowNotOpen))
            throw CommandFailure(error.errorDescription().value_or(error.what()));
    }
    // Comes before any output, so that no success is printed for a change that was not stored.
    context.requireStored();
    const auto& current = manager->currentWindow();
    // Opening on a day that already holds a window plans it for the next free day.
    const bool postponed = action.kind() == Kind::openEatingWindow && current &&
                           now < current->startDate() &&
                           !WindowManager::isOnSameDay(current->startDate(), now);
    if (context.json) {
        nlohmann::ordered_json record = {{"action", action.rawValue()},
                                         {"currentWindow", windowJSON(current)}};
        if (result && !result->isSuccess())
            record["conflictsWith"] = windowJSON(result->conflictingWindow());
        if (closedItselfAt) record["closedItselfAt"] = isoDate(*closedItselfAt);
        if (postponed) record["opensAt"] = isoDate(current->startDate());
        context.printJSON(record);
        return;
    }
    context.out << action.title() << '\n';
    if (closedItselfAt)
        context.out << "Your eating window had closed itself at " << formatDate(*closedItselfAt)
                    << ", 20 hours after it opened\n";
    if (postponed) {
        // The next free day is tomorrow unless the history holds that day too.
        const bool tomorrow = WindowManager::isOnSameDay(current->startDate(), addingDays(now, 1));
        context.out << "today already has a window; "
                    << (tomorrow ? "tomorrow's opens at " : "the next opens at ")
                    << formatDate(current->startDate()) << '\n';
    }
    context.out << "Current window: " << (current ? windowText(*current) : "none") << '\n';
    // The action itself went through; this adds that the history did not take a window because it
    // overlaps one already there.
    if (result && !result->isSuccess() && result->conflictingWindow())
        context.out << "Not kept in the history: it conflicts with "
                    << windowText(*result->conflictingWindow()) << '\n';
}

}  // namespace ostrel::app
