/*
 * Checks a URI reference with uriparser, then cuts the same text into parts and percent-decodes
 * them. The check has to come first, since the splitting helpers validate no syntax themselves.
 * One part that does not decode makes the whole result none, so a caller never gets a partly
 * filled value.
 */
#include "platform/core/URLComponents.h"

#include <uriparser/Uri.h>

#include <algorithm>

#include "platform/core/PercentEncoding.h"

namespace platform {

namespace {

// Frees the parser's members on every way out.
class ParsedUri {
  public:
    ParsedUri() = default;
    ~ParsedUri() { uriFreeUriMembersA(&uri_); }
    // A copy would free the same parser members a second time.
    ParsedUri(const ParsedUri&) = delete;
    ParsedUri& operator=(const ParsedUri&) = delete;
    UriUriA* get() { return &uri_; }

  private:
    UriUriA uri_{};
};

// The parts of a reference that uriparser has accepted, split as RFC 3986 appendix B does.
// (uriparser's own ranges may point at a shared empty text instead of into the input.)
struct Parts {
    // An optional part tells absent from empty: "a?" has an empty query, "a" has none. The views
    // point into the text given to split, which must outlive them.
    std::optional<std::string_view> scheme;
    std::optional<std::string_view> authority;
    std::string_view path;
    std::optional<std::string_view> query;
    std::optional<std::string_view> fragment;
};

Parts split(std::string_view text) {
    Parts parts;
    // The fragment is cut off first, because a "?" after "#" belongs to it: "a#b?c" has the
    // fragment "b?c" and no query.
    if (auto hash = text.find('#'); hash != std::string_view::npos) {
        parts.fragment = text.substr(hash + 1);
        text = text.substr(0, hash);
    }
    if (auto question = text.find('?'); question != std::string_view::npos) {
        parts.query = text.substr(question + 1);
        text = text.substr(0, question);
    }
    // A colon ends a scheme only before the first slash, so "a/b:c" is all path. Without a slash,
    // find gives npos, which is greater than the colon's position, and "mailto:x" still has its
    // scheme.
    if (auto colon = text.find(':');
        colon != std::string_view::npos && colon > 0 && text.find('/') > colon) {
        parts.scheme = text.substr(0, colon);
        text = text.substr(colon + 1);
    }
    if (text.starts_with("//")) {
        text = text.substr(2);
        // In "//h" no slash follows, so the authority runs to the end and the path is empty.
        const std::size_t slash = std::min(text.find('/'), text.size());
        parts.authority = text.substr(0, slash);
        text = text.substr(slash);
    }
    parts.path = text;
    return parts;
}

// The host of an authority: without user info and port; an IP literal without brackets.
std::string_view hostOf(std::string_view authority) {
    if (auto at = authority.rfind('@'); at != std::string_view::npos) {
        authority = authority.substr(at + 1);
    }
    if (authority.starts_with('[')) {
        const std::size_t close = authority.find(']');
        return authority.substr(1,
                                close == std::string_view::npos ? authority.size() - 1 : close - 1);
    }
    // "h:80" gives "h"; without a colon, npos is clamped to the size and the whole text is the
    // host.
    return authority.substr(0, std::min(authority.rfind(':'), authority.size()));
}

std::vector<URLQueryItem> splitQuery(std::string_view query, bool& ok) {
    std::vector<URLQueryItem> items;
    // Without this return the loop would add one item with an empty name.
    if (query.empty()) return items;
    std::size_t start = 0;
    while (true) {
        const std::size_t end = std::min(query.find('&', start), query.size());
        const std::string_view piece = query.substr(start, end - start);
        const std::size_t equals = piece.find('=');
        URLQueryItem item;
        auto name = removingPercentEncoding(piece.substr(0, std::min(equals, piece.size())));
        if (!name) ok = false;
        item.name = name.value_or("");
        // "a" has no value, "a=" an empty one, and "a=b=c" the value "b=c".
        if (equals != std::string_view::npos) {
            item.value = removingPercentEncoding(piece.substr(equals + 1));
            if (!item.value) ok = false;
        }
        items.push_back(std::move(item));
        // A trailing "&" still yields a last item with an empty name: for "a&", start becomes 2,
        // the size, and the next piece is empty.
        if (end == query.size()) break;
        start = end + 1;
    }
    return items;
}

}  // namespace

std::optional<URLComponents> URLComponents::fromString(std::string_view text) {
    // uriparser only checks the syntax; the parts come from the text itself.
    ParsedUri parsed;
    const char* errorPosition = nullptr;
    if (uriParseSingleUriExA(parsed.get(), text.data(), text.data() + text.size(),
                             &errorPosition) != URI_SUCCESS) {
        return std::nullopt;
    }
    const Parts parts = split(text);
    URLComponents result;
    if (parts.scheme) result.scheme_ = std::string(*parts.scheme);

    if (parts.authority) {
        const std::string_view host = hostOf(*parts.authority);
        result.encodedHost_ = std::string(host);
        result.host_ = removingPercentEncoding(host);
        if (!result.host_) return std::nullopt;
    }

    result.encodedPath_ = std::string(parts.path);
    auto decodedPath = removingPercentEncoding(parts.path);
    if (!decodedPath) return std::nullopt;
    result.path_ = std::move(*decodedPath);

    if (auto query = parts.query) {
        result.encodedQuery_ = std::string(*query);
        result.query_ = removingPercentEncoding(*query);
        if (!result.query_) return std::nullopt;
        bool ok = true;
        // The query is split before decoding, so the escaped ampersand in "a=b%26c" stays inside
        // the value "b&c".
        result.queryItems_ = splitQuery(*query, ok);
        if (!ok) return std::nullopt;
    }
    if (auto fragment = parts.fragment) {
        result.fragment_ = removingPercentEncoding(*fragment);
        if (!result.fragment_) return std::nullopt;
    }
    return result;
}

}  // namespace platform
