/*
 * Tests the store that puts the health store in front of the user-defaults store. Loads join the
 * records of both, while adds and deletes try the health store and fall back to the defaults when
 * it does not succeed. Synchronisation runs through its own queue, asks for the preferred unit,
 * saves the kept weights to the health store and then removes them from the defaults. Much of that
 * chain needs the main queue, so tests pump it instead of blocking, and they hold or fail scripted
 * requests to stop the chain at a chosen step.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <latch>
#include <memory>
#include <thread>
#include <vector>

#include "OstrelKit/foundation/BuildConstants.h"
#include "OstrelKit/weight/WeightManager.h"
#include "OstrelKit/weight/WeightManagerMultiStore.h"
#include "platform/core/DataFolder.h"
#include "tests/OstrelKit/weight/HealthStoreTestSupport.h"

namespace ostrel {
namespace {

using platform::Date;
using testing::Answer;
using testing::utc;
using testing::weightAt;
using testing::Weights;
using Operation = testing::ScriptedHealthStore::Operation;

const DataSource kHealth{"Health", "com.example.health"};
const DataSource kWatch{"Watch", "com.example.watch"};

// Runs main-queue work until everything submitted to `queue` so far has run.
void drainUntilQueueIdle(platform::DispatchQueue& queue) {
    // Shared with the queued block, so the flag stays valid even if that block runs after this
    // function has left.
    auto done = std::make_shared<std::atomic<bool>>(false);
    // The marker runs behind the work already submitted, which relies on the queue running its
    // blocks in order. The main queue is pumped meanwhile because a synchronisation waits for
    // answers that pass through it.
    queue.async([done] { done->store(true); });
    testing::drainMainUntil([&] { return done->load(); });
    // Runs what the last blocks left on the main queue, such as delegate notifications, so that
    // callers can check exact counts.
    platform::DispatchQueue::main()->drainAll();
}

class MultiStoreTest : public testing::HealthStoreTest {
  protected:
    // The multi store shares udStore_ with the fixture, so a test can seed and inspect the
    // defaults directly. udStore_ has to stay declared before store_, because members are built in
    // declaration order and store_ is built from it.
    MultiStoreTest()
        : udStore_(std::make_shared<WeightManagerUserDefaultsStore>(false)),
          store_(std::make_shared<WeightManagerMultiStore>(makeHealthKitStore(), udStore_)),
          delegate_(std::make_shared<testing::RecordingDelegate>()) {
        store_->setDelegate(delegate_);
    }

    // Writes to the defaults behind the multi store's back, so delegate_ is not told and update
    // counts start from zero.
    void keepInDefaults(const Weights& weights) {
        udStore_->addWeights(weights, WeightUnit::kilograms,
                             [](Success result) { ASSERT_EQ(result, Success::success); });
    }
    // Starts a synchronisation and pumps the main queue until it has ended.
    void synchronize() {
        store_->syncDataIfNeeded();
        drainUntilQueueIdle(*store_->syncQueue());
        EXPECT_FALSE(store_->isSynchronizing());
    }
    std::vector<Date> defaultsDates() const {
        std::vector<Date> dates;
        for (const auto& weight : udStore_->weights()) dates.push_back(weight->date());
        return dates;
    }

    std::shared_ptr<WeightManagerUserDefaultsStore> udStore_;
    std::shared_ptr<WeightManagerMultiStore> store_;
    std::shared_ptr<testing::RecordingDelegate> delegate_;
};

// The expected dates read as two blocks: 300 and 100 from the health store, sorted newest first,
// then 200, 50 and 100 from the defaults in the order they were added. The result as a whole is
// therefore not sorted by date.
TEST_F(MultiStoreTest, LoadGivesTheHealthRecordsNewestFirstThenTheDefaultsInTheirOrder) {
    addSample(70, Date(100), testing::appHealthSource());
    addSample(71, Date(300));
    keepInDefaults({weightAt(200, 80, kWatch), weightAt(50, 81, kWatch),
                    std::make_shared<LoggedWeight>(Date(100), 70, DataSource::currentApp())});
    // With max() as the span, the reference date passed to the load has no effect on what is
    // returned.
    Answer<Weights> answer;
    store_->loadWeights(WeightUnit::kilograms, DaysInPast::max(), utc(2024, 1, 1),
                        answer.callback());
    Weights loaded = answer.take();
    EXPECT_TRUE(answer.onMain());
    std::vector<Date> dates;
    for (const auto& weight : loaded) dates.push_back(weight->date());
    // The weight kept in both comes twice: nothing is merged.
    EXPECT_EQ(dates, (std::vector<Date>{Date(300), Date(100), Date(200), Date(50), Date(100)}));
    EXPECT_EQ(store_->syncQueue()->label(),
              std::string(kBundleIdentifierCapitalized) + ".WeightManagerMultiStore.syncQueue");
}

// Walks through neither store holding a weight, the defaults alone, and the health store alone.
TEST_F(MultiStoreTest, HasLoggedWeightsAsksTheHealthStoreThenTheDefaults) {
    auto ask = [&] {
        Answer<bool> answer;
        store_->userHasLoggedWeights(answer.callback());
        bool logged = answer.take();
        EXPECT_TRUE(answer.onMain());
        return logged;
    };
    EXPECT_FALSE(ask());
    keepInDefaults({weightAt(1, 70)});
    EXPECT_TRUE(ask());
    // Emptying the defaults first means the last positive answer can come from the health store
    // alone.
    udStore_->deleteAllDataIfApplicable();
    addSample(70, Date(1));
    EXPECT_TRUE(ask());
}

TEST_F(MultiStoreTest, AddGoesToTheDefaultsWhenTheHealthStoreRefuses) {
    // Records how many delegate updates had arrived at the moment each add was answered, to show
    // which of the two comes first.
    std::vector<int> updatesWhenAnswered;
    auto add = [&](double date) {
        Answer<Success> answer;
        store_->addWeights({weightAt(date, 150)}, WeightUnit::pounds, [&](Success result) {
            updatesWhenAnswered.push_back(delegate_->updates);
            answer.set(result);
        });
        Success result = answer.take();
        EXPECT_TRUE(answer.onMain());
        return result;
    };
    // The health store takes this one, so nothing may reach the defaults.
    EXPECT_EQ(add(100), Success::success);
    EXPECT_EQ(storedSamples().size(), 1u);
    EXPECT_TRUE(udStore_->weights().empty());

    // One refused save is enough to send the weight to the defaults. The caller still hears
    // success, because the weight was kept.
    health_->failNext(Operation::save, platform::makeHealthError(6, "busy"));
    EXPECT_EQ(add(200), Success::success);
    EXPECT_EQ(storedSamples().size(), 1u);
    ASSERT_EQ(udStore_->weights().size(), 1u);
    // Weights in the defaults are held in kilograms whatever unit they were added in: 150 pounds
    // become 150 * 0.45359237 = 68.0388555.
    EXPECT_EQ(udStore_->weights()[0]->weight(), 150 * 0.45359237);

    // Each add was answered before its own update: the first saw 0 updates, the second saw the 1
    // left by the first. The second update may still be on its way here, hence the pumping.
    testing::drainMainUntil([&] { return delegate_->updates == 2; });
    EXPECT_EQ(updatesWhenAnswered, (std::vector<int>{0, 1}));
}

TEST_F(MultiStoreTest, DeleteFallsBackToTheDefaultsAndFailsWhenNeitherHeldTheRecord) {
    const auto app = testing::appHealthSource();
    addSample(70, Date(100), app);
    keepInDefaults({weightAt(200, 80)});
    struct Case {
        const char* what;
        std::shared_ptr<LoggedWeight> weight;
        Success expected;
    };
    // The order matters, since the last case repeats the deletion made by the second. Records are
    // matched by date and source, so a weight of 0 finds the 70 kg sample and 176 finds the 80 kg
    // entry.
    const std::vector<Case> cases = {
        {"in the health store",
         std::make_shared<LoggedWeight>(Date(100), 0, DataSource::currentApp()), Success::success},
        {"in the defaults, in another unit", weightAt(200, 176), Success::success},
        {"in neither", weightAt(300, 80), Success::failure},
        {"deleted already", weightAt(200, 80), Success::failure},
    };
    int updates = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        Answer<Success> answer;
        store_->deleteWeight(c.weight, answer.callback());
        EXPECT_EQ(answer.take(), c.expected);
        EXPECT_TRUE(answer.onMain());
        // The delegate hears once for every deletion, failed ones included. Waiting for it in each
        // round keeps a late update from being counted for the next case.
        testing::drainMainUntil([&] { return delegate_->updates == updates + 1; });
        updates = delegate_->updates;
    }
    EXPECT_TRUE(storedSamples().empty());
    EXPECT_TRUE(udStore_->weights().empty());
}

// Another process changed the stored weights since this store read them: the fallback
// answers for the records it actually removed from the stored list, not for its own copy.
TEST_F(MultiStoreTest, FallbackDeleteAnswersForTheStoredListAsItIsNow) {
    // This store's own copy now holds the weight at 200. The second store then adds 300 and
    // removes 200, so the stored list and that copy have no record in common.
    keepInDefaults({weightAt(200, 80)});
    WeightManagerUserDefaultsStore otherProcess(false);
    otherProcess.addWeights({weightAt(300, 81)}, WeightUnit::kilograms,
                            [](Success result) { ASSERT_EQ(result, Success::success); });
    otherProcess.deleteWeight(weightAt(200, 80), [](Success) {});
    struct Case {
        const char* what;
        std::shared_ptr<LoggedWeight> weight;
        Success expected;
    };
    // 300 is missing from the own copy but present in the stored list, so deleting it succeeds.
    // 200 is the reverse and fails.
    for (const Case& c :
         {Case{"added by the other process", weightAt(300, 81), Success::success},
          Case{"removed by the other process", weightAt(200, 80), Success::failure}}) {
        SCOPED_TRACE(c.what);
        Answer<Success> answer;
        store_->deleteWeight(c.weight, answer.callback());
        EXPECT_EQ(answer.take(), c.expected);
    }
    // The stored list and the store's own copy have to agree again afterwards.
    EXPECT_EQ(testing::storedWeights(), Weights{});
    EXPECT_TRUE(udStore_->weights().empty());
}

// Samples in the health store survive, and the delegate is told even though one of the two stores
// was left alone.
TEST_F(MultiStoreTest, DeleteAllEmptiesTheDefaultsOnly) {
    addSample(70, Date(100));
    keepInDefaults({weightAt(200, 80)});
    store_->deleteAllDataIfApplicable();
    EXPECT_TRUE(udStore_->weights().empty());
    EXPECT_EQ(storedSamples().size(), 1u);
    // The defaults are empty as soon as the call returns, but the update arrives through the main
    // queue.
    testing::drainMainUntil([&] { return delegate_->updates == 1; });
}

TEST_F(MultiStoreTest, SynchronisationMovesTheDefaultsIntoTheHealthStoreOnce) {
    keepInDefaults({weightAt(100, 70), weightAt(200, 71, kWatch), weightAt(300, 72)});
    synchronize();
    EXPECT_EQ(delegate_->updates, 1);
    EXPECT_TRUE(udStore_->weights().empty());
    // Samples come back oldest first, so index i belongs to the weight of 70 + i kilograms. The
    // comparison needs its small tolerance because converting to pounds and back can change the
    // last digits.
    auto samples = storedSamples();
    ASSERT_EQ(samples.size(), 3u);
    // Converted to the preferred unit (pounds in en_US) and back, and saved by this app.
    for (std::size_t i = 0; i < samples.size(); ++i) {
        EXPECT_NEAR(samples[i].quantity().doubleValue(
                        platform::HKUnit::gramUnit(platform::HKMetricPrefix::kilo)),
                    70.0 + static_cast<double>(i), 1e-9);
    }
    EXPECT_EQ(samples[2].startDate(), Date(300));
    // Saved samples carry the app as their source.
    EXPECT_EQ(samples[2].sourceRevision().source, testing::appHealthSource());

    // Nothing is left to move: no save, and the delegate still hears.
    synchronize();
    // The count covers both runs: the three weights went over in a single save, and the second run
    // added none.
    EXPECT_EQ(health_->calls(Operation::save), 1u);
    EXPECT_EQ(storedSamples().size(), 3u);
    EXPECT_EQ(delegate_->updates, 2);
}

// A hundred calls from four threads overlap with synchronisations that finish along the way. More
// than one may run, but those after the first find the defaults empty, so there is one save and no
// duplicate sample.
TEST_F(MultiStoreTest, SynchronisationsFromManyThreadsMoveEachWeightOnce) {
    keepInDefaults({weightAt(100, 70), weightAt(200, 71), weightAt(300, 72)});
    std::atomic<int> running{4};
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t) {
        threads.emplace_back([&] {
            for (int i = 0; i < 25; ++i) store_->syncDataIfNeeded();
            --running;
        });
    }
    // Serves the main queue while the threads are calling, so that synchronisations can end and
    // new ones start during the race. The threads are joined afterwards, when they have no calls
    // left to make.
    testing::drainMainUntil([&] { return running.load() == 0; });
    for (auto& thread : threads) thread.join();
    drainUntilQueueIdle(*store_->syncQueue());
    EXPECT_EQ(storedSamples().size(), 3u);
    EXPECT_EQ(health_->calls(Operation::save), 1u);
    EXPECT_TRUE(udStore_->weights().empty());
    EXPECT_FALSE(store_->isSynchronizing());
}

// Callers released together all pass the checks before any of them sets the flag; one
// synchronisation starts all the same. The main queue is not served while they race, so the
// first synchronisation is still running for every one of them.
TEST_F(MultiStoreTest, CallersRacingPastTheChecksStartOneSynchronisation) {
    constexpr int kCallers = 8;
    constexpr int kRounds = 10;
    for (int round = 1; round <= kRounds; ++round) {
        SCOPED_TRACE(round);
        // Lets the eight callers go at the same moment, to make it likely that several of them
        // reach the checks together.
        std::latch start(kCallers);
        std::vector<std::thread> callers;
        for (int i = 0; i < kCallers; ++i) {
            callers.emplace_back([&] {
                start.arrive_and_wait();
                store_->syncDataIfNeeded();
            });
        }
        // A plain join, without pumping, keeps the round's synchronisation unfinished until every
        // caller has returned.
        for (auto& caller : callers) caller.join();
        drainUntilQueueIdle(*store_->syncQueue());
        // Each synchronisation asks for the preferred unit once, even with nothing to move, so
        // this count equals the number started: 80 calls over ten rounds must give 10. A second
        // start in some round would put it ahead of the round number.
        ASSERT_EQ(health_->calls(Operation::preferredUnits), static_cast<std::size_t>(round));
        ASSERT_EQ(delegate_->updates, round);
        ASSERT_FALSE(store_->isSynchronizing());
    }
}

TEST_F(MultiStoreTest, ACallWhileSynchronisingReturnsAtOnce) {
    keepInDefaults({weightAt(100, 70)});
    // Holding requests freezes the synchronisation at its first one, which gives the second call a
    // running synchronisation to meet.
    health_->hold(true);
    store_->syncDataIfNeeded();
    // The flag is already set when the starting call returns, before any request has been
    // answered.
    EXPECT_TRUE(store_->isSynchronizing());
    health_->waitForHeld(1);
    store_->syncDataIfNeeded();
    // Holding ends before the release, so the save that follows the preferred unit passes straight
    // through instead of being held in its turn.
    health_->hold(false);
    health_->releaseHeld();
    drainUntilQueueIdle(*store_->syncQueue());
    EXPECT_EQ(health_->calls(Operation::preferredUnits), 1u);
    EXPECT_EQ(storedSamples().size(), 1u);
    EXPECT_EQ(delegate_->updates, 1);
}

// With empty defaults the run stops short of a save, yet it ends like any other and tells the
// delegate.
TEST_F(MultiStoreTest, AnEmptySynchronisationWritesNothingAndStillNotifies) {
    synchronize();
    EXPECT_EQ(health_->calls(Operation::save), 0u);
    EXPECT_EQ(delegate_->updates, 1);
}

TEST_F(MultiStoreTest, NoSynchronisationWithoutHealthDataOrSharing) {
    keepInDefaults({weightAt(100, 70)});
    struct Case {
        const char* what;
        bool healthData;
        platform::HKAuthorizationStatus status;
    };
    // Each case leaves a single obstacle: the first has sharing authorised but no health data, and
    // the other two have health data but no permission.
    for (const Case& c :
         {Case{"no health data", false, platform::HKAuthorizationStatus::sharingAuthorized},
          Case{"not determined", true, platform::HKAuthorizationStatus::notDetermined},
          Case{"denied", true, platform::HKAuthorizationStatus::sharingDenied}}) {
        SCOPED_TRACE(c.what);
        // A value of "1" takes health data away; clearing the variable brings it back for the
        // later cases.
        environment_.set(
            platform::appNames().noHealthDataVariable,
            c.healthData ? std::optional<std::string>() : std::optional<std::string>("1"));
        health_->setAuthorizationStatus(testing::bodyMass(), c.status);
        store_->syncDataIfNeeded();
        EXPECT_FALSE(store_->isSynchronizing());
        drainUntilQueueIdle(*store_->syncQueue());
    }
    // These counts span the three cases together, so one start in any of them would show.
    EXPECT_EQ(delegate_->updates, 0);
    EXPECT_EQ(health_->calls(Operation::preferredUnits), 0u);
    EXPECT_EQ(udStore_->weights().size(), 1u);
}

// The defaults end up with three weights on date 100: 70 and 99 from kHealth, and 70 from kWatch.
// The synchronisation saves the first one and afterwards removes what matches it by date and
// source, so the 99 goes as well and the kWatch entry stays.
TEST_F(MultiStoreTest, RemovalAfterSyncGoesByDateAndSourceWhateverTheNumber) {
    keepInDefaults({weightAt(100, 70, kHealth)});
    // Hold the save, and meanwhile keep two more weights on that date.
    health_->hold(true);
    store_->syncDataIfNeeded();
    health_->waitForHeld(1);  // the preferred unit
    // Holding is switched off to let the preferred unit through, then on again before the main
    // queue is pumped. The chain goes on from there, so the save is caught.
    health_->hold(false);
    health_->releaseHeld();
    health_->hold(true);
    testing::drainMainUntil([&] { return health_->heldCount() == 1; });  // the save
    // Added once the save is under way, so neither weight is part of it.
    keepInDefaults({weightAt(100, 99, kHealth), weightAt(100, 70, kWatch)});
    health_->hold(false);
    health_->releaseHeld();
    drainUntilQueueIdle(*store_->syncQueue());
    ASSERT_EQ(udStore_->weights().size(), 1u);
    EXPECT_EQ(udStore_->weights()[0]->source(), kWatch);
    // One sample shows that the two late weights were not saved.
    EXPECT_EQ(storedSamples().size(), 1u);
}

// Weights leave the defaults only after a successful save. The refusal applies to a single
// request, so the next run saves and removes them. The delegate hears about the failed run too.
TEST_F(MultiStoreTest, RefusedSyncKeepsTheDefaultsForNextTime) {
    keepInDefaults({weightAt(100, 70)});
    health_->failNext(Operation::save, platform::makeHealthError(6, "busy"));
    synchronize();
    EXPECT_EQ(udStore_->weights().size(), 1u);
    EXPECT_EQ(delegate_->updates, 1);
    synchronize();
    EXPECT_TRUE(udStore_->weights().empty());
    EXPECT_EQ(storedSamples().size(), 1u);
}

TEST_F(MultiStoreTest, GrantedAuthorisationStartsASyncBeforeTheCallerHears) {
    keepInDefaults({weightAt(100, 70)});
    struct Case {
        bool granted;
        HKAuthorizationStatus status;
    };
    // The denied case comes first because it leaves the weight in the defaults, where the granted
    // case needs it to show that a move took place.
    for (const Case& c : {Case{false, HKAuthorizationStatus::sharingDenied},
                          Case{true, HKAuthorizationStatus::sharingAuthorized}}) {
        SCOPED_TRACE(c.granted);
        // Put back to undetermined for each case, so that the request depends on the prompt
        // installed below.
        health_->setAuthorizationStatus(testing::bodyMass(),
                                        platform::HKAuthorizationStatus::notDetermined);
        // The answer is captured by value, since the prompt stays installed after the loop
        // variable is gone.
        platform::HKHealthStore::setAuthorizationPrompt(
            [granted = c.granted](const auto&, const auto&) { return granted; });
        bool synchronizingWhenAnswered = false;
        Answer<HKAuthorizationStatus> answer;
        store_->requestAuthorization([&](HKAuthorizationStatus status) {
            // Read inside the callback, as the synchronisation may already be over by the time
            // take() returns.
            synchronizingWhenAnswered = store_->isSynchronizing();
            answer.set(status);
        });
        EXPECT_EQ(answer.take(), c.status);
        EXPECT_EQ(synchronizingWhenAnswered, c.granted);
        drainUntilQueueIdle(*store_->syncQueue());
        EXPECT_EQ(udStore_->weights().empty(), c.granted);
    }
}

// Releases the store while five operations wait on the health store. Every caller must still get
// an answer, and none of the fallbacks to the defaults may run without the store.
TEST_F(MultiStoreTest, AStoreReleasedMidChainStillAnswersAndEndsItsSync) {
    // Kept separately, because the queue is still needed for waiting after store_ has been reset.
    const auto syncQueue = store_->syncQueue();
    keepInDefaults({weightAt(100, 70)});
    health_->failNext(Operation::save, platform::makeHealthError(6, "busy"));
    health_->hold(true);
    Answer<Weights> loaded;
    store_->loadWeights(WeightUnit::kilograms, DaysInPast::max(), Date(0), loaded.callback());
    Answer<Success> added;
    store_->addWeights({weightAt(200, 71)}, WeightUnit::kilograms, added.callback());
    Answer<Success> deleted;
    store_->deleteWeight(weightAt(100, 70), deleted.callback());
    Answer<bool> logged;
    store_->userHasLoggedWeights(logged.callback());
    store_->syncDataIfNeeded();
    // One held request for each of load, add, delete, the question about logged weights, and the
    // synchronisation. Waiting for all five makes sure that no operation is still on its way when
    // the store goes.
    health_->waitForHeld(5);
    store_.reset();
    health_->hold(false);
    health_->releaseHeld();

    // The defaults do hold a weight at 100, yet the load comes back empty, the deletion fails and
    // the question is answered with false, because the second half of each chain needs the store.
    EXPECT_TRUE(loaded.take().empty());
    // The save was refused and the fallback did not take place, so the weight at 200 was kept
    // nowhere.
    EXPECT_EQ(added.take(), Success::failure);
    EXPECT_EQ(deleted.take(), Success::failure);
    EXPECT_FALSE(logged.take());
    // The sync's wait ended although the chain found no store.
    drainUntilQueueIdle(*syncQueue);
    // The one save is the add's. The synchronisation got no further than its preferred unit, which
    // is why the weight at 100 is still in the defaults.
    EXPECT_EQ(health_->calls(Operation::save), 1u);
    EXPECT_EQ(defaultsDates(), (std::vector<Date>{Date(100)}));
    EXPECT_EQ(delegate_->updates, 0);
}

TEST_F(MultiStoreTest, TheManagerTakesTheMultiStoreWhereThereIsHealthData) {
    // Without health data the manager uses the defaults store although healthKit was asked for,
    // and reports sharing as denied.
    environment_.set(platform::appNames().noHealthDataVariable, "1");
    WeightManager withoutHealth(WeightManagerDataStoreType::healthKit);
    EXPECT_EQ(withoutHealth.dataStoreType(), WeightManagerDataStoreType::userDefaults);
    EXPECT_EQ(withoutHealth.authorizationStatus(), HKAuthorizationStatus::sharingDenied);
    // These weights land in the stored defaults, where the second manager's multi store finds
    // them.
    withoutHealth.addWeights({weightAt(100, 70), weightAt(200, 71)}, WeightUnit::kilograms,
                             [](Success) {});
    environment_.set(platform::appNames().noHealthDataVariable, std::nullopt);

    health_->setAuthorizationStatus(testing::bodyMass(),
                                    platform::HKAuthorizationStatus::notDetermined);
    WeightManager manager(WeightManagerDataStoreType::healthKit);
    auto multi = std::dynamic_pointer_cast<WeightManagerMultiStore>(manager.dataStore());
    // The cast gives null for any other kind of store, and the lines below dereference it.
    ASSERT_TRUE(multi);
    EXPECT_EQ(manager.dataStoreType(), WeightManagerDataStoreType::healthKit);
    EXPECT_EQ(manager.authorizationStatus(), HKAuthorizationStatus::notDetermined);
    // Not authorised yet: the session start moves nothing.
    manager.processSessionStart();
    // Both weights are still in place, as sharing is undetermined.
    EXPECT_EQ(multi->udStore()->weights().size(), 2u);

    platform::HKHealthStore::setAuthorizationPrompt([](const auto&, const auto&) { return true; });
    Answer<HKAuthorizationStatus> answer;
    manager.requestAuthorization(answer.callback());
    EXPECT_EQ(answer.take(), HKAuthorizationStatus::sharingAuthorized);
    // Being granted access has already started a synchronisation, so it has to finish before the
    // next session start; otherwise that call would return at once.
    drainUntilQueueIdle(*multi->syncQueue());
    manager.processSessionStart();
    drainUntilQueueIdle(*multi->syncQueue());

    EXPECT_TRUE(multi->udStore()->weights().empty());
    Answer<Weights> loaded;
    manager.loadWeights(WeightUnit::kilograms, DaysInPast::max(), Date(0), loaded.callback());
    Weights weights = loaded.take();
    ASSERT_EQ(weights.size(), 2u);
    // Newest first, and under the app's own source: the weights now come from the health store.
    EXPECT_EQ(weights[0]->date(), Date(200));
    EXPECT_EQ(weights[0]->source(), DataSource::currentApp());
}

}  // namespace
}  // namespace ostrel
