/*
 * Loads a string table from a folder: a .strings file of key and value entries and a .stringsdict
 * property list of plural entries, both optional. Files are read whole under a size limit. Then
 * .strings data is converted to UTF-8 and run through a hand-written parser that hands finished
 * entries to the table, while plural data is decoded as a property list and checked entry by
 * entry. Bad entries are dropped with a warning and the rest is kept, so a partly damaged file
 * still yields its usable entries. Lookups of a format try plurals before plain entries.
 */
#include "platform/i18n/StringsTable.h"

#include <unicode/unistr.h>

#include <cstdlib>
#include <fstream>
#include <iostream>
#include <iterator>
#include <memory>

#include "platform/coding/PropertyList.h"
#include "platform/core/Utf8.h"

namespace platform {

namespace {

// Larger files are not string tables; refusing them keeps a stray file from eating memory.
constexpr std::uintmax_t kMaxTableBytes = std::uintmax_t{16} * 1024 * 1024;
// A plural entry's dictionary holds the first key and each variable's dictionary the next two; the
// last is the value that kSpecTypeKey must have, not a key.
constexpr std::string_view kFormatKey = "NSStringLocalizedFormatKey";
constexpr std::string_view kSpecTypeKey = "NSStringFormatSpecTypeKey";
constexpr std::string_view kValueTypeKey = "NSStringFormatValueTypeKey";
constexpr std::string_view kPluralRuleType = "NSStringPluralRuleType";

void appendUtf8(std::string& out, char32_t c) {
    // Surrogates and values past the Unicode range become U+FFFD, so what is appended is valid
    // UTF-8. For example, U+00E9 takes the two-byte branch and gives 0xC3 0xA9.
    if (c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF)) c = 0xFFFD;
    if (c < 0x80) {
        out += static_cast<char>(c);
    } else if (c < 0x800) {
        out += static_cast<char>(0xC0 | (c >> 6));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
        out += static_cast<char>(0xE0 | (c >> 12));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (c >> 18));
        out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    }
}

// UTF-16 files (with their byte-order mark) are common for string tables; everything else
// is taken as UTF-8, with a UTF-8 byte-order mark dropped.
std::string toUtf8(std::string_view data) {
    auto byteAt = [&](std::size_t i) { return static_cast<unsigned char>(data[i]); };
    if (data.size() >= 2 &&
        ((byteAt(0) == 0xFF && byteAt(1) == 0xFE) || (byteAt(0) == 0xFE && byteAt(1) == 0xFF))) {
        bool littleEndian = byteAt(0) == 0xFF;
        std::u16string units;
        // A last odd byte cannot form a unit and is dropped.
        for (std::size_t i = 2; i + 1 < data.size(); i += 2) {
            units += littleEndian ? static_cast<char16_t>(byteAt(i) | (byteAt(i + 1) << 8))
                                  : static_cast<char16_t>((byteAt(i) << 8) | byteAt(i + 1));
        }
        std::string out;
        icu::UnicodeString(units.data(), static_cast<int32_t>(units.size())).toUTF8String(out);
        return out;
    }
    if (data.size() >= 3 && byteAt(0) == 0xEF && byteAt(1) == 0xBB && byteAt(2) == 0xBF) {
        data.remove_prefix(3);
    }
    return std::string(data);
}

std::string trim(std::string_view text) {
    const char* blanks = " \t\r\n";
    std::size_t first = text.find_first_not_of(blanks);
    if (first == std::string_view::npos) return "";
    std::size_t last = text.find_last_not_of(blanks);
    return std::string(text.substr(first, last - first + 1));
}

// Reads entries of the form key = value; or key; where either side is quoted or a bare word. It
// runs once over the text: pos_ is the next unread byte and line_ its line, so each step that
// passes a newline has to count it. Problems become warnings, and an unterminated string or
// comment ends the parse early.
class StringsParser {
  public:
    // Keeps a view and a reference: the text and the warnings must outlive the parser.
    StringsParser(std::string_view text, std::vector<std::string>& warnings)
        : text_(text), warnings_(warnings) {}

