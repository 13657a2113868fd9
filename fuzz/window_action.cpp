// Feeds arbitrary text to the deep-link parser of window actions, as any program may open an
// "ostrel://" link. A recognised link gives an action whose raw value parses back to an equal
// action; an open never takes a length outside 0 < hours <= 20.
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <string_view>

#include "OstrelKit/manager/WindowManagerAction.h"
#include "OstrelKit/settings/Settings.h"

namespace {

using ostrel::WindowManagerAction;

void check(bool condition) {
    if (!condition) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    const auto home = std::filesystem::temp_directory_path() /
                      ("ostrel-fuzz-action-" + std::to_string(::getpid()));
    std::filesystem::create_directories(home);
    ::setenv("OSTREL_HOME", home.c_str(), 1);
    ::setenv("TZ", "America/New_York", 1);
    ::setenv("LC_ALL", "en_US", 1);
    ostrel::Setting::basicWindowScheduleType().update(ostrel::BasicWindowScheduleType::timed);
    ostrel::Setting::basicWindowLength().update(8.0);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    const auto action = WindowManagerAction::fromRawValue(text);
    if (!action) return 0;
    if (const auto type = action->windowType()) {
        check(action->kind() == WindowManagerAction::Kind::openEatingWindow);
        if (const auto hours = type->hours()) check(*hours > 0 && *hours <= 20);
    }
    const auto again = WindowManagerAction::fromRawValue(action->rawValue());
    check(again.has_value());
    check(*again == *action);
    check(again->kind() == action->kind());
    check(again->windowType() == action->windowType());
    return 0;
}
