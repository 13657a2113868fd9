#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace platform {

// One name=value pair of a query; a pair written without "=" has no value.
struct URLQueryItem {
    std::string name;
    std::optional<std::string> value;

    bool operator==(const URLQueryItem&) const = default;
};

// The parts of a URI reference (RFC 3986), parsed by liburiparser. Text from outside
// (deep links any program may open) comes through here, so parsing is strict: anything
// that is not a URI reference, and any escape that does not decode to UTF-8, is refused.
class URLComponents {
  public:
    // None when the text is not a URI reference: spaces, bytes above 0x7F, a malformed
    // %XX, an escape that decodes to something other than UTF-8.
    static std::optional<URLComponents> fromString(std::string_view text);

    // As written: none when the reference has no scheme.
    const std::optional<std::string>& scheme() const { return scheme_; }
    // Percent-decoded; none when there is no authority ("//"). An IP literal comes without
    // its brackets.
    const std::optional<std::string>& host() const { return host_; }
    const std::optional<std::string>& percentEncodedHost() const { return encodedHost_; }
    // Percent-decoded; empty when there is none.
    const std::string& path() const { return path_; }
    const std::string& percentEncodedPath() const { return encodedPath_; }
    // None without "?"; an empty text after a bare "?".
    const std::optional<std::string>& query() const { return query_; }
    const std::optional<std::string>& percentEncodedQuery() const { return encodedQuery_; }
    // The query split on "&", each piece on its first "=", names and values percent-decoded
    // ("+" stays "+"). None without a query; empty for an empty query.
    const std::optional<std::vector<URLQueryItem>>& queryItems() const { return queryItems_; }
    const std::optional<std::string>& fragment() const { return fragment_; }

  private:
    std::optional<std::string> scheme_;
    std::optional<std::string> host_;
    std::optional<std::string> encodedHost_;
    std::string path_;
    std::string encodedPath_;
    std::optional<std::string> query_;
    std::optional<std::string> encodedQuery_;
    std::optional<std::vector<URLQueryItem>> queryItems_;
    std::optional<std::string> fragment_;
};

}  // namespace platform