    // Calls add for each complete entry in file order, with the last comment before it. Duplicates
    // are left to the receiver.
    template <typename Add>
    void parse(Add add) {
        std::string comment;
        while (true) {
            skipBlanks();
            if (atEnd()) return;
            // Comments are tested before tokens because '/' is also a bare character, so a "//"
            // line would otherwise be read as a key.
            if (startsWith("/*")) {
                std::size_t close = text_.find("*/", pos_ + 2);
                if (close == std::string_view::npos) {
                    warn("unterminated comment");
                    return;
                }
                comment = trim(text_.substr(pos_ + 2, close - pos_ - 2));
                advanceTo(close + 2);
                continue;
            }
            if (startsWith("//")) {
                std::size_t close = text_.find('\n', pos_);
                if (close == std::string_view::npos) close = text_.size();
                comment = trim(text_.substr(pos_ + 2, close - pos_ - 2));
                advanceTo(close);
                continue;
            }
            // Saved because a value may span lines, and the warnings below name the line where the
            // entry starts.
            std::size_t entryLine = line_;
            auto key = token();
            if (!key) {
                if (fatal_) return;
                recover();
                continue;
            }
            skipBlanks();
            std::optional<std::string> value;
            if (!atEnd() && text_[pos_] == ';') {
                // The short form key; stands for an entry whose value is its key.
                value = *key;
            } else if (!atEnd() && text_[pos_] == '=') {
                ++pos_;
                skipBlanks();
                value = token();
                if (!value && fatal_) return;
                skipBlanks();
                if (value && (atEnd() || text_[pos_] != ';')) {
                    // Dropped; what follows may well be the next entry, so it is read as one.
                    warn("missing ';' after the entry for \"" + *key + "\"", entryLine);
                    comment.clear();
                    continue;
                }
            } else {
                warn("expected '=' or ';' after \"" + *key + "\"", entryLine);
            }
            // A warning has been given already, by token or just above, so the rest of the entry
            // is skipped silently.
            if (!value) {
                recover();
                continue;
            }
            ++pos_;  // the ';'
            // Quoted text is copied byte by byte, so bad bytes from the file are still in it here.
            if (!isValidUtf8(*key) || !isValidUtf8(*value)) {
                warn("entry is not valid UTF-8", entryLine);
            } else {
                add(std::move(*key), StringsEntry{std::move(*value), comment});
            }
            comment.clear();
        }
    }

  private:
    bool atEnd() const { return pos_ >= text_.size(); }
    bool startsWith(std::string_view prefix) const {
        return text_.substr(pos_, prefix.size()) == prefix;
    }
    // Moves forward only, counting the newlines it passes, so line_ stays right across multi-line
    // comments.
    void advanceTo(std::size_t target) {
        for (; pos_ < target && pos_ < text_.size(); ++pos_) {
            if (text_[pos_] == '\n') ++line_;
        }
    }
    void skipBlanks() {
        while (!atEnd() && (text_[pos_] == ' ' || text_[pos_] == '\t' || text_[pos_] == '\r' ||
                            text_[pos_] == '\n')) {
            if (text_[pos_] == '\n') ++line_;
            ++pos_;
        }
    }
    void warn(const std::string& message, std::optional<std::size_t> line = std::nullopt) {
        warnings_.push_back("line " + std::to_string(line.value_or(line_)) + ": " + message);
    }
    // Skips the rest of a bad entry: up to its ';' or the end of its line.
    void recover() {
        while (!atEnd() && text_[pos_] != ';' && text_[pos_] != '\n') {
            if (text_[pos_] == '"') {
                quoted();  // so a ';' inside quotes does not end the entry
                if (fatal_) return;
                continue;
            }
            advanceTo(pos_ + 1);
        }
        // Takes the ';' or newline as well. This ensures progress when token stopped at a
        // character it could not read, so parse does not loop on it.
        if (!atEnd()) advanceTo(pos_ + 1);
    }

    static bool isBareCharacter(char c) {
        return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
               c == '_' || c == '.' || c == '$' || c == ':' || c == '/' || c == '-';
    }

    // Each empty result comes with a warning already pushed, so callers add none. With fatal_ set
    // it means the text is used up; without it the caller can recover.
    std::optional<std::string> token() {
        if (atEnd()) {
            warn("entry cut off at the end");
            return std::nullopt;
        }
        if (text_[pos_] == '"') return quoted();
        std::size_t start = pos_;
        while (!atEnd() && isBareCharacter(text_[pos_])) ++pos_;
        if (pos_ == start) {
            warn(std::string("unexpected character '") + text_[pos_] + "'");
            return std::nullopt;
        }
        return std::string(text_.substr(start, pos_ - start));
    }

