/*
 * Checks which resource names are accepted: relative paths whose parts are neither empty nor "."
 * or "..", with no backslash or NUL.
 */
#include <gtest/gtest.h>

#include "platform/core/ResourceName.h"

namespace platform {
namespace {

TEST(ResourceNameTest, OnlyRelativeNamesInsideTheBundle) {
    struct Case {
        const char* name;
        bool safe;
    };
    for (const auto& c :
         {Case{"leaf2", true}, Case{"colors/green", true}, Case{"colors/light.green", true},
          Case{"", false}, Case{"..", false}, Case{"../etc/passwd", false},
          Case{"colors/../../x", false}, Case{"/etc/passwd", false}, Case{"colors/", false},
          Case{"a//b", false}, Case{"./leaf", false}, Case{"a\\b", false}}) {
        EXPECT_EQ(isSafeResourceName(c.name), c.safe) << c.name;
    }
    // The length is given because a plain C string would end at the NUL and pass just "a".
    EXPECT_FALSE(isSafeResourceName(std::string_view("a\0b", 3)));
}

}  // namespace
}  // namespace platform
