/*
 * Converts weekdays to and from numbers, dates, week positions and names. The raw number 1 to 7,
 * counted from Sunday, is the common form: dates and the calendar's first weekday enter through
 * fromRawValue, and localizedDayInWeek shifts the number to a position that forDayInWeek searches
 * for. Encoding uses the fixed English names, so the stored text does not change with the locale,
 * while localizedName asks a formatter.
 */
#include "OstrelKit/foundation/DayOfWeek.h"

#include <array>

#include "OstrelKit/foundation/DateHelpers.h"
#include "platform/coding/Coding.h"
#include "platform/coding/CodingErrors.h"
#include "platform/core/FatalError.h"
#include "platform/i18n/Calendar.h"
#include "platform/i18n/DateFormatter.h"

namespace ostrel {

namespace {

// Indexed by raw value minus one, so the order must follow Case. encode and decode both use these
// spellings; changing one makes text already written with it undecodable.
constexpr std::array<const char*, 7> kEnglishNames = {"Sunday",   "Monday", "Tuesday", "Wednesday",
                                                      "Thursday", "Friday", "Saturday"};
constexpr const char* kInvalidNameSuffix = " is not a valid DayOfWeek";
constexpr const char* kInvalidDayInWeekPrefix = "Invalid day in week (";
// A known Sunday, read in the user's zone, from which the names are counted.
constexpr const char* kReferenceSundayFormat = "MM/dd/yyyy";
constexpr const char* kReferenceSunday = "1/2/2000";
constexpr const char* kWeekdayNameFormat = "EEEE";

}  // namespace

std::optional<DayOfWeek> DayOfWeek::fromRawValue(int rawValue) {
    if (rawValue < 1 || rawValue > 7) return std::nullopt;
    return DayOfWeek(static_cast<Case>(rawValue));
}

// The remainder is taken before adding one: Saturday gives 7 % 7 + 1 = 1, Sunday.
DayOfWeek DayOfWeek::next() const { return DayOfWeek(static_cast<Case>(rawValue() % 7 + 1)); }

// The count is reduced before the addition, so a huge one cannot overflow. Friday offset by 10 is
// (5 + 3) % 7 + 1 = 2, Monday.
DayOfWeek DayOfWeek::offset(int count) const {
    if (count <= 0) return *this;
    return DayOfWeek(static_cast<Case>((rawValue() - 1 + count % 7) % 7 + 1));
}

DayOfWeek DayOfWeek::systemDefaultFirstDayInWeek() {
    return fromRawValue(platform::Calendar::current().firstWeekday()).value_or(sunday);
}

std::vector<DayOfWeek> DayOfWeek::allCases() {
    if (platform::Calendar::current().firstWeekday() == 1) {
        return {sunday, monday, tuesday, wednesday, thursday, friday, saturday};
    }
    return {monday, tuesday, wednesday, thursday, friday, saturday, sunday};
}

// In a week that starts on Monday (2), Monday gets 2 - 2 + 1 = 1, while Sunday gets 1 - 2 + 1 = 0
// and is moved to 7.
int DayOfWeek::localizedDayInWeek() const {
    const int position = rawValue() - platform::Calendar::current().firstWeekday() + 1;
    return position <= 0 ? position + 7 : position;
}

DayOfWeek DayOfWeek::forDayInWeek(int n) {
    for (const DayOfWeek day : allCases()) {
        if (day.localizedDayInWeek() == n) return day;
    }
    platform::fatalError(kInvalidDayInWeekPrefix + std::to_string(n) + ")");
}

DayOfWeek DayOfWeek::forDate(platform::Date date) {
    const int weekday =
        platform::Calendar::current().component(platform::Calendar::Component::weekday, date);
    return fromRawValue(weekday).value_or(sunday);
}

// Sunday adds 0 days to the reference Sunday and Saturday adds 6, so the formatter names the
// wanted weekday.
std::string DayOfWeek::localizedName() const {
    platform::DateFormatter reader;
    reader.setDateFormat(kReferenceSundayFormat);
    // The reader always understands its own reference text; the fallback only guards that.
    const platform::Date referenceSunday =
        reader.date(kReferenceSunday).value_or(platform::Date(-86400.0 + 12 * 3600.0));
    platform::DateFormatter writer;
    writer.setDateFormat(kWeekdayNameFormat);
    return writer.string(addingDays(referenceSunday, rawValue() - 1));
}

const char* DayOfWeek::englishName() const {
    return kEnglishNames[static_cast<std::size_t>(rawValue() - 1)];
}

void DayOfWeek::encode(platform::Encoder& encoder) const {
    encoder.singleValueContainer()->encode(std::string(englishName()));
}

// The match is exact, including case. The index plus one is the raw value: "Monday" at index 1
// gives 2.
DayOfWeek DayOfWeek::decode(platform::Decoder& decoder) {
    auto container = decoder.singleValueContainer();
    const auto name = container->decode<std::string>();
    for (std::size_t i = 0; i < kEnglishNames.size(); ++i) {
        if (name == kEnglishNames[i]) return DayOfWeek(static_cast<Case>(i + 1));
    }
    throw platform::DecodingError::dataCorrupted(
        {container->codingPath(), name + kInvalidNameSuffix, nullptr});
}

}  // namespace ostrel
