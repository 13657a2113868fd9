/*
 * Runs the HealthKit weight store against a scripted health store and a scheduler that the tests
 * step by hand. failNext queues errors for chosen operations, hold keeps operations waiting, and
 * run fires a scheduled retry by its index, so failures and releases happen at known points. Loads
 * answer away from the main queue, while saves, deletes, unit and authorisation requests answer on
 * it. The retry count is shared by all stores in the process, so several tests check that it
 * returns to 0.
 */
#include <gtest/gtest.h>

#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "OstrelKit/foundation/LoggingManager.h"
#include "OstrelKit/settings/Settings.h"
#include "OstrelKit/weight/WeightManagerHealthKitStore.h"
#include "platform/core/DataFolder.h"
#include "tests/OstrelKit/weight/HealthStoreTestSupport.h"

namespace ostrel {
namespace {

using platform::Date;
using platform::HKErrorPointer;
using testing::Answer;
using testing::utc;
using testing::weightAt;
using testing::Weights;
using Operation = testing::ScriptedHealthStore::Operation;

// An error from outside the health domain, the kind a load retries. Code 5 is the exception: it
// reads as "not determined" whatever the domain.
HKErrorPointer foreignError(std::int64_t code = 1) {
    return std::make_shared<platform::NSError>("NSCocoaErrorDomain", code, "The disk is busy");
}

// An error of the health domain, which a load does not retry.
HKErrorPointer healthError(std::int64_t code) { return platform::makeHealthError(code, "refused"); }

// The lock is there because messages may arrive from another queue than the one the test reads on.
// taken() returns a copy and leaves the lines in place.
struct RecordingLog : LoggingManager {
    void log(std::string_view message) override {
        std::lock_guard lock(mutex);
        lines.emplace_back(message);
    }
    std::vector<std::string> taken() {
        std::lock_guard lock(mutex);
        return lines;
    }
    std::mutex mutex;
    std::vector<std::string> lines;
};

class HealthKitStoreTest : public testing::HealthStoreTest {
  protected:
    // Days are counted back from a fixed 31 December 2024, so the result does not depend on the
    // day the test runs. A failed load also comes back as an empty list, so callers here can't
    // tell the two apart by the list alone.
    Weights load(WeightManagerHealthKitStore& store, WeightUnit unit = WeightUnit::kilograms,
                 DaysInPast days = DaysInPast::max()) {
        Answer<Weights> answer;
        store.loadWeights(unit, days, utc(2024, 12, 31), answer.callback());
        Weights weights = answer.take();
        EXPECT_FALSE(answer.onMain()) << "loads answer on the health store's queue";
        return weights;
    }
    // Deletes answer on the main queue, unlike loads, and this is checked for each call made
    // through here.
    Success remove(WeightManagerHealthKitStore& store,
                   const std::shared_ptr<LoggedWeight>& weight) {
        Answer<Success> answer;
        store.deleteWeight(weight, answer.callback());
        Success result = answer.take();
        EXPECT_TRUE(answer.onMain());
        return result;
    }
};

// Samples are added out of date order, so the order of the result comes from the load. Those from
// the app's own source are reported as the current app, others under their source's name and
// identifier. 70 kg read in pounds is 70 / 0.45359237, about 154.32.
TEST_F(HealthKitStoreTest, LoadsEverySourceNewestFirstInTheUnitAsked) {
    auto store = makeHealthKitStore();
    addSample(70, utc(2024, 5, 1, 8));
    addSample(71, utc(2024, 5, 3, 8), testing::appHealthSource());
    addSample(72, utc(2024, 5, 2, 8));
    addSample(90, utc(2024, 1, 1));

    Weights all = load(*store, WeightUnit::pounds);
    ASSERT_EQ(all.size(), 4u);
    EXPECT_EQ(all[0]->date(), utc(2024, 5, 3, 8));
    EXPECT_EQ(all[0]->source(), DataSource::currentApp());
    EXPECT_EQ(all[1]->date(), utc(2024, 5, 2, 8));
    EXPECT_EQ(all[1]->source(), (DataSource{"Smart Scale", "com.example.scale"}));
    EXPECT_EQ(all[2]->date(), utc(2024, 5, 1, 8));
    EXPECT_EQ(all[3]->date(), utc(2024, 1, 1));
    EXPECT_DOUBLE_EQ(all[2]->weight(), 70 / 0.45359237);

    // Thirty days back from 31 December excludes even the latest sample, of 3 May. An empty result
    // is an answer and not a failure, so no retry is counted.
    EXPECT_TRUE(load(*store, WeightUnit::kilograms, DaysInPast::specific(30)).empty());
    EXPECT_EQ(WeightManagerHealthKitStore::loadRetryCount(), 0);
}

// The earliest date is itself left out: only later samples stay. A hidden date removes just the
// sample at that exact instant, and those one second to either side remain.
TEST_F(HealthKitStoreTest, HiddenDatesAndTheEarliestDateLeaveSamplesOut) {
    const Date earliest = utc(2024, 3, 1, 12);
    const Date hidden = utc(2024, 4, 1, 12);
    Setting::hideWeightsEarlierThanDate().update(earliest);
    Setting::hiddenWeights().update(std::vector<Date>{hidden});
    struct Case {
        Date at;
        bool kept;
    };
    const std::vector<Case> cases = {
        {earliest.addingTimeInterval(-1), false},
        {earliest, false},
        {earliest.addingTimeInterval(1), true},
        {hidden.addingTimeInterval(-1), true},
        {hidden, false},
        {hidden.addingTimeInterval(1), true},
    };
    for (const auto& c : cases) addSample(70, c.at);

    std::vector<Date> kept;
    for (const auto& weight : load(*makeHealthKitStore())) kept.push_back(weight->date());
    std::vector<Date> expected;
    // The cases are listed oldest first and loads answer newest first, so the expected dates are
    // collected backwards.
    for (auto it = cases.rbegin(); it != cases.rend(); ++it) {
        if (it->kept) expected.push_back(it->at);
    }
    EXPECT_EQ(kept, expected);
}

TEST_F(HealthKitStoreTest, LoadErrorsOfOtherDomainsAreRetriedAtMostTwiceWithOneSharedCount) {
    addSample(70, utc(2024, 5, 1));
    auto first = makeHealthKitStore();
    auto second = makeHealthKitStore();

    // Three failures in a row: two retries half a second apart, then an empty list.
    health_->failNext(Operation::sampleQuery, foreignError(), 3);
    Answer<Weights> answer;
    first->loadWeights(WeightUnit::kilograms, DaysInPast::max(), utc(2024, 12, 31),
                       answer.callback());
    // waitFor takes the total number of retries scheduled so far and run takes an index from 0, so
    // the first retry is waited for as 1 and run as 0.
    scheduler_.waitFor(1);
    EXPECT_EQ(WeightManagerHealthKitStore::loadRetryCount(), 1);
    scheduler_.run(0);
    scheduler_.waitFor(2);
    EXPECT_EQ(WeightManagerHealthKitStore::loadRetryCount(), 2);
    scheduler_.run(1);
    EXPECT_TRUE(answer.take().empty());
    EXPECT_FALSE(answer.onMain());
    EXPECT_EQ(scheduler_.delays(), (std::vector<double>{0.5, 0.5}));
    EXPECT_EQ(WeightManagerHealthKitStore::loadRetryCount(), 0);
    // One first attempt and two retries make three queries, which use up the three queued
    // failures.
    EXPECT_EQ(health_->calls(Operation::sampleQuery), 3u);

    // The count belongs to the process: a retry pending for one store leaves the other one
    // store a single retry before it gives up.
    health_->failNext(Operation::sampleQuery, foreignError(), 3);
    // The first load takes failure one and raises the count to 1. The second store's load takes
    // failure two and raises it to 2. Its retry takes failure three, finds the limit reached,
    // answers empty and sets the count to 0. Retry indexes continue from the first half, so 2
    // belongs to the first store and 3 to the second.
    Answer<Weights> pending;
    first->loadWeights(WeightUnit::kilograms, DaysInPast::max(), utc(2024, 12, 31),
                       pending.callback());
    scheduler_.waitFor(3);
    Answer<Weights> other;
    second->loadWeights(WeightUnit::kilograms, DaysInPast::max(), utc(2024, 12, 31),
                        other.callback());
    scheduler_.waitFor(4);
    scheduler_.run(3);
    EXPECT_TRUE(other.take().empty());
    EXPECT_EQ(scheduler_.delays().size(), 4u);
    // The first store's retry now finds the database answering.
    scheduler_.run(2);
    EXPECT_EQ(pending.take().size(), 1u);
    EXPECT_EQ(WeightManagerHealthKitStore::loadRetryCount(), 0);
}

// For each error a count of 1 is built up first, since a count that was 0 all along would not show
// the reset.
TEST_F(HealthKitStoreTest, HealthDomainErrorsAndNotDeterminedAreNotRetriedAndResetTheCount) {
    struct Case {
        const char* what;
        HKErrorPointer error;
    };
    const std::vector<Case> cases = {
        {"denied", healthError(platform::kHKErrorAuthorizationDenied)},
        {"database", healthError(platform::kHKErrorDatabaseInaccessible)},
        {"not determined of another domain", foreignError(5)},
    };
    auto store = makeHealthKitStore();
    addSample(70, utc(2024, 5, 1));
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const std::size_t scheduled = scheduler_.delays().size();
        // One pending retry raises the count first; the error below sets it back to 0.
        health_->failNext(Operation::sampleQuery, foreignError());
        // The retry of this load is not run in this test, so its answer is not awaited. It serves
        // only to raise the count.
        Answer<Weights> abandoned;
        store->loadWeights(WeightUnit::kilograms, DaysInPast::max(), utc(2024, 12, 31),
                           abandoned.callback());
        scheduler_.waitFor(scheduled + 1);
        // An ASSERT, because without a raised count the checks below would prove nothing.
        ASSERT_EQ(WeightManagerHealthKitStore::loadRetryCount(), 1);

        health_->failNext(Operation::sampleQuery, c.error);
        EXPECT_TRUE(load(*store).empty());
        // No further delay means that the load gave up at once and did not queue another attempt.
        EXPECT_EQ(scheduler_.delays().size(), scheduled + 1);
        EXPECT_EQ(WeightManagerHealthKitStore::loadRetryCount(), 0);
    }
}

// A pending retry does not keep its store alive, but the caller must still get an answer. The
// count has to drop as well: left at 1, it would take one retry away from every later store in the
// process.
TEST_F(HealthKitStoreTest, ARetryThatFindsTheStoreReleasedAnswersEmptyWithoutAQuery) {
    addSample(70, utc(2024, 5, 1));
    auto store = makeHealthKitStore();
    health_->failNext(Operation::sampleQuery, foreignError());
    Answer<Weights> answer;
    store->loadWeights(WeightUnit::kilograms, DaysInPast::max(), utc(2024, 12, 31),
                       answer.callback());
    scheduler_.waitFor(1);
    store.reset();
    scheduler_.run(0);
    EXPECT_TRUE(answer.take().empty());
    EXPECT_EQ(health_->calls(Operation::sampleQuery), 1u);
    EXPECT_EQ(WeightManagerHealthKitStore::loadRetryCount(), 0);
}

TEST_F(HealthKitStoreTest, AddSavesOneSamplePerRecordThenTellsTheDelegate) {
    auto store = makeHealthKitStore();
    auto delegate = std::make_shared<testing::RecordingDelegate>();
    store->setDelegate(delegate);
    // Starts at -1 so that a callback that did not run can't be mistaken for one that ran before
    // the delegate was told.
    int updatesWhenAnswered = -1;
    Answer<Success> answer;
    store->addWeights({weightAt(100, 150), weightAt(200, 151)}, WeightUnit::pounds,
                      [&](Success result) {
                          updatesWhenAnswered = delegate->updates;
                          answer.set(result);
                      });
    EXPECT_EQ(answer.take(), Success::success);
    EXPECT_TRUE(answer.onMain());
    testing::drainMainUntil([&] { return delegate->updates == 1; });
    // The caller hears first and the delegate after it, so a delegate that reloads does so once
    // the caller has its result.
    EXPECT_EQ(updatesWhenAnswered, 0);
    EXPECT_FALSE(delegate->calledOffMain);

    auto samples = storedSamples();
    // Each weight becomes a sample of no length, starting and ending at the record's date. The
    // value is stored in the unit passed to addWeights, here 150 lb.
    ASSERT_EQ(samples.size(), 2u);
    EXPECT_EQ(samples[0].startDate(), Date(100));
    EXPECT_EQ(samples[0].endDate(), Date(100));
    EXPECT_DOUBLE_EQ(samples[0].quantity().doubleValue(platform::HKUnit::poundUnit()), 150);
    EXPECT_EQ(samples[1].sourceRevision().source, testing::appHealthSource());

    // A refused save is a failure, and the delegate still hears after it.
    health_->failNext(Operation::save, healthError(platform::kHKErrorAuthorizationDenied));
    Answer<Success> refused;
    store->addWeights({weightAt(300, 1)}, WeightUnit::kilograms, refused.callback());
    EXPECT_EQ(refused.take(), Success::failure);
    testing::drainMainUntil([&] { return delegate->updates == 2; });
    EXPECT_EQ(storedSamples().size(), 2u);
}

TEST_F(HealthKitStoreTest, DeleteFindsTheSampleOfTheRecordsDayStartingAtItsDate) {
    auto store = makeHealthKitStore();
    auto delegate = std::make_shared<testing::RecordingDelegate>();
    store->setDelegate(delegate);
    const auto app = testing::appHealthSource();
    const Date at = utc(2024, 5, 1, 14);
    addSample(70, at.addingTimeInterval(-60), app);
    addSample(71, at.addingTimeInterval(60), app);

    // The day holds samples, none at that instant: failure, and the delegate hears nothing.
    EXPECT_EQ(remove(*store, weightAt(at.timeIntervalSinceReferenceDate(), 0)), Success::failure);
    // The main queue is emptied first, so that a notification still on its way would be counted.
    platform::DispatchQueue::main()->drainAll();
    EXPECT_EQ(delegate->updates, 0);
    EXPECT_EQ(storedSamples().size(), 2u);

    // Two samples at the instant: only the first in the store's order goes.
    addSample(72, at, app);
    addSample(73, at, app);
    EXPECT_EQ(remove(*store, weightAt(at.timeIntervalSinceReferenceDate(), 0)), Success::success);
    testing::drainMainUntil([&] { return delegate->updates == 1; });
    std::vector<double> left;
    for (const auto& sample : storedSamples()) {
        left.push_back(sample.quantity().doubleValue(
            platform::HKUnit::gramUnit(platform::HKMetricPrefix::kilo)));
    }
    // The list comes in date order: 70 a minute before, 73 at the instant, 71 a minute after. 72
    // was added before 73 and is the one that went.
    EXPECT_EQ(left, (std::vector<double>{70, 73, 71}));
}

// A day taken as midnight plus 24 hours would end at 04:00 UTC on 4 November, half an hour before
// this sample, and the delete would not find it. The end of the day must come from the calendar.
TEST_F(HealthKitStoreTest, DeleteReachesTheLastHourOfADayOfTwentyFiveHours) {
    // New York falls back on 3 November 2024: midnight is 04:00 UTC, the next one 05:00
    // UTC a day later, so 23:30 local is 24.5 hours after midnight.
    auto store = makeHealthKitStore();
    const Date lateEvening = utc(2024, 11, 4, 4, 30);
    addSample(70, lateEvening, testing::appHealthSource());
    EXPECT_EQ(remove(*store, weightAt(lateEvening.timeIntervalSinceReferenceDate(), 70)),
              Success::success);
    EXPECT_TRUE(storedSamples().empty());
}

TEST_F(HealthKitStoreTest, ARefusedDeleteIsLoggedAndAFailure) {
    // The logger is shared by the process, so the previous one is put back before the results are
    // checked.
    auto log = std::make_shared<RecordingLog>();
    auto previous = LoggingManager::shared();
    LoggingManager::setShared(log);
    auto store = makeHealthKitStore();
    auto delegate = std::make_shared<testing::RecordingDelegate>();
    store->setDelegate(delegate);
    // Another app's sample may not be deleted by this one.
    const Date at = utc(2024, 5, 1, 14);
    addSample(70, at, testing::kScaleSource);
    EXPECT_EQ(remove(*store, weightAt(at.timeIntervalSinceReferenceDate(), 70)), Success::failure);
    // Here the sample was found and the delete attempted, so the delegate is told although it
    // failed. When no sample matches, it hears nothing.
    testing::drainMainUntil([&] { return delegate->updates == 1; });
    LoggingManager::setShared(previous);
    EXPECT_EQ(log->taken(),
              (std::vector<std::string>{"Not authorized to delete objects of another source."}));
    EXPECT_EQ(storedSamples().size(), 1u);
}

// Deleting takes two steps, finding the sample and then removing it, and the second needs the
// store. Adding needs only its save, which is already with the health store. So after the release
// the delete fails, the add succeeds, and both callers are answered.
TEST_F(HealthKitStoreTest, AStoreReleasedMidChainStillAnswers) {
    const Date at = utc(2024, 5, 1, 14);
    addSample(70, at, testing::appHealthSource());
    auto store = makeHealthKitStore();
    auto delegate = std::make_shared<testing::RecordingDelegate>();
    store->setDelegate(delegate);

    health_->hold(true);
    Answer<Success> deleted;
    store->deleteWeight(weightAt(at.timeIntervalSinceReferenceDate(), 0), deleted.callback());
    Answer<Success> added;
    store->addWeights({weightAt(5, 80)}, WeightUnit::kilograms, added.callback());
    // Both operations must be waiting before the store goes, or one of them could finish while it
    // still exists.
    health_->waitForHeld(2);
    store.reset();
    // Holding is switched off before the release, so that a follow-up operation would run and not
    // be held in turn.
    health_->hold(false);
    health_->releaseHeld();
    EXPECT_EQ(deleted.take(), Success::failure);
    EXPECT_EQ(added.take(), Success::success);
    platform::DispatchQueue::main()->drainAll();
    // The delegate is reached through the store, so with the store gone the completed save is not
    // announced.
    EXPECT_EQ(delegate->updates, 0);
    EXPECT_EQ(storedSamples().size(), 2u);
}

// A sample of 0 does not count as a logged weight, while 0.1 does. A failed query reads as false,
// so callers can't tell it from having no weights.
TEST_F(HealthKitStoreTest, HasLoggedWeightsWhenTheLargestSampleIsAboveZero) {
    auto store = makeHealthKitStore();
    auto ask = [&] {
        Answer<bool> answer;
        store->userHasLoggedWeights(answer.callback());
        bool logged = answer.take();
        EXPECT_TRUE(answer.onMain());
        return logged;
    };
    EXPECT_FALSE(ask());
    addSample(0, utc(2024, 5, 1));
    EXPECT_FALSE(ask());
    addSample(0.1, utc(2024, 5, 2));
    EXPECT_TRUE(ask());
    health_->failNext(Operation::statisticsQuery, foreignError());
    EXPECT_FALSE(ask());
}

TEST_F(HealthKitStoreTest, PreferredUnitFollowsTheLocaleAndOtherUnitsReadAsPounds) {
    auto store = makeHealthKitStore();
    struct Case {
        const char* locale;
        WeightUnit unit;
    };
    for (const Case& c : {Case{"en_US", WeightUnit::pounds}, Case{"en_GB", WeightUnit::stone},
                          Case{"de_DE", WeightUnit::kilograms}}) {
        SCOPED_TRACE(c.locale);
        // Declared inside the loop so that each locale is undone before the next one is set.
        platform::testing::ScopedEnvironment locale("America/New_York", c.locale);
        Answer<WeightUnit> answer;
        store->getPreferredWeightUnit(answer.callback());
        EXPECT_EQ(answer.take(), c.unit);
        EXPECT_TRUE(answer.onMain());
    }
    // If the health store refuses to say, pounds are used and the caller sees no error.
    health_->failNext(Operation::preferredUnits,
                      healthError(platform::kHKErrorAuthorizationDenied));
    Answer<WeightUnit> failed;
    store->getPreferredWeightUnit(failed.callback());
    EXPECT_EQ(failed.take(), WeightUnit::pounds);

    // Grams measure mass too, but match none of the three units, so they fall back to pounds
    // without being converted.
    EXPECT_EQ(weightUnitFromHealthKitUnit(platform::HKUnit::gramUnit()), WeightUnit::pounds);
    for (WeightUnit unit : {WeightUnit::pounds, WeightUnit::kilograms, WeightUnit::stone})
        EXPECT_EQ(weightUnitFromHealthKitUnit(healthKitUnit(unit)), unit);
}

// The status is read from the health store at each call, so a change made after the store was
// created is seen by it.
TEST_F(HealthKitStoreTest, AuthorisationIsTheStoresStatusAndDeniedWithoutHealthData) {
    health_->setAuthorizationStatus(testing::bodyMass(),
                                    platform::HKAuthorizationStatus::notDetermined);
    auto store = makeHealthKitStore();
    EXPECT_EQ(store->authorizationStatus(), HKAuthorizationStatus::notDetermined);

    // No one to ask: the request fails, and the status read afterwards is the answer.
    Answer<HKAuthorizationStatus> unasked;
    store->requestAuthorization(unasked.callback());
    EXPECT_EQ(unasked.take(), HKAuthorizationStatus::notDetermined);

    // The prompt grants only a request with exactly one type to share and one to read, so asking
    // for more or fewer types fails the test.
    platform::HKHealthStore::setAuthorizationPrompt(
        [](const auto& share, const auto& read) { return share.size() == 1 && read.size() == 1; });
    Answer<HKAuthorizationStatus> granted;
    store->requestAuthorization(granted.callback());
    EXPECT_EQ(granted.take(), HKAuthorizationStatus::sharingAuthorized);
    EXPECT_TRUE(granted.onMain());

    // With health data switched off the answer is denied even though access was granted just
    // before, and a request ends the same way.
    environment_.set(platform::appNames().noHealthDataVariable, "1");
    EXPECT_EQ(store->authorizationStatus(), HKAuthorizationStatus::sharingDenied);
    Answer<HKAuthorizationStatus> unavailable;
    store->requestAuthorization(unavailable.callback());
    EXPECT_EQ(unavailable.take(), HKAuthorizationStatus::sharingDenied);
    environment_.set(platform::appNames().noHealthDataVariable, std::nullopt);

    // Nothing of its own to delete or move.
    addSample(70, utc(2024, 5, 1));
    // Both calls must leave the health store's samples alone, so the sample added just before has
    // to remain.
    store->deleteAllDataIfApplicable();
    store->syncDataIfNeeded();
    EXPECT_EQ(storedSamples().size(), 1u);
}

}  // namespace
}  // namespace ostrel
