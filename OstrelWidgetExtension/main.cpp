// The widget's program entry. Until the widget host exists it reports what the app group
// holds for the widget, which is what the timeline will be built from.
#include <cstdio>
#include <string>

#include "OstrelKit/foundation/SharedDefaults.h"

int main() {
    auto defaults = ostrel::sharedUserDefaults();
    std::printf("app group suite: %s\n", defaults->path().c_str());
    for (const char* key : {"AppGroupCore", "appGroupTodayLog", "appGroupWeight"}) {
        const auto bytes = defaults->data(key);
        std::printf("  %-18s %s\n", key,
                    bytes ? (std::to_string(bytes->size()) + " bytes").c_str() : "(none)");
    }
    return 0;
}
