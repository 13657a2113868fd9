#pragma once

#include "OstrelKit/foundation/AnyCoders.h"

namespace ostrel {

// The owner of the current window, the schedule and the history. So far only the coder
// its state is stored with.
class WindowManager {
public:
    // A new JSON coder on every call, with ISO 8601 dates and nothing else set.
    static AnyEncoder encoder();
};

}  // namespace ostrel
