/*
 * Names, stores, uploads and deletes the JPEG that belongs to a window's note. The window holds
 * only a name, from which both the local and the container location are worked out each time. A
 * new image is written locally, then named in the window, then uploaded by a background job
 * counted in the pending-work group. The upload hands over a staging copy, so the local file stays
 * where it is.
 */
#include "OstrelKit/manager/WindowNoteImage.h"

#include <exception>

#include "OstrelKit/foundation/BuildConstants.h"
#include "OstrelKit/foundation/LoggingManager.h"
#include "OstrelKit/foundation/ValueDescription.h"
#include "OstrelKit/manager/StubbedNoteImages.h"
#include "platform/core/Error.h"
#include "platform/core/UUID.h"
#include "platform/dispatch/DispatchQueue.h"
#include "platform/files/FileManager.h"
#include "platform/i18n/DateFormatter.h"

namespace ostrel {

namespace {

using platform::FileManager;
using platform::URL;

// The bundle cannot be written on a device; here it could, so the demo images are spared.
bool isStockImage(const std::optional<std::string>& noteImageName) {
    return noteImageName && StubbedNoteImages::isStubbedNoteImageName(*noteImageName);
}

// Only platform errors are swallowed; an exception of another type still reaches the caller.
void removeIgnoringFailure(const URL& url) {
    try {
        FileManager::defaultManager().removeItem(url);
    } catch (const platform::Error&) {
        // Normally there was nothing to remove.
    }
}

}  // namespace

const std::shared_ptr<platform::DispatchGroup>& pendingNoteImageWork() {
    // Never destroyed: the note-image work it counts may still run while the process exits.
    static const auto& group =
        *new std::shared_ptr<platform::DispatchGroup>(std::make_shared<platform::DispatchGroup>());
    return group;
}

std::string makeNoteImageName(platform::Date startDate) {
    platform::DateFormatter formatter;
    formatter.setDateFormat(kNoteImageDateFormat);
    // The UUID keeps two images of one start date apart, so a replacement photo never shares a
    // file with the one before it.
    return formatter.string(startDate) + "-" + platform::UUID().uuidString() +
           std::string(kNoteImageExtension);
}

std::optional<URL> noteImageDocumentsFolder() {
    auto folders =
        FileManager::defaultManager().urls(platform::SearchPathDirectory::documentDirectory,
                                           platform::SearchPathDomainMask::userDomainMask);
    if (folders.empty()) return std::nullopt;
    return folders.back();
}

std::optional<URL> localNoteImageURL(const std::optional<std::string>& noteImageName) {
    if (!noteImageName) return std::nullopt;
    // The demo names are matched before the documents folder is considered, so they resolve to
    // their stock images even when no such folder exists.
    if (*noteImageName == StubbedNoteImages::primaryStubbedNoteImageName) {
        return StubbedNoteImages::primaryStubbedNoteImageUrl();
    }
    if (*noteImageName == StubbedNoteImages::secondaryStubbedNoteImageName) {
        return StubbedNoteImages::secondaryStubbedNoteImageUrl();
    }
    if (!FileManager::isBareFileName(*noteImageName)) return std::nullopt;
    auto documents = noteImageDocumentsFolder();
    if (!documents) return std::nullopt;
    return documents->appendingPathComponent(*noteImageName);
}

std::optional<URL> ubiquitousNoteImageURL(const std::optional<std::string>& noteImageName) {
    if (!noteImageName || !FileManager::isBareFileName(*noteImageName)) return std::nullopt;
    auto container = FileManager::defaultManager().urlForUbiquityContainerIdentifier(
        std::string(kUbiquityContainerIdentifier));
    if (!container) return std::nullopt;
    return container->appendingPathComponent(*noteImageName);
}

URL noteImageStagingURL(const URL& localURL) {
    std::string name = localURL.lastPathComponent();
    if (!name.ends_with(kNoteImageExtension)) return localURL;
    // For "a.jpg" the length is 5 and the suffix 4, so the replacement starts at 1 and gives
    // "a-temp-staging.jpg". The suffix check above keeps the subtraction from going below zero.
    name.replace(name.size() - kNoteImageExtension.size(), kNoteImageExtension.size(),
                 kNoteImageStagingSuffix);
    return localURL.deletingLastPathComponent().appendingPathComponent(name);
}

void updateNoteImage(Window& window, const platform::UIImage& to) {
    std::string name = makeNoteImageName(window.startDate());
    auto local = localNoteImageURL(name);
    if (!local) return;
    auto data = to.jpegData(kNoteImageCompressionQuality);
    if (!data) return;
    try {
        platform::writeAtomically(*data, *local);
    } catch (const platform::Error&) {
        return;
    }
    // The file exists by now, so the window never names an image that was not written. This must
    // also come before the next statement, which moves the name into the job.
    window.setNoteImageName(name);
    platform::DispatchQueue::global(platform::DispatchQoS::background)
        ->async(pendingNoteImageWork(), [name = std::optional<std::string>(std::move(name))] {
            uploadNoteImageToUbiquitousStorage(name);
        });
}

void deleteNoteImage(Window& window) {
    if (!isStockImage(window.noteImageName())) {
        if (auto local = localNoteImageURL(window)) removeIgnoringFailure(*local);
    }
    if (auto ubiquitous = ubiquitousNoteImageURL(window)) removeIgnoringFailure(*ubiquitous);
    // Cleared last, because both lookups above read the name from the window; without it they
    // would find no location and the files would stay.
    window.setNoteImageName(std::nullopt);
}

void uploadNoteImageToUbiquitousStorage(const std::optional<std::string>& noteImageName) {
    auto local = localNoteImageURL(noteImageName);
    if (!local) return;
    auto ubiquitous = ubiquitousNoteImageURL(noteImageName);
    if (!ubiquitous) return;
    const URL staging = noteImageStagingURL(*local);
    const FileManager& files = FileManager::defaultManager();
    try {
        // Thrown inside the try block so that a demo image takes the same logged path as a failed
        // copy, without any write being attempted.
        if (isStockImage(noteImageName)) {
            throw platform::FileError(platform::FileError::kWriteUnknown, staging.path(),
                                      "the app's bundle is read-only");
        }
        // A copy is staged because setUbiquitous moves its source into the container, which would
        // take the local file away. Copying comes before the removal below, so a failed copy
        // leaves the container's image untouched.
        files.copyItem(*local, staging);
        // Frees the destination for the move that follows.
        removeIgnoringFailure(*ubiquitous);
        files.setUbiquitous(true, staging, *ubiquitous);
    } catch (const platform::Error&) {
        LoggingManager::shared()->log(kUploadFailedMessage +
                                      describeError(std::current_exception()));
    }
}

}  // namespace ostrel
