// The XML form, laid out as the platform writes it (tabs, one element a line, base64 data
// wrapped to the indentation). Our own reader: it keeps nesting on an explicit stack, so
// deep input is refused rather than overflowing the process stack, and dates and 64-bit
// integers keep their full range.

#include <algorithm>
#include <array>
#include <cctype>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <limits>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/coding/PropertyListFormats.h"
#include "platform/core/Iso8601.h"

namespace platform::plist_detail {

namespace {

// Fixed opening of each document the writer makes; the reader does not ask for it, since skipMisc
// passes over the declaration and document type.
constexpr std::string_view kXMLHeader =
    "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
    "<!DOCTYPE plist PUBLIC \"-//Apple//DTD PLIST 1.0//EN\" "
    "\"http://www.apple.com/DTDs/PropertyList-1.0.dtd\">\n"
    "<plist version=\"1.0\">\n";
constexpr std::string_view kXMLFooter = "</plist>\n";

bool isSpace(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; }

std::string_view trimmed(std::string_view text) {
    while (!text.empty() && isSpace(text.front())) text.remove_prefix(1);
    while (!text.empty() && isSpace(text.back())) text.remove_suffix(1);
    return text;
}

bool equalsIgnoringCase(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i) {
        auto lower = [](char c) {
            return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
        };
        if (lower(a[i]) != lower(b[i])) return false;
    }
    return true;
}

// Accepts an optional sign, decimal digits or hex after 0x, and white space around them. The
// digits are read as an unsigned magnitude and the sign applied afterwards, so "-0x1F" gives 31
// and then -31, and the most negative value can be reached.
std::int64_t parseInteger(std::string_view text) {
    text = trimmed(text);
    bool negative = false;
    if (!text.empty() && (text.front() == '-' || text.front() == '+')) {
        negative = text.front() == '-';
        text.remove_prefix(1);
    }
    int base = 10;
    if (text.size() > 2 && text[0] == '0' && (text[1] == 'x' || text[1] == 'X')) {
        base = 16;
        text.remove_prefix(2);
    }
    std::uint64_t magnitude = 0;
    const auto [end, error] =
        std::from_chars(text.data(), text.data() + text.size(), magnitude, base);
    // All of the text has to be used: this refuses "12a", a second sign as in "--5", and numbers
    // above 64 bits.
    if (text.empty() || error != std::errc() || end != text.data() + text.size()) throwCorrupt();
    constexpr auto kMax = static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max());
    if (negative) {
        // 2^63 is allowed with a minus sign, as it is the lowest int64. It gets its own branch
        // below since +2^63 does not fit the signed type and so cannot be cast and then negated.
        if (magnitude > kMax + 1) throwCorrupt();
        return magnitude == kMax + 1 ? std::numeric_limits<std::int64_t>::min()
                                     : -static_cast<std::int64_t>(magnitude);
    }
    // Unsigned values past the signed range have no integer here; refused, not changed.
    if (magnitude > kMax) throwCorrupt();
    return static_cast<std::int64_t>(magnitude);
}

// Tries the names of NaN and the infinities in any letter case, then a decimal number. Non-finite
// values can be read from XML here although formatReal refuses to write them.
double parseReal(std::string_view text) {
    text = trimmed(text);
    if (equalsIgnoringCase(text, "nan")) return std::numeric_limits<double>::quiet_NaN();
    for (std::string_view inf : {"inf", "infinity", "+inf", "+infinity"}) {
        if (equalsIgnoringCase(text, inf)) return std::numeric_limits<double>::infinity();
    }
    for (std::string_view inf : {"-inf", "-infinity"}) {
        if (equalsIgnoringCase(text, inf)) return -std::numeric_limits<double>::infinity();
    }
    // std::from_chars takes a leading minus but no plus.
    if (!text.empty() && text.front() == '+') text.remove_prefix(1);
    double value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (text.empty() || error != std::errc() || end != text.data() + text.size()) throwCorrupt();
    return value;
}

// "2001-01-01T00:00:00Z", optionally with a fraction of a second; UTC only.
constexpr Iso8601Format kPropertyListDate{true, false};

Date parseDate(std::string_view text) {
    const std::optional<Date> date = readIso8601(trimmed(text), kPropertyListDate);
    if (!date) throwCorrupt();
    return *date;
}

