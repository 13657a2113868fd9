// The platform layer knows no program's names: its tests use names of their own.
#include "platform/core/DataFolder.h"

namespace {

[[maybe_unused]] const bool kNamed =
    (platform::setAppNames({"PLATFORM_TESTS_HOME", "platform-tests", "PLATFORM_TESTS_RESOURCES",
                            "PLATFORM_TESTS_UBIQUITY_DIR", "PLATFORM_TESTS_NO_HEALTH_DATA"}),
     true);

}  // namespace
