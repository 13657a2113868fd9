/*
 * Drives the user defaults weight store through its callbacks, then compares three things: the
 * answer, the list in memory and the bytes kept under the weights key. Changes answer before they
 * return, so small helpers turn them into plain values, while the delegate hears through the main
 * queue and has to be drained for. The stored list is shared state: several tests put a second
 * store or a second process on it, or plant content there that cannot be read. Those last tests
 * follow the order the store must keep, which is a backup first and an overwrite only after it.
 */
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cmath>
#include <fstream>
#include <limits>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "OstrelKit/foundation/BuildConstants.h"
#include "OstrelKit/weight/WeightManagerUserDefaultsStore.h"
#include "platform/core/SystemLog.h"
#include "platform/defaults/UserDefaults.h"
#include "tests/OstrelKit/weight/WeightStoreTestSupport.h"

namespace ostrel {
namespace {

using testing::loadAll;
using testing::storedWeights;
using testing::weightAt;
using testing::Weights;
using Store = WeightManagerUserDefaultsStore;

// The callback writes to a local by reference, so the answer has to come before addWeights
// returns. The optional keeps "no answer" apart from "failure": a missing answer is reported here
// and then handed on as failure.
Success add(Store& store, const Weights& weights, WeightUnit unit = WeightUnit::kilograms) {
    std::optional<Success> result;
    store.addWeights(weights, unit, [&](Success s) { result = s; });
    EXPECT_TRUE(result.has_value()) << "add answers before it returns";
    return result.value_or(Success::failure);
}

// Only the date of the weight passed in needs to fit a stored one, so tests build throwaway
// records such as weightAt(5, 0) to name what should go.
Success remove(Store& store, const std::shared_ptr<LoggedWeight>& weight) {
    std::optional<Success> result;
    store.deleteWeight(weight, [&](Success s) { result = s; });
    EXPECT_TRUE(result.has_value()) << "delete answers before it returns";
    return result.value_or(Success::failure);
}

// Takes over the process-wide log sink for the lifetime of the object and puts the previous one
// back at the end. The sink captures this, so the object must stay where it was built. Declare it
// before the store whose constructor is expected to log.
class CapturedLog {
  public:
    CapturedLog() {
        previous_ = platform::SystemLog::setSink(
            [this](std::string_view line) { lines.emplace_back(line); });
    }
    ~CapturedLog() { platform::SystemLog::setSink(std::move(previous_)); }
    // Each line is copied out of the view given to the sink, so it can still be read after the
    // logging call has ended.
    std::vector<std::string> lines;

