/*
 * Checks a record's bytes against the type stored under its key and reports failure as an
 * AppGroupRecordError. validateRecord picks the type and decodeAs tries the decode, turning
 * whatever the decoder throws into one error type with a readable reason. The snapshot uses the
 * same error and reason text for its log line.
 */
#include "OstrelWidgetExtension/AppGroupRecords.h"

#include "OstrelWidgetExtension/AppGroupCore.h"
#include "OstrelWidgetExtension/AppGroupWater.h"
#include "OstrelWidgetExtension/AppGroupWeigth.h"
#include "platform/coding/CodingErrors.h"
#include "platform/coding/JSONDecoder.h"

namespace ostrel::widget {

namespace {

std::string messageFor(AppGroupRecordError::Kind kind, const std::string& key,
                       const std::string& reason) {
    if (kind == AppGroupRecordError::Kind::unknownKey) {
        return "unknown record \"" + key + "\" (the records are " +
               std::string(AppGroupCore::storageKey) + ", " +
               std::string(AppGroupWater::storageKey) + " and " +
               std::string(AppGroupWeigth::storageKey) + ")";
    }
    return "\"" + key + "\" does not decode as its record: " + reason;
}

template <class Record>
void decodeAs(std::string_view key, const platform::Data& bytes) {
    try {
        platform::JSONDecoder().decode<Record>(bytes);
    } catch (const std::exception& error) {
        // The reason is extracted here, while the decoder's exception is still alive; the new
        // error keeps only strings.
        throw AppGroupRecordError(AppGroupRecordError::Kind::undecodable, std::string(key),
                                  decodingFailureReason(error));
    }
}

}  // namespace

// Members are initialised in the order of their declaration, so message_ must stay last: it is
// built from the finished members, since the parameters have already been moved from.
AppGroupRecordError::AppGroupRecordError(Kind kind, std::string key, std::string reason)
    : kind_(kind),
      key_(std::move(key)),
      reason_(std::move(reason)),
      message_(messageFor(kind_, key_, reason_)) {}

void validateRecord(std::string_view key, const platform::Data& bytes) {
    if (key == AppGroupCore::storageKey) return decodeAs<AppGroupCoreDictionary>(key, bytes);
    if (key == AppGroupWater::storageKey) return decodeAs<AppGroupWater>(key, bytes);
    if (key == AppGroupWeigth::storageKey) return decodeAs<AppGroupWeigth>(key, bytes);
    throw AppGroupRecordError(AppGroupRecordError::Kind::unknownKey, std::string(key), "");
}

std::string decodingFailureReason(const std::exception& error) {
    const auto* decoding = dynamic_cast<const platform::DecodingError*>(&error);
    // Errors of other types carry no coding path, so their own text is all there is.
    if (!decoding) return error.what();
    std::string reason = decoding->context().debugDescription;
    std::string path;
    for (const auto& key : decoding->context().codingPath) {
        if (!path.empty()) path += '.';
        // Array positions appear as numbers: the keys weightWeeks, index 2 and date become
        // "weightWeeks.2.date".
        path += key.intValue ? std::to_string(*key.intValue) : key.stringValue;
    }
    if (!path.empty()) reason += " (at " + path + ")";
    return reason;
}

}  // namespace ostrel::widget
