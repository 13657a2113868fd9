#include "platform/testing/ThreadState.h"

#include <sys/syscall.h>
#include <unistd.h>

#include <chrono>
#include <fstream>
#include <iterator>
#include <string>
#include <thread>

namespace platform::testing {

namespace {

constexpr auto kPatience = std::chrono::seconds(30);

// The state letter of /proc/self/task/<id>/stat: after the parenthesised name, which may
// itself hold parentheses and spaces. 'S' sleeps interruptibly, as a futex or read waits.
char stateOf(pid_t thread) {
    std::ifstream stat("/proc/self/task/" + std::to_string(thread) + "/stat");
    const std::string text((std::istreambuf_iterator<char>(stat)),
                           std::istreambuf_iterator<char>());
    const auto close = text.rfind(')');
    if (close == std::string::npos || close + 2 >= text.size()) return '?';
    return text[close + 2];
}

}  // namespace

pid_t currentThreadId() { return static_cast<pid_t>(::syscall(SYS_gettid)); }

bool waitUntilBlocked(pid_t thread, const std::function<bool()>& instead) {
    const auto deadline = std::chrono::steady_clock::now() + kPatience;
    while (std::chrono::steady_clock::now() < deadline) {
        if (instead && instead()) return false;
        if (stateOf(thread) == 'S') return true;
        std::this_thread::yield();
    }
    return false;
}

}  // namespace platform::testing
