#pragma once

#include "platform/coding/Coding.h"
#include "platform/coding/PropertyList.h"
#include "platform/core/Data.h"

namespace platform {

// Encodes values as property lists the way the platform's property-list encoder does:
// dates and data as native plist dates and data, nil as the text "$null", integers,
// reals and booleans as their plist kinds. A top-level scalar is accepted.
class PropertyListEncoder {
  public:
    PropertyListFormat outputFormat = PropertyListFormat::binary;
    UserInfo userInfo;

    template <class T>
    Data encode(const T& value) const {
        return encodeValue(EncodableRef(value));
    }
    // Throws EncodingError when the value encodes nothing at the top level, holds an
    // unsigned integer past Int64.max, or cannot be written in the output format (see
    // PropertyListSerialization::data); errors of the value's own coding pass through.
    Data encodeValue(const EncodableRef& value) const;
};

}  // namespace platform
