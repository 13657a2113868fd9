/*
 * Escapes one input twice, first with the default options and then with both options on.
 */
#include <gtest/gtest.h>

#include <string>

#include "platform/core/XmlEscape.h"

namespace platform {
namespace {

TEST(XmlEscapeTest, TextKeepsQuotesAndControlsWhileAttributesEscapeOrDropThem) {
    const std::string text = "a<b>&\"c'\x01\t\xE2\x82\xAC";
    // The bracket must survive, since the function appends to the string it is given.
    std::string plain = "[";
    appendXmlEscaped(plain, text);
    EXPECT_EQ(plain, "[a&lt;b&gt;&amp;\"c'\x01\t\xE2\x82\xAC");

    std::string attribute;
    appendXmlEscaped(attribute, text, {.quotes = true, .dropControlCharacters = true});
    // 0x01 is gone, but the tab stays.
    EXPECT_EQ(attribute, "a&lt;b&gt;&amp;&quot;c&apos;\t\xE2\x82\xAC");
}

}  // namespace
}  // namespace platform
