#pragma once

#include <memory>
#include <string>
#include <vector>

#include "OstrelKit/notifications/WindowAction.h"
#include "platform/i18n/Bundle.h"
#include "platform/notifications/UNNotificationAttachment.h"

namespace ostrel {

// The kind of a planned notification: its category identifier, its buttons and its
// attachments. The kinds are fixed; each is made once, on first use, and is immutable, so
// any thread may read them.
class NotificationCategory {
  public:
    using Pointer = std::shared_ptr<const NotificationCategory>;
    using Attachments = std::vector<std::shared_ptr<const platform::UNNotificationAttachment>>;

    static const Pointer& windowOpened();
    static const Pointer& showRecommendation();
    static const Pointer& windowClosed();
    static const Pointer& hourBeforeFasting();
    static const Pointer& hourBeforeWindow();
    static const Pointer& halfOfFasting();
    static const Pointer& flexibleWindowStatus();
    static const Pointer& flexibleWindowClosedAutomatically();
    static const Pointer& waterTracker();
    static const Pointer& challenges();
    static const Pointer& weightLog();

    // Declares windowOpened, windowClosed, flexibleWindowStatus and
    // flexibleWindowClosedAutomatically, with their buttons, to the current notification
    // centre, replacing what was declared before. Any thread.
    static void registerCategories();

    // The recommendation image of the bundle ("reminderLoacal.png") as the one attachment
    // "image"; none when the bundle lacks it or the file cannot be attached.
    static Attachments recommendationAttachments(const platform::Bundle& bundle);

    const std::string& identifier() const { return identifier_; }
    const std::vector<WindowAction>& actions() const { return actions_; }
    const Attachments& attachments() const { return attachments_; }

  private:
    NotificationCategory(std::string identifier, std::vector<WindowAction> actions,
                         Attachments attachments)
        : identifier_(std::move(identifier)),
          actions_(std::move(actions)),
          attachments_(std::move(attachments)) {}
    static Pointer make(std::string identifier, std::vector<WindowAction> actions = {},
                        Attachments attachments = {});

    std::string identifier_;
    std::vector<WindowAction> actions_;
    Attachments attachments_;
};

}  // namespace ostrel
