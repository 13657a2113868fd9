#pragma once

#include <functional>
#include <vector>

namespace platform::testing {

// One kind of work a queue does while the process exits; false for a wrong answer.
struct QueueReader {
    const char* what;
    std::function<bool()> read;
};

// Starts every reader on a queue of its own, waits until each has read once, and exits with
// 0 while they go on reading. A wrong answer exits with 3 and names the reader. For a death
// test: the readers must outlive the call (the process never returns from it).
[[noreturn]] void exitWhileQueuesRead(const std::vector<QueueReader>& readers);

}  // namespace platform::testing
