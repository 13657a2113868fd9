#pragma once

#include "platform/core/Utf8.h"
#include "platform/core/XmlEscape.h"

// The two on-disk forms of property lists, shared by PropertyListSerialization only.
// Readers never recurse: nesting is held on an explicit stack bounded by
// PropertyListSerialization::kMaximumDepth.

#include <string>
#include <string_view>

#include "platform/coding/PropertyList.h"

namespace platform::plist_detail {

inline constexpr const char* kCorruptDescription = "The given data was not a valid property list.";
inline constexpr std::string_view kBinaryMagic = "bplist00";
inline constexpr const char* kUIDKey = "CF$UID";

// Throws DecodingError::dataCorrupted with the text above and an empty coding path.
[[noreturn]] void throwCorrupt();
// Throws EncodingError::invalidValue for a value neither form can hold.
[[noreturn]] void throwUnwritable(std::string valueDescription, std::string why);

inline bool isValidUTF8(std::string_view text) { return platform::isValidUtf8(text); }
// Appends the UTF-8 form of a Unicode scalar value (no surrogates, at most U+10FFFF).
void appendUTF8(std::string& out, char32_t codePoint);

// Both throw DecodingError (dataCorrupted) on anything malformed.
// With keepUIDs, binary UID objects read as PropertyListUID; otherwise they are corrupt.
PropertyListValue readBinary(const Data& data, bool keepUIDs = false);
PropertyListValue readXML(const Data& data);

// Both throw EncodingError when the value nests deeper than kMaximumDepth or holds text
// that is not UTF-8; writeXML also refuses non-finite reals.
Data writeBinary(const PropertyListValue& value);
Data writeXML(const PropertyListValue& value);

}  // namespace platform::plist_detail
