/*
 * Holds the three shared records for one request: the constructor fetches their bytes together,
 * and each accessor decodes its slot on first use. A slot remembers that decoding was tried, so
 * both a value and a failure are settled once until the slot is replaced. Only the period record
 * can be replaced, either by reading the suite again or by taking bytes just written. Failures are
 * logged through a list of past reports shared by the whole process.
 */
#include "OstrelWidgetExtension/AppGroupSnapshot.h"

#include <algorithm>
#include <deque>
#include <functional>
#include <mutex>
#include <string>
#include <string_view>
#include <tuple>
#include <vector>

#include "OstrelKit/foundation/AnyCoders.h"
#include "OstrelKit/foundation/LoggingManager.h"
#include "OstrelWidgetExtension/AppGroupRecords.h"
#include "platform/coding/JSONDecoder.h"

namespace ostrel::widget {

namespace {

// Bridges the stored type and the type handed out: a dictionary is reduced to its current record,
// which may be none, and other records are wrapped unchanged.
template <class Stored>
auto valueOf(Stored stored) {
    if constexpr (std::is_same_v<Stored, AppGroupCoreDictionary>) {
        return stored.currentRecord();
    } else {
        return std::optional<Stored>(std::move(stored));
    }
}

constexpr std::size_t kRememberedReports = 64;

// True the first time this process meets these bytes under this key of this suite: the
// host asks once per family, and the same fault said three times is noise. Another bad
// record under the key is said again.
bool firstReport(const std::shared_ptr<platform::UserDefaults>& suite, std::string_view key,
                 const platform::Data& bytes) {
    static std::mutex mutex;
    static std::deque<std::tuple<std::string, std::string, std::size_t, std::size_t>> reported;
    const std::string_view text(reinterpret_cast<const char*>(bytes.data()), bytes.size());
    // Size and hash stand in for the bytes, so the list stays small however large the bad records
    // are. The entry is built before locking to keep hashing outside the mutex.
    auto entry = std::tuple(suite ? suite->path().string() : std::string(), std::string(key),
                            bytes.size(), std::hash<std::string_view>()(text));
    // The list is static and shared by snapshots on different threads, so the search and the
    // insertion have to happen under one lock.
    std::lock_guard lock(mutex);
    if (std::find(reported.begin(), reported.end(), entry) != reported.end()) return false;
    // A long-running process meeting ever new bad records forgets the oldest.
    if (reported.size() >= kRememberedReports) reported.pop_front();
    reported.push_back(std::move(entry));
    return true;
}

}  // namespace

AppGroupSnapshot::AppGroupSnapshot(std::shared_ptr<platform::UserDefaults> suite)
    : suite_(std::move(suite)) {
    // Without a suite the slots keep no bytes, and each accessor then returns none.
    if (!suite_) return;
    // The results are taken by position below, so the order of these keys must match the order of
    // the slots.
    auto values = suite_->dataValues({std::string(AppGroupCore::storageKey),
                                      std::string(AppGroupWater::storageKey),
                                      std::string(AppGroupWeigth::storageKey)});
    core_.bytes = std::move(values[0]);
    water_.bytes = std::move(values[1]);
    weight_.bytes = std::move(values[2]);
}

template <class Stored, class Value>
const std::optional<Value>& AppGroupSnapshot::decoded(const Slot<Value>& slot,
                                                      std::string_view key) const {
    if (slot.decoded) return slot.value;
    // Set before the attempt, so that a record which throws is not decoded again at the next call.
    // The slot is const here; its mutable members make this possible.
    slot.decoded = true;
    if (!slot.bytes) return slot.value;
    try {
        slot.value = valueOf(
            AnyDecoder(std::make_shared<platform::JSONDecoder>()).decode<Stored>(*slot.bytes));
    } catch (const std::exception& error) {
        // The widget shows what it can without the record; the app or `load` must mend it.
        if (!firstReport(suite_, key, *slot.bytes)) return slot.value;
        const AppGroupRecordError problem(AppGroupRecordError::Kind::undecodable, std::string(key),
                                          decodingFailureReason(error));
        LoggingManager::shared()->log(std::string("Widget: ") + problem.what() +
                                      "; showing it as absent.");
    }
    return slot.value;
}

const std::optional<AppGroupCore>& AppGroupSnapshot::core() const {
    return decoded<AppGroupCoreDictionary>(core_, AppGroupCore::storageKey);
}

const std::optional<AppGroupWater>& AppGroupSnapshot::water() const {
    return decoded<AppGroupWater>(water_, AppGroupWater::storageKey);
}

const std::optional<AppGroupWeigth>& AppGroupSnapshot::weight() const {
    return decoded<AppGroupWeigth>(weight_, AppGroupWeigth::storageKey);
}

void AppGroupSnapshot::reloadCore() {
    // Replacing the whole slot also clears the decoded flag and the old value. A reference
    // obtained from core() earlier refers to that same value and changes with it.
    core_ = {};
    if (suite_) core_.bytes = suite_->data(std::string(AppGroupCore::storageKey));
}

void AppGroupSnapshot::coreWritten(platform::Data bytes) {
    // Nothing is decoded here; bytes that do not fit show up at the next core() call.
    core_ = {};
    core_.bytes = std::move(bytes);
}

}  // namespace ostrel::widget
