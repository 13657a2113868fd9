// The platform layer knows no program's names: its tests use names of their own.
#include "platform/core/DataFolder.h"

namespace {

[[maybe_unused]] const bool kNamed =
    (platform::setDataFolderNames({"PLATFORM_TESTS_HOME", "platform-tests"}), true);

}  // namespace
