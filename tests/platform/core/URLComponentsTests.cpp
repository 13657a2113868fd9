/*
 * Checks the URL types, percent encoding, UUIDs and user activities. Link texts are split into
 * decoded parts, or refused as a whole when a character or an escape is not allowed. Encoding and
 * decoding are run against each other, as are a file URL and its text, and a UUID and its text.
 * The tests share no state.
 */
#include <gtest/gtest.h>

#include <cctype>
#include <optional>
#include <string>
#include <vector>

#include "platform/core/NSUserActivity.h"
#include "platform/core/PercentEncoding.h"
#include "platform/core/URL.h"
#include "platform/core/URLComponents.h"
#include "platform/core/UUID.h"

namespace platform {
namespace {

using Items = std::vector<URLQueryItem>;

struct ComponentsCase {
    std::string text;
    std::optional<std::string> scheme;
    std::optional<std::string> host;
    std::string path;
    std::optional<Items> items;
};

TEST(URLComponentsTest, SplitsDeepLinksIntoDecodedParts) {
    // Splitting has to come before decoding, or the %3D in "a%3Db=c=d" would count as the first
    // "=" and give the name "a" instead of "a=b". The host keeps its letter case and loses the
    // brackets and port around it. Each "&" separates two items even when both are empty, so "?&"
    // gives two.
    const std::vector<ComponentsCase> cases = {
        {"ostrel://closeWindow", "ostrel", "closeWindow", "", std::nullopt},
        {"ostrel://CloseWindow/extra/path#frag", "ostrel", "CloseWindow", "/extra/path",
         std::nullopt},
        {"ostrel://openWindow?", "ostrel", "openWindow", "", Items{}},
        {"ostrel://openWindow?type=timed&duration=16.5", "ostrel", "openWindow", "",
         Items{{"type", "timed"}, {"duration", "16.5"}}},
        // A pair without "=" has no value; an empty value is a value.
        {"ostrel://openWindow?type&type=flexible&x=", "ostrel", "openWindow", "",
         Items{{"type", std::nullopt}, {"type", "flexible"}, {"x", ""}}},
        // Only the first "=" splits; "+" is not a space; escapes decode in names and values.
        {"ostrel://openWindow?duration=%205&a%3Db=c=d&p=1+2", "ostrel", "openWindow", "",
         Items{{"duration", " 5"}, {"a=b", "c=d"}, {"p", "1+2"}}},
        {"ostrel://open%57indow?t=%C3%A9", "ostrel", "openWindow", "", Items{{"t", "\xC3\xA9"}}},
        {"ostrel://?&", "ostrel", "", "", Items{{"", std::nullopt}, {"", std::nullopt}}},
        {"ostrel:closeWindow", "ostrel", std::nullopt, "closeWindow", std::nullopt},
        {"/a/b?q", std::nullopt, std::nullopt, "/a/b", Items{{"q", std::nullopt}}},
        {"ostrel://[::1]:80/x", "ostrel", "::1", "/x", std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        const auto components = URLComponents::fromString(c.text);
        ASSERT_TRUE(components.has_value());
        EXPECT_EQ(components->scheme(), c.scheme);
        EXPECT_EQ(components->host(), c.host);
        EXPECT_EQ(components->path(), c.path);
        EXPECT_EQ(components->queryItems(), c.items);
    }
}

TEST(URLComponentsTest, RefusesWhatIsNotAUriReference) {
    // The elements are std::string so that the last text keeps its NUL: its 20 bytes are 13 up to
    // "open", the NUL and 6 for "Window". As a C string it would end at "open" and be a valid
    // link.
    for (const std::string& text : std::vector<std::string>{
             "ostrel://openWindow?duration= 5",  // a raw space
             "ostrel://open Window",
             "ostrel://openWindow?d=%zz",  // a malformed escape
             "ostrel://openWindow?d=%2",
             "ostrel://openWindow?d=%FF",  // decodes to bytes that are not UTF-8
             "ostrel://caf\xC3\xA9",       // bytes above 0x7F must be escaped
             "ostrel://a\"b",
             "ostrel://open#a#b",
             std::string("ostrel://open\0Window", 20),
         }) {
        SCOPED_TRACE(text);
        EXPECT_FALSE(URLComponents::fromString(text).has_value());
    }
}

TEST(PercentEncodingTest, QueryItemSetRoundTripsAnyText) {
    const std::string text = "a b&c=d+e/f?g#h%i\xC3\xA9~";
    const std::string encoded = addingPercentEncoding(text, URLCharacterSet::urlQueryItemAllowed);
    // "&", "=", "+" and "#" are escaped because they could be taken for syntax inside a query, and
    // "%" because decoding would otherwise read it as an escape. The two UTF-8 bytes of the
    // accented letter are escaped one by one.
    EXPECT_EQ(encoded, "a%20b%26c%3Dd%2Be/f?g%23h%25i%C3%A9~");
    EXPECT_EQ(removingPercentEncoding(encoded), text);
    // The query set keeps the characters a number's text is made of.
    EXPECT_EQ(addingPercentEncoding("-16.5e+3", URLCharacterSet::urlQueryAllowed), "-16.5e+3");
    EXPECT_EQ(removingPercentEncoding("%4"), std::nullopt);
}

TEST(URLTest, FileURLsCarryTheirPathAndReadBack) {
    const URL url = URL::fileURL("/tmp/Documents/2024Jan05 a.jpg");
    EXPECT_TRUE(url.isFileURL());
    // The path goes in unescaped; the space is escaped only in the URL's text, and path() and
    // lastPathComponent() give it back plain.
    EXPECT_EQ(url.absoluteString(), "file:///tmp/Documents/2024Jan05%20a.jpg");
    EXPECT_EQ(url.lastPathComponent(), "2024Jan05 a.jpg");
    EXPECT_EQ(url.deletingLastPathComponent().appendingPathComponent("b.jpg").path(),
              "/tmp/Documents/b.jpg");
    EXPECT_EQ(URL::fromString(url.absoluteString()), url);
    EXPECT_EQ(URL::fromString("file:///tmp/Documents/2024Jan05%20a.jpg")->path(), url.path());

    const auto link = URL::fromString("ostrel://closeWindow");
    ASSERT_TRUE(link.has_value());
    EXPECT_FALSE(link->isFileURL());
    // A URL needs a scheme, unlike URLComponents, which takes "/a/b?q" without one.
    EXPECT_FALSE(URL::fromString("closeWindow").has_value());
}

TEST(UUIDTest, RandomIdentifiersInTheUpperCaseTextForm) {
    // Default construction draws a new random identifier, so two objects differ.
    const UUID first;
    const UUID second;
    EXPECT_NE(first, second);
    const std::string text = first.uuidString();
    ASSERT_EQ(text.size(), 36u);
    for (std::size_t i = 0; i < text.size(); ++i) {
        // The groups have 8, 4, 4, 4 and 12 digits; these 32 and four hyphens make the 36
        // characters.
        if (i == 8 || i == 13 || i == 18 || i == 23) {
            EXPECT_EQ(text[i], '-');
        } else {
            // isdigit is undefined for negative values, which a plain char can hold, hence the
            // cast.
            EXPECT_TRUE(std::isdigit(static_cast<unsigned char>(text[i])) ||
                        (text[i] >= 'A' && text[i] <= 'F'))
                << text;
        }
    }
    EXPECT_EQ(text[14], '4');  // version 4: random
    EXPECT_EQ(UUID::fromString(text), first);
    // Lower case is accepted on reading, but the text is written in upper case.
    EXPECT_EQ(UUID::fromString("e621e1f8-c36c-495a-93fc-0c247a3e6e5f")->uuidString(),
              "E621E1F8-C36C-495A-93FC-0C247A3E6E5F");
    // Besides the empty text: no hyphens, a letter that is not hexadecimal, and one digit too
    // many.
    for (const char* bad :
         {"", "E621E1F8C36C495A93FC0C247A3E6E5F", "E621E1F8-C36C-495A-93FC-0C247A3E6E5G",
          "E621E1F8-C36C-495A-93FC-0C247A3E6E5F0"}) {
        EXPECT_FALSE(UUID::fromString(bad).has_value()) << bad;
    }
}

TEST(NSUserActivityTest, CarriesItsActivityType) {
    EXPECT_EQ(NSUserActivity("closeWindow").activityType(), "closeWindow");
}

}  // namespace
}  // namespace platform
