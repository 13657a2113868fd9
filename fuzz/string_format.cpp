// Formats from translation tables come from outside: any bytes, as a format or as a table,
// must give a text, never a crash, and a refused format must give its own text back.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "platform/i18n/Locale.h"
#include "platform/i18n/StringFormat.h"
#include "platform/i18n/StringsTable.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string text(reinterpret_cast<const char*>(data), size);
    static const std::vector<platform::FormatArgument> arguments = {
        "text", std::int64_t{42}, 2.5, std::int64_t{-1}, "ünïcode", 1e300};
    static const platform::Locale german("de_DE");

    platform::LocalizedFormat plain(text);
    platform::LocalizedFormat plural(text);
    plural.language = "ru";
    plural.variables["count"] = platform::PluralVariable{
        "lld", {{platform::PluralCategory::one, text}, {platform::PluralCategory::other, "%lld"}}};

    std::vector<platform::LocalizedFormat> formats = {plain, plural};
    std::vector<std::string> warnings;
    platform::StringsTable table("ru");
    table.addStrings(text, warnings);
    table.addPlurals(text, warnings);
    for (const auto& [key, entry] : table.entries()) {
        if (auto format = table.format(key)) formats.push_back(*format);
    }

    for (const auto& format : formats) {
        for (const platform::Locale* locale :
             {static_cast<const platform::Locale*>(nullptr), &german}) {
            platform::FormatResult result =
                platform::String::formatChecked(format, locale, arguments);
            if (result.error && result.text != format.text) std::abort();
        }
    }
    return 0;
}
