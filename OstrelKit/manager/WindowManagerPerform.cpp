// Running a deep-link or notification action against the current window.

#include <memory>

#include "OstrelKit/foundation/DateHelpers.h"
#include "OstrelKit/manager/WindowManager.h"
#include "OstrelKit/manager/WindowManagerAction.h"

namespace ostrel {

std::optional<WindowManager::ImportResult> WindowManager::perform(const Action& action) {
    // Asked afresh on every use, as the clock may move between the check and the change.
    const auto currentWindowIsOpen = [this] {
        if (!currentWindow_) return false;
        const Date date = now();
        const auto end = currentWindow_->endDate();
        return currentWindow_->startDate() < date && (!end || !(*end < date));
    };
    using Kind = Action::Kind;
    switch (action.kind()) {
        case Kind::openEatingWindow: {
            if (currentWindowIsOpen()) throw Action::Error(Action::Error::windowAlreadyOpen);
            auto window = std::make_shared<Window>(now(), action.windowType().value());
            return updateCurrentEatingWindow(window, now(), true);
        }
        case Kind::closeEatingWindow:
        case Kind::closeEatingWindowAndEdit:
            if (!currentWindowIsOpen()) throw Action::Error(Action::Error::windowNotOpen);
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
