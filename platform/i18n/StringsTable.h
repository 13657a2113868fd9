#pragma once

#include <cstddef>
#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/i18n/StringFormat.h"

namespace platform {

// One entry of a .strings file: its text and the translator's comment above it.
struct StringsEntry {
    std::string value;
    std::string comment;
};

// One string table of one localization: the entries of <name>.strings
// (/* comment */ "key" = "value";) and the plural entries of <name>.stringsdict
// (an XML property list), which take precedence for the keys they hold.
// Immutable once loaded, so it may be shared between threads.
class StringsTable {
  public:
    StringsTable() = default;
    explicit StringsTable(std::string language) : language_(std::move(language)) {}

    // Loads <lproj>/<name>.strings and <lproj>/<name>.stringsdict. A missing file adds
    // nothing; malformed entries are skipped and reported on standard error.
    static StringsTable load(const std::filesystem::path& lproj, const std::string& name,
                             const std::string& language);

    // Adds the entries of .strings text (UTF-8, or UTF-16 with a byte-order mark). Each
    // entry that cannot be read is skipped and described in warnings; a repeated key keeps
    // its last text.
    void addStrings(std::string_view data, std::vector<std::string>& warnings);
    // Adds the plural entries of .stringsdict text (an XML property list). An unreadable
    // list adds nothing; a malformed entry is skipped; both are described in warnings.
    void addPlurals(std::string_view data, std::vector<std::string>& warnings);

    // The entry of a key, or null.
    const StringsEntry* entry(const std::string& key) const;
    // The format of a key: its plural entry if it has one, else its text; none if absent.
    std::optional<LocalizedFormat> format(const std::string& key) const;

    const std::string& language() const { return language_; }
    const std::map<std::string, StringsEntry>& entries() const { return entries_; }
    std::size_t pluralCount() const { return plurals_.size(); }

  private:
    std::string language_;
    std::map<std::string, StringsEntry> entries_;
    std::map<std::string, LocalizedFormat> plurals_;
};

}  // namespace platform
