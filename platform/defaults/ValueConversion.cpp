/*
 * Converts a stored property-list value by probing it for one held type after another; the first
 * match decides the result. The exact functions give none when the value would change, while the
 * loose integer, double and bool functions fall back to zero or false. Text converts only in the
 * loose functions, whose parsers read a leading prefix and ignore whatever follows it. No state is
 * kept between calls.
 */
#include "platform/defaults/ValueConversion.h"

#include <charconv>
#include <cmath>
#include <limits>
#include <string_view>

namespace platform {

namespace {

// 2^63: the first double above the int64 range (INT64_MAX itself has no double).
constexpr double kTwoTo63 = 9223372036854775808.0;

bool isBlank(char c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\v';
}

bool isDigit(char c) { return c >= '0' && c <= '9'; }

std::string_view skipBlanks(std::string_view text) {
    std::size_t i = 0;
    while (i < text.size() && isBlank(text[i])) ++i;
    return text.substr(i);
}

// Casting a double that is NaN or out of range is undefined, so those cases must be settled before
// the cast. The two bounds differ because -2^63 is itself a valid int64 while 2^63 is not.
std::int64_t clampToInteger(double number) {
    if (std::isnan(number)) return 0;
    if (number >= kTwoTo63) return std::numeric_limits<std::int64_t>::max();
    if (number < -kTwoTo63) return std::numeric_limits<std::int64_t>::min();
    return static_cast<std::int64_t>(number);
}

std::int64_t parseLeadingInteger(std::string_view text) {
    text = skipBlanks(text);
    bool negative = false;
    if (!text.empty() && (text[0] == '+' || text[0] == '-')) {
        negative = text[0] == '-';
        text.remove_prefix(1);
    }
    // Accumulate negatively so INT64_MIN is reachable; saturate on overflow.
    constexpr std::int64_t kMin = std::numeric_limits<std::int64_t>::min();
    // Stays 0 when no digit follows the sign directly, so "-" and "- 5" both give 0.
    std::int64_t result = 0;
    for (char c : text) {
        if (!isDigit(c)) break;
        int digit = c - '0';
        // The limit is the lowest result that can still take this digit. With result
        // -922337203685477580, digit 8 gives the limit -922337203685477580 and lands exactly on
        // INT64_MIN; digit 9 gives -922337203685477579, so the value saturates.
        if (result < (kMin + digit) / 10) {
            result = kMin;
            break;
        }
        result = result * 10 - digit;
    }
    if (negative) return result;
    // Negating INT64_MIN would overflow. Positive text from 9223372036854775808 upwards ends here
    // and becomes INT64_MAX.
    if (result == kMin) return std::numeric_limits<std::int64_t>::max();
    return -result;
}

double parseLeadingDouble(std::string_view text) {
    text = skipBlanks(text);
    // Take only sign, digits, point and exponent, so "inf" and "nan" never reach the parser.
    std::size_t end = 0;
    if (end < text.size() && (text[end] == '+' || text[end] == '-')) ++end;
    std::size_t mantissaStart = end;
    while (end < text.size() && isDigit(text[end])) ++end;
    if (end < text.size() && text[end] == '.') {
        ++end;
        while (end < text.size() && isDigit(text[end])) ++end;
    }
    bool hasDigits = false;
    // One digit on either side of the point is enough: ".5" and "5." pass, "." and "-" do not.
    for (std::size_t i = mantissaStart; i < end; ++i) hasDigits = hasDigits || isDigit(text[i]);
    if (!hasDigits) return 0;
    // The exponent is taken only when a digit follows it, so "2.5em" reads as 2.5 and "1e+" as 1.
    if (end < text.size() && (text[end] == 'e' || text[end] == 'E')) {
        std::size_t exponent = end + 1;
        if (exponent < text.size() && (text[exponent] == '+' || text[exponent] == '-')) ++exponent;
        if (exponent < text.size() && isDigit(text[exponent])) {
            end = exponent;
            while (end < text.size() && isDigit(text[end])) ++end;
        }
    }
    std::string_view number = text.substr(0, end);
    bool negative = false;
    // std::from_chars rejects a leading plus, so the sign is removed here and applied at the end.
    // Indexing is valid because a digit was found above.
    if (number[0] == '+' || number[0] == '-') {
        negative = number[0] == '-';
        number.remove_prefix(1);
    }
    double result = 0;
    auto error = std::from_chars(number.data(), number.data() + number.size(), result).ec;
    // Out of range ("1e999") reads as 0, like text that is no number.
    if (error != std::errc{}) return 0;
    return negative ? -result : result;
}

bool parseLeadingBool(std::string_view text) {
    text = skipBlanks(text);
    // After the sign and zeros the first character left decides: "-0012" reaches 1 and is true,
    // while "0.5" stops at the point and is false.
    if (!text.empty() && (text[0] == '+' || text[0] == '-')) text.remove_prefix(1);
    while (!text.empty() && text[0] == '0') text.remove_prefix(1);
    if (text.empty()) return false;
    char c = text[0];
    return c == 'Y' || c == 'y' || c == 'T' || c == 't' || (c >= '1' && c <= '9');
}

}  // namespace

std::optional<std::int64_t> exactInteger(const PropertyListValue& value) {
    if (const auto* integer = value.get<std::int64_t>()) return *integer;
    if (const auto* boolean = value.get<bool>()) return *boolean ? 1 : 0;
    if (const auto* real = value.get<double>()) {
        // Infinity equals its own truncation, so the wholeness test alone would let it through.
        if (!std::isfinite(*real) || std::trunc(*real) != *real) return std::nullopt;
        if (*real >= kTwoTo63 || *real < -kTwoTo63) return std::nullopt;
        return static_cast<std::int64_t>(*real);
    }
    return std::nullopt;
}

std::optional<double> exactDouble(const PropertyListValue& value) {
    // NaN and the infinities pass unchanged here, though exactInteger refuses them.
    if (const auto* real = value.get<double>()) return *real;
    if (const auto* boolean = value.get<bool>()) return *boolean ? 1.0 : 0.0;
    if (const auto* integer = value.get<std::int64_t>()) {
        double converted = static_cast<double>(*integer);
        // 2^63 rounds up out of range, so it cannot equal any int64 and must not be cast back.
        if (converted >= kTwoTo63) return std::nullopt;
        // The round trip exposes rounding: 9007199254740993 becomes 9007199254740992.0, which
        // casts back to a different integer.
        if (static_cast<std::int64_t>(converted) != *integer) return std::nullopt;
        return converted;
    }
    return std::nullopt;
}

std::optional<bool> exactBool(const PropertyListValue& value) {
    if (const auto* boolean = value.get<bool>()) return *boolean;
    if (const auto* integer = value.get<std::int64_t>()) {
        if (*integer == 0 || *integer == 1) return *integer == 1;
        return std::nullopt;
    }
    if (const auto* real = value.get<double>()) {
        // Negative zero compares equal to 0.0 and gives false; NaN equals neither number and gives
        // none.
        if (*real == 0.0 || *real == 1.0) return *real == 1.0;
        return std::nullopt;
    }
    return std::nullopt;
}

std::int64_t looseInteger(const PropertyListValue& value) {
    if (const auto* integer = value.get<std::int64_t>()) return *integer;
    if (const auto* boolean = value.get<bool>()) return *boolean ? 1 : 0;
    if (const auto* real = value.get<double>()) return clampToInteger(*real);
    if (const auto* text = value.get<std::string>()) return parseLeadingInteger(*text);
    return 0;
}

double looseDouble(const PropertyListValue& value) {
    if (const auto* real = value.get<double>()) return *real;
    // Large integers may round here instead of failing as they do in exactDouble.
    if (const auto* integer = value.get<std::int64_t>()) return static_cast<double>(*integer);
    if (const auto* boolean = value.get<bool>()) return *boolean ? 1.0 : 0.0;
    if (const auto* text = value.get<std::string>()) return parseLeadingDouble(*text);
    return 0;
}

bool looseBool(const PropertyListValue& value) {
    if (const auto* boolean = value.get<bool>()) return *boolean;
    if (const auto* integer = value.get<std::int64_t>()) return *integer != 0;
    // NaN compares unequal to 0.0, so it gives true, although looseInteger turns it into 0.
    if (const auto* real = value.get<double>()) return *real != 0.0;
    if (const auto* text = value.get<std::string>()) return parseLeadingBool(*text);
    return false;
}

std::optional<std::string> looseString(const PropertyListValue& value) {
    if (const auto* text = value.get<std::string>()) return *text;
    if (const auto* boolean = value.get<bool>()) return std::string(*boolean ? "1" : "0");
    if (const auto* integer = value.get<std::int64_t>()) return std::to_string(*integer);
    if (const auto* real = value.get<double>()) {
        if (std::isnan(*real)) return std::string("nan");
        if (std::isinf(*real)) return std::string(*real > 0 ? "inf" : "-inf");
        char buffer[64];
        // Without a format argument std::to_chars writes the shortest text that reads back as the
        // same double, which fits easily in the buffer. It adds no terminating null, so the string
        // is built from the end pointer.
        auto [end, error] = std::to_chars(buffer, buffer + sizeof buffer, *real);
        if (error != std::errc{}) return std::nullopt;
        return std::string(buffer, end);
    }
    return std::nullopt;
}

}  // namespace platform
