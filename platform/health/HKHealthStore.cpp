/*
 * Carries out health requests one by one on a queue that lives in a shared core, next to the
 * database and the app's source. Requests pass through perform(), which hands the work the core's
 * database; the work checks what it needs, reads or writes, and calls the handler on that same
 * queue. Failures travel to the handler as error objects, and an empty handler is skipped. The
 * direct status getter bypasses the queue. The consent prompt and the set of reported files are
 * shared by the whole process, each under its own mutex.
 */
#include "platform/health/HKHealthStore.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <mutex>
#include <set>

#include "platform/core/DataFolder.h"
#include "platform/core/SystemLog.h"
#include "platform/dispatch/DispatchQueue.h"
#include "platform/health/HealthDatabase.h"
#include "platform/i18n/Locale.h"

namespace platform {

namespace {

constexpr const char* kQueueLabel = "health-store";

void log(const std::string& message) { SystemLog::write("HKHealthStore: " + message); }

// A database that cannot be used is reported once per file and process.
void logProblemOnce(const std::filesystem::path& path, const std::string& problem) {
    // Never destroyed: work on queues may still open stores while the process exits.
    static auto& mutex = *new std::mutex;
    static auto& reported = *new std::set<std::string>;
    std::lock_guard lock(mutex);
    // insert tells whether the path is new, so a second store over the same file logs nothing,
    // even if its problem differs. Paths are compared as text.
    if (reported.insert(path.string()).second) log(problem);
}

// Never destroyed, as the reported files.
std::mutex& promptMutex() {
    static auto& mutex = *new std::mutex;
    return mutex;
}

// Read and swapped only with promptMutex() held. It is empty until a prompt is installed.
HKHealthStore::AuthorizationPrompt& installedPrompt() {
    static auto& prompt = *new HKHealthStore::AuthorizationPrompt;
    return prompt;
}

HKErrorPointer unavailableError() {
    return makeHealthError(kHKErrorHealthDataUnavailable,
                           "Health data is unavailable on this device");
}

HKErrorPointer databaseError(const std::string& reason) {
    return makeHealthError(kHKErrorDatabaseInaccessible,
                           "The health database cannot be used: " + reason);
}

// None when the app may use every type; else why not.
HKErrorPointer authorizationError(const HealthDatabase& database,
                                  const std::vector<HKQuantityType>& types) {
    if (!HKHealthStore::isHealthDataAvailable()) return unavailableError();
    // The first type that fails decides the error: with the first type authorized and the second
    // denied, the answer is denied. An empty list passes once health data is available.
    for (const auto& type : types) {
        std::string error;
        std::optional<HKAuthorizationStatus> status = database.authorizationStatus(type, &error);
        // The error text is tested before the status, so a failed read is reported as a database
        // problem and not as a type the user was never asked about.
        if (!error.empty()) return databaseError(error);
        switch (status.value_or(HKAuthorizationStatus::notDetermined)) {
            case HKAuthorizationStatus::notDetermined:
                return makeHealthError(kHKErrorAuthorizationNotDetermined,
                                       "Authorization not determined");
            case HKAuthorizationStatus::sharingDenied:
                return makeHealthError(kHKErrorAuthorizationDenied, "Authorization is denied");
            case HKAuthorizationStatus::sharingAuthorized:
                break;
        }
    }
    return nullptr;
}

// NaN and infinite dates or values fail. Equal dates pass, so a sample of a single moment can be
// stored. The value is tested after its conversion to kilograms.
bool isStorable(const HKQuantitySample& sample) {
    const double start = sample.startDate().timeIntervalSinceReferenceDate();
    const double end = sample.endDate().timeIntervalSinceReferenceDate();
    return std::isfinite(start) && std::isfinite(end) && start <= end &&
           std::isfinite(sample.quantity().doubleValue(HKUnit::gramUnit(HKMetricPrefix::kilo)));
}

void logAll(const std::vector<std::string>& errors) {
    for (const auto& error : errors) log(error);
}

}  // namespace

// What the store shares with its queued work. Each closure holds a reference to it, so the
// database and the queue last until both the store and the last closure are gone. The source and
// the queue pointer are const and can be read from any thread without a lock.
struct HKHealthStore::Core {
    Core(HKSource source, std::filesystem::path path)
        : source(std::move(source)),
          database(std::move(path)),
          queue(std::make_shared<DispatchQueue>(kQueueLabel, DispatchQoS::userInitiated)) {}

