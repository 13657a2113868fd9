#pragma once

#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "OstrelKit/foundation/Promise.h"
#include "OstrelKit/schedules/Window.h"
#include "platform/core/Date.h"
#include "platform/core/URL.h"
#include "platform/dispatch/DispatchGroup.h"
#include "platform/uikit/UIImage.h"

namespace ostrel {

// A window's note photo: a JPEG named by the window's noteImageName, kept in the documents
// folder (the local copy, written and read first) and at the root of the ubiquity container
// (uploaded in the background for the user's other devices). Nothing here saves the window
// manager or calls its handlers; storing a changed name is the caller's business.
//
// Work handed to other threads carries the name, never the window or the manager, which
// have no lock: a background job sees the name as it was when the job was started.

inline constexpr const char* kNoteImageDateFormat = "yyyyMMMdd";
inline constexpr std::string_view kNoteImageExtension = ".jpg";
inline constexpr std::string_view kNoteImageStagingSuffix = "-temp-staging.jpg";
inline constexpr double kNoteImageCompressionQuality = 0.8;
inline constexpr const char* kUploadFailedMessage = "Unable to upload image to iCloud. Error: ";
inline constexpr const char* kDownloadFailedMessage =
    "Encountered an error downloading a ubiquitous file: ";
inline constexpr const char* kUnhandledDownloadingStatusMessage =
    "Unhandled NSMetadataUbiquitousItemDownloadingStatus: ";
inline constexpr const char* kRetrieveNoteImagePurpose = "Retrieve Note Image";
inline constexpr const char* kFetchNoteImagePurpose = "Fetch Note Image from iCloud";

// The uploads and clean-ups scheduled and the jobs' fetches still running. A program that
// must not exit before them serves the main queue until the group is empty.
const std::shared_ptr<platform::DispatchGroup>& pendingNoteImageWork();

// ---- Files

// A new name for an image of a window starting at the date: the date as "yyyyMMMdd" in the
// current locale, calendar and zone, "-", a fresh UUID, ".jpg". Never the same twice.
std::string makeNoteImageName(platform::Date startDate);

// The last documents folder the file manager lists; none when it lists none.
std::optional<platform::URL> noteImageDocumentsFolder();

// Where this device keeps the image: none without a name; a demo name's stock image; else
// the file of that name in the documents folder. None for a name that is not a bare file
// name (stored data could otherwise point anywhere) or without a documents folder.
std::optional<platform::URL> localNoteImageURL(const std::optional<std::string>& noteImageName);
inline std::optional<platform::URL> localNoteImageURL(const Window& window) {
    return localNoteImageURL(window.noteImageName());
}

// The file of that name at the root of the ubiquity container; none without a name, for a
// name that is not a bare file name, or without a container (the cloud is unavailable).
std::optional<platform::URL> ubiquitousNoteImageURL(
    const std::optional<std::string>& noteImageName);
inline std::optional<platform::URL> ubiquitousNoteImageURL(const Window& window) {
    return ubiquitousNoteImageURL(window.noteImageName());
}

// The sibling an upload copies the local file to first: the file name with its ".jpg"
// suffix replaced by "-temp-staging.jpg". The folders are left as they are; a name without
// the suffix gives the local URL itself (so the copy fails and the upload is logged).
platform::URL noteImageStagingURL(const platform::URL& localURL);

// Stores the image under a new name and starts its upload in the background. The JPEG is
// written to a temporary file and renamed into place first; only then does the window take
// the new name. Without a documents folder, JPEG data or a successful write, the window and
// its old image stay as they were. Caller's (the window's) thread; never throws.
void updateNoteImage(Window& window, const platform::UIImage& to);

// Removes the local and the container file (failures ignored) and clears the name. The
// demo stock images belong to the read-only bundle and are left alone. Caller's thread.
void deleteNoteImage(Window& window);

// Copies the local file into the container through a staging file, replacing the
// container's copy; logs a failed copy or move and does nothing without a local file
// location or a container. Blocks on file work: run it on a background queue. Never throws.
void uploadNoteImageToUbiquitousStorage(const std::optional<std::string>& noteImageName);
inline void uploadNoteImageToUbiquitousStorage(const Window& window) {
    uploadNoteImageToUbiquitousStorage(window.noteImageName());
}

// ---- Retrieval

// The answer of one fetch from the ubiquity container.
class WindowFetchResult {
  public:
    enum class Kind { imageDownloaded, imageNotFound, imageExistsButNotDownloaded };

    static WindowFetchResult imageDownloaded(std::shared_ptr<platform::UIImage> image) {
        return WindowFetchResult(Kind::imageDownloaded, std::move(image));
    }
    static WindowFetchResult imageNotFound() { return WindowFetchResult(Kind::imageNotFound); }
    static WindowFetchResult imageExistsButNotDownloaded() {
        return WindowFetchResult(Kind::imageExistsButNotDownloaded);
    }

    Kind kind() const { return kind_; }
    // The decoded image for imageDownloaded; null otherwise.
    const std::shared_ptr<platform::UIImage>& image() const { return image_; }
    // The case's name.
    std::string description() const;

  private:
    explicit WindowFetchResult(Kind kind, std::shared_ptr<platform::UIImage> image = nullptr)
        : kind_(kind), image_(std::move(image)) {}

    Kind kind_;
    std::shared_ptr<platform::UIImage> image_;
};

// How long a fetch keeps asking after a download it started. Each query after the first
// comes queryInterval seconds after the download was asked for; once maximumQueries
// queries have all found the file not yet downloaded, the fetch answers
// imageExistsButNotDownloaded.
struct NoteImageDownloadPolicy {
    static constexpr int kDefaultMaximumQueries = 120;
    static constexpr double kDefaultQueryInterval = 0.5;

    int maximumQueries = kDefaultMaximumQueries;
    double queryInterval = kDefaultQueryInterval;
};
// The policy of fetches started from now on (tests shorten it); any thread.
NoteImageDownloadPolicy noteImageDownloadPolicy();
void setNoteImageDownloadPolicy(NoteImageDownloadPolicy policy);

// Looks the name up in the ubiquity container (an exact match of the file name) and
// answers once the query has gathered. With downloadIfNeeded a file the container holds but
// this device lacks is downloaded and queried again until it is readable (its bytes then
// replace the local copy), the download cannot be started, or the policy's queries are
// spent. Never rejected; answered on the main queue; any thread.
std::shared_ptr<Promise<WindowFetchResult>> fetchNoteImageFromICloud(
    const std::optional<std::string>& noteImageName, bool downloadIfNeeded);
inline std::shared_ptr<Promise<WindowFetchResult>> fetchNoteImageFromICloud(const Window& window,
                                                                            bool downloadIfNeeded) {
    return fetchNoteImageFromICloud(window.noteImageName(), downloadIfNeeded);
}

// The window's image: the local file when it reads and decodes, else the container's
// (downloaded when needed); null when there is none to be had. Every call starts a new
// retrieval. Never rejected; answered on the main queue. Caller's (the window's) thread.
std::shared_ptr<Promise<std::shared_ptr<platform::UIImage>>> noteImage(const Window& window);

// How many fetches are waiting for their query (each holds its observer). Zero once every
// fetch has finished.
std::size_t metadataQueryObserverCount();

}  // namespace ostrel
