/*
 * Plays a metadata container from scripts kept per file name. A search first moves a requested
 * download along, then builds fresh items from the stored entries; a download request is logged
 * and then fails, arms the scripted status change or does nothing more. One mutex guards items,
 * scripts and logs, so searches and requests may come from different threads than the test.
 */
#include "platform/testing/FakeUbiquityStore.h"

#include <chrono>

#include "platform/core/Error.h"

namespace platform::testing {

namespace {

constexpr auto kPatience = std::chrono::seconds(10);

}  // namespace

void FakeUbiquityStore::addItem(const std::string& name, std::optional<NSMetadataValue> url,
                                std::optional<NSMetadataValue> status) {
    std::lock_guard lock(mutex_);
    items_[name].push_back({std::move(url), std::move(status)});
}

void FakeUbiquityStore::failDownloads(const std::string& name, const std::string& reason) {
    std::lock_guard lock(mutex_);
    // Replaces the whole script of that name, so an earlier completion is forgotten; the items
    // stay.
    downloads_[name] = Download{reason, std::nullopt, 0, false};
}

void FakeUbiquityStore::completeDownloads(const std::string& name, std::string status,
                                          int searches) {
    std::lock_guard lock(mutex_);
    downloads_[name] = Download{std::nullopt, std::move(status), searches, false};
}

std::vector<NSMetadataItem> FakeUbiquityStore::itemsNamed(const std::string& fileName) {
    std::lock_guard lock(mutex_);
    searches_.push_back(fileName);
    // A waiter needs the mutex to go on, so it wakes into a state where this search is finished.
    searched_.notify_all();
    auto download = downloads_.find(fileName);
    // Searches made before the download was requested do not use up the countdown. With searches =
    // 2, the first two searches after the request see the old status and the third sees the new
    // one.
    if (download != downloads_.end() && download->second.requested &&
        download->second.statusAfter) {
        if (download->second.searchesLeft > 0) {
            --download->second.searchesLeft;
        } else {
            for (auto& entry : items_[fileName]) entry.status = *download->second.statusAfter;
        }
    }
    std::vector<NSMetadataItem> result;
    auto found = items_.find(fileName);
    if (found == items_.end()) return result;
    for (const auto& entry : found->second) {
        std::map<std::string, NSMetadataValue> attributes{{NSMetadataItemFSNameKey, fileName}};
        if (entry.url) attributes.emplace(NSMetadataItemURLKey, *entry.url);
        if (entry.status)
            attributes.emplace(NSMetadataUbiquitousItemDownloadingStatusKey, *entry.status);
        result.emplace_back(std::move(attributes));
    }
    return result;
}

void FakeUbiquityStore::startDownloading(const URL& url) {
    std::lock_guard lock(mutex_);
    // Logged before the script is looked up, so failing and unscripted requests are recorded too.
    downloadRequests_.push_back(url);
    auto download = downloads_.find(url.lastPathComponent());
    if (download == downloads_.end()) return;
    if (download->second.failure) {
        throw NSError("NSCocoaErrorDomain", 4, *download->second.failure);
    }
    download->second.requested = true;
}

std::vector<std::string> FakeUbiquityStore::searches() const {
    std::lock_guard lock(mutex_);
    return searches_;
}

std::vector<URL> FakeUbiquityStore::downloadRequests() const {
    std::lock_guard lock(mutex_);
    return downloadRequests_;
}

bool FakeUbiquityStore::waitForSearches(std::size_t count) const {
    std::unique_lock lock(mutex_);
    // Counts searches for all names together, including those made before this call.
    return searched_.wait_for(lock, kPatience, [&] { return searches_.size() >= count; });
}

}  // namespace platform::testing
