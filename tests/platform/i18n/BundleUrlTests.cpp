/*
 * Builds a small bundle on disk and checks which file a name and extension lead to. The top level
 * is tried before Images, localised files follow the language set when url() is called, and
 * anything that is not a regular file inside the bundle gives no result.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "platform/i18n/Bundle.h"
#include "platform/testing/ScopedEnvironment.h"

namespace platform {
namespace {

TEST(BundleUrlTest, FindsTopLevelImagesAndLocalisedResourcesOnlyInsideTheBundle) {
    testing::ScopedDataHome scratch;  // a fresh folder to build a bundle in
    const auto root = scratch.path() / "bundle";
    for (const char* folder : {"Images", "en.lproj", "de.lproj"}) {
        std::filesystem::create_directories(root / folder);
    }
    auto touch = [](const std::filesystem::path& path) { std::ofstream(path) << "x"; };
    touch(root / "top.txt");
    touch(root / "Images" / "top.txt");
    touch(root / "Images" / "picture.png");
    touch(root / "en.lproj" / "words.txt");
    touch(root / "de.lproj" / "words.txt");
    // This file really exists, so the ../outside case can't pass merely because nothing is there.
    // The absolute name matters too: joining one to a std::filesystem path replaces the root.
    touch(scratch.path() / "outside.txt");
    std::filesystem::create_directories(root / "folder.png");
    Bundle bundle(root);

    testing::ScopedEnvironment german("Europe/Berlin", "de_DE");
    struct Case {
        const char* name;
        const char* extension;
        std::optional<std::filesystem::path> expected;
    };
    const Case cases[] = {
        {"top", "txt", root / "top.txt"},  // the top level wins
        {"picture", "png", root / "Images" / "picture.png"},
        {"words", "txt", root / "de.lproj" / "words.txt"},  // the user's language
        {"picture", "jpg", std::nullopt},
        {"folder", "png", std::nullopt},  // not a file
        {"../outside", "txt", std::nullopt},
        {"/etc/passwd", "", std::nullopt},
        {"", "png", std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.name) + "." + c.extension);
        EXPECT_EQ(bundle.url(c.name, c.extension), c.expected);
    }
    // There is no fr.lproj, so the lookup ends at English.
    testing::ScopedEnvironment english("Europe/Berlin", "fr_FR");
    EXPECT_EQ(bundle.url("words", "txt"), root / "en.lproj" / "words.txt");
}

}  // namespace
}  // namespace platform
