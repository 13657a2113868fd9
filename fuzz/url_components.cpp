// Feeds arbitrary text to the URL parser, as a deep link from any program would arrive.
// Parsed parts decode consistently, and query items written back out parse to the same items.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "platform/core/PercentEncoding.h"
#include "platform/core/URLComponents.h"

namespace {

void check(bool condition) {
    if (!condition) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using platform::URLCharacterSet;
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    const auto components = platform::URLComponents::fromString("ostrel://" + std::string(text));
    const auto bare = platform::URLComponents::fromString(text);
    // Checked before the return below, since the bare text may parse where the prefixed one does
    // not.
    if (bare && bare->percentEncodedQuery()) {
        check(platform::removingPercentEncoding(*bare->percentEncodedQuery()) == bare->query());
    }
    if (!components) return 0;
    check(components->scheme() == "ostrel");
    check(components->host().has_value());
    // Encoding the decoded host and decoding it again must give the same host, whatever characters
    // it holds.
    check(platform::removingPercentEncoding(platform::addingPercentEncoding(
              *components->host(), URLCharacterSet::urlHostAllowed)) == components->host());
    // A missing item list is allowed only when there is no query at all.
    if (!components->queryItems()) {
        check(!components->query());
        return 0;
    }
    std::string query;
    bool first = true;
    for (const auto& item : *components->queryItems()) {
        if (!first) query += '&';
        first = false;
        query += platform::addingPercentEncoding(item.name, URLCharacterSet::urlQueryItemAllowed);
        // An item without a value is written without "=", which keeps it apart from one with an
        // empty value: a with no value and b with an empty one give "a&b=". Merging the two cases
        // would break the comparison below.
        if (item.value) {
            query += '=' + platform::addingPercentEncoding(*item.value,
                                                           URLCharacterSet::urlQueryItemAllowed);
        }
    }
    const auto rebuilt = platform::URLComponents::fromString("ostrel://h?" + query);
    check(rebuilt && rebuilt->queryItems() == components->queryItems());
    return 0;
}
