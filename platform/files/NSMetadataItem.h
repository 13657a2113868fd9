#pragma once

#include <map>
#include <optional>
#include <string>
#include <variant>

#include "platform/core/URL.h"

namespace platform {

// Attribute names of metadata items.
inline constexpr const char* NSMetadataItemFSNameKey = "NSMetadataItemFSNameKey";
inline constexpr const char* NSMetadataItemURLKey = "NSMetadataItemURLKey";
inline constexpr const char* NSMetadataUbiquitousItemDownloadingStatusKey =
    "NSMetadataUbiquitousItemDownloadingStatusKey";

// The downloading statuses a container file reports.
inline constexpr const char* NSMetadataUbiquitousItemDownloadingStatusNotDownloaded =
    "NSMetadataUbiquitousItemDownloadingStatusNotDownloaded";
inline constexpr const char* NSMetadataUbiquitousItemDownloadingStatusDownloaded =
    "NSMetadataUbiquitousItemDownloadingStatusDownloaded";
inline constexpr const char* NSMetadataUbiquitousItemDownloadingStatusCurrent =
    "NSMetadataUbiquitousItemDownloadingStatusCurrent";

using NSMetadataValue = std::variant<std::string, URL>;

// One file a metadata query found: its attributes by name.
class NSMetadataItem {
  public:
    NSMetadataItem() = default;
    explicit NSMetadataItem(std::map<std::string, NSMetadataValue> attributes)
        : attributes_(std::move(attributes)) {}

    // None when the item has no such attribute.
    std::optional<NSMetadataValue> valueForAttribute(const std::string& key) const {
        auto found = attributes_.find(key);
        if (found == attributes_.end()) return std::nullopt;
        return found->second;
    }
    const std::map<std::string, NSMetadataValue>& attributes() const { return attributes_; }

  private:
    std::map<std::string, NSMetadataValue> attributes_;
};

}  // namespace platform
