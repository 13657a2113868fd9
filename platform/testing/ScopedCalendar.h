#pragma once

#include <optional>

namespace platform::testing {

// Sets the user's preferred first weekday (1 = Sunday ... 7 = Saturday) that
// Calendar::current() applies, for a scope; restores the previous preference after.
class ScopedFirstWeekday {
  public:
    explicit ScopedFirstWeekday(int weekday);
    ~ScopedFirstWeekday();
    ScopedFirstWeekday(const ScopedFirstWeekday&) = delete;
    ScopedFirstWeekday& operator=(const ScopedFirstWeekday&) = delete;

  private:
    std::optional<int> previous_;
};

}  // namespace platform::testing
