/*
 * Gives the notification button of a window action its identifier, its localised title and the way
 * it opens. The switches have no default, so compilers that warn about unhandled enumerators point
 * at a newly added action; the return after each switch yields an empty string for a value outside
 * the enum.
 */
#include "OstrelKit/notifications/WindowAction.h"

#include "OstrelKit/foundation/LocalizedString.h"

namespace ostrel {

namespace {

// Appended after the lookup, so the localisation keys stay without dots.
constexpr const char* kEditorSuffix = "...";

}  // namespace

std::string WindowAction::rawValue() const {
    switch (value_) {
        case closeEatingWindow:
            return "closeWindow";
        case closeEatingWindowAndEdit:
            return "closeWindowAndEdit";
        case editEatingWindow:
            return "editWindow";
    }
    return {};
}

std::string title(WindowAction action) {
    switch (action) {
        case WindowAction::closeEatingWindow:
            return LocalizedString("Close Now",
                                   "Title of button that closes (ends) the current eating window");
        case WindowAction::closeEatingWindowAndEdit:
            return LocalizedString("Close & Edit",
                                   "Title of button that closes the user's eating window and then "
                                   "allows them to edit it") +
                   kEditorSuffix;
        case WindowAction::editEatingWindow:
            return LocalizedString(
                       "Edit",
                       "Title of button that allows the user to modify some piece of data") +
                   kEditorSuffix;
    }
    return {};
}

bool isDestructive(WindowAction) { return false; }

// Closing outright needs no screen; the two actions that lead to an editor do.
bool opensInForeground(WindowAction action) { return action != WindowAction::closeEatingWindow; }

}  // namespace ostrel
