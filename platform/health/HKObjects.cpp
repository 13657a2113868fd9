/*
 * Gives a new sample a fresh UUID and an empty source by delegating to the constructor that also
 * takes stored samples.
 */
#include "platform/health/HKObjects.h"

#include "platform/core/UUID.h"

namespace platform {

HKQuantitySample::HKQuantitySample(HKQuantityType type, HKQuantity quantity, Date startDate,
                                   Date endDate)
    : HKQuantitySample(makeHealthUUID(), std::move(type), std::move(quantity), startDate, endDate,
                       HKSourceRevision{}) {}

std::string makeHealthUUID() { return UUID().uuidString(); }

}  // namespace platform
