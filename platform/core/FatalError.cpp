/*
 * Puts a one-line report together, writes it to standard error and aborts. The overload with a
 * SourceLocation unpacks it and forwards to the one with file and line.
 */
#include "platform/core/FatalError.h"

#include <cstdio>
#include <cstdlib>
#include <string>

namespace platform {

std::string_view fileStem(std::string_view path) {
    if (auto slash = path.find_last_of('/'); slash != std::string_view::npos) {
        path.remove_prefix(slash + 1);
    }
    // A leading dot belongs to the name: "a/.env" gives ".env", while "a.tar.gz" gives "a.tar".
    if (auto dot = path.find_last_of('.'); dot != std::string_view::npos && dot > 0) {
        path = path.substr(0, dot);
    }
    return path;
}

void fatalError(std::string_view message, std::string_view file, unsigned line) {
    std::string report = "Fatal error: ";
    report.append(message);
    report.append(": file ");
    report.append(fileStem(file));
    report.append(", line ");
    report.append(std::to_string(line));
    report.push_back('\n');
    std::fwrite(report.data(), 1, report.size(), stderr);
    std::fflush(stderr);
    std::abort();
}

void fatalError(std::string_view message, SourceLocation location) {
    fatalError(message, location.file_name(), location.line());
}

}  // namespace platform
