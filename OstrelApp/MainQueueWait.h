#pragma once

#include <functional>
#include <string>

namespace ostrel::app {

// Serves the main queue on the calling (main) thread until `done` holds, since the
// framework answers there. Throws CommandFailure naming `what` when nothing has answered
// after a long while (a framework fault, not a slow answer).
void serveMainQueueUntil(const std::function<bool()>& done, const std::string& what);

}  // namespace ostrel::app
