#pragma once

#include <cstdint>
#include <optional>
#include <string>

namespace platform {

// The process's record of writes to its stores that did not happen (a full disk, a damaged
// or read-only database, a value that cannot be encoded), so that a caller several layers
// up, which only sees that a change was made in memory, can tell whether it was kept. Any
// thread.
class WriteFailures {
  public:
    using Mark = std::uint64_t;

    // Records one failed write with its reason ("cannot write FILE: disk full").
    static void record(const std::string& reason);
    // The point from which since() looks.
    static Mark mark();
    // The reason of the first failure recorded after the mark; none when every write since
    // was kept.
    static std::optional<std::string> since(Mark mark);
};

}  // namespace platform
