// Running a deep-link or notification action against the current window.

#include <memory>

#include "OstrelKit/foundation/DateHelpers.h"
#include "OstrelKit/manager/WindowManager.h"
#include "OstrelKit/manager/WindowManagerAction.h"

namespace ostrel {

std::optional<WindowManager::ImportResult> WindowManager::perform(const Action& action) {
    // Asked afresh on every use, as the clock may move between the check and the change.
    // A window without an end that reached its 20 hours closed itself there.
    const auto closedItself = [this] {
        if (!currentWindow_ || currentWindow_->endDate()) return false;
        const Date date = now();
        const Date start = currentWindow_->startDate();
        return start < date && !(date < start.addingTimeInterval(Window::kMaximumDuration));
    };
    const auto currentWindowIsOpen = [this, &closedItself] {
        if (!currentWindow_ || closedItself()) return false;
        const Date date = now();
        const auto end = currentWindow_->endDate();
        return currentWindow_->startDate() < date && (!end || !(*end < date));
    };
    using Kind = Action::Kind;
    switch (action.kind()) {
        case Kind::openEatingWindow: {
            if (currentWindowIsOpen()) throw Action::Error(Action::Error::windowAlreadyOpen);
            // Ended at its mark, it is archived as an ended window before the new one comes.
            if (closedItself()) currentWindow_->endDateCappedAtMaxDuration_Mutating(now());
            auto window = std::make_shared<Window>(now(), action.windowType().value());
            return updateCurrentEatingWindow(window, now(), true);
        }
        case Kind::closeEatingWindow:
        case Kind::closeEatingWindowAndEdit:
            // Closing then archives it with the end it gave itself.
            if (!currentWindowIsOpen() && !closedItself())
                throw Action::Error(Action::Error::windowNotOpen);
            return closeCurrentEatingWindowNow(now());
        case Kind::discardEatingWindow:
            if (!currentWindowIsOpen()) throw Action::Error(Action::Error::windowNotOpen);
            discardCurrentEatingWindow(now());
            return std::nullopt;
        case Kind::editEatingWindow:
            return std::nullopt;
    }
    return std::nullopt;
}

}  // namespace ostrel
