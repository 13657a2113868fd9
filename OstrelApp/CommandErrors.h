#pragma once

#include <stdexcept>
#include <string>

namespace ostrel::app {

// Bad arguments: the program exits with 2 and the message on one line.
class UsageError : public std::runtime_error {
  public:
    explicit UsageError(const std::string& message) : std::runtime_error(message) {}
};

// A refused or failed operation: the program exits with 1 and the message on one line.
class CommandFailure : public std::runtime_error {
  public:
    explicit CommandFailure(const std::string& message) : std::runtime_error(message) {}
};

}  // namespace ostrel::app
