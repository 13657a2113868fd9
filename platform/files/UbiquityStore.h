#pragma once

#include <memory>
#include <string>
#include <vector>

#include "platform/core/URL.h"
#include "platform/files/NSMetadataItem.h"

namespace platform {

// What metadata queries and download requests see of the ubiquity container. The one in
// use is process-wide; tests put a scripted one in its place.
class UbiquityStore {
  public:
    virtual ~UbiquityStore() = default;

    // The container's files whose name equals the name exactly (never a pattern), each with
    // its name, URL and downloading status. May run on any thread.
    virtual std::vector<NSMetadataItem> itemsNamed(const std::string& fileName) = 0;
    // Asks for the file to be brought to this device; throws an Error when it cannot.
    virtual void startDownloading(const URL& url) = 0;

    // The store in use: the one set last, else the folder store.
    static std::shared_ptr<UbiquityStore> current();
    // Puts a store in use (null: the folder store again) and returns the one before.
    static std::shared_ptr<UbiquityStore> setCurrent(std::shared_ptr<UbiquityStore> store);
};

// The container as a plain folder (FileManager's): a file there is whole on this device, so
// each is current; a download request succeeds for a file that is there.
class FolderUbiquityStore : public UbiquityStore {
  public:
    std::vector<NSMetadataItem> itemsNamed(const std::string& fileName) override;
    void startDownloading(const URL& url) override;
};

}  // namespace platform
