/*
 * Converts the weekly weight summary to and from coded form. The outer record is a keyed container
 * with a single key, whose list is coded week by week through AppGroupWeightWeek, in order.
 */
#include "OstrelWidgetExtension/AppGroupWeigth.h"

namespace ostrel::widget {

namespace {

const platform::CodingKey kDateKey("date");
const platform::CodingKey kWeightLogKey("weightLog");
const platform::CodingKey kEatingPartKey("eatingPart");
const platform::CodingKey kFastingPartKey("fastingPart");
const platform::CodingKey kWeightWeeksKey("weightWeeks");

}  // namespace

void AppGroupWeightWeek::encode(platform::Encoder& encoder) const {
    auto container = encoder.container();
    container->encode(date, kDateKey);
    // Absent numbers leave no key behind, so a week without a weight differs from one that weighs
    // 0.
    container->encodeIfPresent(weightLog, kWeightLogKey);
    container->encodeIfPresent(eatingPart, kEatingPartKey);
    container->encodeIfPresent(fastingPart, kFastingPartKey);
}

AppGroupWeightWeek AppGroupWeightWeek::decode(platform::Decoder& decoder) {
    auto container = decoder.container();
    AppGroupWeightWeek week;
    // The label is plain text and is not parsed as a date.
    week.date = container->decode<std::string>(kDateKey);
    week.weightLog = container->decodeIfPresent<double>(kWeightLogKey);
    week.eatingPart = container->decodeIfPresent<double>(kEatingPartKey);
    week.fastingPart = container->decodeIfPresent<double>(kFastingPartKey);
    return week;
}

void AppGroupWeigth::encode(platform::Encoder& encoder) const {
    encoder.container()->encode(weightWeeks, kWeightWeeksKey);
}

AppGroupWeigth AppGroupWeigth::decode(platform::Decoder& decoder) {
    // The braces fill weightWeeks, the only data member. One week that fails to decode throws out
    // of the list and so fails the whole record.
    return {decoder.container()->decode<std::vector<AppGroupWeightWeek>>(kWeightWeeksKey)};
}

}  // namespace ostrel::widget
