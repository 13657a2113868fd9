/*
 * Keeps one process-wide store in a slot guarded by a mutex, and answers lookups and download
 * requests from the container as a plain folder. A folder store is made when the slot is read
 * while empty. Stores are handed out as shared pointers, so one that is replaced lives on while a
 * caller still holds it.
 */
#include "platform/files/UbiquityStore.h"

#include <mutex>

#include "platform/files/FileManager.h"

namespace platform {

namespace {

// Never destroyed: work on queues may still ask for the store while the process exits.
std::mutex& storeMutex() {
    static auto& mutex = *new std::mutex;
    return mutex;
}

std::shared_ptr<UbiquityStore>& installedStore() {
    static auto& store = *new std::shared_ptr<UbiquityStore>;
    return store;
}

}  // namespace

std::shared_ptr<UbiquityStore> UbiquityStore::current() {
    std::lock_guard lock(storeMutex());
    if (!installedStore()) installedStore() = std::make_shared<FolderUbiquityStore>();
    return installedStore();
}

// The result is null when the slot was empty, that is, when no store was set and current() has not
// filled it yet.
std::shared_ptr<UbiquityStore> UbiquityStore::setCurrent(std::shared_ptr<UbiquityStore> store) {
    std::lock_guard lock(storeMutex());
    auto previous = std::move(installedStore());
    installedStore() = std::move(store);
    return previous;
}

std::vector<NSMetadataItem> FolderUbiquityStore::itemsNamed(const std::string& fileName) {
    const FileManager& files = FileManager::defaultManager();
    if (!FileManager::isBareFileName(fileName)) return {};
    const auto container = files.urlForUbiquityContainerIdentifier(std::nullopt);
    if (!container) return {};
    const URL url = container->appendingPathComponent(fileName);
    // With the error code a missing entry does not throw: its status is simply not that of a
    // regular file, and the answer is empty.
    std::error_code error;
    // Only a regular file counts: a link would bring in what lies outside the container.
    if (!std::filesystem::is_regular_file(std::filesystem::symlink_status(url.path(), error)))
        return {};
    return {NSMetadataItem({{NSMetadataItemFSNameKey, fileName},
                            {NSMetadataItemURLKey, url},
                            {NSMetadataUbiquitousItemDownloadingStatusKey,
                             std::string(NSMetadataUbiquitousItemDownloadingStatusCurrent)}})};
}

void FolderUbiquityStore::startDownloading(const URL& url) {
    if (!FileManager::defaultManager().fileExists(url.path())) {
        throw FileError(FileError::kNoSuchFile, url.path(), "no such file in the container");
    }
}

}  // namespace platform