// Reads one document with a single cursor, pos_, that moves forward over text_. read() handles
// what surrounds the value, readValue() the nesting and readScalar() the leaves; each leaves pos_
// just past what it took. Names in Tag are views, so the text has to outlive the reader, and an
// object serves for one read().
class XMLReader {
  public:
    explicit XMLReader(std::string_view text) : text_(text) {}

    PropertyListValue read() {
        if (text_.substr(0, 3) == "\xEF\xBB\xBF") pos_ = 3;
        skipMisc();
        Tag tag = readTag();
        bool wrapped = false;
        // The plist element is optional: a document whose outermost element is a string is read as
        // well. When it is there, it holds exactly one value, since read() expects the closing tag
        // right after it.
        if (tag.name == "plist") {
            if (tag.closing || tag.selfClosing) throwCorrupt();
            wrapped = true;
            skipMisc();
            tag = readTag();
        }
        PropertyListValue root = readValue(tag);
        skipMisc();
        if (wrapped) {
            const Tag end = readTag();
            if (!end.closing || end.name != "plist") throwCorrupt();
            skipMisc();
        }
        if (pos_ != text_.size()) throwCorrupt();
        return root;
    }

  private:
    struct Tag {
        std::string_view name;
        bool closing = false;
        bool selfClosing = false;
    };

    // One open container. The flag picks which of array and dict is in use, and key holds a key
    // that still waits for its value.
    struct Frame {
        bool dictionary = false;
        PropertyListArray array;
        PropertyListDictionary dict;
        std::optional<std::string> key;
    };

    bool startsWith(std::string_view prefix) const {
        return text_.substr(pos_, prefix.size()) == prefix;
    }

    void skipPast(std::string_view terminator) {
        const std::size_t end = text_.find(terminator, pos_);
        if (end == std::string_view::npos) throwCorrupt();
        pos_ = end + terminator.size();
    }

    // Whitespace, comments, processing instructions and the document type.
    void skipMisc() {
        while (true) {
            while (pos_ < text_.size() && isSpace(text_[pos_])) ++pos_;
            if (startsWith("<!--")) {
                // Steps over the opening mark first, so its dashes cannot count as part of the
                // closing one.
                pos_ += 4;
                skipPast("-->");
            } else if (startsWith("<?")) {
                skipPast("?>");
            } else if (startsWith("<!DOCTYPE")) {
                // A document type may hold declarations in square brackets, each with its own '>';
                // the one that ends it is the first outside the brackets. The declarations are
                // skipped, so an entity defined there is unknown to appendEntity and refused.
                int brackets = 0;
                for (;; ++pos_) {
                    if (pos_ >= text_.size()) throwCorrupt();
                    const char c = text_[pos_];
                    if (c == '[') ++brackets;
                    if (c == ']') --brackets;
                    if (c == '>' && brackets <= 0) break;
                }
                ++pos_;
            } else {
                return;
            }
        }
    }

    // Expects pos_ on '<' and leaves it after '>'. Text where a tag should be, such as loose words
    // between array elements, is refused here.
    Tag readTag() {
        if (pos_ >= text_.size() || text_[pos_] != '<') throwCorrupt();
        ++pos_;
        Tag tag;
        if (pos_ < text_.size() && text_[pos_] == '/') {
            tag.closing = true;
            ++pos_;
        }
        const std::size_t start = pos_;
        while (pos_ < text_.size() &&
               (std::isalnum(static_cast<unsigned char>(text_[pos_])) || text_[pos_] == '_' ||
                text_[pos_] == '-' || text_[pos_] == ':')) {
            ++pos_;
        }
        tag.name = text_.substr(start, pos_ - start);
        if (tag.name.empty()) throwCorrupt();
        // Attributes are ignored; quoted values may hold '>' or '/'.
        char quote = 0;
        // The variable quote holds the quote character that is open, so in a="x>y" the '>' does
        // not end the tag, and an apostrophe inside double quotes is plain text.
        for (;; ++pos_) {
            if (pos_ >= text_.size()) throwCorrupt();
            const char c = text_[pos_];
            if (quote) {
                if (c == quote) quote = 0;
            } else if (c == '"' || c == '\'') {
                quote = c;
            } else if (c == '/' && pos_ + 1 < text_.size() && text_[pos_ + 1] == '>') {
                tag.selfClosing = true;
                pos_ += 2;
                break;
            } else if (c == '>') {
                ++pos_;
                break;
            } else if (c == '<') {
                throwCorrupt();
            }
        }
        if (tag.closing && tag.selfClosing) throwCorrupt();
        return tag;
    }

