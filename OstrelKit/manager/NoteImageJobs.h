#pragma once

#include <functional>
#include <set>
#include <string>

#include "platform/core/URL.h"

namespace ostrel {

inline constexpr const char* kCleaningOrphanedNoteImageMessage = "Cleaning orphaned note image ";
inline constexpr const char* kDownloadAllNoteImagesPurpose = "Download All Note Images";

// Whether the shared manager's state was read from storage without a fault (nothing stored
// counts as clean). A state that failed to load names no images, and every file would look
// orphaned, so the clean-up removes files only when this answers true. The storage installs
// the answer; until one is installed the clean-up removes nothing. Asked on the manager's
// thread; any thread may install it.
using SharedStateLoadedCleanly = std::function<bool()>;
void setSharedStateLoadedCleanly(SharedStateLoadedCleanly check);

// Removes every direct entry of the folder whose name ends in ".jpg" (exactly, upper case
// does not count) and is not among the names, logging each; removal failures are ignored
// and an unreadable folder removes nothing. Blocks on file work; any thread.
void cleanOrphanedNoteImages(const platform::URL& documentsFolder,
                             const std::set<std::string>& noteImageNames);

}  // namespace ostrel
