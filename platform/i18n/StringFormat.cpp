/*
 * Fills printf-like formats from typed arguments without calling printf. One scanner cuts a format
 * into literal text and parsed directives, and the conversion letter picks the text, integer or
 * floating-point renderer. Formats with plural variables take two passes: the first swaps each
 * variable for the form its number selects and pins the other conversions to argument positions,
 * and the second fills the result like a plain format. Errors travel as one private exception type
 * up to formatChecked, which returns the unfilled text and a message instead. Calls share just a
 * mutex-guarded cache of decimal separators.
 */
#include "platform/i18n/StringFormat.h"

#include <unicode/dcfmtsym.h>
#include <unicode/locid.h>

#include <algorithm>
#include <cctype>
#include <charconv>
#include <cmath>
#include <iostream>
#include <map>
#include <mutex>
#include <stdexcept>
#include <vector>

#include "platform/core/Utf8.h"

namespace platform {

namespace {

// Widths and precisions beyond this are refused: a hostile table could ask for gigabytes.
constexpr std::size_t kMaxFieldSize = 4096;
// formatPlain's switch sends every letter it does not name to renderFloat, so a letter added here
// also needs a case there unless it is a floating-point one.
constexpr std::string_view kConversions = "@sdiuoxXfFeEgGaA%";

class FormatError : public std::runtime_error {
  public:
    using std::runtime_error::runtime_error;
};

// One "%..." directive of a format: flags, width, precision, position and conversion.
struct Directive {
    std::size_t begin = 0;                // the '%'
    std::size_t bodyBegin = 0;            // after the position, if any
    std::size_t end = 0;                  // one past the conversion
    std::optional<std::size_t> position;  // 1-based
    bool left = false, plus = false, space = false, zero = false, alternate = false;
    // Optional because absent and zero differ: %f writes six decimals, %.0f none.
    std::optional<std::size_t> width, precision;
    bool pluralVariable = false;
    std::string variableName;
    char conversion = 0;
};

bool isDigit(char c) { return c >= '0' && c <= '9'; }

// Expects digits only, as scanDigits delimits them. An empty run gives 0, which is how "%.f" comes
// to mean precision 0.
std::size_t parseCount(std::string_view digits, const char* what) {
    std::size_t value = 0;
    for (char c : digits) {
        value = value * 10 + static_cast<std::size_t>(c - '0');
        // Checked after each digit, so the value multiplied by ten is at most 4096 and cannot
        // overflow however long the run is: "99999" stops at 9999.
        if (value > kMaxFieldSize) throw FormatError(std::string(what) + " too large");
    }
    return value;
}

std::size_t scanDigits(std::string_view f, std::size_t i) {
    while (i < f.size() && isDigit(f[i])) ++i;
    return i;
}

// Reads one directive whose '%' is at pos, in the fixed order position, flags, plural variable or
// width, precision, length modifier, conversion. Each step moves i past what it took.
Directive parseDirective(std::string_view f, std::size_t pos) {
    Directive s;
    s.begin = pos;
    std::size_t i = pos + 1;
    std::size_t digitsEnd = scanDigits(f, i);
    // Digits are a position only when '$' follows. Otherwise i stays put and the same digits are
    // read again below: in "%08d" the 0 becomes a flag and the 8 the width.
    if (digitsEnd > i && digitsEnd < f.size() && f[digitsEnd] == '$') {
        s.position = parseCount(f.substr(i, digitsEnd - i), "argument position");
        if (*s.position == 0) throw FormatError("argument position 0");
        i = digitsEnd + 1;
    }
    s.bodyBegin = i;
    // Flags may come in any order and repeat. A leading 0 is taken here, so a width never begins
    // with one.
    for (bool flags = true; flags && i < f.size();) {
        switch (f[i]) {
            case '-':
                s.left = true;
                ++i;
                break;
            case '+':
                s.plus = true;
                ++i;
                break;
            case ' ':
                s.space = true;
                ++i;
                break;
            case '0':
                s.zero = true;
                ++i;
                break;
            case '#':
                s.alternate = true;
                ++i;
                break;
            default:
                flags = false;
        }
    }
    if (s.alternate && i < f.size() && f[i] == '@') {
        // The name runs to the next '@', so "%#@hours@" gives "hours" and end lies past the
        // closing '@'. An empty name is refused like a missing close.
        std::size_t close = f.find('@', i + 1);
        if (close == std::string_view::npos || close == i + 1) {
            throw FormatError("unterminated plural variable");
        }
        s.pluralVariable = true;
        s.variableName = std::string(f.substr(i + 1, close - i - 1));
        s.conversion = '@';
        s.end = close + 1;
        return s;
    }
    if (i < f.size() && f[i] == '*') throw FormatError("a width from the arguments (*)");
    digitsEnd = scanDigits(f, i);
    if (digitsEnd > i) s.width = parseCount(f.substr(i, digitsEnd - i), "width");
    i = digitsEnd;
    if (i < f.size() && f[i] == '.') {
        ++i;
        if (i < f.size() && f[i] == '*') throw FormatError("a precision from the arguments (*)");
        digitsEnd = scanDigits(f, i);
        s.precision = parseCount(f.substr(i, digitsEnd - i), "precision");
        i = digitsEnd;
    }
    // Length modifiers are skipped without being recorded, since FormatArgument holds integers as
    // 64 bits whatever the format says. The two-letter ones are tried first, or the second letter
    // of "lld" would be taken for the conversion.
    if (i + 1 < f.size() &&
        ((f[i] == 'h' && f[i + 1] == 'h') || (f[i] == 'l' && f[i + 1] == 'l'))) {
        i += 2;
    } else if (i < f.size() && std::string_view("hlqLztj").find(f[i]) != std::string_view::npos) {
        ++i;
    }
    if (i >= f.size()) throw FormatError("incomplete conversion at the end");
    char c = f[i];
    if (c == '\0' || kConversions.find(c) == std::string_view::npos) {
        if (c == 'n') throw FormatError("%n is never allowed");
        throw FormatError(std::string("unsupported conversion '") + c + "'");
    }
    if (c == '@' && s.alternate) throw FormatError("'#' with %@");
    s.conversion = c;
    s.end = i + 1;
    return s;
}

// Hands the literal text between directives to onText and each directive, with the
// offset of its '%', to onDirective, left to right.
template <class OnText, class OnDirective>
void forEachDirective(std::string_view f, OnText onText, OnDirective onDirective) {
    std::size_t i = 0;
    while (i < f.size()) {
        const std::size_t percent = f.find('%', i);
        if (percent == std::string_view::npos) {
            onText(f.substr(i));
            return;
        }
        onText(f.substr(i, percent - i));
        const Directive directive = parseDirective(f, percent);
        // end lies past the '%' and at least one more character, so each round moves forward and
        // the loop ends.
        i = directive.end;
        onDirective(directive, percent);
    }
}

// Fills up to the width, counted with utf8ScalarCount rather than in bytes. The prefix is kept
// apart because zeros go behind it while spaces go in front: -42 with %05d is prefix "-" and body
// "42", fill 2, giving "-0042". '-' wins over '0'.
std::string pad(const Directive& s, const std::string& prefix, const std::string& body,
                bool zeroAllowed) {
    std::size_t length = utf8ScalarCount(prefix) + utf8ScalarCount(body);
    std::size_t width = s.width.value_or(0);
    if (length >= width) return prefix + body;
    std::size_t fill = width - length;
    if (s.left) return prefix + body + std::string(fill, ' ');
    if (s.zero && zeroAllowed) return prefix + std::string(fill, '0') + body;
    return std::string(fill, ' ') + prefix + body;
}

// Writes the fewest digits that read back as the same double, so 0.1 gives "0.1" and 3.0 gives
// "3".
std::string shortest(double value) {
    char buffer[64];
    auto result = std::to_chars(buffer, buffer + sizeof buffer, value);
    return std::string(buffer, result.ptr);
}

// Numbers written through %@ keep "." as their separator, since no locale reaches this function.
std::string renderText(const Directive& s, const FormatArgument::Value& value) {
    std::string text;
    if (const auto* string = std::get_if<std::string>(&value)) {
        text = *string;
    } else if (s.conversion == 's') {
        throw FormatError("%s needs a text argument");
    } else if (const auto* integer = std::get_if<std::int64_t>(&value)) {
        text = std::to_string(*integer);
    } else {
        text = shortest(std::get<double>(value));
    }
    // The cut length comes from utf8PrefixLength, not from the precision taken as bytes, which
    // could split a multi-byte character. A precision on %@ has no effect.
    if (s.conversion == 's' && s.precision) text.resize(utf8PrefixLength(text, *s.precision));
    return pad(s, "", text, false);
}

// Only %d and %i read the value as signed; the others show its two's-complement bits, so -1 with
// %x gives sixteen f's.
std::string renderInteger(const Directive& s, const FormatArgument::Value& value) {
    const auto* integer = std::get_if<std::int64_t>(&value);
    if (!integer) throw FormatError(std::string("%") + s.conversion + " needs an integer argument");
    bool isSigned = s.conversion == 'd' || s.conversion == 'i';
    bool negative = isSigned && *integer < 0;
    // Negating the smallest int64 directly would overflow. Adding 1 first keeps it in range: for
    // -9223372036854775808 the negation gives 9223372036854775807, and the unsigned + 1 restores
    // 9223372036854775808.
    std::uint64_t magnitude = negative ? static_cast<std::uint64_t>(-(*integer + 1)) + 1
                                       : static_cast<std::uint64_t>(*integer);
    int base = 10;
    if (s.conversion == 'o') base = 8;
    if (s.conversion == 'x' || s.conversion == 'X') base = 16;
    char buffer[72];
    auto result = std::to_chars(buffer, buffer + sizeof buffer, magnitude, base);
    std::string digits(buffer, result.ptr);
    if (s.conversion == 'X') {
        std::transform(digits.begin(), digits.end(), digits.begin(),
                       [](char c) { return static_cast<char>(std::toupper(c)); });
    }
    if (s.precision) {
        if (*s.precision == 0 && magnitude == 0) digits.clear();
        if (digits.size() < *s.precision) digits.insert(0, *s.precision - digits.size(), '0');
    }
    std::string prefix;
    if (negative) {
        prefix = "-";
    } else if (isSigned && s.plus) {
        prefix = "+";
    } else if (isSigned && s.space) {
        prefix = " ";
    }
    // Runs after the precision step, whose zeros may already supply the leading 0: 8 with %#.4o is
    // "0010" and gets no other. The empty digits of a zero with %#.0o get their single "0" here.
    if (s.alternate && s.conversion == 'o' && (digits.empty() || digits[0] != '0')) {
        digits.insert(0, "0");
    }
    if (s.alternate && magnitude != 0 && (s.conversion == 'x' || s.conversion == 'X')) {
        prefix += s.conversion == 'x' ? "0x" : "0X";
    }
    // A precision turns off the 0 flag. Without one, 255 with %#06x has prefix "0x" and body "ff",
    // and two zeros between them give "0x00ff".
    return pad(s, prefix, digits, !s.precision);
}

// An integer argument is refused, not converted, so %f with 3 is an error while 3.0 works. The
// sign goes into the prefix and the digits come from the absolute value.
std::string renderFloat(const Directive& s, const FormatArgument::Value& value,
                        std::string_view decimalSeparator) {
    const auto* number = std::get_if<double>(&value);
    if (!number)
        throw FormatError(std::string("%") + s.conversion + " needs a floating-point argument");
    char c = s.conversion;
    bool upper = c == 'F' || c == 'E' || c == 'G' || c == 'A';
    double v = *number;
    std::string prefix;
    // signbit rather than a comparison with 0, so that -0.0 keeps its sign.
    if (std::signbit(v)) {
        prefix = "-";
    } else if (s.plus) {
        prefix = "+";
    } else if (s.space) {
        prefix = " ";
    }
    std::string body;
    bool finite = std::isfinite(v);
    if (!finite) {
        body = std::isnan(v) ? "nan" : "inf";
    } else {
        double magnitude = std::fabs(v);
        std::size_t precision = s.precision.value_or(6);
        // The largest double has 309 digits before the point, so 400 leaves room for them and the
        // point, with the precision's digits added on top.
        std::vector<char> buffer(400 + precision);
        char* first = buffer.data();
        char* last = first + buffer.size();
        std::to_chars_result result{};
        switch (std::tolower(c)) {
            case 'f':
                result = std::to_chars(first, last, magnitude, std::chars_format::fixed,
                                       static_cast<int>(precision));
                break;
            case 'e':
                result = std::to_chars(first, last, magnitude, std::chars_format::scientific,
                                       static_cast<int>(precision));
                break;
            case 'g':
                result = std::to_chars(first, last, magnitude, std::chars_format::general,
                                       static_cast<int>(precision == 0 ? 1 : precision));
                break;
            default:
                // Without a precision %a writes as many hex digits as the exact value needs, so
                // the default of 6 must not be used here.
                result = s.precision
                             ? std::to_chars(first, last, magnitude, std::chars_format::hex,
                                             static_cast<int>(precision))
                             : std::to_chars(first, last, magnitude, std::chars_format::hex);
                break;
        }
        if (result.ec != std::errc()) throw FormatError("number too long to write");
        body.assign(first, result.ptr);
        if (s.alternate && std::tolower(c) == 'f' && precision == 0) body += '.';
        if (std::tolower(c) == 'a') body.insert(0, "0x");
    }
    if (upper) {
        std::transform(body.begin(), body.end(), body.begin(),
                       [](char ch) { return static_cast<char>(std::toupper(ch)); });
    }
    // Done before pad because a separator may be longer than one byte and counts towards the
    // width. Hex floats keep ".".
    if (finite && std::tolower(c) != 'a' && decimalSeparator != ".") {
        if (auto dot = body.find('.'); dot != std::string::npos) {
            body.replace(dot, 1, decimalSeparator);
        }
    }
    return pad(s, prefix, body, finite);
}

// The filling pass, used directly for plain formats and on resolvePlurals' output. A throw
// abandons out, so no half-filled text is returned.
std::string formatPlain(std::string_view f, std::string_view decimalSeparator,
                        std::span<const FormatArgument> arguments) {
    std::string out;
    out.reserve(f.size() + 16);
    std::size_t sequential = 0;
    forEachDirective(
        f, [&](std::string_view text) { out.append(text); },
        [&](const Directive& s, std::size_t) {
            if (s.pluralVariable)
                throw FormatError("plural variable '" + s.variableName + "' without a rule");
            if (s.conversion == '%') {
                out += '%';
                return;
            }
            // Conversions with a position do not advance the sequential counter: "%2$@ %@" with
            // "a" and "b" gives "b a".
            std::size_t index = s.position ? *s.position - 1 : sequential++;
            if (index >= arguments.size()) {
                throw FormatError("the format asks for argument " + std::to_string(index + 1) +
                                  ", " + std::to_string(arguments.size()) + " given");
            }
            const auto& value = arguments[index].value();
            switch (s.conversion) {
                case '@':
                case 's':
                    out += renderText(s, value);
                    break;
                case 'd':
                case 'i':
                case 'u':
                case 'o':
                case 'x':
                case 'X':
                    out += renderInteger(s, value);
                    break;
                default:
                    out += renderFloat(s, value, decimalSeparator);
                    break;
            }
        });
    return out;
}

// Rewrites the sequential conversions of a plural form to point at the variable's argument.
std::string positionalForm(std::string_view form, std::size_t index) {
    // The index goes in as a 1-based position: "%lld hours" and index 1 give "%2$lld hours". "%%"
    // stays doubled because formatPlain reads the result again, and a conversion with its own
    // position keeps it.
    std::string out;
    forEachDirective(
        form, [&](std::string_view text) { out.append(text); },
        [&](const Directive& s, std::size_t percent) {
            if (s.pluralVariable) throw FormatError("a plural variable inside a plural form");
            if (s.conversion == '%' || s.position) {
                out.append(form.substr(percent, s.end - percent));
            } else {
                out += '%' + std::to_string(index + 1) + '$';
                out.append(form.substr(s.bodyBegin, s.end - s.bodyBegin));
            }
        });
    return out;
}

// Replaces each %#@name@ by the form its argument's number selects, every conversion made
// positional so that forms without a number keep the other arguments in place.
std::string resolvePlurals(const LocalizedFormat& format, const std::string& language,
                           std::span<const FormatArgument> arguments) {
    std::string_view f = format.text;
    auto rules = PluralRules::forLocale(language);
    std::string out;
    // Counts plural variables and ordinary conversions alike. With "Box" and 3 for arguments and a
    // selected form "%lld files", "%@ has %#@n@" becomes "%1$@ has %2$lld files".
    std::size_t sequential = 0;
    forEachDirective(
        f, [&](std::string_view text) { out.append(text); },
        [&](const Directive& s, std::size_t) {
            if (s.conversion == '%' && !s.pluralVariable) {
                out += "%%";
                return;
            }
            std::size_t index = s.position ? *s.position - 1 : sequential++;
            if (!s.pluralVariable) {
                out += '%' + std::to_string(index + 1) + '$';
                out.append(f.substr(s.bodyBegin, s.end - s.bodyBegin));
                return;
            }
            auto variable = format.variables.find(s.variableName);
            if (variable == format.variables.end()) {
                throw FormatError("no rule for plural variable '" + s.variableName + "'");
            }
            if (index >= arguments.size()) {
                throw FormatError("plural variable '" + s.variableName + "' has no argument");
            }
            const auto& value = arguments[index].value();
            PluralCategory category;
            if (const auto* integer = std::get_if<std::int64_t>(&value)) {
                category = rules->category(*integer);
            } else if (const auto* number = std::get_if<double>(&value)) {
                category = rules->category(*number);
            } else {
                throw FormatError("plural variable '" + s.variableName + "' needs a number");
            }
            const auto& forms = variable->second.forms;
            auto form = forms.find(category);
            // A category the table leaves out falls back to other; the error needs both to be
            // absent.
            if (form == forms.end()) form = forms.find(PluralCategory::other);
            if (form == forms.end()) {
                throw FormatError("plural variable '" + s.variableName + "' has no form for \"" +
                                  std::string(pluralCategoryName(category)) + "\"");
            }
            out += positionalForm(form->second, index);
        });
    return out;
}

// Caches one separator per identifier, including the "." kept when ICU fails or gives an empty
// symbol. It is returned by value, so callers hold no reference into the cache once the lock is
// released.
std::string decimalSeparatorOf(const std::string& localeIdentifier) {
    // Never destroyed: work on queues may still format while the process exits.
    static auto& mutex = *new std::mutex;
    static auto& cache = *new std::map<std::string, std::string>;
    std::lock_guard lock(mutex);
    if (auto found = cache.find(localeIdentifier); found != cache.end()) return found->second;
    std::string separator = ".";
    UErrorCode status = U_ZERO_ERROR;
    icu::DecimalFormatSymbols symbols(icu::Locale(localeIdentifier.c_str()), status);
    if (U_SUCCESS(status)) {
        std::string text;
        symbols.getConstSymbol(icu::DecimalFormatSymbols::kDecimalSeparatorSymbol)
            .toUTF8String(text);
        if (!text.empty()) separator = text;
    }
    cache.emplace(localeIdentifier, separator);
    return separator;
}

}  // namespace

FormatResult String::formatChecked(const LocalizedFormat& format, const Locale* locale,
                                   std::span<const FormatArgument> arguments) {
    try {
        std::string separator = locale ? decimalSeparatorOf(locale->identifier()) : ".";
        if (format.variables.empty()) return {formatPlain(format.text, separator, arguments), {}};
        // The format's own language comes first, so that forms written for one language are not
        // chosen by the rules of another; "en" serves when neither is known.
        std::string language = !format.language.empty() ? format.language
                               : locale                 ? locale->identifier()
                                                        : "en";
        std::string resolved = resolvePlurals(format, language, arguments);
        return {formatPlain(resolved, separator, arguments), {}};
    } catch (const FormatError& error) {
        return {format.text, error.what()};
    }
}

std::string String::format(const LocalizedFormat& format, const Locale* locale,
                           std::span<const FormatArgument> arguments) {
    FormatResult result = formatChecked(format, locale, arguments);
    if (result.error) {
        std::cerr << "String(format:): bad format \"" << format.text << "\": " << *result.error
                  << '\n';
    }
    return std::move(result.text);
}

std::string String::format(std::string_view format,
                           std::initializer_list<FormatArgument> arguments) {
    // The explicit LocalizedFormat selects the table overload and has no variables, so the plural
    // pass is skipped. The span points into the initializer list, which lives until the call
    // returns.
    return String::format(LocalizedFormat(std::string(format)), nullptr,
                          std::span<const FormatArgument>(arguments.begin(), arguments.size()));
}

std::string String::format(std::string_view format, const Locale& locale,
                           std::initializer_list<FormatArgument> arguments) {
    return String::format(LocalizedFormat(std::string(format)), &locale,
                          std::span<const FormatArgument>(arguments.begin(), arguments.size()));
}

}  // namespace platform