    // Expects pos_ on '&'. Knows the five predefined names and numeric references; for "&#x41;"
    // the name is "#x41", the base 16 and the result 65, the letter A.
    void appendEntity(std::string& out) {
        const std::size_t end = text_.find(';', pos_);
        // Limits the name to 11 characters; the highest code point in hex, "#x10FFFF", needs 8.
        if (end == std::string_view::npos || end - pos_ > 12) throwCorrupt();
        const std::string_view name = text_.substr(pos_ + 1, end - pos_ - 1);
        pos_ = end + 1;
        if (name == "lt") return out.push_back('<');
        if (name == "gt") return out.push_back('>');
        if (name == "amp") return out.push_back('&');
        if (name == "quot") return out.push_back('"');
        if (name == "apos") return out.push_back('\'');
        if (name.size() < 2 || name[0] != '#') throwCorrupt();
        std::string_view number = name.substr(1);
        int base = 10;
        if (number[0] == 'x' || number[0] == 'X') {
            base = 16;
            number.remove_prefix(1);
        }
        std::uint32_t cp = 0;
        const auto [ptr, error] =
            std::from_chars(number.data(), number.data() + number.size(), cp, base);
        // Surrogates and values above U+10FFFF have to stop here because appendUTF8 takes scalar
        // values; zero is refused as well.
        if (number.empty() || error != std::errc() || ptr != number.data() + number.size() ||
            cp == 0 || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) {
            throwCorrupt();
        }
        appendUTF8(out, cp);
    }

    // The text of an element up to its closing tag, entities and CDATA resolved.
    std::string readContent(std::string_view name) {
        std::string out;
        while (true) {
            if (pos_ >= text_.size()) throwCorrupt();
            const char c = text_[pos_];
            if (c == '&') {
                appendEntity(out);
            } else if (c != '<') {
                out.push_back(c);
                ++pos_;
            } else if (startsWith("<![CDATA[")) {
                // CDATA is copied as it stands, so "&amp;" inside it stays five characters.
                const std::size_t start = pos_ + 9;
                const std::size_t end = text_.find("]]>", start);
                if (end == std::string_view::npos) throwCorrupt();
                out.append(text_.substr(start, end - start));
                pos_ = end + 3;
            } else if (startsWith("<!--")) {
                pos_ += 4;
                skipPast("-->");
            } else {
                const Tag tag = readTag();
                // An element inside a scalar is refused: the first tag met has to close this one.
                if (!tag.closing || tag.name != name) throwCorrupt();
                if (!isValidUTF8(out)) throwCorrupt();
                return out;
            }
        }
    }

    PropertyListValue readScalar(const Tag& tag) {
        const std::string_view name = tag.name;
        // A self-closing element counts as one with empty content: that is an empty text for
        // string, but corrupt for integer and real, which need a number.
        std::string content = tag.selfClosing ? std::string() : readContent(name);
        if (name == "string") return content;
        if (name == "true" || name == "false") {
            if (!trimmed(content).empty()) throwCorrupt();
            return name == "true";
        }
        if (name == "integer") return parseInteger(content);
        if (name == "real") return parseReal(content);
        if (name == "date") return parseDate(content);
        if (name == "data") {
            std::string compact;
            // Encoded data is wrapped and indented by the writer, so white space is removed before
            // decoding.
            for (char c : content) {
                if (!isSpace(c)) compact.push_back(c);
            }
            Data data;
            if (!Data::fromBase64(compact, data)) throwCorrupt();
            return data;
        }
        throwCorrupt();
    }