    int hexValue(char c) const {
        if (c >= '0' && c <= '9') return c - '0';
        if (c >= 'a' && c <= 'f') return c - 'a' + 10;
        if (c >= 'A' && c <= 'F') return c - 'A' + 10;
        return -1;
    }

    std::optional<char32_t> hex4() {
        if (pos_ + 4 > text_.size()) return std::nullopt;
        char32_t value = 0;
        for (std::size_t i = 0; i < 4; ++i) {
            int digit = hexValue(text_[pos_ + i]);
            if (digit < 0) return std::nullopt;
            value = value * 16 + static_cast<char32_t>(digit);
        }
        pos_ += 4;
        return value;
    }

    // A quoted string with its escapes; an unterminated one ends the parse.
    std::optional<std::string> quoted() {
        std::size_t startLine = line_;
        ++pos_;
        std::string out;
        while (!atEnd()) {
            char c = text_[pos_];
            if (c == '"') {
                ++pos_;
                return out;
            }
            if (c == '\n') ++line_;
            if (c != '\\') {
                out += c;
                ++pos_;
                continue;
            }
            ++pos_;
            if (atEnd()) break;
            char escaped = text_[pos_++];
            switch (escaped) {
                case 'n':
                    out += '\n';
                    break;
                case 't':
                    out += '\t';
                    break;
                case 'r':
                    out += '\r';
                    break;
                case 'u':
                case 'U': {
                    auto unit = hex4();
                    if (!unit) {
                        out += escaped;
                        break;
                    }
                    char32_t c32 = *unit;
                    if (c32 >= 0xD800 && c32 <= 0xDBFF && startsWith("\\u")) {
                        std::size_t save = pos_;
                        pos_ += 2;
                        auto low = hex4();
                        if (low && *low >= 0xDC00 && *low <= 0xDFFF) {
                            c32 = 0x10000 + ((c32 - 0xD800) << 10) + (*low - 0xDC00);
                        } else {
                            pos_ = save;
                        }
                    }
                    appendUtf8(out, c32);
                    break;
                }
                case '\n':
                    // Counted here because the escaped character was consumed after the count at
                    // the top of the loop.
                    ++line_;
                    out += '\n';
                    break;
                default:
                    out += escaped;
                    break;  // \" \\ \' and the unknown alike
            }
        }
        warn("unterminated string", startLine);
        // Without the closing quote the scan has eaten the rest of the text, so there is nothing
        // left to recover.
        fatal_ = true;
        return std::nullopt;
    }

    std::string_view text_;
    std::vector<std::string>& warnings_;
    std::size_t pos_ = 0;
    std::size_t line_ = 1;
    bool fatal_ = false;
};

const std::string* stringValue(const PropertyListValue& value) { return value.get<std::string>(); }

