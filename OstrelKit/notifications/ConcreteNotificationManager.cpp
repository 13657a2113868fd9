/*
 * Asks the user for notification permission, by way of an optional consent screen, and reports the
 * outcome through a completion and blocks set on the manager. A status already decided is reported
 * at once; otherwise the consent screen, if there is one, comes before the system's request. The
 * callbacks hold the manager weakly, so a pending request does not keep it alive. The blocks are
 * guarded by one mutex and copied out before they are called.
 */
#include "OstrelKit/notifications/ConcreteNotificationManager.h"

#include <atomic>

#include "OstrelKit/foundation/BuildConstants.h"
#include "platform/dispatch/DispatchQueue.h"
#include "platform/i18n/StringCase.h"
#include "platform/notifications/UNUserNotificationCenter.h"

namespace ostrel {

namespace {

using platform::DispatchQueue;
using platform::UNAuthorizationOptions;
using platform::UNAuthorizationStatus;
using platform::UNUserNotificationCenter;
using Completion = NotificationManagerProtocol::Completion;
using WeakManager = std::weak_ptr<ConcreteNotificationManager>;

constexpr const char* kGenericNotificationSuffix = ".genericNotification";
constexpr auto kRequestedOptions = UNAuthorizationOptions::alert | UNAuthorizationOptions::sound;

void callCompletion(const Completion& completion) {
    if (completion) completion();
}

void tellAccessGranted(const WeakManager& weak, bool granted) {
    // The locked pointer keeps the manager alive while the block runs. The block is a copy and no
    // mutex is held, so it may call the manager's setters without deadlock.
    if (auto manager = weak.lock()) {
        if (auto block = manager->accessGrantedBlock()) block(granted);
    }
}

// The dismiss block gets the completion when the manager still has one; otherwise the
// completion is called here, so a caller waiting on it never hangs.
void finish(const WeakManager& weak, const Completion& completion) {
    NotificationManagerProtocol::ConsentDismissBlock dismiss;
    if (auto manager = weak.lock()) dismiss = manager->consentDismissBlock();
    if (dismiss) {
        dismiss([completion] { callCompletion(completion); });
    } else {
        callCompletion(completion);
    }
}

void requestAuthorization(const WeakManager& weak,
                          const std::shared_ptr<UNUserNotificationCenter>& center,
                          const Completion& completion) {
    center->requestAuthorization(
        kRequestedOptions,
        [weak, center, completion](bool granted, const UNUserNotificationCenter::ErrorPointer&) {
            // Done whatever the user answered; the granted flag only reaches the access block
            // below.
            center->registerForRemoteNotifications();
            // Capturing by reference works because sync returns only after the block has run. This
            // callback must not itself run on the main queue, where sync would wait for itself.
            DispatchQueue::main()->sync([&] {
                finish(weak, completion);
                tellAccessGranted(weak, granted);
            });
        });
}

void presentConsent(const WeakManager& weak,
                    const std::shared_ptr<UNUserNotificationCenter>& center,
                    const Completion& completion) {
    NotificationManagerProtocol::ConsentPresentationBlock present;
    // Read again here, since the block may have been cleared or the manager released after
    // registerForNotifications checked it; the system's request then follows without a consent
    // screen.
    if (auto manager = weak.lock()) present = manager->consentPresentationBlock();
    if (!present) return requestAuthorization(weak, center, completion);
    // A second answer from the consent screen is ignored, so the completion runs once.
    auto answered = std::make_shared<std::atomic<bool>>(false);
    present([weak, center, completion, answered](bool yes) {
        // exchange returns the former value: the first answer sees false and goes on, a later one
        // sees true and stops, even when the two come from different threads.
        if (answered->exchange(true)) return;
        if (yes) {
            requestAuthorization(weak, center, completion);
        } else {
            // A refusal ends here without the system being asked and without a call to the access
            // block. The system's status stays undetermined, so a later registration can show the
            // consent screen again.
            finish(weak, completion);
        }
    });
}

}  // namespace

ConcreteNotificationManager::ConcreteNotificationManager()
    : genericNotificationIdentifierPrefix(platform::lowercased(std::string(kBundleIdentifier)) +
                                          kGenericNotificationSuffix) {}

NotificationManagerProtocol::ConsentPresentationBlock
ConcreteNotificationManager::consentPresentationBlock() const {
    // Returns a copy made under the lock, so callers run the block after the mutex is released,
    // and replacing it meanwhile does not disturb them.
    std::lock_guard lock(mutex_);
    return consentPresentationBlock_;
}

void ConcreteNotificationManager::setConsentPresentationBlock(ConsentPresentationBlock block) {
    std::lock_guard lock(mutex_);
    consentPresentationBlock_ = std::move(block);
}

NotificationManagerProtocol::ConsentDismissBlock ConcreteNotificationManager::consentDismissBlock()
    const {
    std::lock_guard lock(mutex_);
    return consentDismissBlock_;
}

void ConcreteNotificationManager::setConsentDismissBlock(ConsentDismissBlock block) {
    std::lock_guard lock(mutex_);
    consentDismissBlock_ = std::move(block);
}

NotificationManagerProtocol::AccessGrantedBlock ConcreteNotificationManager::accessGrantedBlock()
    const {
    std::lock_guard lock(mutex_);
    return accessGrantedBlock_;
}

void ConcreteNotificationManager::setAccessGrantedBlock(AccessGrantedBlock block) {
    std::lock_guard lock(mutex_);
    accessGrantedBlock_ = std::move(block);
}

void ConcreteNotificationManager::scheduleNotification(
    const NotificationCategory::Pointer&,
    const std::shared_ptr<const platform::UNNotificationTrigger>&, const std::string&,
    const std::string&) {}

void ConcreteNotificationManager::registerForNotifications(Completion completion) {
    // The manager must be owned by a shared_ptr. Otherwise this pointer is empty and none of its
    // blocks would be found: no consent screen, no dismissal and no access report.
    WeakManager weak = weak_from_this();
    auto center = UNUserNotificationCenter::current();
    center->getNotificationSettings([weak, center, completion = std::move(completion)](
                                        platform::UNNotificationSettings settings) {
        const auto status = settings.authorizationStatus;
        if (status != UNAuthorizationStatus::notDetermined) {
            DispatchQueue::main()->sync([&] {
                callCompletion(completion);
                // Only authorized is reported as true; every other decided status counts as not
                // granted.
                tellAccessGranted(weak, status == UNAuthorizationStatus::authorized);
            });
            return;
        }
        bool hasConsentScreen = false;
        if (auto manager = weak.lock())
            hasConsentScreen = bool(manager->consentPresentationBlock());
        if (!hasConsentScreen) return requestAuthorization(weak, center, completion);
        // The consent block is run on the main queue, and async lets the settings callback return
        // without waiting for it.
        DispatchQueue::main()->async(
            [weak, center, completion] { presentConsent(weak, center, completion); });
    });
}

void ConcreteNotificationManager::cancelAllNotifications() {
    // This clears every pending request of the app, not just those of this manager; notifications
    // already delivered stay.
    UNUserNotificationCenter::current()->removeAllPendingNotificationRequests();
}

}  // namespace ostrel