    // Puts a finished value where it belongs: into the innermost open container, or into root when
    // none is open, which ends readValue(). In a dictionary the key has to be set; readValue()
    // sees to that by taking a key first.
    void deliver(std::vector<Frame>& stack, std::optional<PropertyListValue>& root,
                 PropertyListValue value) {
        if (stack.empty()) {
            root.emplace(std::move(value));
        } else if (Frame& top = stack.back(); top.dictionary) {
            // A repeated key keeps the later value.
            top.dict.insert_or_assign(std::move(*top.key), std::move(value));
            top.key.reset();
        } else {
            top.array.push_back(std::move(value));
        }
    }

    // Loops over tags with the open containers on a stack. For a dictionary with the key a and the
    // integer 1, the opening tag pushes a frame, the key tag fills its key, the integer is
    // delivered under a, and the closing tag pops the frame and delivers the dictionary to the now
    // empty stack, which sets root.
    PropertyListValue readValue(Tag tag) {
        std::vector<Frame> stack;
        std::optional<PropertyListValue> root;
        while (true) {
            if (tag.closing) {
                // A closing tag needs an open container of the same name, and no key may be left
                // without a value.
                if (stack.empty() || stack.back().key ||
                    tag.name != (stack.back().dictionary ? "dict" : "array")) {
                    throwCorrupt();
                }
                Frame& top = stack.back();
                PropertyListValue done = top.dictionary ? PropertyListValue(std::move(top.dict))
                                                        : PropertyListValue(std::move(top.array));
                // The order matters: top refers to the frame, so its contents are moved out before
                // the pop, and the value is delivered after it to reach the parent.
                stack.pop_back();
                deliver(stack, root, std::move(done));
            } else if (!stack.empty() && stack.back().dictionary && !stack.back().key) {
                if (tag.name != "key") throwCorrupt();
                stack.back().key = tag.selfClosing ? std::string() : readContent("key");
            } else if (tag.name == "array" || tag.name == "dict") {
                const bool dictionary = tag.name == "dict";
                // A self-closing container has no closing tag to pop a frame, so it is delivered
                // at once.
                if (tag.selfClosing) {
                    deliver(stack, root,
                            dictionary ? PropertyListValue(PropertyListDictionary{})
                                       : PropertyListValue(PropertyListArray{}));
                } else {
                    // Tested before the push, so the stack never holds more than kMaximumDepth
                    // frames.
                    if (stack.size() >=
                        static_cast<std::size_t>(PropertyListSerialization::kMaximumDepth)) {
                        throwCorrupt();
                    }
                    stack.emplace_back().dictionary = dictionary;
                }
            } else {
                deliver(stack, root, readScalar(tag));
            }
            if (root) return std::move(*root);
            skipMisc();
            tag = readTag();
        }
    }

    std::string_view text_;
    std::size_t pos_ = 0;
};

// ---------------------------------------------------------------------------------------

void appendEscaped(std::string& out, const std::string& text) {
    if (!isValidUTF8(text)) throwUnwritable("\"" + text + "\"", "Text is not valid UTF-8.");
    appendXmlEscaped(out, text);
}

// Writes up to 17 significant digits, enough for a finite double to read back as the same value:
// 0.1 becomes 0.10000000000000001 and 1.5 stays 1.5.
std::string formatReal(double value) {
    if (std::isnan(value)) throwUnwritable("nan", "A non-finite real cannot be written as XML.");
    if (std::isinf(value)) {
        throwUnwritable(value > 0 ? "inf" : "-inf", "A non-finite real cannot be written as XML.");
    }
    std::array<char, 32> buffer{};
    const auto result = std::to_chars(buffer.data(), buffer.data() + buffer.size(), value,
                                      std::chars_format::general, 17);
    return std::string(buffer.data(), result.ptr);
}

std::string formatDate(Date date) {
    // Whole seconds, as the platform writes them.
    std::optional<std::string> text = writeIso8601(date, Iso8601Format{false, false});
    if (!text) throwUnwritable(date.description(), "The date cannot be written as XML.");
    return *text;
}

// Builds the document in out_ and moves it out at the end, so an object serves for one write().
class XMLWriter {
  public:
    std::string write(const PropertyListValue& root) {
        out_ = kXMLHeader;
        writeValue(root, 0);
        out_ += kXMLFooter;
        return std::move(out_);
    }

  private:
    void indent(int depth) { out_.append(static_cast<std::size_t>(depth), '\t'); }

