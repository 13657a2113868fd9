/*
 * Builds the fixed notification kinds and turns four of them into the platform's category objects
 * for the notification centre. Each accessor creates its kind through make on the first call and
 * hands out the same pointer from then on. registerCategories calls the accessors itself, so it
 * needs no earlier setup, and passes the converted set to the centre in one call. The
 * recommendation kind also looks for its image in the main bundle during its first call.
 */
#include "OstrelKit/notifications/NotificationCategory.h"

#include "platform/core/Error.h"
#include "platform/notifications/UNUserNotificationCenter.h"

namespace ostrel {

namespace {

constexpr const char* kRecommendationImageName = "reminderLoacal";
constexpr const char* kRecommendationImageType = "png";
constexpr const char* kRecommendationAttachmentIdentifier = "image";

// Copies the identifier, buttons and options only. Attachments stay behind, because on the
// platform they belong to a notification's content and not to its category.
platform::UNNotificationCategory platformCategory(const NotificationCategory& category) {
    platform::UNNotificationCategory result;
    result.identifier = category.identifier();
    for (WindowAction action : category.actions()) {
        std::uint64_t options = platform::UNNotificationAction::kOptionNone;
        // Destructive is tested first, so an action that is both destructive and opens the app
        // gets the destructive option alone. An action that is neither keeps kOptionNone.
        if (isDestructive(action)) {
            options = platform::UNNotificationAction::kOptionDestructive;
        } else if (opensInForeground(action)) {
            options = platform::UNNotificationAction::kOptionForeground;
        }
        // The raw value becomes the button's identifier, and the buttons keep the order of the
        // category's action list.
        result.actions.push_back({action.rawValue(), title(action), options});
    }
    result.options = platform::UNNotificationCategory::kOptionAllowInCarPlay;
    return result;
}

}  // namespace

NotificationCategory::Pointer NotificationCategory::make(std::string identifier,
                                                         std::vector<WindowAction> actions,
                                                         Attachments attachments) {
    // The constructor is private, which std::make_shared could not reach, so the object is created
    // with new inside this member.
    return Pointer(new NotificationCategory(std::move(identifier), std::move(actions),
                                            std::move(attachments)));
}

NotificationCategory::Attachments NotificationCategory::recommendationAttachments(
    const platform::Bundle& bundle) {
    auto url = bundle.url(kRecommendationImageName, kRecommendationImageType);
    // A missing image is not an error: the result is an empty list, and the notification goes
    // without a picture.
    if (!url) return {};
    try {
        return {platform::UNNotificationAttachment::attachment(kRecommendationAttachmentIdentifier,
                                                               *url, {})};
    } catch (const platform::Error&) {
        return {};
    }
}

// Never destroyed, each category: work on queues may still plan while the process exits.
const NotificationCategory::Pointer& NotificationCategory::windowOpened() {
    // Initialisation of a local static runs once even when several threads make the first call
    // together, so they all get the same pointer.
    static const auto& category = *new Pointer(make("eating-window-opened"));
    return category;
}

const NotificationCategory::Pointer& NotificationCategory::showRecommendation() {
    // The image is looked up only while this static is initialised. An empty result is kept for
    // the rest of the process too, with no second try.
    static const auto& category = *new Pointer(
        make("show-recommendation", {}, recommendationAttachments(platform::Bundle::main())));
    return category;
}

const NotificationCategory::Pointer& NotificationCategory::windowClosed() {
    static const auto& category =
        *new Pointer(make("eating-window-closed", {WindowAction::editEatingWindow}));
    return category;
}

const NotificationCategory::Pointer& NotificationCategory::hourBeforeFasting() {
    static const auto& category = *new Pointer(make("hour-before-fasting"));
    return category;
}

const NotificationCategory::Pointer& NotificationCategory::hourBeforeWindow() {
    static const auto& category = *new Pointer(make("hour-before-window"));
    return category;
}

const NotificationCategory::Pointer& NotificationCategory::halfOfFasting() {
    static const auto& category = *new Pointer(make("half-of-fasting"));
    return category;
}

const NotificationCategory::Pointer& NotificationCategory::flexibleWindowStatus() {
    static const auto& category =
        *new Pointer(make("flexible-window-status", {WindowAction::closeEatingWindow,
                                                     WindowAction::closeEatingWindowAndEdit}));
    return category;
}

const NotificationCategory::Pointer& NotificationCategory::flexibleWindowClosedAutomatically() {
    static const auto& category = *new Pointer(
        make("flexible-window-closed-automatically", {WindowAction::editEatingWindow}));
    return category;
}

const NotificationCategory::Pointer& NotificationCategory::waterTracker() {
    static const auto& category = *new Pointer(make("water_tracker"));
    return category;
}

const NotificationCategory::Pointer& NotificationCategory::challenges() {
    static const auto& category = *new Pointer(make("challenges"));
    return category;
}

const NotificationCategory::Pointer& NotificationCategory::weightLog() {
    static const auto& category = *new Pointer(make("weightLog"));
    return category;
}

void NotificationCategory::registerCategories() {
    // The three kinds that have buttons must be in this list, since the centre learns of buttons
    // only from declared categories. A new kind with buttons has to be added here as well.
    static const auto& registered =
        *new std::vector<Pointer>{windowOpened(), windowClosed(), flexibleWindowStatus(),
                                  flexibleWindowClosedAutomatically()};
    // Converted anew on each call, so the button titles are the ones title(action) returns at that
    // moment.
    std::vector<platform::UNNotificationCategory> categories;
    for (const auto& category : registered) categories.push_back(platformCategory(*category));
    platform::UNUserNotificationCenter::current()->setNotificationCategories(std::move(categories));
}

}  // namespace ostrel
