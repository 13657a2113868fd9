#pragma once

#include <string>

namespace ostrel {

// The window actions that notification buttons carry: what a button needs of an action (its
// raw value, the app's deep-link path and the button's identifier; its title; how it opens).
class WindowAction {
  public:
    enum Value { closeEatingWindow, closeEatingWindowAndEdit, editEatingWindow };

    constexpr WindowAction(Value value) : value_(value) {}  // NOLINT: used like the enum
    constexpr operator Value() const { return value_; }     // NOLINT

    // "closeWindow", "closeWindowAndEdit", "editWindow".
    std::string rawValue() const;

  private:
    Value value_;
};

// The localised button title; the actions that lead on to an editor end with "...".
std::string title(WindowAction action);
bool isDestructive(WindowAction action);
bool opensInForeground(WindowAction action);

}  // namespace ostrel
