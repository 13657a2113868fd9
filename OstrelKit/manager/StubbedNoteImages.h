#pragma once

#include <string_view>

#include "platform/core/URL.h"

namespace ostrel {

// The demo data's two note images. Their names name no file of the documents folder: the
// pictures are stock images of the app's bundle, which is read-only.
struct StubbedNoteImages {
    static constexpr const char* primaryStubbedNoteImageName =
        "GENERATED-NOTE-IMAGE (grilled chicken meal)";
    static constexpr const char* secondaryStubbedNoteImageName =
        "GENERATED-NOTE-IMAGE (avocado toast)";
    static constexpr const char* kPrimaryStockNoteImageResource = "stock note image";
    static constexpr const char* kSecondaryStockNoteImageResource = "secondary stock note image";
    static constexpr const char* kStockNoteImageExtension = "jpg";

    // The main bundle's stock images, looked up on first use and kept; a missing resource
    // stops the process. Any thread.
    static const platform::URL& primaryStubbedNoteImageUrl();
    static const platform::URL& secondaryStubbedNoteImageUrl();

    // Whether the name is one of the two demo names (compared as text).
    static bool isStubbedNoteImageName(std::string_view name) {
        return name == primaryStubbedNoteImageName || name == secondaryStubbedNoteImageName;
    }
};

}  // namespace ostrel
