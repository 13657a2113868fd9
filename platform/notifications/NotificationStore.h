#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "platform/notifications/UNNotificationCategory.h"
#include "platform/notifications/UNNotificationRequest.h"

struct sqlite3;

namespace platform {

// The notification centre's SQLite database: a few integer values (the authorisation
// status, the remote-registration flag), the declared categories and the pending requests.
// The file is outside input: a file that is not one of ours, or fails its integrity check,
// makes the store unusable (nothing is read from it or written to it, the file is left as it
// is); a row that does not decode is reported and left out, never rewritten. Every write is
// one transaction. Not thread-safe: the centre uses it from its serial queue only.
class NotificationStore {
  public:
    static constexpr const char* kAuthorizationStatusKey = "authorizationStatus";
    static constexpr const char* kRemoteRegistrationKey = "registeredForRemoteNotifications";

    explicit NotificationStore(std::filesystem::path path);
    ~NotificationStore();
    NotificationStore(const NotificationStore&) = delete;
    NotificationStore& operator=(const NotificationStore&) = delete;

    const std::filesystem::path& path() const { return path_; }
    // Why the database cannot be used; none when it can.
    const std::optional<std::string>& problem() const { return problem_; }

    // A stored value; none when unset. A failure (an unusable store, a row of another type)
    // gives none and sets *error.
    std::optional<std::int64_t> integer(const std::string& key, std::string* error) const;
    // False with *error set when the value could not be stored; the old value then stays.
    bool setInteger(const std::string& key, std::int64_t value, std::string* error);

    // In declaration order. Rows that do not decode are left out and named in *errors.
    std::vector<UNNotificationCategory> categories(std::vector<std::string>* errors) const;
    bool replaceCategories(const std::vector<UNNotificationCategory>& categories,
                           std::string* error);

    // In the order added; a request added again under its identifier keeps its place.
    std::vector<UNNotificationRequest> pendingRequests(std::vector<std::string>* errors) const;
    bool addRequest(const UNNotificationRequest& request, std::string* error);
    bool removeAllRequests(std::string* error);

    // The text of one stored row and back. Decoding throws std::exception for anything that
    // is not a row of ours; whatever decodes encodes to a row that decodes the same.
    static std::string encodeCategoryRow(const UNNotificationCategory& category);
    static UNNotificationCategory decodeCategoryRow(const std::string& text);
    static std::string encodeRequestRow(const UNNotificationRequest& request);
    static UNNotificationRequest decodeRequestRow(const std::string& text);

  private:
    void open();

    std::filesystem::path path_;
    sqlite3* db_ = nullptr;
    std::optional<std::string> problem_;
};

}  // namespace platform
