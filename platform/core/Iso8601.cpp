/*
 * Converts between text and a Date by way of whole seconds counted from 2001-01-01, with the
 * fraction handled apart. Reading moves left to right through a Scanner, which stores the reason
 * at the first mismatch; the ranges of the fields are checked before the calendar arithmetic uses
 * them. Writing rounds first, then splits the instant into day and time and appends the digits.
 */
#include "platform/core/Iso8601.h"

#include <date/date.h>

#include <charconv>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdio>

namespace platform {

namespace {

constexpr std::int64_t kSecondsPerDay = 86400;
// Days from 1970-01-01 to the reference date 2001-01-01.
constexpr std::int64_t kReferenceDay = 11323;

// A cursor over the text that moves past what it matches. After a failure the position may lie
// inside a field, so the caller has to stop at the first false.
class Scanner {
  public:
    Scanner(std::string_view text, std::string* reason) : text_(text), reason_(reason) {}

    bool atEnd() const { return pos_ == text_.size(); }
    bool peek(char c) const { return pos_ < text_.size() && text_[pos_] == c; }
    bool accept(char c) {
        if (!peek(c)) return false;
        ++pos_;
        return true;
    }
    bool expect(char c, const char* what) {
        if (accept(c)) return true;
        // Positions are reported from 1: a wrong character at index 4 is at "position 5".
        return fail(std::string("expected ") + what + " at position " + std::to_string(pos_ + 1));
    }
    // Exactly `count` ASCII digits.
    bool digits(int count, const char* field, int& out) {
        out = 0;
        for (int k = 0; k < count; ++k, ++pos_) {
            // Testing each character keeps out signs and spaces that a general number parser might
            // take, such as "+1" for a month.
            if (pos_ >= text_.size() || text_[pos_] < '0' || text_[pos_] > '9')
                return fail(std::string("the ") + field + " must be " + std::to_string(count) +
                            " digits");
            out = out * 10 + (text_[pos_] - '0');
        }
        return true;
    }
    // One or more digits as a fraction in [0, 1), correctly rounded.
    bool fraction(double& out) {
        const std::size_t start = pos_;
        while (pos_ < text_.size() && text_[pos_] >= '0' && text_[pos_] <= '9') ++pos_;
        if (pos_ == start) return fail("a fraction of a second needs digits after the '.'");
        const std::string number = "0." + std::string(text_.substr(start, pos_ - start));
        // from_chars leaves its output alone when the number is too small for a double, so such a
        // fraction reads as 0.
        out = 0;
        std::from_chars(number.data(), number.data() + number.size(), out);
        // Many nines round up to 1 in binary; the instant is still within its second.
        if (out >= 1) out = std::nextafter(1.0, 0.0);
        return true;
    }
    // Returns false so that a caller can report and fail in one statement.
    bool fail(std::string why) {
        if (reason_) *reason_ = std::move(why);
        return false;
    }

