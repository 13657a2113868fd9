#pragma once

// The property lists keyed archives are made of: the binary form, with UIDs (the
// references from one archived object to another by its index in "$objects") as
// PropertyListUID, and a shallower nesting bound than property lists in general.

#include "platform/coding/PropertyList.h"
#include "platform/core/Data.h"

namespace platform::archive_plist {

// Containers nest no deeper than this in an archive (objects refer to each other by UID).
inline constexpr int kMaximumDepth = 32;

// The "bplist00" form. Reading checks every count, offset and reference against the data
// and throws DecodingError (dataCorrupted) on anything malformed, too deep or cyclic.
PropertyListValue readBinary(const Data& data);
// Throws EncodingError for text that is not UTF-8 or nesting deeper than kMaximumDepth.
Data writeBinary(const PropertyListValue& value);

}  // namespace platform::archive_plist
