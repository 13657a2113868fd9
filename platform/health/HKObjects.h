#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <utility>

#include "platform/core/Date.h"
#include "platform/health/HKUnit.h"

namespace platform {

inline constexpr const char* HKQuantityTypeIdentifierBodyMass = "HKQuantityTypeIdentifierBodyMass";

// A kind of quantity the health store keeps. Body mass is the only one.
class HKQuantityType {
  public:
    // None for an identifier the store does not know.
    static std::optional<HKQuantityType> quantityType(std::string_view identifier) {
        if (identifier != HKQuantityTypeIdentifierBodyMass) return std::nullopt;
        return HKQuantityType(std::string(identifier));
    }

    const std::string& identifier() const { return identifier_; }
    bool operator==(const HKQuantityType& other) const = default;

  private:
    explicit HKQuantityType(std::string identifier) : identifier_(std::move(identifier)) {}
    std::string identifier_;
};

// Whether the user let the app share (and read) data of a type.
enum class HKAuthorizationStatus { notDetermined = 0, sharingDenied = 1, sharingAuthorized = 2 };

// The app or device that wrote a sample.
struct HKSource {
    std::string name;
    std::string bundleIdentifier;
    bool operator==(const HKSource& other) const = default;
};

struct HKSourceRevision {
    HKSource source;
};

// One measurement over a time interval. A new sample gets a fresh UUID and no source; the
// store that saves it records the saving app as its source.
class HKQuantitySample {
  public:
    HKQuantitySample(HKQuantityType type, HKQuantity quantity, Date startDate, Date endDate);
    // A sample as stored, with its own UUID and source.
    HKQuantitySample(std::string uuid, HKQuantityType type, HKQuantity quantity, Date startDate,
                     Date endDate, HKSourceRevision sourceRevision)
        : uuid_(std::move(uuid)),
          type_(std::move(type)),
          quantity_(std::move(quantity)),
          startDate_(startDate),
          endDate_(endDate),
          sourceRevision_(std::move(sourceRevision)) {}

    const std::string& uuid() const { return uuid_; }
    const HKQuantityType& quantityType() const { return type_; }
    const HKQuantity& quantity() const { return quantity_; }
    Date startDate() const { return startDate_; }
    Date endDate() const { return endDate_; }
    const HKSourceRevision& sourceRevision() const { return sourceRevision_; }

  private:
    std::string uuid_;
    HKQuantityType type_;
    HKQuantity quantity_;
    Date startDate_;
    Date endDate_;
    HKSourceRevision sourceRevision_;
};

// A fresh random (version 4) UUID in its upper-case text form.
std::string makeHealthUUID();

enum class HKStatisticsOptions { none, discreteMax };

// What a statistics query found; the maximum only when it was asked for.
class HKStatistics {
  public:
    HKStatistics(HKQuantityType type, std::optional<HKQuantity> maximum)
        : type_(std::move(type)), maximum_(std::move(maximum)) {}

    const HKQuantityType& quantityType() const { return type_; }
    const std::optional<HKQuantity>& maximumQuantity() const { return maximum_; }

  private:
    HKQuantityType type_;
    std::optional<HKQuantity> maximum_;
};

}  // namespace platform
