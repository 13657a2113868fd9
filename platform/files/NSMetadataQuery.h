#pragma once

#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "platform/dispatch/DispatchQueue.h"
#include "platform/files/NSMetadataItem.h"

namespace platform {

// The scope of the ubiquity container's files.
inline constexpr const char* NSMetadataQueryUbiquitousDataScope =
    "NSMetadataQueryUbiquitousDataScope";
// Posted by a query (the notification's object) once its first results are gathered.
inline constexpr const char* NSMetadataQueryDidFinishGatheringNotification =
    "NSMetadataQueryDidFinishGatheringNotification";

// What a query looks for: an attribute equal to a text, compared exactly (no wildcards, no
// case folding). The file-name attribute is the only one a query can search.
struct NSPredicate {
    std::string attribute;
    std::string value;

    static NSPredicate equalTo(std::string attribute, std::string value) {
        return {std::move(attribute), std::move(value)};
    }
};

// A search of the ubiquity container (UbiquityStore::current()). start() gathers on a
// background queue, then on the query's operation queue (the main queue unless set) stores
// the results and posts NSMetadataQueryDidFinishGatheringNotification to the default
// centre. A stopped query posts nothing more. Owned through a shared_ptr (start() keeps the
// query alive until it has gathered). Safe from any thread.
class NSMetadataQuery : public std::enable_shared_from_this<NSMetadataQuery> {
  public:
    NSMetadataQuery() = default;
    NSMetadataQuery(const NSMetadataQuery&) = delete;
    NSMetadataQuery& operator=(const NSMetadataQuery&) = delete;

    void setPredicate(NSPredicate predicate);
    void setSearchScopes(std::vector<std::string> scopes);
    void setOperationQueue(std::shared_ptr<DispatchQueue> queue);

    // False when the query has already been started or has no predicate. Without the
    // ubiquitous data scope, or for another attribute, it gathers nothing.
    bool start();
    void stop();
    bool isStarted() const;
    bool isGathering() const;
    bool isStopped() const;

    // Empty until gathering has finished.
    std::vector<NSMetadataItem> results() const;
    std::size_t resultCount() const;

  private:
    void finishGathering(std::vector<NSMetadataItem> items);

    mutable std::mutex mutex_;
    std::optional<NSPredicate> predicate_;
    std::vector<std::string> scopes_;
    std::shared_ptr<DispatchQueue> queue_;
    bool started_ = false;
    bool gathering_ = false;
    bool stopped_ = false;
    std::vector<NSMetadataItem> results_;
};

}  // namespace platform
