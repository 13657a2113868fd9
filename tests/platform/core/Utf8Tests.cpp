#include <gtest/gtest.h>

#include <optional>
#include <string_view>
#include <vector>

#include "platform/core/Utf8.h"

namespace platform {
namespace {

TEST(Utf8Test, DecodesWellFormedSequencesAndRefusesEveryIllFormedKind) {
    struct Case {
        std::string_view bytes;
        std::optional<char32_t> scalar;  // absent: ill-formed
    };
    const std::vector<Case> cases{
        {"A", U'A'},
        {"\xC2\x80", U'\u0080'},      // smallest two-byte scalar
        {"\xE2\x82\xAC", U'\u20AC'},  // euro sign
        {"\xEF\xBF\xBF", U'\uFFFF'},
        {"\xF0\x90\x80\x80", U'\U00010000'},  // smallest four-byte scalar
        {"\xF4\x8F\xBF\xBF", U'\U0010FFFF'},  // the last scalar
        {"\xC0\x80", std::nullopt},           // overlong NUL
        {"\xC1\xBF", std::nullopt},           // overlong
        {"\xE0\x9F\xBF", std::nullopt},       // overlong three-byte
        {"\xF0\x8F\xBF\xBF", std::nullopt},   // overlong four-byte
        {"\xED\xA0\x80", std::nullopt},       // a surrogate
        {"\xF4\x90\x80\x80", std::nullopt},   // past U+10FFFF
        {"\xF5\x80\x80\x80", std::nullopt},
        {"\x80", std::nullopt},          // a lone continuation byte
        {"\xE2\x82", std::nullopt},      // truncated
        {"\xE2\x28\xAC", std::nullopt},  // a continuation byte missing
    };
    for (const auto& c : cases) {
        const auto decoded = decodeUtf8(c.bytes, 0);
        ASSERT_EQ(decoded.has_value(), c.scalar.has_value()) << ::testing::PrintToString(c.bytes);
        EXPECT_EQ(isValidUtf8(c.bytes), c.scalar.has_value());
        if (!decoded) continue;
        EXPECT_EQ(decoded->value, *c.scalar);
        EXPECT_EQ(decoded->length, c.bytes.size());
    }
    EXPECT_FALSE(decodeUtf8("A", 1));  // at the end
    EXPECT_TRUE(isValidUtf8(""));
}

TEST(Utf8Test, CountsAndCutsByScalarWithEachBadByteAsOne) {
    const std::string_view text = "a\xE2\x82\xAC\xFF\xF0\x9F\x98\x80z";  // a € <bad> 😀 z
    EXPECT_EQ(utf8ScalarCount(text), 5u);
    EXPECT_EQ(utf8PrefixLength(text, 0), 0u);
    EXPECT_EQ(utf8PrefixLength(text, 2), 4u);
    EXPECT_EQ(utf8PrefixLength(text, 3), 5u);
    EXPECT_EQ(utf8PrefixLength(text, 4), 9u);
    EXPECT_EQ(utf8PrefixLength(text, 99), text.size());
}

}  // namespace
}  // namespace platform
