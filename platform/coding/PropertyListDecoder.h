#pragma once

#include "platform/coding/Coding.h"
#include "platform/coding/PropertyList.h"
#include "platform/core/Data.h"

namespace platform {

// Decodes values from XML or binary property lists (told apart by their first bytes),
// strict about types as the platform's decoder is: a boolean is no number, a real with a
// fraction or an integer out of range does not fit an integer type (dataCorrupted), and
// the text "$null" reads as nil.
class PropertyListDecoder {
  public:
    UserInfo userInfo;

    template <class T>
    T decode(const Data& data) const {
        TypedDecodableSlot<T> slot;
        decodeValue(slot, data);
        return std::move(*slot.value);
    }
    // Throws DecodingError: dataCorrupted ("The given data was not a valid property list.")
    // for bytes that are no property list, else the typed errors with their coding paths.
    void decodeValue(DecodableSlot& slot, const Data& data) const;
};

}  // namespace platform
