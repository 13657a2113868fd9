#pragma once

#include <cstddef>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "OstrelKit/settings/WindowType.h"
#include "platform/core/Error.h"
#include "platform/core/NSUserActivity.h"

namespace ostrel {

// What the user can do to the current eating window from outside the app's screens. The
// raw value is both the path of an "ostrel://" deep link and the identifier of the matching
// notification button, so it is an outside format and never changes. A plain value; runs
// on the caller's thread.
class WindowManagerAction {
  public:
    enum class Kind {
        openEatingWindow,
        closeEatingWindow,
        closeEatingWindowAndEdit,
        discardEatingWindow,
        editEatingWindow
    };

    // Why an action was refused.
    class Error : public platform::Error {
      public:
        enum class Code { windowNotOpen, windowAlreadyOpen, cannotReopenWindow, noRecentWindow };
        static constexpr Code windowNotOpen = Code::windowNotOpen;
        static constexpr Code windowAlreadyOpen = Code::windowAlreadyOpen;
        static constexpr Code cannotReopenWindow = Code::cannotReopenWindow;
        static constexpr Code noRecentWindow = Code::noRecentWindow;

        Error(Code code) : code_(code) {}  // NOLINT: used like an enum case
        Code code() const { return code_; }
        bool operator==(const Error& other) const { return code_ == other.code_; }
        bool operator==(Code other) const { return code_ == other; }

        std::optional<platform::TypeKind> typeKind() const override {
            return platform::TypeKind::enumeration;
        }
        std::string typeName() const override { return "Error"; }
        std::string textualForm() const override;
        // The localised message, looked up anew on every call.
        std::optional<std::string> errorDescription() const override;

      private:
        Code code_;
    };

    static constexpr const char* kScheme = "ostrel://";

    static WindowManagerAction openEatingWindow(const WindowType& type) {
        return WindowManagerAction(Kind::openEatingWindow, type);
    }
    static WindowManagerAction closeEatingWindow() {
        return WindowManagerAction(Kind::closeEatingWindow);
    }
    static WindowManagerAction closeEatingWindowAndEdit() {
        return WindowManagerAction(Kind::closeEatingWindowAndEdit);
    }
    static WindowManagerAction discardEatingWindow() {
        return WindowManagerAction(Kind::discardEatingWindow);
    }
    static WindowManagerAction editEatingWindow() {
        return WindowManagerAction(Kind::editEatingWindow);
    }

    // The action of a deep-link path (or the case name in place of its first part); none
    // for anything else. An open without a usable type or length takes it from the
    // settings. Never throws.
    static std::optional<WindowManagerAction> fromRawValue(std::string_view rawValue);

    Kind kind() const { return kind_; }
    // The type to open; none for the other kinds.
    std::optional<WindowType> windowType() const { return windowType_; }

    // "closeWindow", "openWindow?type=flexible", "openWindow?type=timed&duration=16.5", ...
    std::string rawValue() const;
    // The localised button title; the two that lead on to an editor end with "...".
    std::string title() const;
    bool isDestructive() const { return kind_ == Kind::discardEatingWindow; }
    bool opensInForeground() const {
        return kind_ == Kind::closeEatingWindowAndEdit || kind_ == Kind::editEatingWindow;
    }
    // A new activity on every call, typed with the raw value.
    std::shared_ptr<platform::NSUserActivity> userActivity() const;

    // Equal raw values.
    bool operator==(const WindowManagerAction& other) const {
        return rawValue() == other.rawValue();
    }

  private:
    explicit WindowManagerAction(Kind kind, std::optional<WindowType> type = std::nullopt)
        : kind_(kind), windowType_(type) {}

    Kind kind_;
    std::optional<WindowType> windowType_;
};

}  // namespace ostrel

template <>
struct std::hash<ostrel::WindowManagerAction::Error> {
    std::size_t operator()(const ostrel::WindowManagerAction::Error& error) const noexcept {
        return std::hash<int>()(static_cast<int>(error.code()));
    }
};
