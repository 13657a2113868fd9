#pragma once

#include <mutex>
#include <string>

#include "OstrelKit/notifications/NotificationManagerProtocol.h"

namespace ostrel {

// The manager that works against the current notification centre. It adds no planned request
// (the system plans notifications but delivers none); removal and the permission flow do
// reach the centre. Make it with std::make_shared: the permission flow holds it weakly, and
// a manager that is released mid-flow ends the flow at the next point that needs it, but
// the completion is always called. The blocks may be set and read from any thread.
class ConcreteNotificationManager
    : public NotificationManagerProtocol,
      public std::enable_shared_from_this<ConcreteNotificationManager> {
  public:
    ConcreteNotificationManager();

    // The app's bundle identifier in lower case followed by ".genericNotification".
    const std::string genericNotificationIdentifierPrefix;

    ConsentPresentationBlock consentPresentationBlock() const override;
    void setConsentPresentationBlock(ConsentPresentationBlock block) override;
    ConsentDismissBlock consentDismissBlock() const override;
    void setConsentDismissBlock(ConsentDismissBlock block) override;
    AccessGrantedBlock accessGrantedBlock() const override;
    void setAccessGrantedBlock(AccessGrantedBlock block) override;

    // Returns at once; nothing is added.
    void scheduleNotification(const NotificationCategory::Pointer& category,
                              const std::shared_ptr<const platform::UNNotificationTrigger>& trigger,
                              const std::string& title, const std::string& body) override;
    // Returns before the flow ends. The completion, the dismiss block and accessGrantedBlock
    // run on the main queue, except after a "no" from the consent screen, when the dismiss
    // block and the completion run on the thread that gave the answer. The completion always
    // comes before accessGrantedBlock. The main queue must be served meanwhile.
    void registerForNotifications(Completion completion) override;
    void cancelAllNotifications() override;

  private:
    mutable std::mutex mutex_;
    ConsentPresentationBlock consentPresentationBlock_;
    ConsentDismissBlock consentDismissBlock_;
    AccessGrantedBlock accessGrantedBlock_;
};

// A manager that does nothing: it keeps the blocks without calling them and completes the
// permission flow at once.
struct DummyNotificationManager : NotificationManagerProtocol {
    ConsentPresentationBlock consentPresentationBlock_;
    ConsentDismissBlock consentDismissBlock_;
    AccessGrantedBlock accessGrantedBlock_;

    ConsentPresentationBlock consentPresentationBlock() const override {
        return consentPresentationBlock_;
    }
    void setConsentPresentationBlock(ConsentPresentationBlock block) override {
        consentPresentationBlock_ = std::move(block);
    }
    ConsentDismissBlock consentDismissBlock() const override { return consentDismissBlock_; }
    void setConsentDismissBlock(ConsentDismissBlock block) override {
        consentDismissBlock_ = std::move(block);
    }
    AccessGrantedBlock accessGrantedBlock() const override { return accessGrantedBlock_; }
    void setAccessGrantedBlock(AccessGrantedBlock block) override {
        accessGrantedBlock_ = std::move(block);
    }
    void scheduleNotification(const NotificationCategory::Pointer&,
                              const std::shared_ptr<const platform::UNNotificationTrigger>&,
                              const std::string&, const std::string&) override {}
    // Calls the completion at once, on the caller's thread.
    void registerForNotifications(Completion completion) override {
        if (completion) completion();
    }
    void cancelAllNotifications() override {}
};

}  // namespace ostrel
