/*
 * Drives registerForNotifications through a table of permission outcomes and compares the ordered
 * record of callbacks, each tagged with its thread, with the expected one. A case first brings the
 * centre to its starting status, then installs a scripted prompt and consent blocks, and serves
 * the main queue from the test thread until the completion has run. The stored status and the
 * remote registration are then read back from the centre itself. Two smaller tests cover the dummy
 * manager with the replaceable shared instance, and cancelling.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <future>
#include <mutex>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "OstrelKit/notifications/ConcreteNotificationManager.h"
#include "OstrelKit/notifications/NotificationManager.h"
#include "platform/dispatch/DispatchQueue.h"
#include "platform/notifications/UNUserNotificationCenter.h"
#include "platform/testing/ScopedEnvironment.h"

namespace ostrel {
namespace {

using platform::DispatchQueue;
using platform::UNAuthorizationOptions;
using platform::UNAuthorizationStatus;
using platform::UNUserNotificationCenter;

// What happened, in order, each with where it ran.
class Events {
  public:
    // The thread is judged at the moment of the call, so add must run directly inside the callback
    // being observed. The lock is needed because callbacks arrive on the main thread, on the
    // centre's queue and on the thread that answers the consent screen.
    void add(const std::string& what) {
        std::lock_guard lock(mutex_);
        events_.push_back(what + (DispatchQueue::isMainThread() ? "@main" : "@other"));
    }
    std::vector<std::string> all() const {
        std::lock_guard lock(mutex_);
        return events_;
    }

  private:
    mutable std::mutex mutex_;
    std::vector<std::string> events_;
};

// The status the centre holds before the manager is created; none leaves it undetermined.
enum class Preset { none, authorized, denied, provisional };
// When the test drops its only reference to the manager: atOnce is after registerForNotifications
// returns but before the main queue is served, beforeDecision is inside the consent block, ahead
// of the answer.
enum class Release { never, atOnce, beforeDecision };

struct Case {
    const char* name;
    Preset preset;
    bool consentScreen;    // both consent blocks set
    bool userSaysYes;      // on the consent screen
    bool answerElsewhere;  // the consent screen answers from another thread
    bool centrePrompt;     // whether the platform prompt exists
    bool promptSaysYes;
    Release release;
    std::vector<std::string> expected;
    UNAuthorizationStatus stored;
    // True in the rows where the flow gets as far as asking the centre, even if the prompt is
    // refused or does not exist; false where the status was already decided or the consent screen
    // got a no.
    bool remoteRegistered;
};

// Turns a call that reports through a callback into a blocking one. T must be spelled out, since
// it cannot be deduced from the call. The main queue is not served while this waits, so a callback
// delivered there would block it for good, and a second callback would make set_value throw.
template <class T, class Call>
T await(Call call) {
    std::promise<T> promise;
    call([&promise](T value) { promise.set_value(std::move(value)); });
    return promise.get_future().get();
}

// Installs a consent prompt and puts the previous one back however the scope ends: the
// prompt refers to the locals of one case, which a failed assertion leaves early.
class ScopedPrompt {
  public:
    // The setter hands back the prompt it replaces, so installing and remembering are one step.
    explicit ScopedPrompt(UNUserNotificationCenter::AuthorizationPrompt prompt)
        : previous_(UNUserNotificationCenter::setAuthorizationPrompt(std::move(prompt))) {}
    ~ScopedPrompt() { UNUserNotificationCenter::setAuthorizationPrompt(std::move(previous_)); }
    // A copy would put the previous prompt back a second time.
    ScopedPrompt(const ScopedPrompt&) = delete;
    ScopedPrompt& operator=(const ScopedPrompt&) = delete;

  private:
    UNUserNotificationCenter::AuthorizationPrompt previous_;
};

// Reaches the status through a real request with a scripted answer. For provisional the prompt
// would say no, yet the case expects provisional to be stored, so that status does not depend on a
// yes.
void preset(Preset preset) {
    if (preset == Preset::none) return;
    const ScopedPrompt prompt(
        [preset](UNAuthorizationOptions) { return preset == Preset::authorized; });
    auto options = preset == Preset::provisional ? UNAuthorizationOptions::provisional
                                                 : UNAuthorizationOptions::alert;
    std::promise<void> done;
    UNUserNotificationCenter::current()->requestAuthorization(
        options, [&](bool, UNUserNotificationCenter::ErrorPointer) { done.set_value(); });
    // Waiting here keeps the temporary prompt installed, and the captured promise alive, until the
    // centre has answered.
    done.get_future().get();
}

void runCase(const Case& c) {
    // Must come before preset, whose result has to land in this case's own data and not carry over
    // to the next case.
    platform::testing::ScopedDataHome home;
    preset(c.preset);
    Events events;
    const ScopedPrompt prompt(c.centrePrompt ? UNUserNotificationCenter::AuthorizationPrompt(
                                                   [&](UNAuthorizationOptions options) {
                                                       // EXPECT_EQ is required here: ASSERT_EQ returns
                                                       // without a value, which does not compile in a
                                                       // lambda that returns bool.
                                                       EXPECT_EQ(platform::rawValue(options), 6u);
                                                       events.add("prompt");
                                                       return c.promptSaysYes;
                                                   })
                                             : UNUserNotificationCenter::AuthorizationPrompt());

    auto manager = std::make_shared<ConcreteNotificationManager>();
    std::thread elsewhere;
    if (c.consentScreen) {
        manager->setConsentPresentationBlock([&](std::function<void(bool)> decision) {
            events.add("consent");
            // With the manager gone before the answer, the expected lists lose the dismissal and
            // the granted call, but still hold the prompt (after a yes) and the completion.
            if (c.release == Release::beforeDecision) manager.reset();
            if (c.answerElsewhere) {
                // The decision is copied because the block's parameter ends with the block; c is
                // only referenced, which holds because the thread is joined before runCase
                // returns.
                elsewhere = std::thread([decision, &c] { decision(c.userSaysYes); });
            } else {
                decision(c.userSaysYes);
            }
        });
        manager->setConsentDismissBlock([&](std::function<void()> dismissed) {
            events.add("dismiss");
            // Called directly, so what follows the dismissal stays on the same thread: a no given
            // elsewhere yields "dismiss@other" and then "completion@other".
            dismissed();
        });
    }
    manager->setAccessGrantedBlock(
        [&](bool granted) { events.add(granted ? "granted" : "not granted"); });

    // Atomic because the completion can run on another thread while the loop below reads the flag.
    std::atomic<bool> completed{false};
    manager->registerForNotifications([&] {
        // Recorded before the flag is set, so a loop that sees the flag also finds the event in
        // the record.
        events.add("completion");
        completed = true;
    });
    if (c.release == Release::atOnce) manager.reset();

    // Serve the main queue until the completion has run; what follows it in the same hop
    // (accessGrantedBlock) has then run as well.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (!completed && std::chrono::steady_clock::now() < deadline) {
        // The short wait lets the loop look at the flag again when the completion ran elsewhere
        // and nothing reached the main queue.
        DispatchQueue::main()->drainOne(std::chrono::milliseconds(20));
    }
    // Joined ahead of the assertion, which may return early: destroying a joinable std::thread
    // terminates the program.
    if (elsewhere.joinable()) elsewhere.join();
    ASSERT_TRUE(completed) << "the completion was never called";
    // Runs whatever is still queued, so that a surplus callback shows up in the comparison.
    DispatchQueue::main()->drainAll();

    EXPECT_EQ(events.all(), c.expected);
    auto center = UNUserNotificationCenter::current();
    EXPECT_EQ(await<platform::UNNotificationSettings>([&](auto done) {
                  center->getNotificationSettings(done);
              }).authorizationStatus,
              c.stored);
    EXPECT_EQ(await<bool>([&](auto done) { center->getRegisteredForRemoteNotifications(done); }),
              c.remoteRegistered);
}

// The centre answers on its own queue; the flow hops to the main queue, which the test
// thread (the main thread) serves.
TEST(NotificationPermissionTest, FlowsForEveryAnswer) {
    platform::testing::ScopedEnvironment env("America/New_York", "en_US");
    using S = UNAuthorizationStatus;
    // The rows follow the field order of Case. In "consent yes elsewhere, then the prompt no", the
    // consent block runs on main, a second thread says yes, the prompt refuses on the centre's
    // queue, and the rest hops back to main; denied is stored and the registration is still true.
    // Rows with a preset status show neither consent nor prompt, even with the consent blocks set.
    const Case cases[] = {
        {"already granted",
         Preset::authorized,
         true,
         true,
         false,
         true,
         true,
         Release::never,
         {"completion@main", "granted@main"},
         S::authorized,
         false},
        {"denied earlier",
         Preset::denied,
         true,
         true,
         false,
         true,
         true,
         Release::never,
         {"completion@main", "not granted@main"},
         S::denied,
         false},
        {"provisional",
         Preset::provisional,
         false,
         false,
         false,
         true,
         true,
         Release::never,
         {"completion@main", "not granted@main"},
         S::provisional,
         false},
        {"consent no",
         Preset::none,
         true,
         false,
         false,
         true,
         true,
         Release::never,
         {"consent@main", "dismiss@main", "completion@main"},
         S::notDetermined,
         false},
        {"consent no, answered elsewhere",
         Preset::none,
         true,
         false,
         true,
         true,
         true,
         Release::never,
         {"consent@main", "dismiss@other", "completion@other"},
         S::notDetermined,
         false},
        {"consent yes, then the prompt yes",
         Preset::none,
         true,
         true,
         false,
         true,
         true,
         Release::never,
         {"consent@main", "prompt@other", "dismiss@main", "completion@main", "granted@main"},
         S::authorized,
         true},
        {"consent yes elsewhere, then the prompt no",
         Preset::none,
         true,
         true,
         true,
         true,
         false,
         Release::never,
         {"consent@main", "prompt@other", "dismiss@main", "completion@main", "not granted@main"},
         S::denied,
         true},
        {"no consent screen, the prompt yes",
         Preset::none,
         false,
         false,
         false,
         true,
         true,
         Release::never,
         {"prompt@other", "completion@main", "granted@main"},
         S::authorized,
         true},
        {"no consent screen and no prompt",
         Preset::none,
         false,
         false,
         false,
         false,
         false,
         Release::never,
         {"completion@main", "not granted@main"},
         S::notDetermined,
         true},
        {"released at once",
         Preset::none,
         true,
         true,
         false,
         true,
         true,
         Release::atOnce,
         {"prompt@other", "completion@main"},
         S::authorized,
         true},
        {"released at once, already granted",
         Preset::authorized,
         true,
         true,
         false,
         true,
         true,
         Release::atOnce,
         {"completion@main"},
         S::authorized,
         false},
        {"released on the consent screen",
         Preset::none,
         true,
         true,
         false,
         true,
         true,
         Release::beforeDecision,
         {"consent@main", "prompt@other", "completion@main"},
         S::authorized,
         true},
        {"released on the consent screen, answer no",
         Preset::none,
         true,
         false,
         true,
         true,
         true,
         Release::beforeDecision,
         {"consent@main", "completion@other"},
         S::notDetermined,
         false},
    };
    // An assertion that fails in runCase leaves only that call, so the remaining rows still run.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        runCase(c);
    }
}

TEST(NotificationPermissionTest, TheDummyCompletesAtOnceAndTheSharedManagerCanBeReplaced) {
    auto dummy = std::make_shared<DummyNotificationManager>();
    bool completed = false;
    dummy->setAccessGrantedBlock([](bool) { ADD_FAILURE() << "never called"; });
    // A plain bool is enough: the completion is expected before this call returns, without any
    // queue being served.
    dummy->registerForNotifications([&] { completed = true; });
    EXPECT_TRUE(completed);
    EXPECT_TRUE(dummy->accessGrantedBlock());

    auto original = NotificationManager::shared();
    EXPECT_EQ(NotificationManager::shared(), original);
    EXPECT_TRUE(std::dynamic_pointer_cast<ConcreteNotificationManager>(original));
    NotificationManager::setShared(dummy);
    EXPECT_EQ(NotificationManager::shared(), dummy);
    // The shared manager outlives this test, so the original goes back; the checks above are
    // EXPECTs and cannot skip this line.
    NotificationManager::setShared(original);
}

TEST(NotificationPermissionTest, CancellingRemovesEveryPendingRequest) {
    platform::testing::ScopedDataHome home;
    auto center = UNUserNotificationCenter::current();
    // Added straight to the centre under an identifier without the manager's prefix, so the empty
    // list at the end shows that cancelling is not limited to prefixed requests.
    center->add(
        {"a", {"t", "b", "c"}, platform::UNCalendarNotificationTrigger::trigger({}, false)});
    auto manager = std::make_shared<ConcreteNotificationManager>();
    EXPECT_EQ(manager->genericNotificationIdentifierPrefix, "app.ostrel.genericNotification");
    manager->scheduleNotification(NotificationCategory::windowOpened(),
                                  platform::UNCalendarNotificationTrigger::trigger({}, false), "t",
                                  "b");
    EXPECT_EQ(await<std::vector<platform::UNNotificationRequest>>([&](auto done) {
                  center->getPendingNotificationRequests(done);
              }).size(),
              1u);  // scheduling adds nothing
    manager->cancelAllNotifications();
    EXPECT_TRUE(await<std::vector<platform::UNNotificationRequest>>([&](auto done) {
                    center->getPendingNotificationRequests(done);
                }).empty());
}

}  // namespace
}  // namespace ostrel
