/*
 * Chooses between the binary and XML forms of a property list for reading and writing, and holds
 * the error throwers and the UTF-8 encoder that the format code uses. Reading compares the first
 * bytes with the binary magic and hands everything else, empty input included, to the XML reader.
 * Both public read calls share one helper and differ only in whether UIDs are kept. Writing goes
 * straight to the writer of the requested format.
 */
#include "platform/coding/PropertyList.h"

#include <cstring>

#include "platform/coding/CodingErrors.h"
#include "platform/coding/PropertyListFormats.h"

namespace platform {

namespace plist_detail {

void throwCorrupt() { throw DecodingError::dataCorrupted({{}, kCorruptDescription, nullptr}); }

void throwUnwritable(std::string valueDescription, std::string why) {
    throw EncodingError::invalidValue(std::move(valueDescription), {{}, std::move(why), nullptr});
}

// Does no checking of its own, so the caller must pass a code point that is neither a surrogate
// nor above U+10FFFF. U+20AC takes the three-byte branch and gives E2 82 AC.
void appendUTF8(std::string& out, char32_t cp) {
    if (cp < 0x80) {
        out.push_back(static_cast<char>(cp));
    } else if (cp < 0x800) {
        out.push_back(static_cast<char>(0xC0 | (cp >> 6)));
        out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
    } else if (cp < 0x10000) {
        out.push_back(static_cast<char>(0xE0 | (cp >> 12)));
        out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
    } else {
        out.push_back(static_cast<char>(0xF0 | (cp >> 18)));
        out.push_back(static_cast<char>(0x80 | ((cp >> 12) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
    }
}

}  // namespace plist_detail

namespace {

PropertyListValue read(const Data& data, PropertyListFormat* formatOut, bool keepUIDs) {
    const bool binary = data.size() >= plist_detail::kBinaryMagic.size() &&
                        data.stringView().substr(0, plist_detail::kBinaryMagic.size()) ==
                            plist_detail::kBinaryMagic;
    PropertyListValue value =
        binary ? plist_detail::readBinary(data, keepUIDs) : plist_detail::readXML(data);
    // Set only after the parse has succeeded, so a read that throws leaves the caller's variable
    // as it was.
    if (formatOut) *formatOut = binary ? PropertyListFormat::binary : PropertyListFormat::xml;
    return value;
}

}  // namespace

PropertyListValue PropertyListSerialization::propertyList(const Data& data,
                                                          PropertyListFormat* formatOut) {
    return read(data, formatOut, false);
}

PropertyListValue PropertyListSerialization::propertyListKeepingUIDs(
    const Data& data, PropertyListFormat* formatOut) {
    return read(data, formatOut, true);
}

Data PropertyListSerialization::data(const PropertyListValue& value, PropertyListFormat format) {
    return format == PropertyListFormat::binary ? plist_detail::writeBinary(value)
                                                : plist_detail::writeXML(value);
}

}  // namespace platform
