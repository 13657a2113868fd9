/*
 * Builds dates from wall-clock parts and turns values into JSON text and back, so that schedule
 * tests can compare whole strings and round trips. Each conversion makes a fresh coder and
 * switches it to ISO 8601 dates only when asked, so dates written with the flag have to be read
 * with it too.
 */
#pragma once

#include <string>

#include "platform/coding/JSONDecoder.h"
#include "platform/coding/JSONEncoder.h"
#include "platform/core/Data.h"
#include "platform/core/Date.h"
#include "platform/i18n/Calendar.h"

namespace ostrel::schedule_testing {

// A wall time in the current zone.
inline platform::Date at(int year, int month, int day, int hour = 0, int minute = 0,
                         int second = 0) {
    platform::DateComponents parts;
    parts.year = year;
    parts.month = month;
    parts.day = day;
    parts.hour = hour;
    parts.minute = minute;
    parts.second = second;
    // The optional is dereferenced directly, so the parts must name a date the calendar can
    // resolve.
    return *platform::Calendar::current().date(parts);
}

template <class T>
std::string toJSON(const T& value, bool iso8601 = false) {
    platform::JSONEncoder encoder;
    if (iso8601)
        encoder.dateEncodingStrategy = platform::JSONEncoder::DateEncodingStrategy::iso8601;
    return std::string(encoder.encode(value).stringView());
}

template <class T>
T fromJSON(const std::string& text, bool iso8601 = false) {
    platform::JSONDecoder decoder;
    if (iso8601)
        decoder.dateDecodingStrategy = platform::JSONDecoder::DateDecodingStrategy::iso8601;
    return decoder.decode<T>(platform::Data::fromString(text));
}

}  // namespace ostrel::schedule_testing
