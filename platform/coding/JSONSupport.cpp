/*
 * Supplies the JSON coding with coding paths, number text and text for error messages. Paths are
 * kept as parent links and turned into lists on request. Numbers get their digits from to_chars in
 * scientific form and are then laid out again as plain or exponential text, with a different limit
 * for double and float.
 */
#include "platform/coding/JSONSupport.h"

#include <charconv>
#include <cmath>
#include <cstdio>

namespace platform::json_detail {

CodingPath pathOf(const PathNode* node) {
    std::size_t depth = 0;
    for (const PathNode* n = node; n != nullptr; n = n->parent) ++depth;
    CodingPath path(depth, CodingKey(""));
    // The links run from the innermost entry outwards, so the list is sized first and then filled
    // from its back.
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
    // Plain form runs from 0.0001 up to and including the limit. 0.0001 has exponent -4 and
    // decimalExponent -3 and stays plain, while 0.00001 becomes 1e-05; for a double, 2^53 is still
    // plain and 1e16 becomes 1e+16.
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
        // 0.00012 has digits 12 and decimalExponent -3, so three zeros follow the point.
        for (int i = decimalExponent; i < 0; ++i) *out++ = '0';
        for (int i = 0; i < count; ++i) *out++ = digits[i];
    } else {
        // Pads with zeros up to the point, and writes the point when digits remain: 15 with
        // decimalExponent 4 gives 1500, 125 with decimalExponent 2 gives 12.5.
        for (int i = 0; i < count || i < decimalExponent; ++i) {
            if (i == decimalExponent) *out++ = '.';
            *out++ = i < count ? digits[i] : '0';
        }
    }
    return static_cast<std::size_t>(out - buffer);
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

std::string lossyUTF8(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    std::size_t i = 0;
    while (i < text.size()) {
        const std::size_t length = utf8SequenceLength(text, i);
        // Steps over a single byte, so each invalid byte yields its own replacement character and
        // decoding resumes at the next one.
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
