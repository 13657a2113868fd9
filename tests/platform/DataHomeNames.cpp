// The platform layer knows no program's names: its tests use names of their own.
#include "platform/core/DataHome.h"

namespace {

[[maybe_unused]] const bool kNamed =
    (platform::setDataHomeNames({"PLATFORM_TESTS_HOME", "platform-tests"}), true);

}  // namespace
