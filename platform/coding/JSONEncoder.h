#pragma once

#include "platform/coding/Coding.h"
#include "platform/core/Data.h"

namespace platform {

// Encodes values as JSON text (UTF-8), the way the platform's JSON encoder does: keys in
// the order they were encoded, compact output, "/" escaped, numbers in their shortest
// round-trip form. One encoder may serve any number of calls; each call reads the
// settings as they are at that moment.
class JSONEncoder {
  public:
    enum class DateEncodingStrategy {
        deferredToDate,
        secondsSince1970,
        millisecondsSince1970,
        iso8601
    };
    enum class DataEncodingStrategy { deferredToData, base64 };
    struct OutputFormatting {
        bool prettyPrinted = false;
        bool sortedKeys = false;
        bool withoutEscapingSlashes = false;
    };

    DateEncodingStrategy dateEncodingStrategy = DateEncodingStrategy::deferredToDate;
    DataEncodingStrategy dataEncodingStrategy = DataEncodingStrategy::base64;
    OutputFormatting outputFormatting;
    UserInfo userInfo;

    template <class T>
    Data encode(const T& value) const {
        return encodeValue(EncodableRef(value));
    }
    // The JSON bytes of the value. Throws EncodingError for a non-finite number, a text
    // that is not valid UTF-8, a date beyond the ISO 8601 range, or a top-level value that
    // encodes nothing; errors thrown by the value's own coding pass through unchanged.
    Data encodeValue(const EncodableRef& value) const;
};

}  // namespace platform
