/*
 * Runs appGroupRecordProblem on the example records, where no problem may come back, and on bad
 * input, where the returned text must name the cause.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "OstrelWidgetExtension/AppGroupRecordCheck.h"

namespace ostrel::widget {
namespace {

using platform::Data;

// A file that cannot be opened gives an empty string, which the caller rules out before checking
// the record, so a missing example is not mistaken for a decoding problem.
std::string exampleRecord(const std::string& name) {
    std::ifstream in(std::filesystem::path(OSTREL_SOURCE_DIR) / "examples" / "fasting" /
                     (name + ".json"));
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

TEST(AppGroupRecordCheckTest, EveryExampleRecordPasses) {
    for (const char* key : {"AppGroupCore", "appGroupTodayLog", "appGroupWeight"}) {
        const std::string bytes = exampleRecord(key);
        ASSERT_FALSE(bytes.empty()) << key;
        EXPECT_EQ(appGroupRecordProblem(key, Data::fromString(bytes)), std::nullopt) << key;
    }
}

TEST(AppGroupRecordCheckTest, RefusesUnknownNamesAndRecordsThatDoNotDecode) {
    struct Case {
        const char* key;
        const char* bytes;
        const char* problem;
    };
    for (const auto& c : {
             // The bad records cover a wrong top-level shape, a date without its list, missing
             // fields and a number where a week's label belongs. The last case shows that names
             // are case-sensitive: it is refused for its name, whatever the bytes hold.
             Case{"AppGroupCore", R"({"a":1})", "does not decode as AppGroupCore"},
             Case{"AppGroupCore", R"([736675200.0])", "does not decode as AppGroupCore"},
             Case{"appGroupTodayLog", R"({"date":1})", "does not decode as appGroupTodayLog"},
             Case{"appGroupWeight", R"({"weightWeeks":[{"date":7}]})",
                  "does not decode as appGroupWeight"},
             Case{"appgroupcore", R"({})", "'appgroupcore' is not a record the widget reads"},
         }) {
        SCOPED_TRACE(c.key + std::string(" ") + c.bytes);
        const auto problem = appGroupRecordProblem(c.key, Data::fromString(c.bytes));
        ASSERT_TRUE(problem);
        // Looks for a part of the message only, so further detail around it does not break the
        // test.
        EXPECT_NE(problem->find(c.problem), std::string::npos) << *problem;
    }
}

}  // namespace
}  // namespace ostrel::widget