// A missing file is passed over silently, since a table may have just one of its two files; one
// that is too large or unreadable is logged.
std::optional<std::string> readFile(const std::filesystem::path& path, std::ostream& log) {
    std::error_code error;
    if (!std::filesystem::is_regular_file(path, error)) return std::nullopt;
    auto size = std::filesystem::file_size(path, error);
    if (error || size > kMaxTableBytes) {
        log << "Bundle: skipping " << path << ": unreadable or too large\n";
        return std::nullopt;
    }
    std::ifstream in(path, std::ios::binary);
    std::string data((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // A failed open sets failbit and so ends up here, not as an empty table.
    if (!in.good() && !in.eof()) {
        log << "Bundle: could not read " << path << '\n';
        return std::nullopt;
    }
    return data;
}

}  // namespace

// The converted text has to outlive the parser, which keeps a view of it. A key that occurs again
// replaces the earlier entry, comment included.
void StringsTable::addStrings(std::string_view data, std::vector<std::string>& warnings) {
    std::string text = toUtf8(data);
    StringsParser(text, warnings).parse([&](std::string key, StringsEntry entry) {
        entries_.insert_or_assign(std::move(key), std::move(entry));
    });
}

void StringsTable::addPlurals(std::string_view data, std::vector<std::string>& warnings) {
    if (data.empty() || data.size() > kMaxTableBytes) {
        warnings.push_back("plural table is empty or too large");
        return;
    }
    // Our own reader: it bounds nesting and never asserts on odd input.
    std::optional<PropertyListValue> root;
    try {
        // An exception leaves root empty, so malformed data and a root that is no dictionary meet
        // in the one check below.
        root = PropertyListSerialization::propertyList(Data(data.data(), data.size()));
    } catch (const std::exception&) {
    }
    const auto* entries = root ? root->get<PropertyListDictionary>() : nullptr;
    if (!entries) {
        warnings.push_back("plural table is not a property-list dictionary");
        return;
    }
    for (const auto& [key, entryValue] : *entries) {
        const auto* entry = entryValue.get<PropertyListDictionary>();
        if (!entry) {
            warnings.push_back("plural entry \"" + key + "\" is not a dictionary");
            continue;
        }
        LocalizedFormat format;
        // Stored with the format so that formatChecked chooses forms by the table's language
        // before the caller's locale.
        format.language = language_;
        bool valid = true;
        for (const auto& [name, value] : *entry) {
            if (!valid) break;
            if (name == kFormatKey) {
                const auto* text = stringValue(value);
                if (!text || !isValidUtf8(*text)) {
                    valid = false;
                } else {
                    format.text = *text;
                }
                continue;
            }
            const auto* fields = value.get<PropertyListDictionary>();
            if (!fields) continue;
            PluralVariable variable;
            bool isPluralRule = false;
            // The rule type may come before or after the forms, so it is only noted here and
            // judged after the loop.
            for (const auto& [field, fieldValue] : *fields) {
                const auto* text = stringValue(fieldValue);
                if (!text || !isValidUtf8(*text)) continue;
                if (field == kSpecTypeKey) {
                    isPluralRule = *text == kPluralRuleType;
                } else if (field == kValueTypeKey) {
                    variable.valueType = *text;
                } else if (auto category = pluralCategoryFromName(field)) {
                    variable.forms[*category] = *text;
                }
            }
            // resolvePlurals falls back on other, so a variable without it could fail for some
            // numbers. One such variable drops the whole entry, as its text could then name a
            // variable with no rule.
            if (!isPluralRule || !variable.forms.contains(PluralCategory::other)) {
                valid = false;
                break;
            }
            format.variables.emplace(name, std::move(variable));
        }
        if (!valid || format.text.empty() || format.variables.empty()) {
            warnings.push_back("plural entry \"" + key + "\" skipped: it needs a " +
                               std::string(kFormatKey) +
                               " and plural rules with an \"other\" form");
            continue;
        }
        plurals_.insert_or_assign(key, std::move(format));
    }
}

// Reads .strings and then .stringsdict. Problems are printed to standard error and not reported to
// the caller, who gets an empty table when neither file can be used.
StringsTable StringsTable::load(const std::filesystem::path& lproj, const std::string& name,
                                const std::string& language) {
    StringsTable table(language);
    for (const char* extension : {".strings", ".stringsdict"}) {
        auto path = lproj / (name + extension);
        auto data = readFile(path, std::cerr);
        if (!data) continue;
        std::vector<std::string> warnings;
        if (std::string_view(extension) == ".strings") {
            table.addStrings(*data, warnings);
        } else {
            table.addPlurals(*data, warnings);
        }
        for (const auto& warning : warnings)
            std::cerr << "Bundle: " << path.string() << ": " << warning << '\n';
    }
    return table;
}

// Looks at plain entries only; a key found just in the plural file gives null. The pointer leads
// into the table and must not outlive it.
const StringsEntry* StringsTable::entry(const std::string& key) const {
    auto found = entries_.find(key);
    return found == entries_.end() ? nullptr : &found->second;
}

std::optional<LocalizedFormat> StringsTable::format(const std::string& key) const {
    // A plural entry wins over a plain one with the same key. Either way the caller gets a copy,
    // which may outlive the table.
    if (auto plural = plurals_.find(key); plural != plurals_.end()) return plural->second;
    if (const auto* found = entry(key)) {
        LocalizedFormat format(found->value);
        format.language = language_;
        return format;
    }
    return std::nullopt;
}

}  // namespace platform