  private:
    std::string_view text_;
    std::string* reason_;
    std::size_t pos_ = 0;
};

}  // namespace

std::optional<Date> readIso8601(std::string_view text, const Iso8601Format& format,
                                std::string* reason) {
    Scanner in(text, reason);
    // The same for this function's own result type: stores the reason and yields no date.
    auto refuse = [&](std::string why) -> std::optional<Date> {
        in.fail(std::move(why));
        return std::nullopt;
    };
    int year = 0, month = 0, day = 0, hour = 0, minute = 0, second = 0;
    const bool negative = in.accept('-');
    // The chain stops at the first part that fails, so the reason names the leftmost problem.
    if (!in.digits(4, "year", year) || !in.expect('-', "'-' after the year") ||
        !in.digits(2, "month", month) || !in.expect('-', "'-' after the month") ||
        !in.digits(2, "day", day) || !in.expect('T', "'T' after the date") ||
        !in.digits(2, "hour", hour) || !in.expect(':', "':' after the hour") ||
        !in.digits(2, "minute", minute) || !in.expect(':', "':' after the minute") ||
        !in.digits(2, "second", second))
        return std::nullopt;
    if (negative) year = -year;
    double fraction = 0;
    if (in.peek('.')) {
        if (!format.fractionalSeconds) return refuse("a fraction of a second is not allowed here");
        in.accept('.');
        if (!in.fraction(fraction)) return std::nullopt;
    }
    int offset = 0;
    if (in.accept('Z')) {
        // UTC
    } else if (format.zoneOffsets && (in.peek('+') || in.peek('-'))) {
        const int sign = in.accept('-') ? -1 : 1;
        in.accept('+');
        int offsetHours = 0, offsetMinutes = 0;
        if (!in.digits(2, "zone's hours", offsetHours)) return std::nullopt;
        // "+05" ends here with zero minutes; "+0530" and "+05:30" both go on, as the colon is
        // optional.
        if (!in.atEnd()) {
            in.accept(':');
            if (!in.digits(2, "zone's minutes", offsetMinutes)) return std::nullopt;
        }
        if (offsetHours > 23 || offsetMinutes > 59)
            return refuse("the zone offset is beyond 23:59");
        // Seconds east of UTC: "-03:30" gives -(3 * 3600 + 30 * 60) = -12600.
        offset = sign * (offsetHours * 3600 + offsetMinutes * 60);
    } else {
        return refuse(format.zoneOffsets
                          ? "expected a zone ('Z' or an offset such as +01:00) after the time"
                          : "expected 'Z' after the time");
    }
    if (!in.atEnd()) return refuse("unexpected text after the zone");

    // The date library stores impossible values unchecked, so ok() must be asked before the
    // conversion to days. The month goes first to get its own message; 2023-02-30 passes that test
    // and is refused as "2023-02 has no day 30".
    const date::year_month_day civil{date::year{year}, date::month{static_cast<unsigned>(month)},
                                     date::day{static_cast<unsigned>(day)}};
    if (!civil.month().ok()) return refuse("there is no month " + std::to_string(month));
    if (!civil.ok()) {
        char monthText[16];
        std::snprintf(monthText, sizeof monthText, "%s%04d-%02d", year < 0 ? "-" : "",
                      year < 0 ? -year : year, month);
        return refuse(std::string(monthText) + " has no day " + std::to_string(day));
    }
    if (hour > 23 || minute > 59 || second > 59)
        return refuse("the time of day is beyond 23:59:59");
    const std::int64_t days = date::sys_days(civil).time_since_epoch().count();
    // The offset is subtracted to get from local time to UTC. 2001-01-02T00:00:10+01:00 is day
    // 11324, so 86400 + 10 - 3600 = 82810.
    const std::int64_t seconds = (days - kReferenceDay) * kSecondsPerDay +
                                 std::int64_t{hour} * 3600 + std::int64_t{minute} * 60 + second -
                                 offset;
    // The fraction counts forward before 2001 too: 2000-12-31T23:59:59.25 is -1 + 0.25 = -0.75.
    return Date(static_cast<double>(seconds) + fraction);
}

namespace {

// The number with at least `width` digits, zeros in front, as "%0*u" writes it.
void appendPadded(std::string& text, unsigned value, int width) {
    // Digits come out lowest first and are copied backwards after the zeros: 7 at width 2 gives
    // "07". The do loop lets 0 produce a digit.
    char digits[12];
    int count = 0;
    do {
        digits[count++] = static_cast<char>('0' + value % 10);
        value /= 10;
    } while (value != 0);
    for (int i = count; i < width; ++i) text.push_back('0');
    while (count > 0) text.push_back(digits[--count]);
}

}  // namespace

std::optional<std::string> writeIso8601(Date date, const Iso8601Format& format) {
    const double sinceReference = date.timeIntervalSinceReferenceDate();
    // Past four-digit years (about 1.3e11 s either way) there is nothing to write; the bound
    // also keeps the conversions below exact.
    if (!std::isfinite(sinceReference) || std::fabs(sinceReference) > 4e11) return std::nullopt;
    // Rounding down keeps the remainder from being negative: -0.25 becomes second -1 plus 750 ms.
    double whole = std::floor(sinceReference);
    int milliseconds = 0;
    if (format.fractionalSeconds) {
        milliseconds = static_cast<int>(std::lround((sinceReference - whole) * 1000));
        // A remainder of 0.9996 rounds to 1000 ms, which does not fit three digits, so it is
        // carried into the next second.
        if (milliseconds == 1000) {
            milliseconds = 0;
            whole += 1;
        }
    }
    const auto total = static_cast<std::int64_t>(whole) + kReferenceDay * kSecondsPerDay;
    const date::sys_seconds instant{std::chrono::seconds{total}};
    // Floors to midnight, so that an instant before 1970 also gets a time of day that is not
    // negative.
    const auto dayStart = date::floor<date::days>(instant);
    const date::year_month_day civil{dayStart};
    const date::hh_mm_ss<std::chrono::seconds> time{instant - dayStart};
    const int year = static_cast<int>(civil.year());
    // The bound of 4e11 s still lets years past 9999 through, and the carry above can step into
    // year 10000, so the year is checked here.
    if (year > kIso8601LargestYear || year < -kIso8601LargestYear) return std::nullopt;
    // Written digit by digit: a stored manager writes two dates per window, and the
    // formatted print costs more than the rest of the encoding.
    std::string text;
    text.reserve(32);
    // The sign is written apart so that the zeros pad the digits: year -5 becomes "-0005".
    if (year < 0) text.push_back('-');
    appendPadded(text, static_cast<unsigned>(year < 0 ? -year : year), 4);
    text.push_back('-');
    appendPadded(text, static_cast<unsigned>(civil.month()), 2);
    text.push_back('-');
    appendPadded(text, static_cast<unsigned>(civil.day()), 2);
    text.push_back('T');
    appendPadded(text, static_cast<unsigned>(time.hours().count()), 2);
    text.push_back(':');
    appendPadded(text, static_cast<unsigned>(time.minutes().count()), 2);
    text.push_back(':');
    appendPadded(text, static_cast<unsigned>(time.seconds().count()), 2);
    // Also skipped when fractions are off, since the count then stays 0. 50 ms is written ".050".
    if (milliseconds != 0) {
        text.push_back('.');
        appendPadded(text, static_cast<unsigned>(milliseconds), 3);
    }
    text.push_back('Z');
    return text;
}

}  // namespace platform
