#pragma once

#include <cstddef>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "OstrelKit/manager/WindowManagerAction.h"
#include "OstrelKit/schedules/Window.h"

namespace ostrel {

// What the alert before closing the running eating window shows and offers: its body text
// and three choices, each leading to a window-manager action. Draws nothing. A value; reads
// the shared window manager on the caller's thread.
class CloseCurrentWindowConfirmationAlertContentPresenter {
  public:
    class Action {
      public:
        enum Value { closeNow, closeAndEdit, discard };

        constexpr Action(Value value) : value_(value) {}     // NOLINT: used like the enum
        constexpr operator Value() const { return value_; }  // NOLINT

        // Localised; close-and-edit ends with "...".
        std::string title() const;
        WindowManagerAction windowManagerAction() const;

      private:
        Value value_;
    };

    static constexpr const char* kNoRunningWindowIssue =
        "Invalid state: Could not access current active window.";

    // The presenter for the shared manager's current window when it has started; the given
    // window is not consulted. Otherwise logs a critical issue and gives none.
    static std::optional<CloseCurrentWindowConfirmationAlertContentPresenter> make(
        const std::shared_ptr<Window>& window);

    const std::shared_ptr<Window>& currentWindow() const { return currentWindow_; }
    // closeNow, closeAndEdit, discard.
    const std::vector<Action>& actions() const { return actions_; }
    // "Your eating window has been open for 1h 30m", from the current date; made anew on
    // every call.
    std::string alertBody() const;

  private:
    explicit CloseCurrentWindowConfirmationAlertContentPresenter(std::shared_ptr<Window> window);

    std::shared_ptr<Window> currentWindow_;
    std::vector<Action> actions_;
};

}  // namespace ostrel

template <>
struct std::hash<ostrel::CloseCurrentWindowConfirmationAlertContentPresenter::Action> {
    std::size_t operator()(
        ostrel::CloseCurrentWindowConfirmationAlertContentPresenter::Action action) const noexcept {
        return std::hash<int>()(static_cast<int>(action));
    }
};
