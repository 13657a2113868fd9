/*
 * Replaces the deadly default action of SIGXFSZ with a handler that sets a flag, which is not
 * cleared again.
 */
#include "platform/core/FileSizeLimit.h"

#include <csignal>

namespace platform {

namespace {

volatile std::sig_atomic_t reached = 0;

void noteReached(int) { reached = 1; }

}  // namespace

void catchFileSizeLimit() {
    struct sigaction action {};
    action.sa_handler = noteReached;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    sigaction(SIGXFSZ, &action, nullptr);
}

bool fileSizeLimitReached() { return reached != 0; }

}  // namespace platform
