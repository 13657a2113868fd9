#pragma once

#include <string_view>

namespace platform {

// Whether a resource name from data can be used as a relative path inside the bundle:
// one or more "/"-separated folder and file names ("colors/green"), none empty, "." or
// "..", and no backslash or NUL. Anything else could leave the resources folder.
bool isSafeResourceName(std::string_view name);

}  // namespace platform
