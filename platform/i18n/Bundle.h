#pragma once

#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/i18n/StringFormat.h"
#include "platform/i18n/StringsTable.h"

namespace platform {

// A bundle of resources: a folder holding <localization>.lproj/ folders with the string
// tables, and the other named resources. Lookups may run on any thread; loaded tables are
// cached for the life of the process.
class Bundle {
  public:
    // The language whose table answers when the user's language has no entry for a key.
    static constexpr const char* kDevelopmentLocalization = "en";
    static constexpr const char* kDefaultTableName = "Localizable";

    // The app's resources: the folder the resources variable of the app's names sets (read
    // on each call), else ../share/<the app's folder name>/resources or ./resources beside
    // the executable, else the source tree's (looked up once in the process).
    static Bundle main();

    explicit Bundle(std::filesystem::path resourcePath);

    const std::filesystem::path& resourcePath() const { return resourcePath_; }
    // The names of the localizations present ("en", "ru"), sorted.
    std::vector<std::string> localizations() const;
    // The localization for the current locale (LC_ALL, else LANG): the language with its
    // region, then the language alone, then the development localization. Read on each call.
    std::string preferredLocalization() const;

    // The text of key in the table (default "Localizable") of the preferred localization,
    // else of the development localization; when neither has it, value if it is not empty,
    // else the key itself.
    std::string localizedString(const std::string& key, const std::string& value = "",
                                const std::optional<std::string>& tableName = std::nullopt) const;
    // The same lookup as a format, with the plural rules of its entry and the language of
    // the table it came from, ready for String::format.
    LocalizedFormat localizedFormat(
        const std::string& key, const std::string& value = "",
        const std::optional<std::string>& tableName = std::nullopt) const;

    // The file of the named resource: <resources>/<name>.<ext>, else Images/, else the preferred
    // localization's folder, else the development localization's. None when the name could
    // leave the bundle (see isSafeResourceName) or no such regular file exists.
    std::optional<std::filesystem::path> url(const std::string& forResource,
                                             const std::string& withExtension) const;

  private:
    std::shared_ptr<const StringsTable> table(const std::string& localization,
                                              const std::string& name) const;

    std::filesystem::path resourcePath_;
};

}  // namespace platform
