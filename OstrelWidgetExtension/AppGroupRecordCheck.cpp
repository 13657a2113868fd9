/*
 * Explains in words why bytes may not be stored under a key, or returns none when they may. The
 * key selects the record type, and a trial decode as that type is the whole test; the decoded
 * value is dropped.
 */
#include "OstrelWidgetExtension/AppGroupRecordCheck.h"

#include <exception>

#include "OstrelWidgetExtension/AppGroupCore.h"
#include "OstrelWidgetExtension/AppGroupWater.h"
#include "OstrelWidgetExtension/AppGroupWeigth.h"
#include "platform/coding/JSONDecoder.h"

namespace ostrel::widget {

namespace {

template <class Record>
std::optional<std::string> decodingProblem(const platform::Data& bytes, std::string_view name) {
    // Decoding signals failure by throwing, so reaching the return below means that the bytes fit
    // the record.
    try {
        platform::JSONDecoder().decode<Record>(bytes);
        return std::nullopt;
    } catch (const std::exception& error) {
        return "does not decode as " + std::string(name) + ": " + error.what();
    }
}

}  // namespace

std::optional<std::string> appGroupRecordProblem(const std::string& key,
                                                 const platform::Data& bytes) {
    // This key holds the dated dictionary, so a bare AppGroupCore object does not pass.
    if (key == AppGroupCore::storageKey)
        return decodingProblem<AppGroupCoreDictionary>(bytes, AppGroupCore::storageKey);
    if (key == AppGroupWater::storageKey)
        return decodingProblem<AppGroupWater>(bytes, AppGroupWater::storageKey);
    if (key == AppGroupWeigth::storageKey)
        return decodingProblem<AppGroupWeigth>(bytes, AppGroupWeigth::storageKey);
    return "'" + key + "' is not a record the widget reads (" +
           std::string(AppGroupCore::storageKey) + ", " + std::string(AppGroupWater::storageKey) +
           ", " + std::string(AppGroupWeigth::storageKey) + ")";
}

}  // namespace ostrel::widget
