/*
 * Changes environment variables for a test and puts them back on destruction. Both classes read
 * the old value through current() and restore it through applyVariable(), where an empty optional
 * means the variable was unset, which differs from set but empty.
 */
#include "platform/testing/ScopedEnvironment.h"

#include <stdlib.h>

#include <cstdlib>
#include <ctime>
#include <stdexcept>
#include <vector>

#include "platform/core/DataFolder.h"

namespace platform::testing {

namespace {

std::optional<std::string> current(const std::string& name) {
    if (const char* value = std::getenv(name.c_str())) return std::string(value);
    return std::nullopt;
}

void applyVariable(const std::string& name, const std::optional<std::string>& value) {
    if (value) {
        ::setenv(name.c_str(), value->c_str(), 1);
    } else {
        ::unsetenv(name.c_str());
    }
    // The C library keeps its own zone data, which has to be reread after TZ changes.
    if (name == "TZ") ::tzset();
}

}  // namespace

ScopedEnvironment::ScopedEnvironment(const std::string& timeZone, const std::string& locale) {
    set("TZ", timeZone);
    set("LANG", locale);
    set("LC_ALL", locale);
}

ScopedEnvironment::~ScopedEnvironment() {
    for (const auto& [name, value] : saved_) applyVariable(name, value);
}

void ScopedEnvironment::set(const std::string& name, const std::optional<std::string>& value) {
    // Keeps the first value seen: setting a name twice still restores what it held before the
    // scope.
    saved_.try_emplace(name, current(name));
    applyVariable(name, value);
}

ScopedDataHome::ScopedDataHome() : variable_(appNames().variable) {
    if (variable_.empty())
        throw std::logic_error("ScopedDataHome: no data folder names were set (setAppNames)");
    std::string pattern =
        (std::filesystem::temp_directory_path() / "platform-test-XXXXXX").string();
    // mkdtemp writes the chosen name over the X's, so it needs a writable, null-terminated copy.
    std::vector<char> buffer(pattern.begin(), pattern.end());
    buffer.push_back('\0');
    if (::mkdtemp(buffer.data()) == nullptr) throw std::runtime_error("mkdtemp failed");
    path_ = buffer.data();
    previous_ = current(variable_);
    ::setenv(variable_.c_str(), path_.c_str(), 1);
}

ScopedDataHome::~ScopedDataHome() {
    applyVariable(variable_, previous_);
    // The error_code overload reports a failed removal without throwing out of the destructor.
    std::error_code ignored;
    std::filesystem::remove_all(path_, ignored);
}

}  // namespace platform::testing
