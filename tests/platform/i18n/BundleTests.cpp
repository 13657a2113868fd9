/*
 * Checks how string tables are parsed and how a bundle turns a key into text. The table tests feed
 * literal data to a StringsTable, which keeps readable entries and reports the rest in the
 * caller's warnings list. The bundle tests start from files: the locale in the environment picks a
 * language folder, lookup falls back to English and then to the key, and String::format fills in
 * the result. Tests change the environment midway to see an existing bundle follow it.
 */
#include <gtest/gtest.h>

#include <fstream>
#include <set>

#include "platform/core/DataFolder.h"
#include "platform/i18n/Bundle.h"
#include "platform/i18n/Locale.h"
#include "platform/i18n/StringsTable.h"
#include "platform/testing/ScopedEnvironment.h"

namespace platform {
namespace {

// Reads the locale at call time, so a test that has just switched LC_ALL formats with the new one.
// It is passed by address, hence the named local that outlives the call.
std::string format(const LocalizedFormat& format, std::vector<FormatArgument> arguments) {
    Locale locale = Locale::current();
    return String::format(format, &locale, arguments);
}

TEST(StringsTableTest, ReadsEntriesCommentsAndEscapes) {
    std::vector<std::string> warnings;
    StringsTable table("en");
    table.addStrings(
        "\xEF\xBB\xBF/* Title of the water ring */\n"
        "\"widget.goal\" = \"Goal\";\n"
        "// Line comment\n"
        "\"quote\"=\"Say \\\"hi\\\"\\n\\\\ \\U00A0\\uD83D\\uDE00\";\n"
        "bare.key = bare_value;\n"
        "\"key only\";\n"
        "\"multi\nline\" = \"a;b\";\n"
        "\"dup\" = \"first\"; \"dup\" = \"second\";\n",
        warnings);
    // The message is evaluated only on failure, when the list has an element, so front() never
    // meets an empty vector.
    EXPECT_TRUE(warnings.empty()) << warnings.front();
    ASSERT_NE(table.entry("widget.goal"), nullptr);
    EXPECT_EQ(table.entry("widget.goal")->value, "Goal");
    EXPECT_EQ(table.entry("widget.goal")->comment, "Title of the water ring");
    EXPECT_EQ(table.entry("quote")->value, "Say \"hi\"\n\\ \u00A0\U0001F600");
    EXPECT_EQ(table.entry("quote")->comment, "Line comment");
    EXPECT_EQ(table.entry("bare.key")->value, "bare_value");
    EXPECT_EQ(table.entry("key only")->value, "key only");
    EXPECT_EQ(table.entry("multi\nline")->value, "a;b");
    EXPECT_EQ(table.entry("dup")->value, "second");
    EXPECT_EQ(table.entry("absent"), nullptr);
    EXPECT_EQ(table.format("widget.goal")->text, "Goal");
    EXPECT_EQ(table.format("widget.goal")->language, "en");
}

TEST(StringsTableTest, SkipsBadEntriesAndKeepsTheRest) {
    std::vector<std::string> warnings;
    StringsTable table("en");
    // Good entries are spread among six malformed ones to show where reading resumes. After the
    // missing semicolon the parser must pick up at good2, not discard text up to the next
    // semicolon. 0xC3 announces a two-byte character, but 0x28 is no continuation byte. The
    // unclosed quote swallows what follows, so it has to stay last.
    table.addStrings(
        "\"good1\" = \"one\";\n"
        "\"no semicolon\" = \"x\"\n"
        "\"good2\" = \"two\";\n"
        "= \"no key\";\n"
        "\"no value\" = ;\n"
        "\"bad utf8\" = \"\xC3\x28\";\n"
        "\"good3\" = \"three\";\n"
        "\"what\" \"is this\";\n"
        "\"good4\" = \"four\";\n"
        "\"cut off\" = \"never ends;\n",
        warnings);
    for (const char* key : {"good1", "good2", "good3", "good4"})
        EXPECT_NE(table.entry(key), nullptr) << key;
    for (const char* key : {"no semicolon", "no value", "bad utf8", "what", "cut off"}) {
        EXPECT_EQ(table.entry(key), nullptr) << key;
    }
    EXPECT_EQ(warnings.size(), 6u);
    EXPECT_NE(warnings.back().find("unterminated string"), std::string::npos);

    warnings.clear();
    table.addStrings("/* never closed", warnings);
    EXPECT_EQ(warnings.size(), 1u);
}

TEST(StringsTableTest, ReadsUtf16Tables) {
    std::string utf8 = "\"k\" = \"час\";";
    std::u16string units = u"\"k\" = \"час\";";
    // The mark in front tells the byte orders apart: ч, U+0447, becomes 47 04 after FF FE and 04
    // 47 after FE FF. Bytes are appended singly because ASCII units contain a zero byte, which
    // would end a C string.
    std::string littleEndian = "\xFF\xFE", bigEndian = "\xFE\xFF";
    for (char16_t unit : units) {
        littleEndian += static_cast<char>(unit & 0xFF);
        littleEndian += static_cast<char>(unit >> 8);
        bigEndian += static_cast<char>(unit >> 8);
        bigEndian += static_cast<char>(unit & 0xFF);
    }
    for (const auto& data : {littleEndian, bigEndian}) {
        std::vector<std::string> warnings;
        StringsTable table("ru");
        table.addStrings(data, warnings);
        ASSERT_NE(table.entry("k"), nullptr);
        EXPECT_EQ(table.entry("k")->value, "час");
    }
}

constexpr const char* kPluralHeader =
    "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<plist version=\"1.0\">\n<dict>\n";

// Makes body the rules of one variable n, which the format text %#@n@ refers to. Key and body are
// not escaped, so they must already be valid XML.
std::string pluralEntry(const std::string& key, const std::string& body) {
    return "<key>" + key +
           "</key><dict><key>NSStringLocalizedFormatKey</key><string>%#@n@</string>"
           "<key>n</key><dict>" +
           body + "</dict></dict>\n";
}

TEST(StringsTableTest, ReadsPluralEntriesAndSkipsMalformedOnes) {
    const std::string rule =
        "<key>NSStringFormatSpecTypeKey</key><string>NSStringPluralRuleType</string>"
        "<key>NSStringFormatValueTypeKey</key><string>lld</string>";
    // Three entries are faulty and cost one warning each: no.other lacks the other form,
    // not.plural lacks the rule and value types, and not.dict holds a string instead of a
    // dictionary.
    std::string data = std::string(kPluralHeader) +
                       pluralEntry("good", rule +
                                               "<key>one</key><string>%lld day</string>"
                                               "<key>other</key><string>%lld days</string>") +
                       pluralEntry("no.other", rule + "<key>one</key><string>%lld day</string>") +
                       pluralEntry("not.plural", "<key>other</key><string>x</string>") +
                       "<key>not.dict</key><string>x</string>\n</dict>\n</plist>\n";
    std::vector<std::string> warnings;
    StringsTable table("en");
    // Both sources define good, and the checks below expect the plural text to win over the plain
    // string.
    table.addStrings("\"good\" = \"%lld days\";", warnings);
    table.addPlurals(data, warnings);
    EXPECT_EQ(table.pluralCount(), 1u);
    EXPECT_EQ(warnings.size(), 3u);
    auto good = table.format("good");
    ASSERT_TRUE(good);
    EXPECT_EQ(good->text, "%#@n@");
    EXPECT_EQ(good->language, "en");
    EXPECT_EQ(String::format(*good, nullptr, std::vector<FormatArgument>{1}), "1 day");
    EXPECT_EQ(String::format(*good, nullptr, std::vector<FormatArgument>{2}), "2 days");

    // A document that is unusable as a whole gives a single warning and no plurals. The last case
    // contains a zero byte, so its length is passed explicitly: 47 counts that byte and must
    // change with the literal, which would otherwise end after x.
    for (const std::string& bad : std::vector<std::string>{
             "", "not xml at all", "<plist><array/></plist>",
             std::string(kPluralHeader) + "<key>a</key><dict>",
             std::string(kPluralHeader) +
                 std::string("<key>a</key><string>x\0y</string></dict></plist>", 47)}) {
        warnings.clear();
        StringsTable other("en");
        other.addPlurals(bad, warnings);
        EXPECT_EQ(other.pluralCount(), 0u);
        EXPECT_EQ(warnings.size(), 1u) << bad;
    }
}

// GoogleTest builds a new fixture for each test, so each starts from New York and en_US whatever
// an earlier one switched to.
class BundleTest : public ::testing::Test {
  protected:
    testing::ScopedEnvironment environment{"America/New_York", "en_US"};
};

TEST_F(BundleTest, MainFindsTheAppResources) {
    Bundle bundle = Bundle::main();
    EXPECT_TRUE(
        std::filesystem::exists(bundle.resourcePath() / "en.lproj" / "Localizable.strings"));
    auto localizations = bundle.localizations();
    EXPECT_NE(std::find(localizations.begin(), localizations.end(), "en"), localizations.end());
    EXPECT_NE(std::find(localizations.begin(), localizations.end(), "ru"), localizations.end());

    // main() consults the variable on each call and returns its path as given; once the variable
    // is withdrawn, the default location is used again.
    environment.set(appNames().resourcesVariable, "/elsewhere/resources");
    EXPECT_EQ(Bundle::main().resourcePath(), "/elsewhere/resources");
    environment.set(appNames().resourcesVariable, std::nullopt);
    EXPECT_TRUE(std::filesystem::exists(Bundle::main().resourcePath() / "en.lproj"));
}

TEST_F(BundleTest, LooksUpTheUsersLanguageThenEnglishThenTheKey) {
    Bundle bundle = Bundle::main();
    EXPECT_EQ(bundle.preferredLocalization(), "en");
    EXPECT_EQ(bundle.localizedString("widget.eating.window"), "Eating Window");
    EXPECT_EQ(bundle.localizedString("no.such.key"), "no.such.key");
    EXPECT_EQ(bundle.localizedString("no.such.key", "Fallback"), "Fallback");
    EXPECT_EQ(bundle.localizedString("widget.eating.window", "", "NoSuchTable"),
              "widget.eating.window");
    EXPECT_EQ(format(bundle.localizedFormat("hours.pluralized"), {1}), "1 hour");
    EXPECT_EQ(format(bundle.localizedFormat("hours.pluralized"), {5}), "5 hours");

    // The bundle from above is reused, so the language is worked out at lookup, not at
    // construction. In Russian 21 takes the one form, 3 takes few, and 11 takes many although it
    // ends in 1.
    environment.set("LC_ALL", "ru_RU.UTF-8");
    EXPECT_EQ(bundle.preferredLocalization(), "ru");
    EXPECT_EQ(format(bundle.localizedFormat("hours.pluralized"), {21}), "21 час");
    EXPECT_EQ(format(bundle.localizedFormat("hours.pluralized"), {3}), "3 часа");
    EXPECT_EQ(format(bundle.localizedFormat("minutes.pluralized"), {11}), "11 минут");
    EXPECT_EQ(bundle.localizedString("widget.eating.window"), "Eating Window");

    environment.set("LC_ALL", "de_DE");
    EXPECT_EQ(bundle.preferredLocalization(), "en");
    EXPECT_EQ(format(bundle.localizedFormat("hours.pluralized"), {1}), "1 hour");
}

TEST_F(BundleTest, EveryPluralKeyHasItsFormsInEveryLanguage) {
    Bundle bundle = Bundle::main();
    // Russian whole numbers need one, few and many, while other serves fractions. The loop visits
    // just the languages listed here, so a further translation needs its own row.
    const std::map<std::string, std::set<PluralCategory>> needed = {
        {"en", {PluralCategory::one, PluralCategory::other}},
        {"ru",
         {PluralCategory::one, PluralCategory::few, PluralCategory::many, PluralCategory::other}}};
    for (const auto& [language, categories] : needed) {
        StringsTable table = StringsTable::load(bundle.resourcePath() / (language + ".lproj"),
                                                Bundle::kDefaultTableName, language);
        for (const auto& [key, entry] : table.entries()) {
            if (!key.ends_with(".pluralized")) continue;
            EXPECT_FALSE(entry.comment.empty()) << language << " " << key;
            auto plural = table.format(key);
            ASSERT_TRUE(plural && !plural->variables.empty()) << language << " " << key;
            for (const auto& [name, variable] : plural->variables) {
                for (PluralCategory category : categories)
                    EXPECT_TRUE(variable.forms.contains(category)) << key;
            }
            // These reach each Russian whole-number form: 1 and 21 take one, 2 takes few, and 0, 5
            // and 111 take many. The digits must appear in the text, so a form that spells the
            // number out fails.
            for (std::int64_t count : {0, 1, 2, 5, 21, 111}) {
                const FormatArgument argument(count);
                FormatResult result =
                    String::formatChecked(*plural, nullptr, std::span(&argument, 1));
                EXPECT_FALSE(result.error) << key << " " << count;
                EXPECT_NE(result.text.find(std::to_string(count)), std::string::npos) << key;
            }
        }
    }
}

TEST_F(BundleTest, HostileTablesYieldTextsAndNeverCrash) {
    testing::ScopedDataHome folder;
    std::filesystem::create_directories(folder.path() / "en.lproj");
    // The temporary stream closes at the end of the statement, so the file is complete before the
    // bundle reads it.
    std::ofstream(folder.path() / "en.lproj" / "Localizable.strings")
        << "\"percent.n\" = \"%n%n%n\";\n\"too.many\" = \"%@ %@ %@ %@\";\n"
           "\"string\" = \"%s\";\n\"star\" = \"%*d\";\n\"ok\" = \"Opened at %@\";\n";
    Bundle bundle(folder.path());
    const std::vector<FormatArgument> one = {"5:00 pm"};
    EXPECT_EQ(String::format(bundle.localizedFormat("ok"), nullptr, one), "Opened at 5:00 pm");
    // None of these fits a single text: %n wants a pointer in C, four placeholders want four
    // values, and the star wants a width besides the number. The format text then comes back
    // unchanged.
    for (const char* key : {"percent.n", "too.many", "star"}) {
        LocalizedFormat table = bundle.localizedFormat(key);
        EXPECT_EQ(String::format(table, nullptr, one), table.text) << key;
    }
    // %s with a text is type-checked here, so it is harmless.
    EXPECT_EQ(String::format(bundle.localizedFormat("string"), nullptr, one), "5:00 pm");
    const std::vector<FormatArgument> number = {5};
    EXPECT_EQ(String::format(bundle.localizedFormat("string"), nullptr, number), "%s");
}

}  // namespace
}  // namespace platform
