#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace platform {

// The characters a part of a URL may hold unescaped (RFC 3986).
enum class URLCharacterSet {
    urlHostAllowed,      // unreserved, sub-delims, ':', '[', ']'
    urlPathAllowed,      // pchar and '/'
    urlQueryAllowed,     // pchar, '/' and '?'
    urlFragmentAllowed,  // pchar, '/' and '?'
    urlQueryItemAllowed  // the query's set without '&', '=' and '+': safe inside a name or value
};

// Escapes every byte outside the set as %XX (upper-case hex). Never fails.
std::string addingPercentEncoding(std::string_view text, URLCharacterSet allowed);
// The same for a set of one's own: every byte `allowed` refuses is escaped.
std::string addingPercentEncoding(std::string_view text, bool (*allowed)(unsigned char));

// Decodes %XX escapes. None when an escape is malformed or the result is not UTF-8.
std::optional<std::string> removingPercentEncoding(std::string_view text);

}  // namespace platform
