/*
 * Checks the fixed data of the notification categories and what registering them declares to the
 * notification center. The first test compares identifiers, actions and attachments of the
 * category objects, and the second builds the attachments from a folder without the image. The
 * third registers the categories and reads them back from the center, where only four are
 * declared, with their English button titles. The center is shared state, so that test overwrites
 * its content before registering.
 */
#include <gtest/gtest.h>

#include <future>

#include "OstrelKit/notifications/NotificationCategory.h"
#include "platform/notifications/UNUserNotificationCenter.h"
#include "platform/testing/ScopedEnvironment.h"

namespace ostrel {
namespace {

using platform::UNNotificationAction;
using platform::UNNotificationCategory;

TEST(NotificationCategoryTest, EveryKindHasItsIdentifierButtonsAndAttachments) {
    using C = NotificationCategory;
    using A = WindowAction;
    struct Case {
        const C::Pointer& category;
        const char* identifier;
        std::vector<WindowAction> actions;
    };
    // Identifiers are compared letter for letter, and they mix hyphens, underscores and camel
    // case, so a change of style on one side breaks the match.
    const Case cases[] = {
        {C::windowOpened(), "eating-window-opened", {}},
        {C::showRecommendation(), "show-recommendation", {}},
        {C::windowClosed(), "eating-window-closed", {A::editEatingWindow}},
        {C::hourBeforeFasting(), "hour-before-fasting", {}},
        {C::hourBeforeWindow(), "hour-before-window", {}},
        {C::halfOfFasting(), "half-of-fasting", {}},
        {C::flexibleWindowStatus(),
         "flexible-window-status",
         {A::closeEatingWindow, A::closeEatingWindowAndEdit}},
        {C::flexibleWindowClosedAutomatically(),
         "flexible-window-closed-automatically",
         {A::editEatingWindow}},
        {C::waterTracker(), "water_tracker", {}},
        {C::challenges(), "challenges", {}},
        {C::weightLog(), "weightLog", {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.identifier);
        EXPECT_EQ(c.category->identifier(), c.identifier);
        EXPECT_EQ(c.category->actions(), c.actions);
        // Only the recommendation carries the bundle's image.
        EXPECT_EQ(c.category->attachments().size(),
                  c.category == C::showRecommendation() ? 1u : 0u);
    }
    // The size check above does not stop the test, so at() is used: it throws on an empty list
    // where an index would read past the end.
    const auto& image = C::showRecommendation()->attachments().at(0);
    EXPECT_EQ(image->identifier(), "image");
    EXPECT_EQ(image->url().filename(), "reminderLoacal.png");
    EXPECT_TRUE(image->options().empty());
}

TEST(NotificationCategoryTest, ABundleWithoutTheImageGivesNoAttachment) {
    // A fresh folder stands in for the bundle. The missing image must give an empty list, not an
    // attachment without a file.
    platform::testing::ScopedDataHome empty;
    EXPECT_TRUE(
        NotificationCategory::recommendationAttachments(platform::Bundle(empty.path())).empty());
}

TEST(NotificationCategoryTest, RegistrationDeclaresFourCategoriesWithTheirButtons) {
    // The button titles below are English, so the locale has to be fixed before registration.
    platform::testing::ScopedEnvironment env("America/New_York", "en_US");
    platform::testing::ScopedDataHome home;
    auto center = platform::UNUserNotificationCenter::current();
    // Registration must replace what was declared, not add to it: if this entry survived, the
    // final comparison would see five categories.
    center->setNotificationCategories({{"stale", {}, {}, 0}});
    NotificationCategory::registerCategories();
    NotificationCategory::registerCategories();  // again: the same four
    // The center answers through a callback. The promise carries the list over, and get() below
    // waits for it, which also keeps the captured reference valid until the callback has run.
    std::promise<std::vector<UNNotificationCategory>> declared;
    center->getNotificationCategories([&](auto categories) { declared.set_value(categories); });

    const auto carPlay = UNNotificationCategory::kOptionAllowInCarPlay;
    const UNNotificationAction edit{"editWindow", "Edit...",
                                    UNNotificationAction::kOptionForeground};
    // Lists are compared in order, so the sequence of the categories and of the two buttons counts
    // too. Closing runs without opening the app, while both editing actions bring it to the
    // foreground.
    const std::vector<UNNotificationCategory> expected{
        {"eating-window-opened", {}, {}, carPlay},
        {"eating-window-closed", {edit}, {}, carPlay},
        {"flexible-window-status",
         {{"closeWindow", "Close Now", UNNotificationAction::kOptionNone},
          {"closeWindowAndEdit", "Close & Edit...", UNNotificationAction::kOptionForeground}},
         {},
         carPlay},
        {"flexible-window-closed-automatically", {edit}, {}, carPlay},
    };
    EXPECT_EQ(declared.get_future().get(), expected);
}

}  // namespace
}  // namespace ostrel
