/*
 * Resolves two bundled pictures to file URLs, each looked up once: an accessor's first call runs
 * the lookup inside its static initialiser, and later calls return the same reference.
 */
#include "OstrelKit/manager/StubbedNoteImages.h"

#include <string>

#include "platform/core/FatalError.h"
#include "platform/i18n/Bundle.h"

namespace ostrel {

namespace {

constexpr const char* kMissingResourceMessage = "Missing bundle resource: ";

platform::URL stockImage(const char* resource) {
    auto path = platform::Bundle::main().url(resource, StubbedNoteImages::kStockNoteImageExtension);
    if (!path) {
        platform::fatalError(std::string(kMissingResourceMessage) + resource);
    }
    return platform::URL::fileURL(*path);
}

}  // namespace

const platform::URL& StubbedNoteImages::primaryStubbedNoteImageUrl() {
    // Never destroyed: work on queues may still ask while the process exits.
    static const auto& url = *new platform::URL(stockImage(kPrimaryStockNoteImageResource));
    return url;
}

const platform::URL& StubbedNoteImages::secondaryStubbedNoteImageUrl() {
    // Has its own static, so a missing secondary picture stops the process at this accessor's
    // first call, not at the primary one's.
    static const auto& url = *new platform::URL(stockImage(kSecondaryStockNoteImageResource));
    return url;
}

}  // namespace ostrel
