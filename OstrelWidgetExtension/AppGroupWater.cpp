/*
 * Converts one day's water record to and from a keyed container, one key per field. Unlike the
 * period record it has no optional part: encode writes each field and decode demands each one, so
 * the two lists have to change together. There is no range check here, and values pass through as
 * stored.
 */
#include "OstrelWidgetExtension/AppGroupWater.h"

namespace ostrel::widget {

namespace {

// The strings are the stored names, so they must stay as they are for existing records to decode.
// The constants are local to this source, which lets other records use the same constant names.
const platform::CodingKey kDateKey("date");
const platform::CodingKey kLogKey("log");
const platform::CodingKey kGoalKey("goal");
const platform::CodingKey kGoalCupsKey("goalCups");
const platform::CodingKey kUnitKey("unit");
const platform::CodingKey kDonePercentageKey("donePercentage");
const platform::CodingKey kProgressKey("progress");
const platform::CodingKey kCupsKey("cups");
const platform::CodingKey kCupPortionKey("cupPortion");
const platform::CodingKey kVolumeKey("volume");
const platform::CodingKey kLastChangeDateKey("lastChangeDate");

}  // namespace

// Adding a field here is harmless to older readers, since unknown keys are not looked up.
void AppGroupWater::encode(platform::Encoder& encoder) const {
    auto container = encoder.container();
    container->encode(date, kDateKey);
    container->encode(log, kLogKey);
    container->encode(goal, kGoalKey);
    container->encode(goalCups, kGoalCupsKey);
    container->encode(unit, kUnitKey);
    container->encode(donePercentage, kDonePercentageKey);
    container->encode(progress, kProgressKey);
    container->encode(cups, kCupsKey);
    container->encode(cupPortion, kCupPortionKey);
    container->encode(volume, kVolumeKey);
    container->encode(lastChangeDate, kLastChangeDateKey);
}

// A field added here as required makes records stored without it undecodable; the snapshot would
// then show no water at all.
AppGroupWater AppGroupWater::decode(platform::Decoder& decoder) {
    auto container = decoder.container();
    AppGroupWater record;
    // The first missing or mistyped field throws, and the partly filled local record is discarded.
    record.date = container->decode<platform::Date>(kDateKey);
    record.log = container->decode<std::string>(kLogKey);
    record.goal = container->decode<std::string>(kGoalKey);
    record.goalCups = container->decode<std::int64_t>(kGoalCupsKey);
    record.unit = container->decode<std::string>(kUnitKey);
    record.donePercentage = container->decode<std::string>(kDonePercentageKey);
    record.progress = container->decode<double>(kProgressKey);
    record.cups = container->decode<std::int64_t>(kCupsKey);
    record.cupPortion = container->decode<std::int64_t>(kCupPortionKey);
    record.volume = container->decode<double>(kVolumeKey);
    record.lastChangeDate = container->decode<platform::Date>(kLastChangeDateKey);
    return record;
}

}  // namespace ostrel::widget
