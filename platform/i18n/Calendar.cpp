/*
 * Does Gregorian calendar arithmetic on Date values through ICU. Each Calendar keeps one
 * configured ICU calendar, and its date calculations work on a clone of it, so they leave the
 * shared settings and time alone. A Date passes through split(), which gives ICU whole seconds and
 * sets the fraction aside, and join() puts the two back together. Week settings chosen by the
 * caller are remembered separately, because a change of zone or locale replaces the ICU calendar.
 * The start of a day and the search for a matching date are both built on dateBySettingHour(),
 * which settles wall times that a clock change skips or repeats.
 */
#include "platform/i18n/Calendar.h"

#include <unicode/basictz.h>
#include <unicode/gregocal.h>
#include <unicode/tztrans.h>

#include <atomic>
#include <cmath>
#include <map>
#include <mutex>

#include "platform/i18n/IcuSupport.h"

namespace platform {

namespace {

using Component = Calendar::Component;

// ICU refuses instants beyond about 5.8 million years; so do we, before it sees them.
constexpr double kMaxMillis = 1.8e17;
// 2928 days, enough to get from one 29 February to the next across a century year without one:
// 1896 to 1904 is 2921 days.
constexpr int kDaySearchLimit = 366 * 8;

// Zero stands for no preference. It is atomic because it is shared by the whole process.
std::atomic<int> gPreferredFirstWeekday{0};

// An instant as ICU sees it (whole seconds, in milliseconds since 1970) and the fraction of a
// second below that, which ICU would otherwise round away.
struct Instant {
    double millis;
    // In seconds, at least 0 and below 1.
    double fraction;
};

// Gives none for NaN, infinities and instants beyond kMaxMillis, so callers test the result before
// any ICU work.
std::optional<Instant> split(Date date) {
    const double seconds = date.timeIntervalSinceReferenceDate();
    if (!std::isfinite(seconds)) return std::nullopt;
    // Rounding down, not towards zero, keeps the fraction from going negative before the reference
    // date: -0.25 splits into -1 and 0.75.
    const double whole = std::floor(seconds);
    const double millis = (whole + Date::kTimeIntervalBetween1970AndReferenceDate) * 1000.0;
    if (std::fabs(millis) > kMaxMillis) return std::nullopt;
    return Instant{millis, seconds - whole};
}

// The inverse of split(): back to seconds, back to the reference date, then the fraction on top.
Date join(double millis, double fraction) {
    return Date(millis / 1000.0 - Date::kTimeIntervalBetween1970AndReferenceDate + fraction);
}

// Nanosecond, quarter and time zone have no ICU field to match, so a caller must deal with them
// before it dereferences the result.
std::optional<UCalendarDateFields> field(Component component) {
    switch (component) {
        case Component::era:
            return UCAL_ERA;
        case Component::year:
            return UCAL_YEAR;
        case Component::month:
            return UCAL_MONTH;
        case Component::day:
            return UCAL_DATE;
        case Component::hour:
            return UCAL_HOUR_OF_DAY;
        case Component::minute:
            return UCAL_MINUTE;
        case Component::second:
            return UCAL_SECOND;
        case Component::weekday:
            return UCAL_DAY_OF_WEEK;
        case Component::weekdayOrdinal:
            return UCAL_DAY_OF_WEEK_IN_MONTH;
        case Component::weekOfMonth:
            return UCAL_WEEK_OF_MONTH;
        case Component::weekOfYear:
            return UCAL_WEEK_OF_YEAR;
        case Component::yearForWeekOfYear:
            return UCAL_YEAR_WOY;
        case Component::nanosecond:
        case Component::quarter:
        case Component::timeZone:
            return std::nullopt;
    }
    return std::nullopt;
}

// Average lengths in seconds, used by dateByAdding() to judge whether a sum is plausible and not
// to compute it. A month is a twelfth of 365.2425 days, about 30.44. Fields not listed count as
// one day.
double nominalSeconds(UCalendarDateFields f) {
    switch (f) {
        case UCAL_YEAR:
            return 365.2425 * 86400;
        case UCAL_MONTH:
            return 365.2425 * 86400 / 12;
        case UCAL_WEEK_OF_YEAR:
        case UCAL_WEEK_OF_MONTH:
            return 7 * 86400;
        case UCAL_HOUR_OF_DAY:
            return 3600;
        case UCAL_MINUTE:
            return 60;
        case UCAL_SECOND:
            return 1;
        default:
            return 86400;
    }
}

// A failed read looks like a field that holds 0.
int get(const icu::Calendar& calendar, UCalendarDateFields f) {
    UErrorCode status = U_ZERO_ERROR;
    const int value = calendar.get(f, status);
    return U_SUCCESS(status) ? value : 0;
}

std::optional<int> fieldValue(icu::Calendar& calendar, Component component, double fraction) {
    switch (component) {
        case Component::month:
            // ICU counts months from 0, DateComponents from 1.
            return get(calendar, UCAL_MONTH) + 1;
        case Component::quarter:
            // August is month 7 in ICU, and 7 / 3 + 1 gives quarter 3.
            return get(calendar, UCAL_MONTH) / 3 + 1;
        case Component::nanosecond:
            // The calendar was set to a whole second, so its millisecond field is 0 and the
            // fraction supplies the result: 0.25 becomes 250000000.
            return static_cast<int>(
                std::lround((get(calendar, UCAL_MILLISECOND) / 1000.0 + fraction) * 1e9));
        case Component::timeZone:
            return std::nullopt;
        default:
            // Dereferencing is sound here because the cases above have taken the components for
            // which field() gives none.
            return get(calendar, *field(component));
    }
}

void store(DateComponents& components, Component component, std::optional<int> value) {
    switch (component) {
        case Component::era:
            components.era = value;
            break;
        case Component::year:
            components.year = value;
            break;
        case Component::month:
            components.month = value;
            break;
        case Component::day:
            components.day = value;
            break;
        case Component::hour:
            components.hour = value;
            break;
        case Component::minute:
            components.minute = value;
            break;
        case Component::second:
            components.second = value;
            break;
        case Component::nanosecond:
            components.nanosecond = value;
            break;
        case Component::weekday:
            components.weekday = value;
            break;
        case Component::weekdayOrdinal:
            components.weekdayOrdinal = value;
            break;
        case Component::quarter:
            components.quarter = value;
            break;
        case Component::weekOfMonth:
            components.weekOfMonth = value;
            break;
        case Component::weekOfYear:
            components.weekOfYear = value;
            break;
        case Component::yearForWeekOfYear:
            components.yearForWeekOfYear = value;
            break;
        case Component::timeZone:
            break;
    }
}

bool contains(std::initializer_list<Component> components, Component c) {
    for (auto each : components) {
        if (each == c) return true;
    }
    return false;
}

// Calendars are built from one prototype per zone and locale: reading a locale's week data
// is far dearer than cloning.
std::unique_ptr<icu::Calendar> prototypeClone(const TimeZone& zone, const Locale& locale) {
    // Never destroyed: work on queues may still make calendars while the process exits.
    static auto& mutex = *new std::mutex;
    static auto& prototypes = *new std::map<std::string, std::unique_ptr<icu::Calendar>>;
    // The line break keeps the two identifiers apart, so different pairs of zone and locale do not
    // run together into one key.
    const std::string key = zone.identifier() + '\n' + locale.identifier();
    std::lock_guard lock(mutex);
    // A new key starts as a null pointer and is filled under the same lock, so two threads cannot
    // both build it.
    auto& prototype = prototypes[key];
    if (!prototype) {
        UErrorCode status = U_ZERO_ERROR;
        auto calendar = std::make_unique<icu::GregorianCalendar>(
            zone.icuTimeZone(), icu_support::icuLocale(locale), status);
        // If ICU cannot build the calendar for the locale, the root locale's week rules are used
        // in its place.
        if (U_FAILURE(status)) {
            status = U_ZERO_ERROR;
            calendar = std::make_unique<icu::GregorianCalendar>(zone.icuTimeZone(),
                                                                icu::Locale::getRoot(), status);
        }
        // The platform takes the earlier of two repeated wall times.
        calendar->setRepeatedWallTimeOption(UCAL_WALLTIME_FIRST);
        // A wall time inside a one-hour gap, such as 2:30, comes out as 3:30 with this option.
        calendar->setSkippedWallTimeOption(UCAL_WALLTIME_LAST);
        prototype = std::move(calendar);
    }
    // Callers get their own copy to change; the prototype itself is not handed out.
    return std::unique_ptr<icu::Calendar>(prototype->clone());
}

}  // namespace

Calendar Calendar::current() {
    Calendar calendar(TimeZone::current(), Locale::current());
    // Goes through the setter so that the preference is remembered and survives a later change of
    // zone or locale.
    if (auto weekday = preferredFirstWeekday()) calendar.setFirstWeekday(*weekday);
    return calendar;
}

// Unlike current(), this does not apply the preferred first weekday; the locale's own stands.
Calendar::Calendar(Identifier) : Calendar(TimeZone::current(), Locale::current()) {}

Calendar::Calendar(TimeZone timeZone, Locale locale)
    : timeZone_(std::move(timeZone)), locale_(std::move(locale)) {
    rebuild();
}

// The ICU calendar is cloned, so changing the copy's settings leaves the source as it was.
Calendar::Calendar(const Calendar& other)
    : timeZone_(other.timeZone_),
      locale_(other.locale_),
      firstWeekday_(other.firstWeekday_),
      minimumDays_(other.minimumDays_),
      calendar_(other.calendar_->clone()) {}

Calendar& Calendar::operator=(const Calendar& other) {
    // The temporary is moved in, so this calls the move assignment and does not recurse. The copy
    // is complete before anything here changes, and an exception while making it leaves this
    // calendar intact.
    if (this != &other) *this = Calendar(other);
    return *this;
}

// A moved-from calendar has lost its ICU calendar, so assign to it before asking it anything.
Calendar::Calendar(Calendar&&) noexcept = default;
Calendar& Calendar::operator=(Calendar&&) noexcept = default;
Calendar::~Calendar() = default;

void Calendar::setPreferredFirstWeekday(std::optional<int> weekday) {
    // A weekday outside 1 to 7 clears the preference, as none does; it does not keep the earlier
    // one.
    gPreferredFirstWeekday.store(weekday && *weekday >= 1 && *weekday <= 7 ? *weekday : 0);
}

std::optional<int> Calendar::preferredFirstWeekday() {
    const int weekday = gPreferredFirstWeekday.load();
    if (weekday == 0) return std::nullopt;
    return weekday;
}

// A fresh clone carries the locale's week settings, so the caller's own must be applied again.
// Without this, setLocale() or setTimeZone() would silently undo setFirstWeekday().
void Calendar::rebuild() {
    calendar_ = prototypeClone(timeZone_, locale_);
    if (firstWeekday_)
        calendar_->setFirstDayOfWeek(static_cast<UCalendarDaysOfWeek>(*firstWeekday_));
    if (minimumDays_) calendar_->setMinimalDaysInFirstWeek(static_cast<uint8_t>(*minimumDays_));
}

void Calendar::setTimeZone(TimeZone timeZone) {
    timeZone_ = std::move(timeZone);
    rebuild();
}

void Calendar::setLocale(Locale locale) {
    locale_ = std::move(locale);
    rebuild();
}

int Calendar::firstWeekday() const { return calendar_->getFirstDayOfWeek(); }

void Calendar::setFirstWeekday(int weekday) {
    // Out-of-range values are ignored and the previous setting stays. Sunday is 1, as in ICU.
    if (weekday < 1 || weekday > 7) return;
    firstWeekday_ = weekday;
    calendar_->setFirstDayOfWeek(static_cast<UCalendarDaysOfWeek>(weekday));
}

int Calendar::minimumDaysInFirstWeek() const { return calendar_->getMinimalDaysInFirstWeek(); }

// Sets how many of its days a week needs in the new year to count as week 1. With weeks starting
// on Monday and 1 January on a Friday, that week has three such days, so a minimum of 4 leaves it
// to the old year.
void Calendar::setMinimumDaysInFirstWeek(int days) {
    if (days < 1 || days > 7) return;
    minimumDays_ = days;
    calendar_->setMinimalDaysInFirstWeek(static_cast<uint8_t>(days));
}

// Returns 0 when the date cannot be split, when ICU fails, and for the time zone, which has no
// number.
int Calendar::component(Component component, Date date) const {
    auto instant = split(date);
    if (!instant) return 0;
    std::unique_ptr<icu::Calendar> work(calendar_->clone());
    UErrorCode status = U_ZERO_ERROR;
    work->setTime(instant->millis, status);
    if (U_FAILURE(status)) return 0;
    return fieldValue(*work, component, instant->fraction).value_or(0);
}

DateComponents Calendar::dateComponents(std::initializer_list<Component> components,
                                        Date date) const {
    DateComponents result;
    auto instant = split(date);
    if (!instant) return result;
    std::unique_ptr<icu::Calendar> work(calendar_->clone());
    UErrorCode status = U_ZERO_ERROR;
    work->setTime(instant->millis, status);
    if (U_FAILURE(status)) return result;
    for (auto component : components) {
        // The zone is not a number, so it is copied from this calendar and does not pass through
        // store().
        if (component == Component::timeZone) {
            result.timeZone = timeZone_;
        } else {
            store(result, component, fieldValue(*work, component, instant->fraction));
        }
    }
    return result;
}

DateComponents Calendar::dateComponents(std::initializer_list<Component> components, Date start,
                                        Date end) const {
    DateComponents result;
    auto from = split(start);
    auto to = split(end);
    if (!from || !to) return result;
    std::unique_ptr<icu::Calendar> work(calendar_->clone());
    UErrorCode status = U_ZERO_ERROR;
    work->setTime(from->millis, status);
    // Measured from the whole second of start, so the target carries both fractions.
    const double target = to->millis + (to->fraction - from->fraction) * 1000.0;
    // Runs from the largest unit to the smallest whatever order the caller used, because
    // fieldDifference() moves the calendar forward by what it counted and the next unit measures
    // the rest. From 10 January 08:00 to 12 March 11:00, asking for month, day and hour gives 2, 2
    // and 3.
    static constexpr std::pair<Component, UCalendarDateFields> kOrder[] = {
        {Component::era, UCAL_ERA},
        {Component::year, UCAL_YEAR},
        {Component::month, UCAL_MONTH},
        {Component::weekOfYear, UCAL_WEEK_OF_YEAR},
        {Component::weekOfMonth, UCAL_WEEK_OF_MONTH},
        {Component::day, UCAL_DATE},
        {Component::hour, UCAL_HOUR_OF_DAY},
        {Component::minute, UCAL_MINUTE},
        {Component::second, UCAL_SECOND},
    };
    for (const auto& [component, f] : kOrder) {
        if (!contains(components, component)) continue;
        const int value = work->fieldDifference(target, f, status);
        // ICU calls do nothing once status holds a failure, so this also catches a failed
        // setTime(). The result is emptied so that no partial difference gets out.
        if (U_FAILURE(status)) return DateComponents{};
        store(result, component, value);
    }
    if (contains(components, Component::nanosecond)) {
        const double remaining = target - work->getTime(status);
        result.nanosecond = static_cast<int>(std::lround(remaining * 1e6));
    }
    return result;
}

std::optional<Date> Calendar::dateByAdding(Component component, int value, Date date,
                                           bool wrappingComponents) const {
    auto instant = split(date);
    if (!instant) return std::nullopt;
    // Below ICU's resolution, so it is added to the date directly, and wrapping has no effect on
    // it.
    if (component == Component::nanosecond) return date.addingTimeInterval(value * 1e-9);
    if (component == Component::timeZone) return std::nullopt;
    // The quarter branch relies on this default, since it adds months and sets only the amount.
    UCalendarDateFields f = UCAL_MONTH;
    int amount = value;
    if (component == Component::quarter) {
        // Checks that three times the value still fits an int. Widening first matters because
        // abs() of the smallest int would overflow.
        if (std::abs(static_cast<long long>(value)) > INT32_MAX / 3) return std::nullopt;
        amount = value * 3;
    } else if (component == Component::weekday || component == Component::weekdayOrdinal) {
        // A weekday is a day-long unit; an ordinal steps whole weeks.
        f = component == Component::weekday ? UCAL_DATE : UCAL_WEEK_OF_YEAR;
    } else {
        // field() has a value here: quarter, nanosecond and time zone were dealt with above.
        f = *field(component);
    }
    std::unique_ptr<icu::Calendar> work(calendar_->clone());
    UErrorCode status = U_ZERO_ERROR;
    work->setTime(instant->millis, status);
    // Rolling changes one field without carrying into larger ones: 31 January rolled by a day is 1
    // January, where adding gives 1 February.
    if (wrappingComponents) {
        work->roll(f, amount, status);
    } else {
        work->add(f, amount, status);
    }
    const double millis = work->getTime(status);
    if (U_FAILURE(status) || std::fabs(millis) > kMaxMillis) return std::nullopt;
    // ICU pins a field that overflows instead of failing; a sum far from the nominal length
    // of the units added is such a one.
    if (!wrappingComponents && f != UCAL_ERA) {
        // The slack is 40 days plus a thousandth of the nominal length, ample for uneven months:
        // 31 January plus a month may move 28 days against a nominal 30.44. Rolled results are
        // exempt because wrapping back lands far from the nominal length by design, and an era has
        // no such length.
        const double nominal = static_cast<double>(amount) * nominalSeconds(f) * 1000.0;
        const double slack = 40.0 * 86400 * 1000 + std::fabs(nominal) * 1e-3;
        if (std::fabs((millis - instant->millis) - nominal) > slack) return std::nullopt;
    }
    return join(millis, instant->fraction);
}

std::optional<Date> Calendar::dateByAdding(const DateComponents& components, Date date,
                                           bool wrappingComponents) const {
    std::optional<Date> result = date;
    // Each step starts from the last one's result. Once a step fails the result is none, and the
    // later steps are skipped.
    auto step = [&](Component component, const std::optional<int>& value) {
        if (result && value) result = dateByAdding(component, *value, *result, wrappingComponents);
    };
    // Larger units go first, and the order shows at month ends. In a common year, 30 January plus
    // one month and one day goes to 28 February and then 1 March; adding the day first would end
    // on 28 February.
    step(Component::era, components.era);
    step(Component::year, components.year);
    step(Component::quarter, components.quarter);
    step(Component::month, components.month);
    step(Component::weekOfYear, components.weekOfYear);
    step(Component::weekOfMonth, components.weekOfMonth);
    step(Component::weekdayOrdinal, components.weekdayOrdinal);
    step(Component::weekday, components.weekday);
    step(Component::day, components.day);
    step(Component::hour, components.hour);
    step(Component::minute, components.minute);
    step(Component::second, components.second);
    step(Component::nanosecond, components.nanosecond);
    return result;
}

std::optional<Date> Calendar::dateBySettingHour(int hour, int minute, int second, Date date,
                                                MatchingPolicy matchingPolicy,
                                                RepeatedTimePolicy repeatedTimePolicy,
                                                SearchDirection) const {
    // A second of 60 is refused too. Checking first matters because ICU would carry an excess into
    // the next field.
    if (hour < 0 || hour > 23 || minute < 0 || minute > 59 || second < 0 || second > 59) {
        return std::nullopt;
    }
    auto instant = split(date);
    if (!instant) return std::nullopt;
    std::unique_ptr<icu::Calendar> work(calendar_->clone());
    UErrorCode status = U_ZERO_ERROR;
    work->setTime(instant->millis, status);
    // The extended year is one number running through both eras, with 1 BC as 0, so the era need
    // not be set again below.
    const int year = get(*work, UCAL_EXTENDED_YEAR);
    const int month = get(*work, UCAL_MONTH);
    const int day = get(*work, UCAL_DATE);

    auto form = [&](UCalendarWallTimeOption skipped) {
        // clear() wipes every field, which is why year, month and day were read out beforehand.
        work->clear();
        // Decides between the two instants of a wall time that occurs twice when clocks go back.
        work->setRepeatedWallTimeOption(repeatedTimePolicy == RepeatedTimePolicy::first
                                            ? UCAL_WALLTIME_FIRST
                                            : UCAL_WALLTIME_LAST);
        work->setSkippedWallTimeOption(skipped);
        work->set(UCAL_EXTENDED_YEAR, year);
        work->set(UCAL_MONTH, month);
        work->set(UCAL_DATE, day);
        work->set(UCAL_HOUR_OF_DAY, hour);
        work->set(UCAL_MINUTE, minute);
        work->set(UCAL_SECOND, second);
        work->set(UCAL_MILLISECOND, 0);
        return work->getTime(status);
    };
    // Read with the offset before the change, a skipped wall time lands past the gap by its
    // length with its minutes and seconds kept.
    const double later = form(UCAL_WALLTIME_LAST);
    if (U_FAILURE(status)) return std::nullopt;
    // The instant is read back to see whether the wall time exists. If 2:30 was skipped, the hour
    // reads 3, and the policy below decides.
    work->setTime(later, status);
    const bool exists = get(*work, UCAL_HOUR_OF_DAY) == hour && get(*work, UCAL_MINUTE) == minute &&
                        get(*work, UCAL_SECOND) == second;
    if (exists) return join(later, 0);
    switch (matchingPolicy) {
        case MatchingPolicy::strict:
            return std::nullopt;
        case MatchingPolicy::nextTimePreservingSmallerComponents:
            return join(later, 0);
        case MatchingPolicy::previousTimePreservingSmallerComponents: {
            // Read with the offset after the change, a skipped 2:30 in a one-hour gap becomes
            // 1:30.
            const double earlier = form(UCAL_WALLTIME_FIRST);
            if (U_FAILURE(status)) return std::nullopt;
            return join(earlier, 0);
        }
        case MatchingPolicy::nextTime: {
            // The first moment after the gap is the change itself.
            icu::TimeZoneTransition transition;
            // The search includes `later` itself: for a gap from 2:00 to 3:00, a request for 2:00
            // resolves to exactly the moment of change. A request for 2:30 gives 3:30 first and
            // then goes back to 3:00.
            if (timeZone_.icuTimeZone().getPreviousTransition(later, true, transition)) {
                return join(transition.getTime(), 0);
            }
            return join(later, 0);
        }
    }
    return std::nullopt;
}

std::optional<Date> Calendar::date(const DateComponents& components) const {
    std::unique_ptr<icu::Calendar> work(calendar_->clone());
    // A zone in the components overrides the calendar's own for this call, since only the clone
    // changes.
    if (components.timeZone) work->setTimeZone(components.timeZone->icuTimeZone());
    work->clear();
    // Era 1 is AD in ICU's Gregorian calendar.
    work->set(UCAL_ERA, components.era.value_or(1));
    // ICU resolves competing fields by which were set last, so either the week fields or the month
    // fields are set, not both. A month or a day in the components rules out the week form.
    if (components.weekOfYear && !components.month && !components.day) {
        work->set(UCAL_YEAR_WOY,
                  components.yearForWeekOfYear.value_or(components.year.value_or(1)));
        work->set(UCAL_WEEK_OF_YEAR, *components.weekOfYear);
        // Without a weekday, the date is the first day of that week by this calendar's setting.
        work->set(UCAL_DAY_OF_WEEK, components.weekday.value_or(work->getFirstDayOfWeek()));
    } else {
        // The calendar is lenient, so values out of range carry over: month 13 gives January of
        // the next year, and day 0 the last day of the month before.
        work->set(UCAL_YEAR, components.year.value_or(1));
        work->set(UCAL_MONTH, components.month.value_or(1) - 1);
        // Weekday 2 with ordinal 3 gives the third Monday of the month. The pair is used only when
        // no day is given, and a weekday without an ordinal has no effect here.
        if (components.weekday && components.weekdayOrdinal && !components.day) {
            work->set(UCAL_DAY_OF_WEEK, *components.weekday);
            work->set(UCAL_DAY_OF_WEEK_IN_MONTH, *components.weekdayOrdinal);
        } else {
            work->set(UCAL_DATE, components.day.value_or(1));
        }
    }
    work->set(UCAL_HOUR_OF_DAY, components.hour.value_or(0));
    work->set(UCAL_MINUTE, components.minute.value_or(0));
    work->set(UCAL_SECOND, components.second.value_or(0));
    // Kept out of ICU, which resolves only milliseconds, and added back by join().
    const double nanoseconds = components.nanosecond.value_or(0);
    work->set(UCAL_MILLISECOND, 0);
    UErrorCode status = U_ZERO_ERROR;
    const double millis = work->getTime(status);
    if (U_FAILURE(status) || std::fabs(millis) > kMaxMillis) return std::nullopt;
    return join(millis, nanoseconds * 1e-9);
}

bool Calendar::isDate(Date date1, Date date2, Component granularity) const {
    auto a = split(date1);
    auto b = split(date2);
    if (!a || !b) return false;
    std::unique_ptr<icu::Calendar> first(calendar_->clone());
    std::unique_ptr<icu::Calendar> second(calendar_->clone());
    UErrorCode status = U_ZERO_ERROR;
    first->setTime(a->millis, status);
    second->setTime(b->millis, status);
    if (U_FAILURE(status)) return false;
    // Year numbers repeat across eras, so the comparisons that use the plain year also compare the
    // era.
    auto same = [&](std::initializer_list<UCalendarDateFields> fields) {
        for (auto f : fields) {
            if (get(*first, f) != get(*second, f)) return false;
        }
        return true;
    };
    switch (granularity) {
        case Component::era:
            return same({UCAL_ERA});
        case Component::year:
            return same({UCAL_ERA, UCAL_YEAR});
        case Component::quarter:
            // Months 0 to 2 divide to 0, 3 to 5 to 1, and so on, so equal quotients mean the same
            // quarter.
            return same({UCAL_ERA, UCAL_YEAR}) &&
                   get(*first, UCAL_MONTH) / 3 == get(*second, UCAL_MONTH) / 3;
        case Component::month:
            return same({UCAL_ERA, UCAL_YEAR, UCAL_MONTH});
        case Component::weekOfYear:
        case Component::weekOfMonth:
        case Component::yearForWeekOfYear:
            // The same week, whatever the month or year it starts in.
            return same({UCAL_YEAR_WOY, UCAL_WEEK_OF_YEAR});
        // A weekday, like a day, is a day-long unit: the same day.
        case Component::weekday:
        case Component::weekdayOrdinal:
        case Component::day:
            return same({UCAL_ERA, UCAL_YEAR, UCAL_MONTH, UCAL_DATE});
        case Component::hour:
            // Compares wall-clock fields, so both passes through an hour repeated by a clock
            // change count as the same hour.
            return same({UCAL_ERA, UCAL_YEAR, UCAL_MONTH, UCAL_DATE, UCAL_HOUR_OF_DAY});
        case Component::minute:
            // Compares instants first, so 1:30 before and after clocks go back are different
            // minutes. The field test parts two instants when the zone's offset is not a whole
            // number of minutes and a local minute begins between them.
            return std::floor(a->millis / 60000.0) == std::floor(b->millis / 60000.0) &&
                   same({UCAL_MINUTE});
        case Component::second:
            // split() already reduced both to whole seconds, so equality is enough.
            return a->millis == b->millis;
        case Component::nanosecond:
            return date1 == date2;
        case Component::timeZone:
            return false;
    }
    return false;
}

Date Calendar::startOfDay(Date date) const {
    // Where a clock change skips midnight, the day starts at the moment of change; where midnight
    // occurs twice, at the first. A date that cannot be split comes back unchanged.
    return dateBySettingHour(0, 0, 0, date, MatchingPolicy::nextTime, RepeatedTimePolicy::first,
                             SearchDirection::forward)
        .value_or(date);
}

std::optional<Date> Calendar::nextDate(Date after, const DateComponents& matching,
                                       MatchingPolicy matchingPolicy,
                                       RepeatedTimePolicy repeatedTimePolicy,
                                       SearchDirection direction) const {
    if (!split(after)) return std::nullopt;
    const bool forward = direction == SearchDirection::forward;
    // Without an hour, a given minute or second is tried in every hour: minute 30 after 10:45
    // finds 11:30. With none of the three, only midnight is tried.
    const int hourFirst = matching.hour.value_or(0);
    const int hourLast =
        matching.hour ? *matching.hour : (matching.minute || matching.second ? 23 : 0);
    // A field left unset in `matching` accepts any day.
    auto dayMatches = [&](Date day) {
        auto c = dateComponents(
            {Component::era, Component::year, Component::month, Component::day, Component::weekday,
             Component::weekOfYear, Component::yearForWeekOfYear},
            day);
        return (!matching.era || matching.era == c.era) &&
               (!matching.year || matching.year == c.year) &&
               (!matching.month || matching.month == c.month) &&
               (!matching.day || matching.day == c.day) &&
               (!matching.weekday || matching.weekday == c.weekday) &&
               (!matching.weekOfYear || matching.weekOfYear == c.weekOfYear) &&
               (!matching.yearForWeekOfYear || matching.yearForWeekOfYear == c.yearForWeekOfYear);
    };
    // Noon keeps the day walk clear of clock changes.
    std::optional<Date> day =
        dateBySettingHour(12, 0, 0, after, MatchingPolicy::nextTime, RepeatedTimePolicy::first,
                          SearchDirection::forward);
    // Starts with the day of `after` itself, so a match later the same day, or earlier when
    // searching backward, is found first.
    for (int i = 0; day && i < kDaySearchLimit; ++i) {
        if (dayMatches(*day)) {
            // Hours run in the direction of the search, so the first candidate accepted is the
            // nearest one.
            for (int h = forward ? hourFirst : hourLast; forward ? h <= hourLast : h >= hourFirst;
                 h += forward ? 1 : -1) {
                auto candidate =
                    dateBySettingHour(h, matching.minute.value_or(0), matching.second.value_or(0),
                                      *day, matchingPolicy, repeatedTimePolicy, direction);
                // The comparison is strict, so `after` itself is not returned and passing each
                // result back in moves the search on. A time refused by the strict policy gives no
                // candidate, and the search goes on.
                if (candidate && (forward ? *candidate > after : *candidate < after))
                    return candidate;
            }
        }
        // Steps one calendar day from noon. If the step leaves the supported range, `day` becomes
        // none and the loop ends.
        day = dateByAdding(Component::day, forward ? 1 : -1, *day);
    }
    // Also reached when the time itself is impossible, such as hour 24, since dateBySettingHour()
    // then refuses every candidate.
    return std::nullopt;
}

}  // namespace platform
