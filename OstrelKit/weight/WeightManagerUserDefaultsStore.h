#pragma once

#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "OstrelKit/foundation/StoredRecordReading.h"
#include "OstrelKit/weight/WeightManagerDataStore.h"
#include "platform/coding/PropertyList.h"
#include "platform/defaults/UserDefaults.h"
#include "platform/dispatch/DispatchQueue.h"

namespace ostrel {

// The weights kept in the app group's shared defaults, in kilograms, as one JSON array
// under kWeightsKey. Every change reads the stored list anew and writes it back with a
// compare-and-set, retried while another process changed it in between, so no process
// overwrites what another added. Stored weights that cannot be read are first copied
// under a backup key (and a critical issue logged); until that copy exists they are never
// overwritten. A stubbed store keeps its list in memory only and never touches the
// stored weights.
//
// Loads filter on the store's own serial queue and answer on the main queue; everything
// else answers synchronously on the caller's thread. Any thread may call.
class WeightManagerUserDefaultsStore final : public WeightManagerDataStore {
  public:
    static constexpr const char* kWeightsKey = "WeightManagerUserDefaultsStore.WeightsKey";
    static constexpr const char* kOptInKey = "WeightManagerUserDefaultsStore.OptInKey";
    // The first backup of unreadable stored weights; further ones get ".2", ".3", ...
    static constexpr const char* kUnreadableWeightsBackupKey =
        "WeightManagerUserDefaultsStore.UnreadableWeightsBackup";
    static constexpr int kMaximumBackups = 100;
    static constexpr const char* kBackgroundQueueLabel = "WeightManager";

    // Not stubbed: the list starts as the stored one (empty when none or unreadable).
    explicit WeightManagerUserDefaultsStore(bool stubbed);
    // How the last store made in this process (not stubbed) read the stored weights; none
    // before the first. The list is empty both when none are stored and when they could not
    // be read; this tells them apart.
    static std::optional<StoredRecordReading> lastStoredWeightsReading();

    bool isStubbed() const { return stubbed_; }
    // The list as last read or written, in kilograms, in the order added; shared records.
    std::vector<std::shared_ptr<LoggedWeight>> weights() const;

    std::shared_ptr<WeightManagerDataStoreDelegate> delegate() const override;
    void setDelegate(const std::shared_ptr<WeightManagerDataStoreDelegate>& delegate) override;

    // sharingAuthorized once the user opted in, else notDetermined; never sharingDenied.
    HKAuthorizationStatus authorizationStatus() const override;
    // Opts in for good and answers sharingAuthorized.
    void requestAuthorization(AuthorizationCompletion completion) override;
    // Whether the list holds any weight.
    void userHasLoggedWeights(BoolCompletion completion) override;
    void loadWeights(WeightUnit unit, DaysInPast daysInPast, platform::Date referenceDate,
                     WeightsCompletion completion) override;
    // Appends the records converted to kilograms (no duplicate check). failure when the
    // list could not be written (an unusable suite, a full disk, a number JSON cannot hold,
    // unreadable stored weights that could not be backed up); nothing changes then.
    void addWeights(const std::vector<std::shared_ptr<LoggedWeight>>& weights, WeightUnit unit,
                    SuccessCompletion completion) override;
    // Removes every record equal to the given one; success also when none matched.
    void deleteWeight(const std::shared_ptr<LoggedWeight>& weight,
                      SuccessCompletion completion) override;
    // Always pounds.
    void getPreferredWeightUnit(UnitCompletion completion) override;
    // Stores an empty list; the opt-in stays.
    void deleteAllDataIfApplicable() override;
    // Nothing to move.
    void syncDataIfNeeded() override {}

    // Tells the delegate, if it is still there, on the main queue, later.
    void notifyDelegate();
    // Removes every record equal to the given one from the stored list as it is now, then
    // tells the delegate; unlike deleteWeight, success only when a record was removed.
    Success removeWeight(const std::shared_ptr<LoggedWeight>& weight);
    // Removes every record equal to any of the given ones in one write, then tells the
    // delegate; for weights moved elsewhere, however many.
    void removeWeights(const std::vector<std::shared_ptr<LoggedWeight>>& weights);

  private:
    using Weights = std::vector<std::shared_ptr<LoggedWeight>>;

    struct State {
        mutable std::mutex mutex;
        Weights weights;
        // The stored value `weights` was read from or written as: while the suite still
        // holds it, a change starts from `weights` without decoding the list again.
        std::optional<platform::PropertyListValue> storedValue;
        std::weak_ptr<WeightManagerDataStoreDelegate> delegate;
    };

    // Reads the stored list, applies the edit and writes it back if nothing else wrote in
    // between, else starts again; the list in memory becomes what was written.
    Success change(const std::function<void(Weights&)>& edit);
    // The list in a stored value; none when the value cannot be read as one.
    static std::optional<Weights> readableWeights(
        const std::optional<platform::PropertyListValue>& stored);
    // Copies an unreadable stored value under a free backup key; true once a copy exists.
    static bool backUpUnreadableWeights(platform::UserDefaults& defaults,
                                        const platform::PropertyListValue& stored);

    const bool stubbed_;
    const std::shared_ptr<platform::DispatchQueue> backgroundThread_;
    const std::shared_ptr<State> state_;
};

}  // namespace ostrel
