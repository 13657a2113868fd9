/*
 * Creates random identifiers through libuuid and converts between their 16 bytes and the
 * 36-character text.
 */
#include "platform/core/UUID.h"

#include <uuid/uuid.h>

namespace platform {

namespace {

constexpr std::size_t kTextLength = 36;

}  // namespace

UUID::UUID() { uuid_generate_random(bytes_.data()); }

std::optional<UUID> UUID::fromString(std::string_view text) {
    // uuid_parse reads a NUL-terminated text of exactly this length.
    if (text.size() != kTextLength) return std::nullopt;
    const std::string terminated(text);
    Bytes bytes{};
    if (uuid_parse(terminated.c_str(), bytes.data()) != 0) return std::nullopt;
    return UUID(bytes);
}

std::string UUID::uuidString() const {
    // uuid_unparse_upper also writes a terminating NUL, hence the extra byte; the returned string
    // leaves it out.
    char text[kTextLength + 1];
    uuid_unparse_upper(bytes_.data(), text);
    return std::string(text, kTextLength);
}

}  // namespace platform