  private:
    platform::SystemLog::Sink previous_;
};

class UserDefaultsStoreTest : public testing::WeightStoreTest {};

TEST_F(UserDefaultsStoreTest, NewStoreIsEmptyAndOptsInForGood) {
    Store store(false);
    EXPECT_EQ(store.authorizationStatus(), HKAuthorizationStatus::notDetermined);
    // Starts as the opposite of the expected answer, so a callback that never ran would fail the
    // check too. The preferred unit below starts at stone for the same reason.
    bool logged = true;
    store.userHasLoggedWeights([&](bool answer) { logged = answer; });
    EXPECT_FALSE(logged);
    EXPECT_TRUE(loadAll(store).empty());
    std::optional<HKAuthorizationStatus> answered;
    store.requestAuthorization([&](HKAuthorizationStatus status) { answered = status; });
    EXPECT_EQ(answered, HKAuthorizationStatus::sharingAuthorized);
    // A second store, built afterwards, sees the opt-in, so it is kept in the defaults and not
    // just in the object that asked for it.
    EXPECT_EQ(Store(false).authorizationStatus(), HKAuthorizationStatus::sharingAuthorized);
    WeightUnit preferred = WeightUnit::stone;
    store.getPreferredWeightUnit([&](WeightUnit unit) { preferred = unit; });
    EXPECT_EQ(preferred, WeightUnit::pounds);
}

TEST_F(UserDefaultsStoreTest, StoresKilogramsAndLoadsFreshConvertedRecords) {
    Store store(false);
    const auto given = weightAt(1000, 154.32);
    ASSERT_EQ(add(store, {given}, WeightUnit::pounds), Success::success);
    const auto stored = storedWeights();
    ASSERT_TRUE(stored && stored->size() == 1);
    // Compared exactly, not within a tolerance: 154.32 lb is stored as about 69.998 kg, and the
    // store has to multiply by this very factor to get the same double.
    EXPECT_EQ((*stored)[0]->weight(), 154.32 * 0.45359237);
    EXPECT_EQ(given->weight(), 154.32) << "the caller's record is not converted in place";

    const auto inPounds = loadAll(store, WeightUnit::pounds);
    ASSERT_EQ(inPounds.size(), 1u);
    // The expected value repeats both conversions instead of saying 154.32, because multiplying
    // there and back may round to a neighbouring double.
    EXPECT_EQ(inPounds[0]->weight(), (154.32 * 0.45359237) * 2.2046226218487757);
    // This compares pointers, not contents: a caller that changes a loaded record must not change
    // the store's own.
    EXPECT_NE(inPounds[0], store.weights()[0]) << "stored records are never handed out";

    // A record loaded in pounds finds its kilogram record: the number takes no part.
    ASSERT_EQ(remove(store, inPounds[0]), Success::success);
    EXPECT_TRUE(storedWeights()->empty());
}

TEST_F(UserDefaultsStoreTest, DuplicatesStayUntilOneDeleteRemovesAll) {
    Store store(false);
    // The dates are 5, 1 and 5, then 3 from the second add. Sorting by date would give 71, 73, 70,
    // 72, and dropping repeated dates would lose 70 or 72.
    ASSERT_EQ(add(store, {weightAt(5, 70), weightAt(1, 71), weightAt(5, 72)}), Success::success);
    ASSERT_EQ(add(store, {weightAt(3, 73)}), Success::success);
    std::vector<double> order;
    for (const auto& w : loadAll(store)) order.push_back(w->weight());
    EXPECT_EQ(order, (std::vector<double>{70, 71, 72, 73}))
        << "kept in the order added, not sorted";

    // The number 0 equals neither 70 nor 72; their shared date 5 picks both, which leaves 71 and
    // 73.
    ASSERT_EQ(remove(store, weightAt(5, 0)), Success::success);
    order.clear();
    const auto stored = storedWeights().value();
    for (const auto& w : stored) order.push_back(w->weight());
    EXPECT_EQ(order, (std::vector<double>{71, 73}));
    // Nothing matches: still success, and the list is written and announced.
    auto delegate = std::make_shared<testing::RecordingDelegate>();
    store.setDelegate(delegate);
    ASSERT_EQ(remove(store, weightAt(99, 0)), Success::success);
    EXPECT_EQ(delegate->updates, 0) << "the delegate hears later, on the main queue";
    testing::drainMainUntil([&] { return delegate->updates == 1; });
    EXPECT_FALSE(delegate->calledOffMain);
}

TEST_F(UserDefaultsStoreTest, LoadsOnlyTheRangeAsked) {
    Store store(false);
    const platform::Date reference(1'000'000);
    // Seven days are 604800 seconds, so the range reaches back to about 395200. The first weight
    // lies at -2456000, far before it, and the second at 996400, one hour before the reference.
    ASSERT_EQ(add(store, {weightAt(1'000'000 - 40 * 86400, 1), weightAt(1'000'000 - 3600, 2)}),
              Success::success);
    std::optional<Weights> recent;
    store.loadWeights(WeightUnit::kilograms, DaysInPast::specific(7), reference,
                      [&](Weights w) { recent = w; });
    // The load answers through the main queue, so the optional stays empty until the queue has
    // been drained.
    testing::drainMainUntil([&] { return recent.has_value(); });
    ASSERT_EQ(recent->size(), 1u);
    EXPECT_EQ((*recent)[0]->weight(), 2);
}

TEST_F(UserDefaultsStoreTest, DeleteAllKeepsTheOptInAndTellsTheDelegate) {
    Store store(false);
    store.requestAuthorization([](HKAuthorizationStatus) {});
    ASSERT_EQ(add(store, {weightAt(1, 70)}), Success::success);
    auto delegate = std::make_shared<testing::RecordingDelegate>();
    store.setDelegate(delegate);
    store.deleteAllDataIfApplicable();
    // Deleting everything writes an empty JSON list instead of removing the key. The authorization
    // is kept apart from the list and survives.
    EXPECT_EQ(sharedUserDefaults()->data(Store::kWeightsKey)->stringView(), "[]");
    EXPECT_EQ(store.authorizationStatus(), HKAuthorizationStatus::sharingAuthorized);
    testing::drainMainUntil([&] { return delegate->updates == 1; });
}

TEST_F(UserDefaultsStoreTest, ReleasedDelegateIsNotCalled) {
    Store store(false);
    auto delegate = std::make_shared<testing::RecordingDelegate>();
    store.setDelegate(delegate);
    ASSERT_EQ(add(store, {weightAt(1, 70)}), Success::success);
    std::weak_ptr<testing::RecordingDelegate> watch = delegate;
    // The add has already announced its change, but the main queue has not run yet. Dropping the
    // last strong reference now means the notice finds no delegate when it is drained, and the
    // weak pointer shows that neither the store nor the queue kept it alive.
    delegate.reset();
    EXPECT_EQ(store.delegate(), nullptr);
    platform::DispatchQueue::main()->drainAll();
    EXPECT_TRUE(watch.expired());
}

TEST_F(UserDefaultsStoreTest, StubbedStoreNeitherReadsNorWritesTheStoredList) {
    Store real(false);
    ASSERT_EQ(add(real, {weightAt(1, 70)}), Success::success);
    const auto before = sharedUserDefaults()->data(Store::kWeightsKey);
    // Built with true, the store works on a list of its own in memory: it starts empty although 70
    // is stored, sees its own add, and leaves the stored bytes as they were even when told to
    // delete everything.
    Store stubbed(true);
    EXPECT_TRUE(loadAll(stubbed).empty());
    ASSERT_EQ(add(stubbed, {weightAt(2, 80)}), Success::success);
    EXPECT_EQ(loadAll(stubbed).size(), 1u);
    stubbed.deleteAllDataIfApplicable();
    EXPECT_EQ(sharedUserDefaults()->data(Store::kWeightsKey), before);
}

// Every store reads the stored list anew for a change: a store built before another
// one's adds does not write its stale list over them.
TEST_F(UserDefaultsStoreTest, StaleStoreKeepsWhatAnotherStoreAdded) {
    // Both stores are built while the list is empty, so first still holds an empty list when it
    // adds 71. Writing that list back with only its own weight would lose the 70 added through
    // second.
    Store first(false);
    Store second(false);
    ASSERT_EQ(add(second, {weightAt(1, 70)}), Success::success);
    ASSERT_EQ(add(first, {weightAt(2, 71)}), Success::success);
    // This delete matches nothing but still writes the list. The memory of second lacks 71 at this
    // point, so the count of 2 shows that it read the list again first.
    ASSERT_EQ(remove(second, weightAt(3, 0)), Success::success);
    EXPECT_EQ(storedWeights()->size(), 2u);
    EXPECT_EQ(first.weights().size(), 2u) << "a change also refreshes the list in memory";
}

// Two processes add at once: none is lost. A long list widens the time between reading
// the list and writing it back, where a plain write would drop the other's weight.
TEST_F(UserDefaultsStoreTest, TwoProcessesAddingAtOnceLoseNothing) {
    constexpr int kPerProcess = 25;
    constexpr int kAlreadyStored = 3000;
    {
        Weights earlier;
        // Dates run from -1 down to -3000, while the children use 0 to 24 and 1000 to 1024. No
        // date occurs twice, so a lost weight shows in the count of distinct dates.
        for (int i = 0; i < kAlreadyStored; ++i) earlier.push_back(weightAt(-1 - i, 70));
        Store store(false);
        ASSERT_EQ(add(store, earlier), Success::success);
    }
    int go[2];
    ASSERT_EQ(pipe(go), 0);
    std::vector<pid_t> children;
    for (int child = 0; child < 2; ++child) {
        const pid_t pid = fork();
        ASSERT_GE(pid, 0);
        if (pid == 0) {
            // Without its own copy of the write end, a child gets end of file instead of waiting
            // forever if the parent goes away before it writes.
            close(go[1]);
            // Built before the wait, so both children start from a list that holds none of the
            // other's weights.
            Store store(false);
            char start = 0;
            // Both children wait here until the parent lets them go together.
            if (read(go[0], &start, 1) != 1) _exit(3);
            for (int i = 0; i < kPerProcess; ++i) {
                bool ok = false;
                // The add helper is not used here, since a test failure recorded in a child would
                // not reach the parent. The exit code carries the result: 2 for a failed add, 3
                // for a start signal that never came. _exit also skips the exit handlers and
                // stream buffers inherited from the parent.
                store.addWeights({weightAt(child * 1000 + i, 60 + i)}, WeightUnit::kilograms,
                                 [&](Success s) { ok = s == Success::success; });
                if (!ok) _exit(2);
            }
            _exit(0);
        }
        children.push_back(pid);
    }
    close(go[0]);
    // One byte for each child: each reads exactly one, so neither can take the other's signal.
    ASSERT_EQ(write(go[1], "gg", 2), 2);
    close(go[1]);
    for (pid_t pid : children) {
        int status = 0;
        ASSERT_EQ(waitpid(pid, &status, 0), pid);
        ASSERT_TRUE(WIFEXITED(status));
        EXPECT_EQ(WEXITSTATUS(status), 0);
    }
    const auto stored = storedWeights().value();
    std::set<double> dates;
    for (const auto& weight : stored) dates.insert(weight->date().timeIntervalSinceReferenceDate());
    // Two times 25 plus 3000 gives 3050. The distinct dates show that nothing was lost, and the
    // plain size that nothing was written twice.
    EXPECT_EQ(dates.size(), 2u * kPerProcess + kAlreadyStored);
    EXPECT_EQ(stored.size(), 2u * kPerProcess + kAlreadyStored);
}

TEST_F(UserDefaultsStoreTest, UnreadableWeightsAreBackedUpBeforeAnyOverwrite) {
    const struct {
        const char* name;
        platform::PropertyListValue stored;
    } cases[] = {
        {"bytes that are not JSON", platform::Data::fromString("{\"date\": 1, oops")},
        {"JSON of another shape", platform::Data::fromString(R"([{"date":1,"weight":"heavy"}])")},
        {"a value of another type", platform::PropertyListValue("not data")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case gets an empty data home, because a backup left by the previous case would
        // already occupy the first backup key.
        platform::testing::ScopedDataHome home;
        sharedUserDefaults()->set(c.stored, Store::kWeightsKey);
        // Installed before the store is built: the constructor reads the list, makes the backup
        // and logs the one line expected here.
        CapturedLog log;
        Store store(false);
        EXPECT_TRUE(store.weights().empty());
        EXPECT_EQ(sharedUserDefaults()->object(Store::kUnreadableWeightsBackupKey), c.stored);
        ASSERT_EQ(log.lines.size(), 1u);
        EXPECT_NE(
            log.lines[0].find("[CRITICAL ISSUE] The stored weights under "
                              "\"WeightManagerUserDefaultsStore.WeightsKey\" could not be read"),
            std::string::npos)
            << log.lines[0];

        ASSERT_EQ(add(store, {weightAt(1, 70)}), Success::success);
        EXPECT_EQ(storedWeights()->size(), 1u);
        EXPECT_EQ(sharedUserDefaults()->object(Store::kUnreadableWeightsBackupKey), c.stored);
    }
}

TEST_F(UserDefaultsStoreTest, LaterUnreadableWeightsGetAKeyOfTheirOwn) {
    auto defaults = sharedUserDefaults();
    defaults->set(platform::Data::fromString("first"), Store::kWeightsKey);
    // The constructor backs up the unreadable bytes, and only then does the delete replace them
    // with an empty list. The second round finds the first key taken and uses the suffix .2,
    // leaving the older backup alone.
    Store(false).deleteAllDataIfApplicable();
    defaults->set(platform::Data::fromString("second"), Store::kWeightsKey);
    Store(false).deleteAllDataIfApplicable();
    EXPECT_EQ(defaults->data(Store::kUnreadableWeightsBackupKey)->stringView(), "first");
    EXPECT_EQ(defaults->data(std::string(Store::kUnreadableWeightsBackupKey) + ".2")->stringView(),
              "second");
    EXPECT_EQ(defaults->data(Store::kWeightsKey)->stringView(), "[]");
}

TEST_F(UserDefaultsStoreTest, NoBackupNoOverwrite) {
    auto defaults = sharedUserDefaults();
    // Occupies each backup key there is: the bare key for 1, then .2, .3 and so on up to the
    // maximum. With no place left for a copy, the store has to refuse every change.
    for (int i = 1; i <= Store::kMaximumBackups; ++i) {
        const std::string key = std::string(Store::kUnreadableWeightsBackupKey) +
                                (i > 1 ? "." + std::to_string(i) : "");
        defaults->set(platform::PropertyListValue(std::int64_t{i}), key);
    }
    const platform::PropertyListValue unreadable(platform::Data::fromString("[{]"));
    defaults->set(unreadable, Store::kWeightsKey);
    CapturedLog log;
    Store store(false);
    EXPECT_EQ(add(store, {weightAt(1, 70)}), Success::failure);
    EXPECT_EQ(remove(store, weightAt(1, 70)), Success::failure);
    // This call gives no answer, so the unchanged value under the weights key is what shows that
    // it was refused.
    store.deleteAllDataIfApplicable();
    EXPECT_EQ(defaults->object(Store::kWeightsKey), unreadable);
}

TEST_F(UserDefaultsStoreTest, FailedWritesReportFailureAndChangeNothing) {
    Store store(false);
    ASSERT_EQ(add(store, {weightAt(1, 70)}), Success::success);
    const auto before = sharedUserDefaults()->data(Store::kWeightsKey);
    // Runs whatever the successful add left on the main queue before the delegate is set, so the
    // zero counted at the end concerns the failed adds alone.
    platform::DispatchQueue::main()->drainAll();
    auto delegate = std::make_shared<testing::RecordingDelegate>();
    store.setDelegate(delegate);
    {
        CapturedLog log;  // JSON has no infinity
        EXPECT_EQ(add(store, {weightAt(2, std::numeric_limits<double>::infinity())}),
                  Success::failure);
        EXPECT_EQ(add(store, {weightAt(2, std::nan(""))}), Success::failure);
    }
    EXPECT_EQ(sharedUserDefaults()->data(Store::kWeightsKey), before);
    // The list in memory must not run ahead of the stored one: a weight that could not be written
    // is not kept here either.
    EXPECT_EQ(store.weights().size(), 1u);
    platform::DispatchQueue::main()->drainAll();
    EXPECT_EQ(delegate->updates, 0) << "nothing changed, nothing announced";
}

TEST_F(UserDefaultsStoreTest, UnusableSuiteFailsEveryChange) {
    const auto path =
        platform::UserDefaults::pathForSuite(std::string(kAppGroupIdentifier)).value();
    std::filesystem::create_directories(path.parent_path());
    // The temporary stream closes at the end of this statement, so the bytes are on disk before
    // the store opens the suite.
    std::ofstream(path) << "these bytes are no database, and no write may replace them";
    CapturedLog log;
    Store store(false);
    EXPECT_EQ(add(store, {weightAt(1, 70)}), Success::failure);
    EXPECT_EQ(remove(store, weightAt(1, 70)), Success::failure);
    std::ifstream in(path);
    // The parentheses around the first iterator keep this line from being read as a function
    // declaration.
    std::string content((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    EXPECT_EQ(content, "these bytes are no database, and no write may replace them");
}

}  // namespace
}  // namespace ostrel