    // Writes one element on a line. The content goes out as it is, so text has to be escaped by
    // the caller.
    void element(std::string_view name, const std::string& content, int depth) {
        indent(depth);
        out_ += '<';
        out_ += name;
        out_ += '>';
        out_ += content;
        out_ += "</";
        out_ += name;
        out_ += ">\n";
    }

    // Depth is bounded by kMaximumDepth, so recursion here stays shallow.
    void writeValue(const PropertyListValue& value, int depth) {
        switch (value.type()) {
            case PropertyListValue::Type::boolean:
                indent(depth);
                out_ += *value.get<bool>() ? "<true/>\n" : "<false/>\n";
                break;
            case PropertyListValue::Type::integer:
                element("integer", std::to_string(*value.get<std::int64_t>()), depth);
                break;
            case PropertyListValue::Type::real:
                element("real", formatReal(*value.get<double>()), depth);
                break;
            case PropertyListValue::Type::date:
                element("date", formatDate(*value.get<Date>()), depth);
                break;
            case PropertyListValue::Type::string: {
                std::string escaped;
                appendEscaped(escaped, *value.get<std::string>());
                element("string", escaped, depth);
                break;
            }
            case PropertyListValue::Type::data: {
                // Lines as wide as 76 columns less the indentation (tabs counted as 8).
                const std::string base64 = value.get<Data>()->base64EncodedString();
                // At depth 1 this is 76 - 8 = 68 characters; at depth 8 the 12 left are raised to
                // 16. Widths are multiples of 4, so no base64 group is split across lines.
                const std::size_t width =
                    static_cast<std::size_t>(std::max(16, (76 - 8 * depth) / 4 * 4));
                indent(depth);
                out_ += "<data>\n";
                for (std::size_t i = 0; i < base64.size(); i += width) {
                    indent(depth);
                    out_.append(base64, i, width);
                    out_ += '\n';
                }
                indent(depth);
                out_ += "</data>\n";
                break;
            }
            case PropertyListValue::Type::array: {
                checkDepth(depth);
                const auto& array = *value.get<PropertyListArray>();
                indent(depth);
                if (array.empty()) {
                    out_ += "<array/>\n";
                    break;
                }
                out_ += "<array>\n";
                for (const auto& element : array) writeValue(element, depth + 1);
                indent(depth);
                out_ += "</array>\n";
                break;
            }
            case PropertyListValue::Type::dictionary: {
                checkDepth(depth);
                const auto& dict = *value.get<PropertyListDictionary>();
                indent(depth);
                if (dict.empty()) {
                    out_ += "<dict/>\n";
                    break;
                }
                out_ += "<dict>\n";
                for (const auto& [key, element] : dict) {
                    std::string escaped;
                    appendEscaped(escaped, key);
                    // The explicit this-> is needed because the loop variable element hides the
                    // method.
                    this->element("key", escaped, depth + 1);
                    writeValue(element, depth + 1);
                }
                indent(depth);
                out_ += "</dict>\n";
                break;
            }
            case PropertyListValue::Type::uid: {
                // XML has no UID type; the platform spells one as this dictionary.
                const std::uint64_t uid = value.get<PropertyListUID>()->value;
                if (uid > static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max())) {
                    throwUnwritable("UID", "The UID is too large for XML.");
                }
                // Passes the same depth, since the dictionary takes the UID's place. readXML gives
                // it back as a dictionary with one integer, not as a UID.
                writeValue(PropertyListDictionary{{kUIDKey, static_cast<std::int64_t>(uid)}},
                           depth);
                break;
            }
        }
    }

    // Matches the limit on the reader's stack: the outermost container has depth 0, so
    // kMaximumDepth nested ones pass and one more is refused.
    static void checkDepth(int depth) {
        if (depth >= PropertyListSerialization::kMaximumDepth) {
            throwUnwritable("collection", "Nesting is too deep.");
        }
    }

    std::string out_;
};

}  // namespace

// The reader works on views of the bytes in data, while the returned value owns its strings, so
// data may go afterwards.
PropertyListValue readXML(const Data& data) { return XMLReader(data.stringView()).read(); }

Data writeXML(const PropertyListValue& value) { return Data::fromString(XMLWriter().write(value)); }

}  // namespace platform::plist_detail
