/*
 * Supplies the text and the three choices of the alert shown before the running eating window is
 * closed. The factory takes the shared manager's current window and yields a presenter only if
 * that window has already started, so the body can measure elapsed time from a start in the past.
 * Each choice gives its own title and the window-manager action it leads to; nothing here carries
 * that action out.
 */
#include "OstrelKit/manager/CloseCurrentWindowConfirmationAlertContentPresenter.h"

#include "OstrelKit/foundation/DateHelpers.h"
#include "OstrelKit/foundation/LocalizedString.h"
#include "OstrelKit/foundation/LoggingManager.h"
#include "OstrelKit/manager/WindowManager.h"
#include "platform/i18n/DateComponentsFormatter.h"

namespace ostrel {

namespace {

using Presenter = CloseCurrentWindowConfirmationAlertContentPresenter;

constexpr const char* kDiscardTitleKey = "Discard Eating Window";
constexpr const char* kDiscardTitleComment =
    "Title of button that lets the user confirm they want to discard their current eating window.";
constexpr const char* kBodyKey = "Your eating window has been open for %@";
constexpr const char* kBodyComment =
    "Body of alert telling the user how long their eating window has been open (e.g. 'Your "
    "eating window has been open for 3 hours')";
// Takes the place of the duration in the body when the formatter returns no string.
constexpr const char* kNoDuration = "--";

}  // namespace

std::string Presenter::Action::title() const {
    // The first two share their keys with the window manager's own action titles.
    if (value_ == discard) return LocalizedString(kDiscardTitleKey, kDiscardTitleComment);
    return windowManagerAction().title();
}

WindowManagerAction Presenter::Action::windowManagerAction() const {
    switch (value_) {
        case closeNow:
            return WindowManagerAction::closeEatingWindow();
        case closeAndEdit:
            return WindowManagerAction::closeEatingWindowAndEdit();
        case discard:
            return WindowManagerAction::discardEatingWindow();
    }
    // Reached only if value_ holds none of the three enumerators, for instance after a cast; the
    // plain close is the fallback.
    return WindowManagerAction::closeEatingWindow();
}

Presenter::CloseCurrentWindowConfirmationAlertContentPresenter(std::shared_ptr<Window> window)
    : currentWindow_(std::move(window)),
      actions_{Action::closeNow, Action::closeAndEdit, Action::discard} {}

std::optional<Presenter> Presenter::make(const std::shared_ptr<Window>& /*window*/) {
    // The alert is about what the shared manager runs now, whatever the caller holds.
    auto current = WindowManager::shared()->currentWindow();
    // The comparison is strict: a window that starts exactly now, or later, counts as not running
    // and ends in the logged issue below.
    if (current && current->startDate() < now()) return Presenter(std::move(current));
    LoggingManager::shared()->debugFatalError(kNoRunningWindowIssue);
    return std::nullopt;
}

std::string Presenter::alertBody() const {
    // The start is read from the shared window on each call, so an edit to the window after make
    // shows in the next body.
    const double elapsed = now().timeIntervalSince(currentWindow_->startDate());
    platform::DateComponentsFormatter formatter;
    formatter.setAllowedUnits({platform::Calendar::Component::hour,
                               platform::Calendar::Component::minute,
                               platform::Calendar::Component::second});
    // Units that are zero are left out: 5400 seconds reads as 1h 30m, without a trailing 0s.
    formatter.setZeroFormattingBehavior(platform::DateComponentsFormatter::dropAll);
    formatter.setUnitsStyle(platform::DateComponentsFormatter::UnitsStyle::abbreviated);
    const auto duration = formatter.string(elapsed);
    return LocalizedString(kBodyKey, duration.value_or(kNoDuration), kBodyComment);
}

}  // namespace ostrel
