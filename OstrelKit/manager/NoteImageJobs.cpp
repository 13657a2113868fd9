/*
 * Runs the bulk jobs on note images: removing files that no window names, uploading those the
 * cloud lacks, and fetching those absent from this device. Each job first collects the image names
 * from the shared manager on the calling thread and passes strings, not the manager, to the
 * queues. Clean-up goes ahead only if the installed check vouches for the loaded state, since an
 * incomplete state would make used images look orphaned. Clean-up and upload are tracked by the
 * pending-work group, while the download reports through its promise.
 */
#include "OstrelKit/manager/NoteImageJobs.h"

#include <memory>
#include <mutex>
#include <optional>
#include <string_view>
#include <utility>
#include <variant>
#include <vector>

#include "OstrelKit/foundation/LoggingManager.h"
#include "OstrelKit/foundation/Promise.h"
#include "OstrelKit/manager/WindowManager.h"
#include "OstrelKit/manager/WindowNoteImage.h"
#include "platform/core/Error.h"
#include "platform/dispatch/DispatchQueue.h"
#include "platform/files/FileManager.h"

namespace ostrel {

namespace {

using platform::DispatchQoS;
using platform::DispatchQueue;

struct LoadCheckHolder {
    std::mutex mutex;
    SharedStateLoadedCleanly check;
};

// Never destroyed: note-image work on queues may still ask while the process exits.
LoadCheckHolder& loadCheckHolder() {
    static auto& holder = *new LoadCheckHolder;
    return holder;
}

bool sharedStateLoadedCleanly() {
    // The check is copied under the lock and called after it is released, so a check that installs
    // another one does not deadlock. With none installed the answer is false.
    SharedStateLoadedCleanly check;
    {
        auto& holder = loadCheckHolder();
        std::lock_guard lock(holder.mutex);
        check = holder.check;
    }
    return check && check();
}

bool isUpperHexDigit(char c) { return (c >= '0' && c <= '9') || (c >= 'A' && c <= 'F'); }

// "-" and a UUID as makeNoteImageName writes it: 8-4-4-4-12 upper-case hex digits.
bool endsWithDashAndUUID(std::string_view stem) {
    constexpr std::string_view kPattern = "-XXXXXXXX-XXXX-XXXX-XXXX-XXXXXXXXXXXX";
    // The pattern is 37 characters long, and at least one more must come before it: a dash and a
    // UUID alone are refused, while the same with a single letter in front is accepted.
    if (stem.size() <= kPattern.size()) return false;
    const std::string_view tail = stem.substr(stem.size() - kPattern.size());
    for (std::size_t i = 0; i < kPattern.size(); ++i) {
        // Dashes must stand exactly where the pattern has them, and each X must be an upper-case
        // hex digit. One lower-case digit is enough to make the name foreign, and the clean-up
        // then leaves the file alone.
        if (kPattern[i] == '-' ? tail[i] != '-' : !isUpperHexDigit(tail[i])) return false;
    }
    return true;
}

// The names of the manager's windows, in allWindows() order; read on this thread only.
std::vector<std::string> noteImageNames(const WindowManager& manager) {
    std::vector<std::string> names;
    for (const auto& window : manager.allWindows()) {
        if (window->noteImageName()) names.push_back(*window->noteImageName());
    }
    return names;
}

}  // namespace

bool isNoteImageFileName(std::string_view name) {
    // The longer suffix must be tried first, because the staging suffix itself ends in .jpg. With
    // the order reversed, a staging copy would match the extension, leave a stem ending in
    // -temp-staging, and be refused.
    for (std::string_view suffix : {kNoteImageStagingSuffix, kNoteImageExtension}) {
        if (name.ends_with(suffix))
            return endsWithDashAndUUID(name.substr(0, name.size() - suffix.size()));
    }
    return false;
}

void setSharedStateLoadedCleanly(SharedStateLoadedCleanly check) {
    auto& holder = loadCheckHolder();
    std::lock_guard lock(holder.mutex);
    holder.check = std::move(check);
}

void cleanOrphanedNoteImages(const platform::URL& documentsFolder,
                             const std::set<std::string>& noteImageNames) {
    const platform::FileManager& files = platform::FileManager::defaultManager();
    std::vector<std::string> entries;
    try {
        // The whole listing is taken before the first removal, so the loop does not walk a
        // directory that is changing under it.
        entries = files.contentsOfDirectory(documentsFolder.path());
    } catch (const platform::Error&) {
        return;
    }
    for (const auto& entry : entries) {
        // Names are compared in full, extension included. The staging copy of an image in use
        // therefore goes too, unless its own name is in the set.
        if (!isNoteImageFileName(entry) || noteImageNames.count(entry) != 0) continue;
        LoggingManager::shared()->log(kCleaningOrphanedNoteImageMessage + entry);
        try {
            files.removeItem(documentsFolder.appendingPathComponent(entry));
        } catch (const platform::Error&) {
            // Another job may have removed it first.
        }
    }
}

void WindowManager::cleanSharedManagerOrphanedNoteImages() {
    auto documents = noteImageDocumentsFolder();
    if (!documents) return;
    // Loaded first, so that the answer is about this state.
    const auto manager = WindowManager::shared();
    if (!sharedStateLoadedCleanly()) return;
    const auto names = noteImageNames(*manager);
    // The job owns its folder and its names, so it needs neither this call's locals nor the
    // manager when it runs. Names shared by several windows fold into one in the set.
    DispatchQueue::global(DispatchQoS::background)
        ->async(pendingNoteImageWork(),
                [folder = std::move(*documents),
                 names = std::set<std::string>(names.begin(), names.end())] {
                    cleanOrphanedNoteImages(folder, names);
                });
}

void WindowManager::migrateSharedManagerNoteImagesToUbiquitousStorage() {
    const auto& group = pendingNoteImageWork();
    for (const auto& name : noteImageNames(*WindowManager::shared())) {
        // Held until the answer has been acted on, so a waiter sees the upload it schedules.
        group->enter();
        fetchNoteImageFromICloud(name, false)
            ->then(DispatchQueue::main(), [name, group](const WindowFetchResult& result) {
                // Only a definite not-found leads to an upload; every other kind of result leaves
                // the image as it is.
                if (result.kind() == WindowFetchResult::Kind::imageNotFound) {
                    // Scheduled on the group before leave below, so the count never touches zero
                    // in between: 1 from enter, 2 with this job, 1 after leave, and 0 once the
                    // upload ends.
                    DispatchQueue::global(DispatchQoS::background)->async(group, [name] {
                        uploadNoteImageToUbiquitousStorage(name);
                    });
                }
                group->leave();
            });
    }
}

std::shared_ptr<Promise<std::monostate>> WindowManager::downloadAllNoteImagesInSharedManager() {
    auto promise = Promise<std::monostate>::make(kDownloadAllNoteImagesPurpose);
    // Filled here before any fetch starts, and then touched only on the main queue.
    auto pending = std::make_shared<std::set<std::string>>();
    std::vector<std::string> toFetch;
    const platform::FileManager& files = platform::FileManager::defaultManager();
    for (const auto& name : noteImageNames(*WindowManager::shared())) {
        auto local = localNoteImageURL(name);
        // Skips a name that has no local URL and one whose file is already here.
        if (!local || files.fileExists(local->path())) continue;
        pending->insert(name);
        toFetch.push_back(name);
    }
    // With nothing to fetch no callback would ever run, so the promise has to be fulfilled here.
    if (pending->empty()) {
        promise->fulfill(std::monostate{});
        return promise;
    }
    for (const auto& name : toFetch) {
        fetchNoteImageFromICloud(name, true)
            ->then(DispatchQueue::main(), [pending, promise, name](const WindowFetchResult&) {
                pending->erase(name);
                if (pending->empty()) promise->fulfill(std::monostate{});
            });
    }
    return promise;
}

}  // namespace ostrel
