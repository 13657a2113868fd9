#include <gtest/gtest.h>

#include <string>

#include "platform/i18n/Normalizer.h"
#include "platform/i18n/TextCharacters.h"

namespace platform {
namespace {

TEST(TextEqualityTest, CanonicalEquivalenceNotCompatibility) {
    const struct {
        std::string left;
        std::string right;
        bool equal;
    } cases[] = {
        {"Caf\u00E9", "Cafe\u0301", true},
        {"\u00C5ngstr\u00F6m", "A\u030Angstro\u0308m", true},
        {"\u212B", "\u00C5", true},                // the ångström sign is a singleton
        {"q\u0323\u0307", "q\u0307\u0323", true},  // combining marks of different classes reorder
        {"\uAC00", "\u1100\u1161", true},          // Hangul syllable and its jamo
        {"\uFB01", "fi", false},                   // a ligature is only compatible
        {"\u2460", "1", false},
        {"a", "A", false},
        {"e\u0301", "e", false},
        {"", "", true},
        {"\xC3", "\xC3", true},  // malformed: equal only as the same bytes
        {"\xC3\x28", "\xEF\xBF\xBD\x28", false},
        {"\xFF", "\xFE", false},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(canonicallyEquivalent(c.left, c.right), c.equal) << c.left << " / " << c.right;
        EXPECT_EQ(canonicallyEquivalent(c.right, c.left), c.equal);
    }
}

TEST(TextCharactersTest, AQuoteStandsAloneUnlessAMarkJoinsIt) {
    const struct {
        std::string text;
        std::size_t offset;
        bool alone;
    } cases[] = {
        {"\"", 0, true},        {"a\"b", 1, true},       {"\"\u0301", 0, false},  // combining acute
        {"\"\u200D", 0, false},                       // zero-width joiner
        {"\"\u0903", 0, false},                       // spacing mark
        {"\u0600\"", 2, false},                       // prepended concatenation mark
        {"\u00E9\"", 2, true},  {"\"\xCC", 0, true},  // a truncated scalar joins nothing
        {"\xFF\"", 1, true},    {"\"\n\u0301", 0, true}, {"\U0001F600\"", 4, true},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(isStandaloneCharacter(c.text, c.offset), c.alone) << c.text;
    }
}

}  // namespace
}  // namespace platform
