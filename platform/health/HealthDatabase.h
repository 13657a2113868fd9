#pragma once

#include <cstddef>
#include <filesystem>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "platform/health/HKObjects.h"
#include "platform/health/HKQuery.h"

struct sqlite3;

namespace platform {

// The health store's SQLite database: samples (UUID, type, start, end, value in the type's
// canonical unit, kilograms for body mass, source name and bundle identifier) and the
// authorisation status per type. Several processes may use one file: each write is one
// transaction. The file is outside input: one that is not ours, or fails its integrity
// check, makes the database unusable (nothing is read or written, the file is left as it
// is; problem() says why); a row that cannot be read is left out and named in the errors.
// Safe from any thread.
class HealthDatabase {
  public:
    enum class RemoveOutcome { removed, notFound, notOwned, failed };

    // Health/health.sqlite in the data folder, following the data folder of the defaults layer;
    // empty when there is no data folder.
    static std::filesystem::path defaultPath();

    explicit HealthDatabase(std::filesystem::path path);
    ~HealthDatabase();
    HealthDatabase(const HealthDatabase&) = delete;
    HealthDatabase& operator=(const HealthDatabase&) = delete;

    const std::filesystem::path& path() const { return path_; }
    // Why the database cannot be used; none when it can.
    const std::optional<std::string>& problem() const { return problem_; }

    // Samples of the type the predicate matches (all without one), in saving order, or by
    // start date when `startAscending` is given; at most `limit` (0: no limit). Failures
    // and unreadable rows are appended to *errors.
    std::vector<HKQuantitySample> samples(const HKQuantityType& type,
                                          const std::optional<HKSamplePredicate>& predicate,
                                          std::size_t limit, std::optional<bool> startAscending,
                                          std::vector<std::string>* errors) const;
    // The largest value among those samples, in the type's canonical unit; none when no
    // sample matches or on a failure (then *error is set).
    std::optional<double> maximum(const HKQuantityType& type,
                                  const std::optional<HKSamplePredicate>& predicate,
                                  std::string* error) const;
    // Stores every sample or none.
    bool insert(const std::vector<HKQuantitySample>& samples, std::string* error);
    // Removes the sample with that UUID when its source has `ownerBundleIdentifier`.
    RemoveOutcome remove(const std::string& uuid, const std::string& ownerBundleIdentifier,
                         std::string* error);

    // none when nothing is stored for the type; an unreadable value is an error.
    std::optional<HKAuthorizationStatus> authorizationStatus(const HKQuantityType& type,
                                                             std::string* error) const;
    bool setAuthorizationStatus(const HKQuantityType& type, HKAuthorizationStatus status,
                                std::string* error);

  private:
    void open();

    std::filesystem::path path_;
    mutable std::mutex mutex_;
    sqlite3* db_ = nullptr;
    std::optional<std::string> problem_;
};

}  // namespace platform
