#pragma once

#include <condition_variable>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "platform/files/UbiquityStore.h"

namespace platform::testing {

// A scripted container for metadata queries and download requests: each name holds items
// with whatever URL and status the test gives (or none), and a download request either
// fails with a reason or succeeds, optionally changing the status the next searches see.
class FakeUbiquityStore : public UbiquityStore {
  public:
    // An item of that name; no URL or no status leaves the attribute out.
    void addItem(const std::string& name, std::optional<NSMetadataValue> url,
                 std::optional<NSMetadataValue> status);
    // Download requests for a URL with this file name throw an NSError with the reason.
    void failDownloads(const std::string& name, const std::string& reason);
    // Download requests succeed; the items of that name report `status` once `searches`
    // more searches have seen the old one (0: from the next search).
    void completeDownloads(const std::string& name, std::string status, int searches = 0);

    std::vector<NSMetadataItem> itemsNamed(const std::string& fileName) override;
    void startDownloading(const URL& url) override;

    std::vector<std::string> searches() const;
    std::vector<URL> downloadRequests() const;
    // Blocks until that many searches have run in all, or the patience runs out (false).
    bool waitForSearches(std::size_t count) const;

  private:
    struct Entry {
        std::optional<NSMetadataValue> url;
        std::optional<NSMetadataValue> status;
    };
    struct Download {
        std::optional<std::string> failure;
        std::optional<std::string> statusAfter;
        int searchesLeft = 0;
        bool requested = false;
    };

    mutable std::mutex mutex_;
    mutable std::condition_variable searched_;
    std::map<std::string, std::vector<Entry>> items_;
    std::map<std::string, Download> downloads_;
    std::vector<std::string> searches_;
    std::vector<URL> downloadRequests_;
};

// Puts a store in use for the scope and the previous one back afterwards.
class ScopedUbiquityStore {
  public:
    explicit ScopedUbiquityStore(std::shared_ptr<UbiquityStore> store)
        : previous_(UbiquityStore::setCurrent(std::move(store))) {}
    ~ScopedUbiquityStore() { UbiquityStore::setCurrent(previous_); }
    ScopedUbiquityStore(const ScopedUbiquityStore&) = delete;
    ScopedUbiquityStore& operator=(const ScopedUbiquityStore&) = delete;

  private:
    std::shared_ptr<UbiquityStore> previous_;
};

}  // namespace platform::testing
