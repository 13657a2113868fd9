/*
 * Runs the app's notification requests against a NotificationStore, one centre per database path.
 * The public calls that need the store pass a closure to perform, which queues it; they return at
 * once, and completions run later on that queue. The queue is what keeps the store, which has no
 * lock of its own, to one user at a time. Store failures are logged, and also go to the completion
 * where it takes an error. The authorisation prompt is shared by the process and guarded by its
 * own mutex.
 */
#include "platform/notifications/UNUserNotificationCenter.h"

#include <mutex>
#include <set>

#include "platform/core/SystemLog.h"
#include "platform/defaults/UserDefaults.h"
#include "platform/dispatch/DispatchQueue.h"
#include "platform/notifications/UNError.h"

namespace platform {

namespace {

constexpr const char* kFolderName = "Notifications";
constexpr const char* kFileName = "notifications.sqlite";
constexpr const char* kQueueLabel = "notification-centre";
// Any plain suite name: only the folder the defaults layer would put it in is used.
constexpr const char* kProbeSuiteName = "notifications";

void log(const std::string& message) { SystemLog::write("UNUserNotificationCenter: " + message); }

// The data folder is found the way the defaults layer finds it, so both always agree.
std::filesystem::path centrePath() {
    // The suite's file name is dropped and then its folder, so a suite at
    // /data/defaults/notifications.db would give /data/Notifications/notifications.sqlite. With no
    // suite path the result is empty.
    std::optional<std::filesystem::path> suite = UserDefaults::pathForSuite(kProbeSuiteName);
    if (!suite || suite->empty()) return {};
    return suite->parent_path().parent_path() / kFolderName / kFileName;
}

// Never destroyed: the centre's queue may still ask while the process exits.
std::mutex& promptMutex() {
    static auto& mutex = *new std::mutex;
    return mutex;
}

// Callers must hold promptMutex while they use the reference, since setAuthorizationPrompt can
// swap the function from another thread.
UNUserNotificationCenter::AuthorizationPrompt& installedPrompt() {
    static auto& prompt = *new UNUserNotificationCenter::AuthorizationPrompt;
    return prompt;
}

std::shared_ptr<const NSError> storeError(const std::string& reason) {
    return std::make_shared<NSError>(kUNErrorDomain, kUNErrorCodeStoreUnavailable,
                                     "The notification centre cannot use its database: " + reason);
}

std::optional<UNAuthorizationStatus> statusFromRaw(std::int64_t raw) {
    // The test relies on the statuses running from 0 without gaps and on provisional being the
    // last: 3 is accepted, -1 and 4 are not. A status added after provisional needs a new bound
    // here.
    if (raw < 0 || raw > static_cast<std::int64_t>(UNAuthorizationStatus::provisional)) {
        return std::nullopt;
    }
    return static_cast<UNAuthorizationStatus>(raw);
}

// The stored status; none with *error set when the stored value is unusable.
std::optional<UNAuthorizationStatus> readStatus(NotificationStore& store, std::string* error) {
    std::string reason;
    std::optional<std::int64_t> raw =
        store.integer(NotificationStore::kAuthorizationStatusKey, &reason);
    // The text, not the empty optional, marks a failure, because integer also returns none for a
    // key that was never stored. That second case is the normal first run and becomes
    // notDetermined below.
    if (!reason.empty()) {
        *error = reason;
        return std::nullopt;
    }
    if (!raw) return UNAuthorizationStatus::notDetermined;
    std::optional<UNAuthorizationStatus> status = statusFromRaw(*raw);
    if (!status) {
        *error = "the stored authorisation status " + std::to_string(*raw) + " of " +
                 store.path().string() + " is not one of ours";
    }
    return status;
}

void logAll(const std::vector<std::string>& errors) {
    for (const auto& error : errors) log(error);
}

}  // namespace

// The path is worked out again on every call, and a changed path brings a new centre. Callers that
// still hold the old one keep it alive, with its own store and queue.
std::shared_ptr<UNUserNotificationCenter> UNUserNotificationCenter::current() {
    // Never destroyed, as the prompt.
    static auto& mutex = *new std::mutex;
    static auto& centre = *new std::shared_ptr<UNUserNotificationCenter>;
    std::lock_guard lock(mutex);
    std::filesystem::path path = centrePath();
    if (!centre || centre->path() != path) {
        centre = std::shared_ptr<UNUserNotificationCenter>(new UNUserNotificationCenter(path));
    }
    return centre;
}

UNUserNotificationCenter::AuthorizationPrompt UNUserNotificationCenter::setAuthorizationPrompt(
    AuthorizationPrompt prompt) {
    std::lock_guard lock(promptMutex());
    // After the swap the parameter holds the former prompt, which is returned so that a caller can
    // put it back later.
    std::swap(installedPrompt(), prompt);
    return prompt;
}

UNUserNotificationCenter::UNUserNotificationCenter(std::filesystem::path path)
    : store_(std::make_unique<NotificationStore>(std::move(path))),
      queue_(std::make_shared<DispatchQueue>(kQueueLabel, DispatchQoS::userInitiated)) {
    // The problem is read directly instead of through perform, because shared_from_this does not
    // work until a shared_ptr owns the object.
    if (store_->problem()) log(*store_->problem());
}

// Pending work holds the centre, so nothing is left to run against a destroyed store.
UNUserNotificationCenter::~UNUserNotificationCenter() = default;

const std::filesystem::path& UNUserNotificationCenter::path() const { return store_->path(); }

// This and path read the store on the caller's thread, outside the queue. That holds as long as
// both values are set during construction and not changed afterwards.
std::optional<std::string> UNUserNotificationCenter::problem() const { return store_->problem(); }

// The closure keeps a shared_ptr to the centre, so the store outlives the queued work even if the
// caller drops its last reference. The centre must be owned by a shared_ptr, or shared_from_this
// throws.
void UNUserNotificationCenter::perform(std::function<void(NotificationStore&)> work) {
    queue_->async([self = shared_from_this(), work = std::move(work)] { work(*self->store_); });
}

void UNUserNotificationCenter::getNotificationSettings(
    std::function<void(UNNotificationSettings)> completion) {
    perform([completion = std::move(completion)](NotificationStore& store) {
        std::string error;
        std::optional<UNAuthorizationStatus> status = readStatus(store, &error);
        // An unreadable status is logged and shown as notDetermined, since this completion has no
        // way to carry an error. requestAuthorization treats the same case as a failure.
        if (!status) log(error);
        if (completion) completion({status.value_or(UNAuthorizationStatus::notDetermined)});
    });
}

// Settles the status once: after a decision is stored, later requests get that answer without a
// prompt. The prompt runs on the centre's queue, so work queued behind it waits until it returns.
void UNUserNotificationCenter::requestAuthorization(
    UNAuthorizationOptions options, std::function<void(bool, ErrorPointer)> completion) {
    perform([options, completion = std::move(completion)](NotificationStore& store) {
        auto answer = [&](bool granted, ErrorPointer error) {
            if (completion) completion(granted, std::move(error));
        };
        std::string reason;
        std::optional<UNAuthorizationStatus> status = readStatus(store, &reason);
        // Stops before asking, because a new decision would overwrite a stored value that could
        // not be understood.
        if (!status) {
            log(reason);
            return answer(false, storeError(reason));
        }
        if (*status != UNAuthorizationStatus::notDetermined) {
            return answer(*status == UNAuthorizationStatus::authorized ||
                              *status == UNAuthorizationStatus::provisional,
                          nullptr);
        }
        UNAuthorizationStatus decided;
        // One provisional bit is enough to skip the prompt, whatever else is asked for:
        // provisional with alert is 64 + 4 = 68, and 68 & 64 is not 0.
        if (contains(options, UNAuthorizationOptions::provisional)) {
            decided = UNAuthorizationStatus::provisional;
        } else {
            AuthorizationPrompt prompt;
            {
                // The prompt is copied under the lock and called after it is released. It may take
                // long, and a prompt that itself calls setAuthorizationPrompt would otherwise
                // block on the mutex.
                std::lock_guard lock(promptMutex());
                prompt = installedPrompt();
            }
            if (!prompt) return answer(false, nullptr);
            const std::optional<bool> yes = prompt(options);
            // No answer is not a refusal: nothing is stored, the status stays notDetermined and a
            // later request asks again. The same goes for a missing prompt.
            if (!yes) return answer(false, nullptr);
            decided = *yes ? UNAuthorizationStatus::authorized : UNAuthorizationStatus::denied;
        }
        const bool granted = decided != UNAuthorizationStatus::denied;
        if (!store.setInteger(NotificationStore::kAuthorizationStatusKey,
                              static_cast<std::int64_t>(decided), &reason)) {
            log(reason);
            // The decision still reaches the caller together with the error, so granted can be
            // true here. As it was not stored, the next request may ask again.
            return answer(granted, storeError(reason));
        }
        answer(granted, nullptr);
    });
}

void UNUserNotificationCenter::setNotificationCategories(
    std::vector<UNNotificationCategory> categories) {
    perform([categories = std::move(categories)](NotificationStore& store) {
        std::vector<UNNotificationCategory> unique;
        std::set<std::string> seen;
        for (const auto& category : categories) {
            // insert reports false for an identifier already seen, so the first declaration wins
            // and the order is kept: A, B, A gives A, B. Passing the repeat on would break the
            // UNIQUE column and fail the whole replacement.
            if (seen.insert(category.identifier).second) unique.push_back(category);
        }
        std::string error;
        if (!store.replaceCategories(unique, &error)) log(error);
    });
}

void UNUserNotificationCenter::getNotificationCategories(
    std::function<void(std::vector<UNNotificationCategory>)> completion) {
    perform([completion = std::move(completion)](NotificationStore& store) {
        std::vector<std::string> errors;
        auto categories = store.categories(&errors);
        logAll(errors);
        if (completion) completion(std::move(categories));
    });
}

void UNUserNotificationCenter::add(UNNotificationRequest request,
                                   std::function<void(ErrorPointer)> completion) {
    perform([request = std::move(request),
             completion = std::move(completion)](NotificationStore& store) {
        ErrorPointer error;
        std::string reason;
        // Tested before the store is called, because encoding a request follows its trigger
        // pointer.
        if (!request.trigger) {
            error = std::make_shared<NSError>(kUNErrorDomain, kUNErrorCodeNotificationsNotAllowed,
                                              "A notification request needs a trigger.");
        } else if (!store.addRequest(request, &reason)) {
            log(reason);
            error = storeError(reason);
        }
        // Reached on success as well, with a null error.
        if (completion) completion(std::move(error));
    });
}

void UNUserNotificationCenter::getPendingNotificationRequests(
    std::function<void(std::vector<UNNotificationRequest>)> completion) {
    perform([completion = std::move(completion)](NotificationStore& store) {
        std::vector<std::string> errors;
        auto requests = store.pendingRequests(&errors);
        logAll(errors);
        // The list may be shorter than what is stored: rows that could not be read were logged
        // just above and left out.
        if (completion) completion(std::move(requests));
    });
}

void UNUserNotificationCenter::removeAllPendingNotificationRequests() {
    perform([](NotificationStore& store) {
        std::string error;
        if (!store.removeAllRequests(&error)) log(error);
    });
}

void UNUserNotificationCenter::registerForRemoteNotifications() {
    perform([](NotificationStore& store) {
        std::string error;
        if (!store.setInteger(NotificationStore::kRemoteRegistrationKey, 1, &error)) log(error);
    });
}

void UNUserNotificationCenter::getRegisteredForRemoteNotifications(
    std::function<void(bool)> completion) {
    perform([completion = std::move(completion)](NotificationStore& store) {
        std::string error;
        std::optional<std::int64_t> flag =
            store.integer(NotificationStore::kRemoteRegistrationKey, &error);
        if (!error.empty()) log(error);
        // An unset or unreadable flag counts as not registered; a stored value other than 0 counts
        // as registered, and registerForRemoteNotifications writes 1.
        if (completion) completion(flag.value_or(0) != 0);
    });
}

}  // namespace platform
