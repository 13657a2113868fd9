/*
 * Pins the CSV text that a weight manager exports and checks what it accepts back, with the user
 * defaults store underneath. Export and import answer through the main queue, so the fixture
 * drains it and returns plain values. The first four columns stay the same whatever the unit
 * setting, which only decides whether a fifth column follows. Import filters rows by number, date
 * and the seconds already stored, and the round trips rely on export and import agreeing on
 * quoting and on whole seconds.
 */
#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "OstrelKit/foundation/CSVParser.h"
#include "OstrelKit/foundation/SharedDefaults.h"
#include "OstrelKit/settings/Settings.h"
#include "OstrelKit/weight/WeightCSV.h"
#include "OstrelKit/weight/WeightManager.h"
#include "tests/OstrelKit/foundation/DateTestSupport.h"
#include "tests/OstrelKit/weight/WeightStoreTestSupport.h"

namespace ostrel {
namespace {

using testing::drainMainUntil;
using testing::loadAll;
using testing::Weights;

class WeightCSVTest : public testing::WeightStoreTest {
  protected:
    std::string exported(WeightManager& manager) {
        std::optional<std::string> text;
        manager.exportToTextRepresentation([&](std::string t) { text = std::move(t); });
        drainMainUntil([&] { return text.has_value(); });
        // If no answer came, the result is an empty string, which cannot pass for an export: even
        // a store without weights gives a header line.
        return text.value_or("");
    }
    Weights imported(WeightManager& manager, const std::string& text) {
        std::optional<Weights> added;
        manager.importData(text, [&](Weights w) { added = std::move(w); });
        drainMainUntil([&] { return added.has_value(); });
        return added.value_or(Weights{});
    }
    // ASSERT_EQ leaves the enclosing function, which therefore has to return void. It ends this
    // helper only, not the test that called it. Nothing is drained, since the add answers before
    // it returns.
    void add(WeightManager& manager, const Weights& weights) {
        std::optional<Success> result;
        manager.addWeights(weights, WeightUnit::kilograms, [&](Success s) { result = s; });
        ASSERT_EQ(result, Success::success);
    }

