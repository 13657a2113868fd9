#include "platform/coding/JSONSupport.h"

#include "platform/core/CivilDate.h"

#include <charconv>
#include <cmath>
#include <cstdio>

namespace platform::json_detail {

CodingPath pathOf(const PathNode* node) {
    std::size_t depth = 0;
    for (const PathNode* n = node; n != nullptr; n = n->parent) ++depth;
    CodingPath path(depth, CodingKey(""));
    for (const PathNode* n = node; n != nullptr; n = n->parent) {
        path[--depth] = n->index >= 0 ? CodingKey::index(n->index) : n->key;
    }
    return path;
}

CodingPath PathTail::materialize() const {
    CodingPath path = pathOf(node);
    if (key != nullptr) {
        path.push_back(*key);
    } else if (index >= 0) {
        path.push_back(CodingKey::index(index));
    }
    return path;
}

namespace {

// Lays out the shortest digits of a finite value the way the platform describes numbers.
template <class F>
std::size_t formatShortest(char* buffer, F value, F exponentialAbove) {
    char* out = buffer;
    if (value == 0) {
        if (std::signbit(value)) *out++ = '-';
        *out++ = '0';
        return static_cast<std::size_t>(out - buffer);
    }
    char scientific[kNumberBufferSize];
    const auto result = std::to_chars(scientific, scientific + sizeof scientific, value,
                                      std::chars_format::scientific);
    // scientific holds [-]d[.ddd]e(+|-)dd
    const char* p = scientific;
    if (*p == '-') {
        *out++ = '-';
        ++p;
    }
    char digits[24];
    int count = 0;
    for (; *p != 'e'; ++p) {
        if (*p != '.') digits[count++] = *p;
    }
    ++p;
    const bool exponentNegative = *p == '-';
    ++p;
    int exponent = 0;
    for (; p < result.ptr; ++p) exponent = exponent * 10 + (*p - '0');
    if (exponentNegative) exponent = -exponent;

    // value = 0.d1d2... x 10^decimalExponent
    const int decimalExponent = exponent + 1;
    if (decimalExponent < -3 || std::fabs(value) > exponentialAbove) {
        *out++ = digits[0];
        if (count > 1) {
            *out++ = '.';
            for (int i = 1; i < count; ++i) *out++ = digits[i];
        }
        *out++ = 'e';
        *out++ = exponent < 0 ? '-' : '+';
        const int magnitude = exponent < 0 ? -exponent : exponent;
        if (magnitude >= 100) *out++ = static_cast<char>('0' + magnitude / 100);
        *out++ = static_cast<char>('0' + magnitude / 10 % 10);
        *out++ = static_cast<char>('0' + magnitude % 10);
    } else if (decimalExponent <= 0) {
        *out++ = '0';
        *out++ = '.';
        for (int i = decimalExponent; i < 0; ++i) *out++ = '0';
        for (int i = 0; i < count; ++i) *out++ = digits[i];
    } else {
        for (int i = 0; i < count || i < decimalExponent; ++i) {
            if (i == decimalExponent) *out++ = '.';
            *out++ = i < count ? digits[i] : '0';
        }
    }
    return static_cast<std::size_t>(out - buffer);
}

bool isLeap(std::int64_t y) { return (y % 4 == 0 && y % 100 != 0) || y % 400 == 0; }

unsigned daysInMonth(std::int64_t y, unsigned m) {
    static constexpr unsigned kDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    return m == 2 && isLeap(y) ? 29 : kDays[m - 1];
}

// Reads exactly n decimal digits at pos.
bool readDigits(std::string_view text, std::size_t& pos, std::size_t n, int& out) {
    if (pos + n > text.size()) return false;
    out = 0;
    for (std::size_t i = 0; i < n; ++i) {
        const char c = text[pos + i];
        if (c < '0' || c > '9') return false;
        out = out * 10 + (c - '0');
    }
    pos += n;
    return true;
}

bool expect(std::string_view text, std::size_t& pos, char c) {
    if (pos >= text.size() || text[pos] != c) return false;
    ++pos;
    return true;
}

// Length of the UTF-8 sequence starting at i, or 0 when it is not a valid one.
std::size_t utf8SequenceLength(std::string_view text, std::size_t i) {
    const auto scalar = decodeUtf8(text, i);
    return scalar ? scalar->length : 0;
}

}  // namespace

std::size_t formatDouble(char* buffer, double value) {
    return formatShortest(buffer, value, 0x1.0p53);
}

std::size_t formatFloat(char* buffer, float value) {
    return formatShortest(buffer, value, 0x1.0p24f);
}

void appendDouble(std::string& out, double value) {
    char buffer[kNumberBufferSize];
    out.append(buffer, formatDouble(buffer, value));
}

std::string nonFiniteDescription(double value) {
    if (std::isnan(value)) return "nan";
    return value < 0 ? "-inf" : "inf";
}

std::optional<std::string> formatISO8601(double secondsSince1970) {
    // About 100,000 years either way: far beyond any stored date, and safe as an integer.
    constexpr double kLimit = 3.1e12;
    if (!std::isfinite(secondsSince1970) || std::fabs(secondsSince1970) > kLimit) {
        return std::nullopt;
    }
    const auto t = static_cast<std::int64_t>(std::floor(secondsSince1970));
    std::int64_t days = t / 86400;
    std::int64_t rest = t % 86400;
    if (rest < 0) {
        rest += 86400;
        --days;
    }
    std::int64_t year = 0;
    unsigned month = 0;
    unsigned day = 0;
    civilFromDays(days, year, month, day);
    char buffer[48];
    std::snprintf(buffer, sizeof buffer, "%s%04lld-%02u-%02uT%02d:%02d:%02dZ", year < 0 ? "-" : "",
                  static_cast<long long>(year < 0 ? -year : year), month, day,
                  static_cast<int>(rest / 3600), static_cast<int>(rest / 60 % 60),
                  static_cast<int>(rest % 60));
    return std::string(buffer);
}

std::optional<double> parseISO8601(std::string_view text) {
    std::size_t pos = 0;
    int year = 0, month = 0, day = 0, hour = 0, minute = 0, second = 0;
    if (!readDigits(text, pos, 4, year) || !expect(text, pos, '-') ||
        !readDigits(text, pos, 2, month) || !expect(text, pos, '-') ||
        !readDigits(text, pos, 2, day) || !expect(text, pos, 'T') ||
        !readDigits(text, pos, 2, hour) || !expect(text, pos, ':') ||
        !readDigits(text, pos, 2, minute) || !expect(text, pos, ':') ||
        !readDigits(text, pos, 2, second)) {
        return std::nullopt;
    }
    if (month < 1 || month > 12 || day < 1 ||
        day > static_cast<int>(daysInMonth(year, static_cast<unsigned>(month))) || hour > 23 ||
        minute > 59 || second > 59) {
        return std::nullopt;
    }
    int offset = 0;
    if (pos < text.size() && text[pos] == 'Z') {
        ++pos;
    } else if (pos < text.size() && (text[pos] == '+' || text[pos] == '-')) {
        const int sign = text[pos] == '-' ? -1 : 1;
        ++pos;
        int offsetHours = 0, offsetMinutes = 0;
        if (!readDigits(text, pos, 2, offsetHours)) return std::nullopt;
        if (pos < text.size()) {
            expect(text, pos, ':');
            if (!readDigits(text, pos, 2, offsetMinutes)) return std::nullopt;
        }
        if (offsetHours > 23 || offsetMinutes > 59) return std::nullopt;
        offset = sign * (offsetHours * 3600 + offsetMinutes * 60);
    } else {
        return std::nullopt;
    }
    if (pos != text.size()) return std::nullopt;
    const std::int64_t days =
        daysFromCivil(year, static_cast<unsigned>(month), static_cast<unsigned>(day));
    return static_cast<double>(days * 86400 + std::int64_t{hour} * 3600 +
                               std::int64_t{minute} * 60 + second - offset);
}

std::string lossyUTF8(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    std::size_t i = 0;
    while (i < text.size()) {
        const std::size_t length = utf8SequenceLength(text, i);
        if (length == 0) {
            out += "\xEF\xBF\xBD";
            ++i;
        } else {
            out.append(text, i, length);
            i += length;
        }
    }
    return out;
}

}  // namespace platform::json_detail
