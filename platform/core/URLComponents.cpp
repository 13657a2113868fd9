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
    ParsedUri(const ParsedUri&) = delete;
    ParsedUri& operator=(const ParsedUri&) = delete;
    UriUriA* get() { return &uri_; }
    const UriUriA& operator*() const { return uri_; }

private:
    UriUriA uri_{};
};

std::optional<std::string_view> rangeText(const UriTextRangeA& range) {
    if (range.first == nullptr || range.afterLast == nullptr) return std::nullopt;
    return std::string_view(range.first, static_cast<std::size_t>(range.afterLast - range.first));
}

std::vector<URLQueryItem> splitQuery(std::string_view query, bool& ok) {
    std::vector<URLQueryItem> items;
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
        if (equals != std::string_view::npos) {
            item.value = removingPercentEncoding(piece.substr(equals + 1));
            if (!item.value) ok = false;
        }
        items.push_back(std::move(item));
        if (end == query.size()) break;
        start = end + 1;
    }
    return items;
}

}  // namespace

std::optional<URLComponents> URLComponents::fromString(std::string_view text) {
    ParsedUri parsed;
    const char* errorPosition = nullptr;
    if (uriParseSingleUriExA(parsed.get(), text.data(), text.data() + text.size(),
                             &errorPosition) != URI_SUCCESS) {
        return std::nullopt;
    }
    const UriUriA& uri = *parsed;
    URLComponents result;
    if (auto scheme = rangeText(uri.scheme)) result.scheme_ = std::string(*scheme);

    if (auto host = rangeText(uri.hostText)) {
        result.encodedHost_ = std::string(*host);
        result.host_ = removingPercentEncoding(*host);
        if (!result.host_) return std::nullopt;
    }

    // The path runs from its first segment to its last; the "/" before the first segment
    // belongs to it when the path is absolute or follows an authority.
    std::string_view path;
    if (uri.pathHead != nullptr) {
        const char* first = uri.pathHead->text.first;
        const char* afterLast = uri.pathTail->text.afterLast;
        if ((uri.absolutePath || uri.hostText.first != nullptr) && first > text.data() &&
            first[-1] == '/') {
            --first;
        }
        path = std::string_view(first, static_cast<std::size_t>(afterLast - first));
    } else if (uri.absolutePath) {
        path = "/";
    }
    result.encodedPath_ = std::string(path);
    auto decodedPath = removingPercentEncoding(path);
    if (!decodedPath) return std::nullopt;
    result.path_ = std::move(*decodedPath);

    if (auto query = rangeText(uri.query)) {
        result.encodedQuery_ = std::string(*query);
        result.query_ = removingPercentEncoding(*query);
        if (!result.query_) return std::nullopt;
        bool ok = true;
        result.queryItems_ = splitQuery(*query, ok);
        if (!ok) return std::nullopt;
    }
    if (auto fragment = rangeText(uri.fragment)) {
        result.fragment_ = removingPercentEncoding(*fragment);
        if (!result.fragment_) return std::nullopt;
    }
    return result;
}

}  // namespace platform
