#pragma once

#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/health/HKError.h"
#include "platform/health/HKObjects.h"
#include "platform/health/HKQuery.h"

namespace platform {

class DispatchQueue;
class HealthDatabase;

// The health data of the data folder (Health/health.sqlite in it): body-mass samples
// and what the user allowed per type. Samples are saved with the app's source, given at
// construction; an app may delete only the samples of its own source.
//
// Every completion and query handler runs on the store's own serial queue (never the main
// queue), in the order the calls were made; the methods return at once and may be called
// from any thread. Errors are of kHKErrorDomain: health data unavailable (the whole device
// has none, see isHealthDataAvailable), authorisation not determined or denied for the
// type, an invalid argument, no data (statistics over no sample), or a database that cannot
// be used (reported through problem() and the system log, and left untouched).
//
// The methods are virtual so that tests can script answers (see platform/testing).
class HKHealthStore {
  public:
    // Asks the user whether the app may share and read the types (a terminal prompt, a
    // test's script). Runs on the store's queue; true for yes.
    using AuthorizationPrompt = std::function<bool(const std::vector<HKQuantityType>& toShare,
                                                   const std::vector<HKQuantityType>& toRead)>;
    using Completion = std::function<void(bool success, HKErrorPointer error)>;
    using PreferredUnitsCompletion =
        std::function<void(std::map<std::string, HKUnit> unitsByTypeIdentifier, HKErrorPointer)>;

    // A store over the database of the current data folder, saving as `appSource`.
    explicit HKHealthStore(HKSource appSource);
    // The same over the database at `path`.
    HKHealthStore(HKSource appSource, std::filesystem::path path);
    virtual ~HKHealthStore();
    HKHealthStore(const HKHealthStore&) = delete;
    HKHealthStore& operator=(const HKHealthStore&) = delete;

    // False when the no-health-data variable of the app's names is set to anything but ""
    // or "0"; read at each call.
    static bool isHealthDataAvailable();
    // Installs the process's consent prompt; returns the previous one. Without a prompt a
    // request for an undetermined type fails with authorisation not determined.
    static AuthorizationPrompt setAuthorizationPrompt(AuthorizationPrompt prompt);

    const HKSource& appSource() const;
    const std::filesystem::path& path() const;
    std::optional<std::string> problem() const;
    // The queue every answer arrives on.
    const std::shared_ptr<DispatchQueue>& queue() const;

    // Synchronous: the stored status of the type; notDetermined when nothing is stored, the
    // value is unreadable or health data is unavailable.
    virtual HKAuthorizationStatus authorizationStatus(const HKQuantityType& type) const;
    // Asks the prompt only when a type is still undetermined, and stores its answer for those
    // types (authorised or denied). Success means the request was handled, not that the user
    // said yes: the status tells that.
    virtual void requestAuthorization(std::vector<HKQuantityType> toShare,
                                      std::vector<HKQuantityType> toRead, Completion completion);
    // Needs the type's authorisation.
    virtual void execute(HKSampleQuery query);
    virtual void execute(HKStatisticsQuery query);
    // Stores all samples or none, each with the app's source. Needs the types' authorisation.
    virtual void save(std::vector<HKQuantitySample> samples, Completion completion);
    // Removes the sample with that UUID. Another source's sample is refused (authorisation
    // denied); a sample that is not stored is an invalid argument.
    virtual void deleteObject(HKQuantitySample sample, Completion completion);
    // The unit the user's locale expects for each type (see preferredBodyMassUnit). Needs the
    // types' authorisation.
    virtual void preferredUnits(std::vector<HKQuantityType> types,
                                PreferredUnitsCompletion completion);

  protected:
    // Runs on the store's queue with the database.
    void perform(std::function<void(HealthDatabase&)> work);
    HealthDatabase& database() const;

  private:
    struct Core;
    std::shared_ptr<Core> core_;
};

}  // namespace platform
