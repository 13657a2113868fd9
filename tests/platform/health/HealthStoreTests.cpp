/*
 * Tests HKHealthStore on a real SQLite file in a temporary data home: saving, querying, deleting,
 * statistics, units, authorization and foreign files. The store answers through callbacks on its
 * own queue, so the fixture's helpers turn each call into a blocking one by having the callback
 * fill a promise and waiting for it. Two kinds of shared state matter: the authorization prompt,
 * which is static and therefore saved and restored around each test, and the file, through which
 * several store objects see each other's data. Most tests must authorize before other calls can
 * succeed.
 */
#include <gtest/gtest.h>
#include <sqlite3.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <future>
#include <iterator>
#include <string>
#include <thread>
#include <vector>

#include "platform/core/DataFolder.h"
#include "platform/dispatch/DispatchQueue.h"
#include "platform/health/HKHealthStore.h"
#include "platform/health/HealthDatabase.h"
#include "platform/testing/ScopedEnvironment.h"
#include "platform/testing/ScriptedHealthStore.h"

namespace platform {
namespace {

namespace fs = std::filesystem;
using testing::ScriptedHealthStore;

// An upper bound per answer; it is used up only when an answer fails to come.
constexpr auto kPatience = std::chrono::seconds(20);

const HKSource kApp{"Ostrel", "app.Ostrel"};
const HKSource kScale{"Smart Scale", "com.example.scale"};

HKQuantityType bodyMass() {
    return *HKQuantityType::quantityType(HKQuantityTypeIdentifierBodyMass);
}

HKUnit kilograms() { return HKUnit::gramUnit(HKMetricPrefix::kilo); }

// Waits for the one answer of an asynchronous call.
template <class T>
T await(std::future<T> future) {
    // Aborts rather than returns, because the pending callback refers to a promise on the caller's
    // stack and could still write to it after the caller had gone.
    if (future.wait_for(kPatience) != std::future_status::ready) {
        ADD_FAILURE() << "no answer";
        std::abort();
    }
    return future.get();
}

struct Outcome {
    bool success;
    HKErrorPointer error;
    // Gives 0 when there is no error, so a successful outcome can be compared with the same field
    // as a failed one.
    std::int64_t code() const { return error ? error->code() : 0; }
};

struct Samples {
    // Empty optional means the query failed; an empty vector means it succeeded and matched
    // nothing.
    std::optional<std::vector<HKQuantitySample>> samples;
    HKErrorPointer error;
    bool onMainThread;
};

// Gives an empty vector when the file can't be opened.
std::vector<char> fileBytes(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

class HealthStoreTest : public ::testing::Test {
  protected:
    // Starts with nobody to ask, so a request made before a test installs a prompt ends as not
    // determined.
    void SetUp() override { previousPrompt_ = HKHealthStore::setAuthorizationPrompt({}); }
    void TearDown() override { HKHealthStore::setAuthorizationPrompt(previousPrompt_); }

    static Outcome requestAuthorization(HKHealthStore& store) {
        // The callback holds this promise by reference; waiting below keeps it alive until the
        // answer is in. The other helpers rely on the same rule.
        std::promise<Outcome> done;
        store.requestAuthorization({bodyMass()}, {bodyMass()},
                                   [&](bool success, HKErrorPointer error) {
                                       done.set_value({success, error});
                                   });
        return await(done.get_future());
    }
    static void authorize(HKHealthStore& store) {
        HKHealthStore::setAuthorizationPrompt([](const auto&, const auto&) { return true; });
        ASSERT_TRUE(requestAuthorization(store).success);
        // Takes the prompt away again, so the granted answer that later calls use is the stored
        // one.
        HKHealthStore::setAuthorizationPrompt({});
    }
    static Outcome save(HKHealthStore& store, std::vector<HKQuantitySample> samples) {
        std::promise<Outcome> done;
        store.save(std::move(samples), [&](bool success, HKErrorPointer error) {
            done.set_value({success, error});
        });
        return await(done.get_future());
    }
    static Outcome remove(HKHealthStore& store, const HKQuantitySample& sample) {
        std::promise<Outcome> done;
        store.deleteObject(sample, [&](bool success, HKErrorPointer error) {
            done.set_value({success, error});
        });
        return await(done.get_future());
    }
    // Without a predicate all dates match, and without sort descriptors the samples come back in
    // saving order.
    static Samples query(HKHealthStore& store, std::optional<HKSamplePredicate> predicate,
                         std::vector<HKSortDescriptor> sort = {},
                         std::size_t limit = HKObjectQueryNoLimit) {
        std::promise<Samples> done;
        store.execute(HKSampleQuery(
            bodyMass(), predicate, limit, std::move(sort), [&](auto samples, HKErrorPointer error) {
                // The thread is noted inside the callback, since that is where the answer is
                // delivered.
                done.set_value({std::move(samples), error, DispatchQueue::isMainThread()});
            }));
        return await(done.get_future());
    }
    // Makes a sample for a single instant: start and end are the same, in seconds from the
    // reference date.
    static HKQuantitySample pounds(double value, double at) {
        return HKQuantitySample(bodyMass(), HKQuantity(HKUnit::poundUnit(), value), Date(at),
                                Date(at));
    }

    // Gives each test its own health file, starting empty. As a fixture member it outlives the
    // stores, which are locals of the test bodies.
    testing::ScopedDataHome home_;
    testing::ScopedEnvironment environment_{"Europe/London", "en_US"};
    HKHealthStore::AuthorizationPrompt previousPrompt_;
};

TEST_F(HealthStoreTest, SavedSamplesComeBackWithTheAppAsSourceInSavingOrderOrSortedByStart) {
    HKHealthStore store(kApp);
    authorize(store);
    // Starts of 300, 100 and 200 make saving order differ from both ascending and descending
    // order, so no sort can pass for another.
    ASSERT_TRUE(save(store, {pounds(150, 300), pounds(154.32, 100), pounds(160, 200)}).success);

    Samples unsorted = query(store, std::nullopt);
    ASSERT_TRUE(unsorted.samples) << unsorted.error->localizedDescription();
    EXPECT_FALSE(unsorted.onMainThread);
    std::vector<double> starts;
    for (const auto& sample : *unsorted.samples) {
        starts.push_back(sample.startDate().timeIntervalSinceReferenceDate());
        EXPECT_EQ(sample.sourceRevision().source, kApp);
        EXPECT_EQ(sample.startDate(), sample.endDate());
    }
    EXPECT_EQ(starts, (std::vector<double>{300, 100, 200}));
    EXPECT_DOUBLE_EQ(unsorted.samples->at(1).quantity().doubleValue(HKUnit::poundUnit()), 154.32);
    // The value was saved in pounds and is read in kilograms: 154.32 lb is about 69.998 kg.
    EXPECT_DOUBLE_EQ(unsorted.samples->at(1).quantity().doubleValue(kilograms()),
                     154.32 * 0.45359237);

    // Sorting has to come before the limit: newest first gives 300 and 200, while cutting to two
    // first would leave 300 and 100.
    Samples newestFirst =
        query(store, std::nullopt, {{HKSortDescriptor::Key::startDate, false}}, 2);
    ASSERT_TRUE(newestFirst.samples);
    ASSERT_EQ(newestFirst.samples->size(), 2u);
    EXPECT_EQ(newestFirst.samples->at(0).startDate(), Date(300));
    EXPECT_EQ(newestFirst.samples->at(1).startDate(), Date(200));
}

TEST_F(HealthStoreTest, APredicateMatchesSamplesTouchingItsIntervalWithTheEndExcluded) {
    HKHealthStore store(kApp);
    authorize(store);
    ASSERT_TRUE(
        save(store, {pounds(1, 99), pounds(2, 100), pounds(3, 150), pounds(4, 200),
                     HKQuantitySample(bodyMass(), HKQuantity(kilograms(), 5), Date(50), Date(120))})
            .success);
    // The interval is 100 up to but not including 200. The sample from 50 to 120 starts earlier
    // but overlaps it, and the one at exactly 100 counts.
    Samples found = query(store, HKQuery::predicateForSamples(Date(100), Date(200)));
    ASSERT_TRUE(found.samples);
    std::vector<double> values;
    for (const auto& sample : *found.samples)
        values.push_back(sample.quantity().doubleValue(kilograms()));
    // The sample at 99 ends before the start; the one at 200 starts at the end.
    EXPECT_EQ(values.size(), 3u);
    // Matches keep their saving order: 2 lb, 3 lb, then the 5 kg sample, which was saved last
    // although it starts first.
    EXPECT_DOUBLE_EQ(values.at(0), 2 * 0.45359237);
    EXPECT_DOUBLE_EQ(values.at(1), 3 * 0.45359237);
    EXPECT_DOUBLE_EQ(values.at(2), 5);
}

TEST_F(HealthStoreTest, AuthorisationIsAskedOnceAndGovernsEveryOperation) {
    HKHealthStore store(kApp);
    EXPECT_EQ(store.authorizationStatus(bodyMass()), HKAuthorizationStatus::notDetermined);

    // Nobody to ask: nothing is stored.
    Outcome unasked = requestAuthorization(store);
    EXPECT_FALSE(unasked.success);
    EXPECT_EQ(unasked.code(), kHKErrorAuthorizationNotDetermined);
    EXPECT_EQ(store.authorizationStatus(bodyMass()), HKAuthorizationStatus::notDetermined);
    EXPECT_EQ(query(store, std::nullopt).error->code(), kHKErrorAuthorizationNotDetermined);
    EXPECT_EQ(save(store, {pounds(150, 1)}).code(), kHKErrorAuthorizationNotDetermined);

    int asked = 0;
    HKHealthStore::setAuthorizationPrompt([&](const auto& share, const auto& read) {
        ++asked;
        EXPECT_EQ(share, std::vector<HKQuantityType>{bodyMass()});
        EXPECT_EQ(read, std::vector<HKQuantityType>{bodyMass()});
        // The prompt refuses, yet the requests below succeed: success means the question was
        // answered, not that access was granted.
        return false;
    });
    EXPECT_TRUE(requestAuthorization(store).success);
    // The second request finds the stored answer, so the prompt is not called again and asked
    // stays at 1.
    EXPECT_TRUE(requestAuthorization(store).success);
    EXPECT_EQ(asked, 1);
    EXPECT_EQ(store.authorizationStatus(bodyMass()), HKAuthorizationStatus::sharingDenied);
    // Another object over the same file sees the stored answer.
    EXPECT_EQ(HKHealthStore(kApp).authorizationStatus(bodyMass()),
              HKAuthorizationStatus::sharingDenied);

    Samples denied = query(store, std::nullopt);
    // A refused read is reported as an error, not as an empty result.
    EXPECT_FALSE(denied.samples);
    EXPECT_EQ(denied.error->domain(), kHKErrorDomain);
    EXPECT_EQ(denied.error->code(), kHKErrorAuthorizationDenied);
    EXPECT_EQ(save(store, {pounds(150, 1)}).code(), kHKErrorAuthorizationDenied);

    // A status stored as not determined is asked again.
    ScriptedHealthStore scripted(kApp);
    scripted.setAuthorizationStatus(bodyMass(), HKAuthorizationStatus::notDetermined);
    HKHealthStore::setAuthorizationPrompt([](const auto&, const auto&) { return true; });
    EXPECT_TRUE(requestAuthorization(scripted).success);
    EXPECT_EQ(store.authorizationStatus(bodyMass()), HKAuthorizationStatus::sharingAuthorized);
}

TEST_F(HealthStoreTest, ADeviceWithoutHealthDataAnswersUnavailable) {
    HKHealthStore store(kApp);
    authorize(store);
    ASSERT_TRUE(save(store, {pounds(150, 1)}).success);
    // Set after the store was opened, so the variable must be consulted on later calls and not
    // just at construction.
    environment_.set(appNames().noHealthDataVariable, "1");
    EXPECT_FALSE(HKHealthStore::isHealthDataAvailable());
    // The stored permission is hidden while health data is unavailable, not erased: the query at
    // the end works without asking again.
    EXPECT_EQ(store.authorizationStatus(bodyMass()), HKAuthorizationStatus::notDetermined);
    EXPECT_EQ(requestAuthorization(store).code(), kHKErrorHealthDataUnavailable);
    EXPECT_EQ(query(store, std::nullopt).error->code(), kHKErrorHealthDataUnavailable);
    EXPECT_EQ(save(store, {pounds(150, 2)}).code(), kHKErrorHealthDataUnavailable);
    environment_.set(appNames().noHealthDataVariable, "0");
    EXPECT_TRUE(HKHealthStore::isHealthDataAvailable());
    // One sample: the first save is still there and the refused one left nothing behind.
    EXPECT_EQ(query(store, std::nullopt).samples->size(), 1u);
}

TEST_F(HealthStoreTest, AnAppDeletesOnlyItsOwnStoredSamples) {
    ScriptedHealthStore store(kApp);
    // Writes the permission directly, so no prompt is needed here.
    store.setAuthorizationStatus(bodyMass(), HKAuthorizationStatus::sharingAuthorized);
    HKQuantitySample own = pounds(150, 10);
    ASSERT_TRUE(save(store, {own}).success);
    // Same instant as the app's own sample but from another source, so the two are told apart by
    // more than their date.
    HKQuantitySample foreign = store.addSample(kScale, 70, Date(10), Date(10));

    struct Case {
        const char* name;
        HKQuantitySample sample;
        bool success;
        std::int64_t code;
    };
    // The cases run in order against one store: the third depends on the second having deleted the
    // sample. Deleting another source's sample is an authorization error, while a sample that is
    // not stored is an invalid argument.
    const Case cases[] = {
        {"another source's sample", foreign, false, kHKErrorAuthorizationDenied},
        {"own sample", own, true, 0},
        {"already deleted", own, false, kHKErrorInvalidArgument},
        {"never saved", pounds(150, 10), false, kHKErrorInvalidArgument},
    };
    for (const auto& c : cases) {
        Outcome outcome = remove(store, c.sample);
        EXPECT_EQ(outcome.success, c.success) << c.name;
        EXPECT_EQ(outcome.code(), c.code) << c.name;
    }
    Samples left = query(store, std::nullopt);
    ASSERT_EQ(left.samples->size(), 1u);
    EXPECT_EQ(left.samples->front().uuid(), foreign.uuid());
    EXPECT_EQ(left.samples->front().sourceRevision().source, kScale);
}

TEST_F(HealthStoreTest, StatisticsGiveTheMaximumOrNoData) {
    HKHealthStore store(kApp);
    authorize(store);
    auto maximum = [&] {
        std::promise<std::pair<std::optional<HKStatistics>, HKErrorPointer>> done;
        // The interval from distant past to distant future takes in all samples the tests save.
        store.execute(HKStatisticsQuery(
            bodyMass(), HKQuery::predicateForSamples(Date::distantPast(), Date::distantFuture()),
            HKStatisticsOptions::discreteMax, [&](auto statistics, HKErrorPointer error) {
                done.set_value({statistics, error});
            }));
        return await(done.get_future());
    };
    // With nothing stored the answer is an error and no statistics, rather than statistics without
    // a maximum.
    auto [none, noData] = maximum();
    EXPECT_FALSE(none);
    ASSERT_TRUE(noData);
    EXPECT_EQ(noData->code(), kHKErrorNoData);

    // The largest value sits in the middle, so taking the first or last sample would fail; a
    // weight of 0 is accepted.
    ASSERT_TRUE(save(store, {pounds(150, 1), pounds(180, 2), pounds(0, 3)}).success);
    auto [statistics, error] = maximum();
    ASSERT_TRUE(statistics);
    EXPECT_FALSE(error);
    ASSERT_TRUE(statistics->maximumQuantity());
    EXPECT_DOUBLE_EQ(statistics->maximumQuantity()->doubleValue(HKUnit::poundUnit()), 180);
}

TEST_F(HealthStoreTest, BadSamplesAreRefusedWhole) {
    HKHealthStore store(kApp);
    authorize(store);
    const double nan = std::numeric_limits<double>::quiet_NaN();
    // The good sample comes first, so a save that wrote samples one by one before meeting the NaN
    // would leave it behind; the query at the end shows that it did not.
    Outcome outcome = save(store, {pounds(150, 1), pounds(nan, 2)});
    EXPECT_EQ(outcome.code(), kHKErrorInvalidArgument);
    // This sample ends at 4, before its start at 5.
    EXPECT_EQ(
        save(store, {HKQuantitySample(bodyMass(), HKQuantity(kilograms(), 70), Date(5), Date(4))})
            .code(),
        kHKErrorInvalidArgument);
    // An empty list is refused as well, not treated as a save with nothing to do.
    EXPECT_EQ(save(store, {}).code(), kHKErrorInvalidArgument);
    EXPECT_TRUE(query(store, std::nullopt).samples->empty());
}

TEST_F(HealthStoreTest, ThePreferredUnitFollowsTheLocalesMeasurementSystem) {
    struct Case {
        const char* locale;
        const char* unit;
    };
    // The region decides, not the language: es_US gives pounds like en_US, while English alone
    // covers pounds, stones and kilograms.
    const Case cases[] = {{"en_US", "lb"}, {"es_US", "lb"}, {"en_GB", "st"},
                          {"de_DE", "kg"}, {"en_AU", "kg"}, {"ja_JP", "kg"}};
    for (const auto& c : cases)
        EXPECT_EQ(preferredBodyMassUnit(c.locale).unitString(), c.unit) << c.locale;

    HKHealthStore store(kApp);
    auto preferred = [&] {
        std::promise<std::pair<std::map<std::string, HKUnit>, HKErrorPointer>> done;
        store.preferredUnits({bodyMass()}, [&](auto units, HKErrorPointer error) {
            done.set_value({units, error});
        });
        return await(done.get_future());
    };
    // Preferred units also need an answered authorization request.
    EXPECT_EQ(preferred().second->code(), kHKErrorAuthorizationNotDetermined);
    authorize(store);
    // Changes the locale after the store was opened with en_US in force, so stones show that the
    // locale is looked up later. The encoding suffix must not get in the way.
    environment_.set("LC_ALL", "en_GB.UTF-8");
    auto [units, error] = preferred();
    EXPECT_FALSE(error);
    ASSERT_EQ(units.count(HKQuantityTypeIdentifierBodyMass), 1u);
    EXPECT_EQ(units.at(HKQuantityTypeIdentifierBodyMass), HKUnit::stoneUnit());
}

TEST_F(HealthStoreTest, AFileThatIsNotOursIsReportedAndNeverWritten) {
    const fs::path path = HealthDatabase::defaultPath();
    ASSERT_EQ(path, home_.path() / "Health" / "health.sqlite");
    struct Case {
        const char* name;
        std::function<void()> make;
    };
    const Case cases[] = {
        {"other bytes",
         [&] {
             fs::create_directories(path.parent_path());
             std::ofstream(path, std::ios::binary) << std::string(8192, 'x');
         }},
        {"another program's database",
         [&] {
             // The loop removes the folder before each case, and neither the stream nor SQLite
             // creates missing folders.
             fs::create_directories(path.parent_path());
             sqlite3* db = nullptr;
             sqlite3_open(path.c_str(), &db);
             // This is a well-formed SQLite file, so it has to be recognised as foreign by its
             // contents, not by a failure to read it.
             sqlite3_exec(db, "CREATE TABLE samples (x TEXT)", nullptr, nullptr, nullptr);
             sqlite3_close(db);
         }},
    };
    for (const auto& c : cases) {
        fs::remove_all(path.parent_path());
        c.make();
        // Taken before the store is constructed, so a change made while opening would be noticed
        // too.
        const std::vector<char> before = fileBytes(path);
        HKHealthStore store(kApp);
        // Construction succeeds even on a foreign file; the fault is kept as a message naming the
        // path, and later calls report it as an error code.
        ASSERT_TRUE(store.problem()) << c.name;
        EXPECT_NE(store.problem()->find(path.string()), std::string::npos) << c.name;
        EXPECT_EQ(store.authorizationStatus(bodyMass()), HKAuthorizationStatus::notDetermined);
        // A prompt that agrees rules out missing consent as the reason for the failure.
        HKHealthStore::setAuthorizationPrompt([](const auto&, const auto&) { return true; });
        Outcome request = requestAuthorization(store);
        EXPECT_EQ(request.code(), kHKErrorDatabaseInaccessible) << c.name;
        EXPECT_EQ(query(store, std::nullopt).error->code(), kHKErrorDatabaseInaccessible) << c.name;
        EXPECT_EQ(save(store, {pounds(150, 1)}).code(), kHKErrorDatabaseInaccessible) << c.name;
        EXPECT_EQ(fileBytes(path), before) << c.name;
    }
}

TEST_F(HealthStoreTest, AnswersComeInCallOrderOnTheStoresQueueWhileOthersWrite) {
    HKHealthStore store(kApp);
    authorize(store);
    // Another process's writes, played by a second connection on another thread.
    std::thread writer([] {
        // Uses a different source but relies on the permission already stored in the shared file,
        // so authorize has to come before this thread starts.
        HKHealthStore other(kScale);
        for (int i = 0; i < 20; ++i) {
            std::promise<void> done;
            other.save({pounds(100, 1000 + i)}, [&](bool, HKErrorPointer) { done.set_value(); });
            // Waiting inside the loop keeps the promise alive for its callback and spreads the
            // writes out among those of the main test thread.
            done.get_future().wait();
        }
    });
    // Needs no lock: the callbacks run one after another on the store's queue, and the test reads
    // the vector only after last is set.
    std::vector<int> order;
    std::promise<void> last;
    for (int i = 0; i < 20; ++i) {
        // The loop does not wait, so many saves can be pending at once. The index is copied
        // because the callback may run after the loop has moved on.
        store.save({pounds(150, i)}, [&, i](bool success, HKErrorPointer) {
            EXPECT_TRUE(success);
            EXPECT_FALSE(DispatchQueue::isMainThread());
            order.push_back(i);
            if (i == 19) last.set_value();
        });
    }
    await(last.get_future());
    writer.join();
    std::vector<int> expected(20);
    for (int i = 0; i < 20; ++i) expected[static_cast<std::size_t>(i)] = i;
    EXPECT_EQ(order, expected);
    // 20 samples from each connection; a save lost to a locked file would lower the count.
    EXPECT_EQ(query(store, std::nullopt).samples->size(), 40u);
}

}  // namespace
}  // namespace platform
