#pragma once

#include <sys/types.h>

#include <functional>

namespace platform::testing {

// The calling thread's id in the kernel, as waitUntilBlocked takes it.
pid_t currentThreadId();

// Waits until the thread of this process sleeps in the kernel (on a lock, a condition
// variable, a pipe) or `instead` holds, whichever comes first; true when the thread blocked.
// For tests that must act only once another thread is waiting inside a call. Gives up after
// 30 seconds with false, so a test fails instead of hanging.
bool waitUntilBlocked(pid_t thread, const std::function<bool()>& instead = {});

}  // namespace platform::testing
