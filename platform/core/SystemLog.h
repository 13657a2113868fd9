#pragma once

#include <functional>
#include <string_view>

namespace platform {

// The system log: one line per call, written unchanged (never read as a format) to
// standard error, and to syslog where a syslog socket exists. Safe from any thread.
class SystemLog {
  public:
    using Sink = std::function<void(std::string_view line)>;

    static void write(std::string_view line);
    // Sends every line to the sink instead (tests); an empty sink restores the default.
    // Returns the previous sink.
    static Sink setSink(Sink sink);
};

}  // namespace platform
