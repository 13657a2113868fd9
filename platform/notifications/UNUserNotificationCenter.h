#pragma once

#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/core/Error.h"
#include "platform/notifications/NotificationStore.h"
#include "platform/notifications/UNNotificationCategory.h"
#include "platform/notifications/UNNotificationRequest.h"
#include "platform/notifications/UNNotificationSettings.h"

namespace platform {

class DispatchQueue;

// The notification centre of the data folder: what the user allowed, the declared
// categories, the pending requests and whether the app registered for remote notifications,
// kept in Notifications/notifications.sqlite in the data folder. Nothing is ever shown: there is no
// notification server on this platform, and there is no push service either, so remote
// registration is only recorded.
//
// Every completion runs on the centre's own serial queue (never the main queue), in the
// order the calls were made; the methods return at once and may be called from any thread.
// A database that cannot be used is reported through problem() and the system log, answers
// as empty, refuses writes with an error, and is left untouched.
class UNUserNotificationCenter : public std::enable_shared_from_this<UNUserNotificationCenter> {
  public:
    // Asks the user whether the app may notify (a terminal prompt, a test's script). Runs on
    // the centre's queue; true for yes, none when no answer came (nothing is stored then, as
    // without a prompt).
    using AuthorizationPrompt = std::function<std::optional<bool>(UNAuthorizationOptions options)>;
    using ErrorPointer = std::shared_ptr<const NSError>;

    // The centre of the current data folder: the same object while the data folder stays put.
    static std::shared_ptr<UNUserNotificationCenter> current();
    // Installs the process's consent prompt (none: every first request is answered "not
    // granted" and the status stays undetermined). Returns the previous prompt.
    static AuthorizationPrompt setAuthorizationPrompt(AuthorizationPrompt prompt);

    ~UNUserNotificationCenter();
    UNUserNotificationCenter(const UNUserNotificationCenter&) = delete;
    UNUserNotificationCenter& operator=(const UNUserNotificationCenter&) = delete;

    const std::filesystem::path& path() const;
    // Why the database cannot be used; none when it can.
    std::optional<std::string> problem() const;

    // The stored authorisation status; not determined when none is stored or it is unreadable.
    void getNotificationSettings(std::function<void(UNNotificationSettings)> completion);
    // Once the status is known the answer is given from it (authorised or provisional:
    // granted) without asking. Otherwise the provisional option grants provisionally, and
    // any other request asks the prompt and stores its answer as authorised or denied; with
    // no prompt nothing is stored and the answer is false. An unusable or unreadable database
    // gives false with an error.
    void requestAuthorization(UNAuthorizationOptions options,
                              std::function<void(bool granted, ErrorPointer error)> completion);

    // Replaces the declared categories (the first of two with one identifier is kept).
    void setNotificationCategories(std::vector<UNNotificationCategory> categories);
    void getNotificationCategories(
        std::function<void(std::vector<UNNotificationCategory>)> completion);

    // Stores the request (replacing one with its identifier); an error when it has no trigger
    // or cannot be stored.
    void add(UNNotificationRequest request, std::function<void(ErrorPointer)> completion = {});
    void getPendingNotificationRequests(
        std::function<void(std::vector<UNNotificationRequest>)> completion);
    void removeAllPendingNotificationRequests();

    // Records that the app asked for a remote-notification token; nothing else happens.
    void registerForRemoteNotifications();
    void getRegisteredForRemoteNotifications(std::function<void(bool)> completion);

  private:
    explicit UNUserNotificationCenter(std::filesystem::path path);
    void perform(std::function<void(NotificationStore&)> work);

    std::unique_ptr<NotificationStore> store_;
    std::shared_ptr<DispatchQueue> queue_;
};

}  // namespace platform
