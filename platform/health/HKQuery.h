#pragma once

#include <cstddef>
#include <functional>
#include <optional>
#include <utility>
#include <vector>

#include "platform/core/Date.h"
#include "platform/health/HKError.h"
#include "platform/health/HKObjects.h"

namespace platform {

// Samples whose interval touches [startDate, endDate): a sample ending at or after the
// start and starting before the end.
struct HKSamplePredicate {
    Date startDate;
    Date endDate;

    bool matches(Date sampleStart, Date sampleEnd) const {
        return sampleEnd >= startDate && sampleStart < endDate;
    }
};

struct HKQuery {
    static HKSamplePredicate predicateForSamples(Date startDate, Date endDate) {
        return {startDate, endDate};
    }
};

struct HKSortDescriptor {
    enum class Key { startDate };
    Key key = Key::startDate;
    bool ascending = true;
};

inline constexpr std::size_t HKObjectQueryNoLimit = 0;

// Finds samples of a type. Without sort descriptors the samples come in the order they were
// saved; samples that sort equal keep that order.
class HKSampleQuery {
  public:
    // Results (none on an error) and the error.
    using ResultsHandler =
        std::function<void(std::optional<std::vector<HKQuantitySample>>, HKErrorPointer)>;

    HKSampleQuery(HKQuantityType sampleType, std::optional<HKSamplePredicate> predicate,
                  std::size_t limit, std::vector<HKSortDescriptor> sortDescriptors,
                  ResultsHandler resultsHandler)
        : sampleType_(std::move(sampleType)),
          predicate_(predicate),
          limit_(limit),
          sortDescriptors_(std::move(sortDescriptors)),
          resultsHandler_(std::move(resultsHandler)) {}

    const HKQuantityType& sampleType() const { return sampleType_; }
    const std::optional<HKSamplePredicate>& predicate() const { return predicate_; }
    std::size_t limit() const { return limit_; }
    const std::vector<HKSortDescriptor>& sortDescriptors() const { return sortDescriptors_; }
    const ResultsHandler& resultsHandler() const { return resultsHandler_; }
    void setResultsHandler(ResultsHandler handler) { resultsHandler_ = std::move(handler); }

  private:
    HKQuantityType sampleType_;
    std::optional<HKSamplePredicate> predicate_;
    std::size_t limit_;
    std::vector<HKSortDescriptor> sortDescriptors_;
    ResultsHandler resultsHandler_;
};

// Computes statistics over the samples of a type. No matching sample is an error (no data).
class HKStatisticsQuery {
  public:
    using CompletionHandler = std::function<void(std::optional<HKStatistics>, HKErrorPointer)>;

    HKStatisticsQuery(HKQuantityType quantityType, std::optional<HKSamplePredicate> predicate,
                      HKStatisticsOptions options, CompletionHandler completionHandler)
        : quantityType_(std::move(quantityType)),
          predicate_(predicate),
          options_(options),
          completionHandler_(std::move(completionHandler)) {}

    const HKQuantityType& quantityType() const { return quantityType_; }
    const std::optional<HKSamplePredicate>& predicate() const { return predicate_; }
    HKStatisticsOptions options() const { return options_; }
    const CompletionHandler& completionHandler() const { return completionHandler_; }
    void setCompletionHandler(CompletionHandler handler) {
        completionHandler_ = std::move(handler);
    }

  private:
    HKQuantityType quantityType_;
    std::optional<HKSamplePredicate> predicate_;
    HKStatisticsOptions options_;
    CompletionHandler completionHandler_;
};

}  // namespace platform
