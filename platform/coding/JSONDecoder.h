#pragma once

#include "platform/coding/Coding.h"
#include "platform/core/Data.h"

namespace platform {

// Decodes values from JSON text the way the platform's JSON decoder does: strict about
// types (a bool is no number, 2.5 is no Int), with coding paths in every error.
class JSONDecoder {
  public:
    enum class DateDecodingStrategy {
        deferredToDate,
        secondsSince1970,
        millisecondsSince1970,
        iso8601
    };
    enum class DataDecodingStrategy { deferredToData, base64 };

    // Input nested deeper than this is refused before any value is decoded.
    static constexpr int kMaximumNestingDepth = 512;

    DateDecodingStrategy dateDecodingStrategy = DateDecodingStrategy::deferredToDate;
    DataDecodingStrategy dataDecodingStrategy = DataDecodingStrategy::base64;
    UserInfo userInfo;

    template <class T>
    T decode(const Data& data) const {
        TypedDecodableSlot<T> slot;
        decodeValue(slot, data);
        return std::move(*slot.value);
    }
    // Decodes the slot's type from the bytes. Throws DecodingError: dataCorrupted with an
    // underlying NSError (NSCocoaErrorDomain 3840) for bytes that are not valid JSON
    // (empty, malformed, too deeply nested); errors of the type's own coding pass through.
    void decodeValue(DecodableSlot& slot, const Data& data) const;
};

}  // namespace platform