    const HKSource source;
    HealthDatabase database;
    const std::shared_ptr<DispatchQueue> queue;
};

HKHealthStore::HKHealthStore(HKSource appSource)
    : HKHealthStore(std::move(appSource), HealthDatabase::defaultPath()) {}

HKHealthStore::HKHealthStore(HKSource appSource, std::filesystem::path path)
    : core_(std::make_shared<Core>(std::move(appSource), std::move(path))) {
    // An unusable database does not make construction fail; the problem is logged and stays
    // readable through problem().
    if (core_->database.problem())
        logProblemOnce(core_->database.path(), *core_->database.problem());
}

// Pending work holds the core, so answers still come after the store object is gone.
HKHealthStore::~HKHealthStore() = default;

bool HKHealthStore::isHealthDataAvailable() {
    const std::string variable = appNames().noHealthDataVariable;
    const char* value = variable.empty() ? nullptr : std::getenv(variable.c_str());
    // Unset, "" and "0" leave health data available; "1", "false" and even "00" make it
    // unavailable, since the text is compared and not read as a number.
    return value == nullptr || *value == '\0' || std::string(value) == "0";
}

HKHealthStore::AuthorizationPrompt HKHealthStore::setAuthorizationPrompt(
    AuthorizationPrompt prompt) {
    std::lock_guard lock(promptMutex());
    // After the swap the parameter holds the previous prompt, which the caller can keep and
    // install again later. Passing an empty function leaves the process without a prompt.
    std::swap(installedPrompt(), prompt);
    return prompt;
}

const HKSource& HKHealthStore::appSource() const { return core_->source; }

const std::filesystem::path& HKHealthStore::path() const { return core_->database.path(); }

std::optional<std::string> HKHealthStore::problem() const { return core_->database.problem(); }

const std::shared_ptr<DispatchQueue>& HKHealthStore::queue() const { return core_->queue; }

HealthDatabase& HKHealthStore::database() const { return core_->database; }

// The closure captures the core and not the store. Work passed in must likewise use the database
// it is given and no members of the store, which may be destroyed before the work runs.
void HKHealthStore::perform(std::function<void(HealthDatabase&)> work) {
    core_->queue->async([core = core_, work = std::move(work)] { work(core->database); });
}

// Reads on the calling thread, not through the queue, so the answer may not yet reflect an
// authorization request that is still pending.
HKAuthorizationStatus HKHealthStore::authorizationStatus(const HKQuantityType& type) const {
    if (!isHealthDataAvailable()) return HKAuthorizationStatus::notDetermined;
    std::string error;
    std::optional<HKAuthorizationStatus> status = core_->database.authorizationStatus(type, &error);
    // An unusable database was reported when the store was made.
    if (!error.empty() && !core_->database.problem()) log(error);
    return status.value_or(HKAuthorizationStatus::notDetermined);
}

void HKHealthStore::requestAuthorization(std::vector<HKQuantityType> toShare,
                                         std::vector<HKQuantityType> toRead,
                                         Completion completion) {
    perform([toShare = std::move(toShare), toRead = std::move(toRead),
             completion = std::move(completion)](HealthDatabase& database) {
        // Capturing by reference is enough here because the lambda is only called while this work
        // runs and is not kept.
        auto answer = [&](bool success, HKErrorPointer error) {
            if (completion) completion(success, std::move(error));
        };
        if (!isHealthDataAvailable()) return answer(false, unavailableError());
        if (toShare.empty() && toRead.empty()) {
            return answer(false, makeHealthError(kHKErrorInvalidArgument,
                                                 "No types to share or read were given"));
        }
        // Collects each undetermined type once, so body mass given both to share and to read is
        // stored once. Types already decided, denied ones included, stay out and keep their
        // status.
        std::vector<HKQuantityType> undetermined;
        for (const auto* types : {&toShare, &toRead}) {
            for (const auto& type : *types) {
                std::string error;
                std::optional<HKAuthorizationStatus> status =
                    database.authorizationStatus(type, &error);
                if (!error.empty()) return answer(false, databaseError(error));
                const bool asked = status.value_or(HKAuthorizationStatus::notDetermined) !=
                                   HKAuthorizationStatus::notDetermined;
                if (!asked && std::find(undetermined.begin(), undetermined.end(), type) ==
                                  undetermined.end()) {
                    undetermined.push_back(type);
                }
            }
        }
        // With everything decided the request succeeds without a prompt, even if the decision was
        // a denial.
        if (undetermined.empty()) return answer(true, nullptr);
        // The prompt is copied under the lock and called after its release. It may wait long for
        // the user, and a prompt that itself called setAuthorizationPrompt would otherwise block
        // on a mutex its own thread holds.
        AuthorizationPrompt prompt;
        {
            std::lock_guard lock(promptMutex());
            prompt = installedPrompt();
        }
        if (!prompt) {
            return answer(false, makeHealthError(kHKErrorAuthorizationNotDetermined,
                                                 "There is no one to ask for authorization"));
        }
        // The prompt sees both full lists, decided types included, but its single yes or no is
        // written just for the undetermined types.
        const HKAuthorizationStatus granted = prompt(toShare, toRead)
                                                  ? HKAuthorizationStatus::sharingAuthorized
                                                  : HKAuthorizationStatus::sharingDenied;
        for (const auto& type : undetermined) {
            std::string error;
            // Types are written one at a time, and the first failure ends the request; this loop
            // does not undo the writes before it.
            if (!database.setAuthorizationStatus(type, granted, &error)) {
                return answer(false, databaseError(error));
            }
        }
        answer(true, nullptr);
    });
}

void HKHealthStore::execute(HKSampleQuery query) {
    perform([query = std::move(query)](HealthDatabase& database) {
        const auto& handler = query.resultsHandler();
        if (HKErrorPointer error = authorizationError(database, {query.sampleType()})) {
            if (handler) handler(std::nullopt, error);
            return;
        }
        // Only the first descriptor is used, and of it only the direction. Without a descriptor
        // the value stays empty, which asks the database for no sorting.
        std::optional<bool> ascending;
        if (!query.sortDescriptors().empty()) ascending = query.sortDescriptors().front().ascending;
        std::vector<std::string> errors;
        std::vector<HKQuantitySample> samples = database.samples(
            query.sampleType(), query.predicate(), query.limit(), ascending, &errors);
        // Errors collected during the read are logged and do not fail the query by themselves. The
        // query fails only if the database reports a problem, which is checked after the read.
        logAll(errors);
        if (database.problem()) {
            if (handler) handler(std::nullopt, databaseError(*database.problem()));
            return;
        }
        if (handler) handler(std::move(samples), nullptr);
    });
}

void HKHealthStore::execute(HKStatisticsQuery query) {
    perform([query = std::move(query)](HealthDatabase& database) {
        const auto& handler = query.completionHandler();
        if (HKErrorPointer error = authorizationError(database, {query.quantityType()})) {
            if (handler) handler(std::nullopt, error);
            return;
        }
        std::string error;
        std::optional<double> maximum =
            database.maximum(query.quantityType(), query.predicate(), &error);
        // The error comes before the empty result: a missing maximum alone would not tell a failed
        // read from a range without samples.
        if (!error.empty()) {
            if (handler) handler(std::nullopt, databaseError(error));
            return;
        }
        if (!maximum) {
            if (handler) {
                handler(std::nullopt,
                        makeHealthError(kHKErrorNoData,
                                        "No data available for the specified predicate."));
            }
            return;
        }
        std::optional<HKQuantity> quantity;
        // The maximum is looked up whatever the options are. With another option than discreteMax
        // the statistics carry no quantity, yet a range without samples has still ended above as
        // no data.
        if (query.options() == HKStatisticsOptions::discreteMax) {
            quantity = HKQuantity(HKUnit::gramUnit(HKMetricPrefix::kilo), *maximum);
        }
        if (handler) handler(HKStatistics(query.quantityType(), quantity), nullptr);
    });
}

void HKHealthStore::save(std::vector<HKQuantitySample> samples, Completion completion) {
    perform([source = core_->source, samples = std::move(samples),
             completion = std::move(completion)](HealthDatabase& database) {
        auto answer = [&](bool success, HKErrorPointer error) {
            if (completion) completion(success, std::move(error));
        };
        if (samples.empty()) {
            return answer(false, makeHealthError(kHKErrorInvalidArgument, "No samples to save"));
        }
        std::vector<HKQuantityType> types;
        // Every sample is checked before anything is written, so one bad sample among ten refuses
        // all ten.
        for (const auto& sample : samples) {
            if (!isStorable(sample)) {
                return answer(false, makeHealthError(kHKErrorInvalidArgument,
                                                     "A sample needs finite dates, an end not "
                                                     "before its start and a finite value"));
            }
            // One entry per sample, repeats included; a repeated type is just checked again.
            types.push_back(sample.quantityType());
        }
        if (HKErrorPointer error = authorizationError(database, types)) return answer(false, error);
        // The samples are rebuilt because their source is fixed at construction. Any source the
        // caller's sample carried is replaced by the app's, while the UUID is kept, so the
        // caller's own object can later be passed to deleteObject.
        std::vector<HKQuantitySample> stamped;
        stamped.reserve(samples.size());
        for (const auto& sample : samples) {
            stamped.emplace_back(sample.uuid(), sample.quantityType(), sample.quantity(),
                                 sample.startDate(), sample.endDate(), HKSourceRevision{source});
        }
        std::string error;
        if (!database.insert(stamped, &error)) return answer(false, databaseError(error));
        answer(true, nullptr);
    });
}

void HKHealthStore::deleteObject(HKQuantitySample sample, Completion completion) {
    perform([source = core_->source, sample = std::move(sample),
             completion = std::move(completion)](HealthDatabase& database) {
        auto answer = [&](bool success, HKErrorPointer error) {
            if (completion) completion(success, std::move(error));
        };
        if (HKErrorPointer error = authorizationError(database, {sample.quantityType()})) {
            return answer(false, error);
        }
        std::string error;
        // The stored sample is looked up by UUID, with the app's bundle identifier for the
        // ownership check. The source inside the given sample plays no part, so an unsaved-looking
        // copy with an empty source still works.
        switch (database.remove(sample.uuid(), source.bundleIdentifier, &error)) {
            case HealthDatabase::RemoveOutcome::removed:
                return answer(true, nullptr);
            case HealthDatabase::RemoveOutcome::notFound:
                return answer(false, makeHealthError(kHKErrorInvalidArgument,
                                                     "Failed to find some objects for deletion."));
            case HealthDatabase::RemoveOutcome::notOwned:
                return answer(
                    false, makeHealthError(kHKErrorAuthorizationDenied,
                                           "Not authorized to delete objects of another source."));
            case HealthDatabase::RemoveOutcome::failed:
                return answer(false, databaseError(error));
        }
    });
}

void HKHealthStore::preferredUnits(std::vector<HKQuantityType> types,
                                   PreferredUnitsCompletion completion) {
    perform(
        [types = std::move(types), completion = std::move(completion)](HealthDatabase& database) {
            // Stays empty when authorization fails, so the handler gets an empty map together with
            // the error.
            std::map<std::string, HKUnit> units;
            if (HKErrorPointer error = authorizationError(database, types)) {
                if (completion) completion(std::move(units), error);
                return;
            }
            // The locale is read when the work runs, not when the call was made.
            const std::string locale = Locale::current().identifier();
            // Each type gets the body-mass unit, which fits while body mass is the only type; a
            // new type would need its own choice here. emplace ignores repeats, so body mass given
            // twice yields one entry.
            for (const auto& type : types)
                units.emplace(type.identifier(), preferredBodyMassUnit(locale));
            if (completion) completion(std::move(units), nullptr);
        });
}

}  // namespace platform
