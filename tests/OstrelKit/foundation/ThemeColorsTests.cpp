/*
 * Looks up the five theme colours in the asset bundle and checks that the transparent green
 * differs from the opaque one in alpha.
 */
#include <gtest/gtest.h>

#include "OstrelKit/foundation/ThemeColors.h"

namespace ostrel {
namespace {

TEST(ThemeColorTest, EveryThemeColourIsAnAssetOfTheBundle) {
    for (const auto& color : {ThemeColor::ostrelGreen(), ThemeColor::ostrelGreenTransparent(),
                              ThemeColor::ostrelLightGreen(), ThemeColor::ostrelTableBackground(),
                              ThemeColor::ostrelCardLayoutBackground()}) {
        // Stops the test here, before the dereferences below.
        ASSERT_TRUE(color.has_value());
    }
    // The transparent green is the green, seen through.
    EXPECT_LT(ThemeColor::ostrelGreenTransparent()->light().alpha, 1.0);
    EXPECT_EQ(ThemeColor::ostrelGreen()->light().alpha, 1.0);
}

}  // namespace
}  // namespace ostrel
