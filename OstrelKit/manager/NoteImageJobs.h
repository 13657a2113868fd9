#pragma once

#include <functional>
#include <set>
#include <string>
#include <string_view>

#include "platform/core/URL.h"

namespace ostrel {

inline constexpr const char* kCleaningOrphanedNoteImageMessage = "Cleaning orphaned note image ";
inline constexpr const char* kDownloadAllNoteImagesPurpose = "Download All Note Images";

// Whether the shared manager's state was read in full from a stored record. A state that
// failed to load, or that found nothing stored (a suite moved away looks just so), names no
// images, and every file would look orphaned, so the clean-up removes files only when this
// answers true. The storage installs the answer; until one is installed the clean-up
// removes nothing. Asked on the manager's thread; any thread may install it.
using SharedStateLoadedCleanly = std::function<bool()>;
void setSharedStateLoadedCleanly(SharedStateLoadedCleanly check);

// Whether the file name has the form makeNoteImageName gives (any text, "-", an upper-case
// UUID, ".jpg"), or that of its staging copy (the same with "-temp-staging.jpg"). Only such
// files are the system's own: a data folder may hold the user's photos beside them.
bool isNoteImageFileName(std::string_view name);

// Removes every direct entry of the folder whose name isNoteImageFileName and is not among
// the names, logging each; removal failures are ignored and an unreadable folder removes
// nothing. Blocks on file work; any thread.
void cleanOrphanedNoteImages(const platform::URL& documentsFolder,
                             const std::set<std::string>& noteImageNames);

}  // namespace ostrel