    // Day and month differ, so swapping them would show in 1/2/24, and 15:04:05 makes the 12-hour
    // form visible as 3:04:05 PM.
    const platform::Date afternoon_ = test::local(2024, 1, 2, 15, 4, 5);
};

TEST_F(WeightCSVTest, ExportsHeaderThenOneLinePerWeightInThePinnedFormat) {
    WeightManager manager(WeightManagerDataStoreType::userDefaults);
    const struct {
        WeightUnit unit;
        // The weight is in kilograms in the first column for every unit; pounds and stone append a
        // converted value, so 80 gives 176.3698... or 12.5978... at the end. The blank before the
        // time belongs to the time field, and no line break follows the last row.
        std::string expected;
    } cases[] = {
        {WeightUnit::kilograms,
         "Weight (kg),Date,Time,Original Source\n80.0,1/2/24, 3:04:05 PM,Health"},
        {WeightUnit::pounds,
         "Weight (kg),Date,Time,Original Source,Weight (lb)\n80.0,1/2/24, 3:04:05 "
         "PM,Health,176.36980974790205"},
        {WeightUnit::stone,
         "Weight (kg),Date,Time,Original Source,Weight (st)\n80.0,1/2/24, 3:04:05 "
         "PM,Health,12.597843553421574"},
    };
    EXPECT_EQ(exported(manager), "Weight (kg),Date,Time,Original Source,Weight (lb)")
        << "pounds by default, no weights";
    add(manager, {testing::weightAt(afternoon_.timeIntervalSinceReferenceDate(), 80)});
    for (const auto& c : cases) {
        // The same manager serves all three units, so the setting has to be read at each export
        // and not once at construction.
        Setting::weightUnit().update(c.unit);
        EXPECT_EQ(exported(manager), c.expected);
    }
    // Locale data puts a narrow no-break space before PM; the file never follows it.
    platform::testing::ScopedEnvironment german("America/New_York", "de_DE");
    // afternoon_ is a fixed instant, so the zone passed above must give it the same local time for
    // the expected text to match; the German locale is what is being tried.
    Setting::weightUnit().update(WeightUnit::kilograms);
    EXPECT_EQ(exported(manager), cases[0].expected);
}

TEST_F(WeightCSVTest, ImportAddsOnlyReadableRowsOfNewSeconds) {
    WeightManager manager(WeightManagerDataStoreType::userDefaults);
    // The stored time is 15:04:05.75, but the text can only say 3:04:05. Compared as exact dates
    // they would differ, and the first row would be added a second time.
    add(manager, {testing::weightAt(afternoon_.timeIntervalSinceReferenceDate() + 0.75, 80)});
    // A number has to be finite and above zero, and it is read from the front of its field, so "
    // 72.5 kg" gives 72.5 and 75e0 gives 75. A row without a time, or with a date that does not
    // exist, is skipped without stopping the rows after it.
    const std::string text =
        "Weight (kg),Date,Time,Original Source\n"
        "80.0,1/2/24, 3:04:05 PM,same second as the stored weight\n"
        "0,1/3/24, 3:04:05 PM,zero\n"
        "-5,1/3/24, 3:04:05 PM,negative\n"
        "heavy,1/3/24, 3:04:05 PM,a word\n"
        "nan,1/3/24, 3:04:05 PM,not a number\n"
        "inf,1/3/24, 3:04:05 PM,infinite\n"
        "1e999,1/3/24, 3:04:05 PM,out of range\n"
        "70,1/3/24\n"
        "70,Jan 3 2024, noon,unreadable date\n"
        "70,2/30/24, 3:04:05 PM,no such day\n"
        " 72.5 kg,1/3/24, 3:04:05 PM,leading blank and trailing text\n"
        "\"73.5\",\"1/4/24\",\" 9:00:00 AM\",quoted fields\r\n"
        "\n"
        "74.5,1/5/24, 9:00:00\u202FAM,an older file's space\n"
        "75e0,1/6/24, 9:00:00 AM\n"
        "75e0,1/6/24, 9:00:00 AM,the same second twice in one text\n";
    const auto added = imported(manager, text);
    std::vector<double> numbers;
    for (const auto& weight : added) {
        numbers.push_back(weight->weight());
        // The names in the fourth column are not taken over: imported weights carry the current
        // app as their source.
        EXPECT_EQ(weight->source(), DataSource::currentApp());
    }
    // The value 75 appears twice because rows are checked against the seconds already stored, not
    // against each other. With the weight stored at the start, the list then holds 6.
    EXPECT_EQ(numbers, (std::vector<double>{72.5, 73.5, 74.5, 75, 75}));
    ASSERT_EQ(added.size(), 5u);
    EXPECT_EQ(added[1]->date(), test::local(2024, 1, 4, 9));
    EXPECT_EQ(loadAll(*manager.dataStore()).size(), 6u);
}

TEST_F(WeightCSVTest, ImportOfItsOwnExportAddsNothing) {
    WeightManager manager(WeightManagerDataStoreType::userDefaults);
    add(manager, {testing::weightAt(afternoon_.timeIntervalSinceReferenceDate() + 0.5, 80),
                  testing::weightAt(afternoon_.timeIntervalSinceReferenceDate() + 86400, 79.5)});
    // The export drops the half second of the first weight, so its row matches the stored one only
    // because both are compared by whole seconds.
    EXPECT_TRUE(imported(manager, exported(manager)).empty());
    EXPECT_EQ(loadAll(*manager.dataStore()).size(), 2u);
}

TEST_F(WeightCSVTest, HeaderOnlyOrBlankTextAddsNothingButSetsTheFlag) {
    for (const char* text : {"Weight (kg),Date,Time,Original Source", "", " \n\t\n"}) {
        // A fresh data home for each text, so a flag set in an earlier pass cannot satisfy the
        // check.
        platform::testing::ScopedDataHome home;
        WeightManager manager(WeightManagerDataStoreType::userDefaults);
        EXPECT_TRUE(imported(manager, text).empty());
        EXPECT_TRUE(sharedUserDefaults()->boolValue(WeightManager::kUserHasLoggedWeightsKey));
    }
}

TEST_F(WeightCSVTest, FailedAddAnswersNoWeights) {
    WeightManager manager(WeightManagerDataStoreType::userDefaults);
    // Planted after the manager was built; the add still meets it, because the store reads the
    // list again for each change. With every backup key filled below, the unreadable value cannot
    // be saved elsewhere and the add is refused.
    sharedUserDefaults()->set(platform::PropertyListValue("unreadable"),
                              WeightManagerUserDefaultsStore::kWeightsKey);
    for (int i = 1; i <= WeightManagerUserDefaultsStore::kMaximumBackups; ++i) {
        sharedUserDefaults()->set(
            platform::PropertyListValue(std::int64_t{i}),
            std::string(WeightManagerUserDefaultsStore::kUnreadableWeightsBackupKey) +
                (i > 1 ? "." + std::to_string(i) : ""));
    }
    // The row itself is readable, so the empty answer comes from the failed add and not from the
    // filter.
    EXPECT_TRUE(imported(manager, "w\n70,1/3/24, 3:04:05 PM").empty());
}

// Source names with separators, quotes, line breaks and combining marks next to quotes:
// each stays inside its own field, so no row is split or swallowed.
TEST_F(WeightCSVTest, HostileSourceNamesSurviveExportAndImport) {
    const std::vector<std::string> names = {
        "Scale, Pro",
        "say \"hi\"",
        "\"",
        "\"\"",
        "two\nlines",
        "windows\r\nline",
        "lone\rreturn",
        "\n",
        "quote with a mark \"\u0301, and a comma",
        "\u0301starts with a mark, then a comma",
        "ends with a prepended mark,\u0600",
        "\"\u0301",
        ",",
        "",
        "   ",
    };
    WeightManager source(WeightManagerDataStoreType::userDefaults);
    Weights weights;
    for (std::size_t i = 0; i < names.size(); ++i) {
        // One hour apart, so no row can be dropped as a known second, and each weight differs by
        // 0.1, so a shifted or swallowed row shows up in the comparison by index.
        weights.push_back(std::make_shared<LoggedWeight>(
            afternoon_.addingTimeInterval(3600.0 * static_cast<double>(i)),
            60 + 0.1 * static_cast<double>(i), DataSource{names[i], "com.example"}));
    }
    add(source, weights);
    // Covers the source name both as the last field of a row, for kilograms, and with a converted
    // weight after it.
    for (WeightUnit unit : kAllWeightUnits) {
        SCOPED_TRACE(unit.rawValue());
        Setting::weightUnit().update(unit);
        const std::string text = exported(source);

        // Set up after the export, so target starts with an empty list; otherwise it would find
        // every second already stored and add nothing. It ends with the pass, and the next export
        // sees the source weights again.
        platform::testing::ScopedDataHome fresh;
        WeightManager target(WeightManagerDataStoreType::userDefaults);
        const auto added = imported(target, text);
        // Stops here on a wrong count, since the loop below indexes added by the positions in
        // weights.
        ASSERT_EQ(added.size(), weights.size()) << text;
        for (std::size_t i = 0; i < weights.size(); ++i) {
            EXPECT_EQ(added[i]->date(), weights[i]->date()) << names[i];
            // Exact equality: the number written to the text has to read back as the same double.
            EXPECT_EQ(added[i]->weight(), weights[i]->weight()) << names[i];
        }
        // Read with the same rules, the fourth field gives back each name.
        const CSVParser parser(text, ",", std::nullopt, CSVParser::DoubledQuotes::unescaped);
        ASSERT_EQ(parser.rows().size(), names.size());
        for (std::size_t i = 0; i < names.size(); ++i) {
            const std::string& name = parser.rows()[i].at(3);
            if (names[i].find('\r') != std::string::npos) continue;  // CR LF reads as LF
            // A combining mark right after the opening quote would join with it into one
            // character, and a prepended mark would do so with the closing quote. A no-break space
            // at one end of the name is therefore accepted.
            EXPECT_TRUE(name == names[i] || name == "\u00A0" + names[i] ||
                        name == names[i] + "\u00A0")
                << names[i] << " read as " << name;
        }
    }
}

}  // namespace
}  // namespace ostrel
