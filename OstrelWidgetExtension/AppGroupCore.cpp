/*
 * Converts the shared period record, and the dated dictionary that wraps it, to and from their
 * coded form. A record is a keyed container with one key per field, while the dictionary is a flat
 * array of alternating dates and record lists. Both decoders fill a local value and return it at
 * the end, so a throw hands the caller nothing half read. From a decoded dictionary, currentRecord
 * picks the single record that readers work from.
 */
#include "OstrelWidgetExtension/AppGroupCore.h"

#include "platform/coding/CodingErrors.h"

namespace ostrel::widget {

namespace {

// These strings are part of the stored form and are shared by encode and decode. Renaming one
// makes records already stored lose that field, or fail to decode when the field is required.
const platform::CodingKey kPeriodStartDateKey("periodStartDate");
const platform::CodingKey kPeriodEndDateKey("periodEndDate");
const platform::CodingKey kPeriodTypeKey("periodType");
const platform::CodingKey kIsManualPlanKey("isManualPlan");
const platform::CodingKey kPlanStartTimeKey("planStartTime");
const platform::CodingKey kPlanEndTimeKey("planEndTime");
const platform::CodingKey kPeriodIDKey("periodID");
const platform::CodingKey kPlanTypeValueKey("planTypeValue");
const platform::CodingKey kPlanControlModeValueKey("planControlModeValue");
const platform::CodingKey kPlanEatingDurationKey("planEatingDuration");
const platform::CodingKey kPlanEatingGoalKey("planEatingGoal");
const platform::CodingKey kPlanFastingGoalKey("planFastingGoal");

// Stored order matters here, so the entries are not a map; the text is the map coding's.
constexpr const char* kOddLengthDescription = platform::kOddLengthPairsDescription;

}  // namespace

void AppGroupCore::encode(platform::Encoder& encoder) const {
    auto container = encoder.container();
    container->encodeIfPresent(periodStartDate, kPeriodStartDateKey);
    container->encodeIfPresent(periodEndDate, kPeriodEndDateKey);
    container->encodeIfPresent(periodType, kPeriodTypeKey);
    // Written even when false or 0, as are the two plan values below, because decode insists on
    // these keys.
    container->encode(isManualPlan, kIsManualPlanKey);
    container->encodeIfPresent(planStartTime, kPlanStartTimeKey);
    container->encodeIfPresent(planEndTime, kPlanEndTimeKey);
    container->encodeIfPresent(periodID, kPeriodIDKey);
    container->encode(planTypeValue, kPlanTypeValueKey);
    container->encode(planControlModeValue, kPlanControlModeValueKey);
    container->encodeIfPresent(planEatingDuration, kPlanEatingDurationKey);
    container->encodeIfPresent(planEatingGoal, kPlanEatingGoalKey);
    container->encodeIfPresent(planFastingGoal, kPlanFastingGoalKey);
}

AppGroupCore AppGroupCore::decode(platform::Decoder& decoder) {
    auto container = decoder.container();
    AppGroupCore record;
    // With decodeIfPresent a missing key leaves the optional empty; the plain decode calls below
    // throw instead and abandon the whole record.
    record.periodStartDate = container->decodeIfPresent<platform::Date>(kPeriodStartDateKey);
    record.periodEndDate = container->decodeIfPresent<platform::Date>(kPeriodEndDateKey);
    // Any integer is accepted, not just 0 and 1, so code that branches on the type has to cope
    // with other values.
    record.periodType = container->decodeIfPresent<std::int64_t>(kPeriodTypeKey);
    record.isManualPlan = container->decode<bool>(kIsManualPlanKey);
    record.planStartTime = container->decodeIfPresent<platform::Date>(kPlanStartTimeKey);
    record.planEndTime = container->decodeIfPresent<platform::Date>(kPlanEndTimeKey);
    record.periodID = container->decodeIfPresent<std::string>(kPeriodIDKey);
    record.planTypeValue = container->decode<std::int64_t>(kPlanTypeValueKey);
    record.planControlModeValue = container->decode<std::int64_t>(kPlanControlModeValueKey);
    record.planEatingDuration = container->decodeIfPresent<double>(kPlanEatingDurationKey);
    record.planEatingGoal = container->decodeIfPresent<double>(kPlanEatingGoalKey);
    record.planFastingGoal = container->decodeIfPresent<double>(kPlanFastingGoalKey);
    return record;
}

std::optional<AppGroupCore> AppGroupCoreDictionary::currentRecord() const {
    const std::pair<platform::Date, std::vector<AppGroupCore>>* latest = nullptr;
    for (const auto& entry : entries) {
        // Testing for "not earlier" lets a later entry replace one of equal date: with dates 10,
        // 20, 20 the third entry wins. Every entry is visited because the stored order need not be
        // sorted.
        if (latest == nullptr || !(entry.first < latest->first)) latest = &entry;
    }
    // An empty list under the latest date gives none; the search does not fall back to an older
    // entry.
    if (latest == nullptr || latest->second.empty()) return std::nullopt;
    return latest->second.back();
}

void AppGroupCoreDictionary::encode(platform::Encoder& encoder) const {
    auto container = encoder.unkeyedContainer();
    for (const auto& [date, records] : entries) {
        // The date goes first and its list directly after, the pairing that decode relies on.
        container->encode(date);
        container->encode(records);
    }
}

AppGroupCoreDictionary AppGroupCoreDictionary::decode(platform::Decoder& decoder) {
    auto container = decoder.unkeyedContainer();
    // The count is optional. When it is known, an array of 3 elements is refused before anything
    // in it is decoded.
    if (auto count = container->count(); count && *count % 2 != 0) {
        throw platform::DecodingError::dataCorrupted(
            {decoder.codingPath(), kOddLengthDescription, nullptr});
    }
    AppGroupCoreDictionary dictionary;
    while (!container->isAtEnd()) {
        auto date = container->decode<platform::Date>();
        // Catches a last date without its list when no count was available above.
        if (container->isAtEnd()) {
            throw platform::DecodingError::dataCorrupted(
                {decoder.codingPath(), kOddLengthDescription, nullptr});
        }
        // Appending keeps duplicate dates as separate entries, which currentRecord resolves by
        // position.
        dictionary.entries.emplace_back(date, container->decode<std::vector<AppGroupCore>>());
    }
    return dictionary;
}

}  // namespace ostrel::widget
