#pragma once

#include <filesystem>
#include <map>
#include <memory>
#include <string>

namespace platform {

// A file shown with a notification. Made only for a readable regular file.
class UNNotificationAttachment {
  public:
    // The attachment of the file; throws NSError (domain UNErrorDomain) when the path is not
    // a readable regular file. The options are kept as given.
    static std::shared_ptr<const UNNotificationAttachment> attachment(
        const std::string& identifier, const std::filesystem::path& url,
        const std::map<std::string, std::string>& options);

    const std::string& identifier() const { return identifier_; }
    const std::filesystem::path& url() const { return url_; }
    const std::map<std::string, std::string>& options() const { return options_; }

  private:
    UNNotificationAttachment(std::string identifier, std::filesystem::path url,
                             std::map<std::string, std::string> options)
        : identifier_(std::move(identifier)), url_(std::move(url)), options_(std::move(options)) {}

    std::string identifier_;
    std::filesystem::path url_;
    std::map<std::string, std::string> options_;
};

}  // namespace platform
