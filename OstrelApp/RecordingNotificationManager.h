/*
 * Wraps another notification manager and keeps a copy of what is scheduled through it, so that a
 * plan can be read back afterwards. Each call is passed on to the wrapped manager, so planning
 * through this class still has its real effect. A mutex guards the list of requests and is
 * released before a call is forwarded, so the wrapped manager never runs under it.
 */
#pragma once

#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "OstrelKit/notifications/ConcreteNotificationManager.h"

namespace ostrel::app {

// Keeps every planned request, so that a plan can be shown; removal and the permission flow
// go to the concrete manager as before.
class RecordingNotificationManager : public NotificationManagerProtocol {
  public:
    // The category and trigger are shared pointers, and either may be null; readers have to check
    // them before use.
    struct Request {
        NotificationCategory::Pointer category;
        std::shared_ptr<const platform::UNNotificationTrigger> trigger;
        std::string title;
        std::string body;
    };

    // The wrapped manager has to be non-null, as the forwarding methods use it unchecked.
    explicit RecordingNotificationManager(std::shared_ptr<NotificationManagerProtocol> inner)
        : inner_(std::move(inner)) {}

    // The consent and access blocks live in the wrapped manager alone, so both objects give the
    // same answer.
    ConsentPresentationBlock consentPresentationBlock() const override {
        return inner_->consentPresentationBlock();
    }
    void setConsentPresentationBlock(ConsentPresentationBlock block) override {
        inner_->setConsentPresentationBlock(std::move(block));
    }
    ConsentDismissBlock consentDismissBlock() const override {
        return inner_->consentDismissBlock();
    }
    void setConsentDismissBlock(ConsentDismissBlock block) override {
        inner_->setConsentDismissBlock(std::move(block));
    }
    AccessGrantedBlock accessGrantedBlock() const override { return inner_->accessGrantedBlock(); }
    void setAccessGrantedBlock(AccessGrantedBlock block) override {
        inner_->setAccessGrantedBlock(std::move(block));
    }

    void scheduleNotification(const NotificationCategory::Pointer& category,
                              const std::shared_ptr<const platform::UNNotificationTrigger>& trigger,
                              const std::string& title, const std::string& body) override {
        {
            // Recorded before forwarding, so the list follows the order in which calls take the
            // lock, and a request is kept even if the wrapped manager throws.
            std::lock_guard lock(mutex_);
            requests_.push_back({category, trigger, title, body});
        }
        inner_->scheduleNotification(category, trigger, title, body);
    }
    void registerForNotifications(Completion completion) override {
        inner_->registerForNotifications(std::move(completion));
    }
    // A new plan starts: the requests kept so far are forgotten.
    void cancelAllNotifications() override {
        {
            std::lock_guard lock(mutex_);
            requests_.clear();
        }
        inner_->cancelAllNotifications();
    }

    // Returns a copy made under the lock, so a caller can walk it while further requests arrive.
    std::vector<Request> requests() const {
        std::lock_guard lock(mutex_);
        return requests_;
    }

  private:
    std::shared_ptr<NotificationManagerProtocol> inner_;
    // Mutable because the const reader requests() has to lock it too.
    mutable std::mutex mutex_;
    std::vector<Request> requests_;
};

}  // namespace ostrel::app
