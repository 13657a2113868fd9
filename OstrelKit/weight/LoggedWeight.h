#pragma once

#include <memory>
#include <optional>
#include <string>
#include <utility>

#include "platform/coding/Coding.h"
#include "platform/core/Date.h"

namespace ostrel {

// The app that produced a weight record: its display name and bundle identifier as reported.
// Texts compare by canonical equivalence.
struct DataSource {
    static constexpr const char* kCodingTypeName = "DataSource";
    static constexpr const char* kNameKey = "name";
    static constexpr const char* kBundleIdentifierKey = "bundleIdentifier";
    static constexpr const char* kOwnName = "Ostrel";

    std::string name;
    std::string bundleIdentifier;

    // The source of the records this system creates itself.
    static DataSource currentApp();

    // Whether the bundle identifier, lower-cased, is the app's own.
    bool isCurrentApp() const;

    bool operator==(const DataSource& other) const;

    // Both keys required.
    void encode(platform::Encoder& encoder) const;
    static DataSource decode(platform::Decoder& decoder);
};

// One logged body weight. The unit of the number is not part of the record: kilograms in
// the defaults store, the caller's unit elsewhere. A shared, mutable object: hold it by
// std::shared_ptr; the stores make fresh records whenever they convert a number.
class LoggedWeight {
  public:
    static constexpr const char* kCodingTypeName = "LoggedWeight";
    static constexpr const char* kDateKey = "date";
    static constexpr const char* kWeightKey = "weight";
    static constexpr const char* kSourceKey = "source";

    LoggedWeight(platform::Date date, double weight, DataSource source)
        : date_(date), weight_(weight), source_(std::move(source)) {}
    virtual ~LoggedWeight() = default;
    LoggedWeight(const LoggedWeight&) = delete;
    LoggedWeight& operator=(const LoggedWeight&) = delete;

    platform::Date date() const { return date_; }
    void setDate(platform::Date date) { date_ = date; }
    double weight() const { return weight_; }
    void setWeight(double weight) { weight_ = weight; }
    const DataSource& source() const { return source_; }
    void setSource(DataSource source) { source_ = std::move(source); }

    // Same instant and same source; the numbers are not compared, so a copy converted to
    // another unit still finds its stored record.
    bool operator==(const LoggedWeight& other) const {
        return date_ == other.date_ && source_ == other.source_;
    }
    // By date alone.
    bool operator<(const LoggedWeight& other) const { return date_ < other.date_; }
    bool operator>(const LoggedWeight& other) const { return other < *this; }
    bool operator<=(const LoggedWeight& other) const { return !(other < *this); }
    bool operator>=(const LoggedWeight& other) const { return !(*this < other); }

    // "date", "weight", "source", in that order; the date as the coder writes dates.
    virtual void encode(platform::Encoder& encoder) const;
    // Every key required; a missing or mistyped one throws the coder's DecodingError.
    static std::shared_ptr<LoggedWeight> decode(platform::Decoder& decoder);

  private:
    platform::Date date_;
    double weight_;
    DataSource source_;
};

// A weight with the moving average shown beside it in the table. Codes exactly like its
// base: the average is neither written nor compared.
class LoggedWeightWithMovingAverage : public LoggedWeight {
  public:
    static constexpr const char* kDecodingUnsupportedMessage =
        "init(from:) has not been implemented";

    LoggedWeightWithMovingAverage(platform::Date date, double weight, DataSource source,
                                  std::optional<double> average)
        : LoggedWeight(date, weight, std::move(source)), average_(average) {}

    std::optional<double> average() const { return average_; }
    void setAverage(std::optional<double> average) { average_ = average; }

    // Never read back from a coded form: asking is a misuse that stops the process.
    [[noreturn]] static std::shared_ptr<LoggedWeightWithMovingAverage> decode(
        platform::Decoder& decoder);

  private:
    std::optional<double> average_;
};

// The whole result of a store write.
enum class Success { success, failure };

// Which store a weight manager works over.
enum class WeightManagerDataStoreType { healthKit, userDefaults, stubbed };

}  // namespace ostrel
