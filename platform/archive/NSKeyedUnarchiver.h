#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace platform {

// Reading keyed archives. The process-wide class-name table maps a class name found in
// an archive to the current class that decodes it; only mapped or registered classes decode.
class NSKeyedUnarchiver {
public:
    // Maps an archived class name to a current class; setting it again replaces it.
    // Safe from any thread.
    static void setClass(std::string_view currentClassName, std::string_view forClassName);
    // The current class for an archived class name, or none when it is not mapped.
    static std::optional<std::string> classForClassName(std::string_view archivedClassName);
};

}  // namespace platform
