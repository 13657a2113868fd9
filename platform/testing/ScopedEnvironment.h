#pragma once

#include <filesystem>
#include <map>
#include <optional>
#include <string>

namespace platform::testing {

// Sets TZ and LANG/LC_ALL (the current zone and locale) for a scope and restores them.
// Tests run one at a time per process, so the environment is theirs while they run.
class ScopedEnvironment {
  public:
    ScopedEnvironment(const std::string& timeZone, const std::string& locale);
    ~ScopedEnvironment();
    ScopedEnvironment(const ScopedEnvironment&) = delete;
    ScopedEnvironment& operator=(const ScopedEnvironment&) = delete;

    // Sets (or, with no value, unsets) one more variable for the scope.
    void set(const std::string& name, const std::optional<std::string>& value);

  private:
    std::map<std::string, std::optional<std::string>> saved_;
};

// A fresh, empty data folder: the variable of the data folder names set (see DataFolder.h)
// points at it for the scope; removed afterwards. Throws std::logic_error when none are set.
class ScopedDataHome {
  public:
    ScopedDataHome();
    ~ScopedDataHome();
    ScopedDataHome(const ScopedDataHome&) = delete;
    ScopedDataHome& operator=(const ScopedDataHome&) = delete;

    const std::filesystem::path& path() const { return path_; }

  private:
    std::string variable_;
    std::filesystem::path path_;
    std::optional<std::string> previous_;
};

}  // namespace platform::testing
