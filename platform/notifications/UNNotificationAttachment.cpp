/*
 * Makes an attachment only after checking that its path is a regular file that opens for reading.
 */
#include "platform/notifications/UNNotificationAttachment.h"

#include <fstream>

#include "platform/core/Error.h"
#include "platform/notifications/UNError.h"

namespace platform {

std::shared_ptr<const UNNotificationAttachment> UNNotificationAttachment::attachment(
    const std::string& identifier, const std::filesystem::path& url,
    const std::map<std::string, std::string>& options) {
    std::error_code error;
    // The error_code overload returns false for a missing path instead of throwing
    // filesystem_error, so that case ends in the NSError below.
    if (!std::filesystem::is_regular_file(url, error) || !std::ifstream(url).good()) {
        throw NSError(kUNErrorDomain, kUNErrorCodeAttachmentInvalidURL,
                      "The attachment file " + url.string() + " cannot be read.");
    }
    // make_shared could not call the private constructor.
    return std::shared_ptr<const UNNotificationAttachment>(
        new UNNotificationAttachment(identifier, url, options));
}

}  // namespace platform
