#pragma once

#include <exception>
#include <string>

namespace ostrel {

// A compact text for logs: "Domain(4)" for a platform error (with one level of
// underlying platform error: "Domain(4, Under(2))"), "Type.case" for an enumeration,
// the type's name for a class, and the value's textual form otherwise.
std::string legibleDescription(const std::exception& error);

// A text fit to show the user: the error's localized description, with the platform's
// generic "couldn’t be completed" text replaced by something more telling.
std::string legibleLocalizedDescription(const std::exception& error);

}  // namespace ostrel
