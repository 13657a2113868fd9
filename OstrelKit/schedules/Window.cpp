/*
 * Implements an eating window as a start and an optional end, where a missing end is what makes
 * the window flexible. The type is not stored: type() derives its hours from the two dates, and
 * setType() turns hours back into an end, so the start has to be in place before setType() runs.
 * The copy overloads with an argument build on the plain copy(), which brings the note fields
 * along, and then overwrite the dates. encode() and decode() share their keys and treat a missing
 * optional value as absent.
 */
#include "OstrelKit/schedules/Window.h"

#include "OstrelKit/foundation/DateHelpers.h"
#include "platform/core/FatalError.h"
#include "platform/i18n/DateFormatter.h"

namespace ostrel {

using platform::Date;

namespace {

constexpr const char* kDayFormat = "MMM d y";
constexpr const char* kTimeFormat = "hh:mm a";
constexpr const char* kTimedPrefix = "Window on ";
constexpr const char* kFlexiblePrefix = "Flexible window on ";

std::string formatted(Date date, const char* format) {
    platform::DateFormatter formatter;
    formatter.setDateFormat(format);
    return formatter.string(date);
}

}  // namespace

Window::Window(Date startDate, std::optional<Date> endDate)
    : startDate_(startDate), endDate_(endDate) {}

Window::Window(Date startDate, const WindowType& type) : startDate_(startDate) { setType(type); }

std::shared_ptr<Window> Window::fromTemplate(const Window& templateWindow, Date on) {
    // Only the time of day and the type come from the template; its note fields are not taken
    // over. A template from 08:00 to 16:00 gives a window that starts at 08:00 on the new day and
    // lasts 8 hours.
    return std::make_shared<Window>(withTimeComponent(on, templateWindow.startDate_),
                                    templateWindow.type());
}

WindowType Window::type() const {
    if (!endDate_) return WindowType::flexible();
    return WindowType::timed(endDate_->timeIntervalSince(startDate_) / 60 / 60);
}

void Window::setType(const WindowType& type) {
    if (auto hours = type.hours()) {
        // Inverse of type(): 8 hours become 28800 s after the current start. A later
        // setStartDate() leaves this end where it is, so the length changes then.
        endDate_ = startDate_.addingTimeInterval(*hours * 60 * 60);
    } else {
        endDate_.reset();
    }
}

bool Window::isActive(Date referenceDate) const {
    // Both comparisons are strict, so the two edges differ: a window from 08:00 to 16:00 is not
    // active at exactly 08:00 but still is at exactly 16:00.
    return startDate_ < referenceDate && !(endDate_ && *endDate_ < referenceDate);
}

std::optional<double> Window::duration() const {
    if (!endDate_) return std::nullopt;
    return endDate_->timeIntervalSince(startDate_);
}

std::optional<double> Window::realDuration() const {
    // The clock is read once, so the check and the subtraction use the same moment.
    const Date now = Date::now();
    if (isActive(now)) return now.timeIntervalSince(startDate_);
    return duration();
}

Date Window::latestPossibleEndDate() const {
    return endDate_.value_or(startDate_.addingTimeInterval(kMaximumDuration));
}

std::optional<Date> Window::endDateCappedAtMaxDuration_Mutating(Date upTo) {
    if (endDate_) return endDate_;
    const Date cap = startDate_.addingTimeInterval(kMaximumDuration);
    // Equality counts as reached. A window opened at 10:00 has its cap at 06:00 the next day: with
    // upTo at 05:59 it stays open, at 06:00 it is closed.
    if (!(upTo < cap)) endDate_ = cap;
    return endDate_;
}

bool Window::canBeReopened(bool /*requireClosedWithinLastFiveHours*/,
                           Date /*referenceDate*/) const {
    return false;
}

bool Window::formsValidFast(const std::shared_ptr<Window>& nextWindow) const {
    if (!nextWindow) return false;
    // An open window is measured from its cap, not from its start. An overlap gives a negative gap
    // and passes; a gap of exactly 604800 s does not.
    return nextWindow->startDate_.timeIntervalSince(latestPossibleEndDate()) < kMaximumFastGap;
}

void Window::addMetadata(const Window& other) {
    noteText_ = other.noteText_;
    noteImageName_ = other.noteImageName_;
    noteId_ = other.noteId_;
}

std::shared_ptr<Window> Window::copy() const {
    auto result = std::make_shared<Window>(startDate_, type());
    result->addMetadata(*this);
    return result;
}

std::shared_ptr<Window> Window::copy(DayOfWeek offsetToStartOn) const {
    // Negative when the target day lies earlier in the week: from a Wednesday to Monday it is -2.
    const int days = offsetToStartOn.rawValue() - DayOfWeek::forDate(startDate_).rawValue();
    auto result = copy();
    result->startDate_ = addingDays(startDate_, days);
    // The type is read from this window, whose dates are unchanged, and applied after the copy's
    // start has moved, because setType() counts the end from that start.
    result->setType(type());
    return result;
}

std::shared_ptr<Window> Window::copy(double offsetBy) const {
    auto result = copy();
    result->startDate_ = startDate_.addingTimeInterval(offsetBy);
    // Replaces the end that copy() rebuilt through hours with one shifted directly from the
    // original.
    result->endDate_ =
        endDate_ ? std::optional(endDate_->addingTimeInterval(offsetBy)) : std::nullopt;
    return result;
}

std::shared_ptr<Window> Window::copy(Date startingAt) const {
    auto result = copy();
    result->startDate_ = startingAt;
    const auto length = duration();
    result->endDate_ =
        length ? std::optional(startingAt.addingTimeInterval(*length)) : std::nullopt;
    return result;
}

bool Window::isEqual(const Window& other) const {
    return startDate_ == other.startDate_ && endDate_ == other.endDate_ &&
           noteText_ == other.noteText_ && noteImageName_ == other.noteImageName_;
}

std::string Window::description() const {
    const std::string day = formatted(startDate_, kDayFormat);
    const std::string start = formatted(startDate_, kTimeFormat);
    if (endDate_) {
        return kTimedPrefix + day + " (" + start + " - " + formatted(*endDate_, kTimeFormat) + ")";
    }
    return kFlexiblePrefix + day + " (" + start + " - ...)";
}

void Window::encode(platform::Encoder& encoder) const {
    auto container = encoder.container();
    container->encode(startDate_, kStartDateKey);
    container->encodeIfPresent(endDate_, kEndDateKey);
    container->encodeIfPresent(noteText_, kNoteTextKey);
    container->encodeIfPresent(noteId_, kNoteIdKey);
    // The stored key says id while the member holds the image name; decode() reads the same key
    // back into that member.
    container->encodeIfPresent(noteImageName_, kNoteImageIdKey);
}

std::shared_ptr<Window> Window::decode(platform::Decoder& decoder) {
    auto container = decoder.container();
    auto window = std::make_shared<Window>(container->decode<Date>(kStartDateKey), std::nullopt);
    window->endDate_ = container->decodeIfPresent<Date>(kEndDateKey);
    window->noteText_ = container->decodeIfPresent<std::string>(kNoteTextKey);
    window->noteId_ = container->decodeIfPresent<std::string>(kNoteIdKey);
    window->noteImageName_ = container->decodeIfPresent<std::string>(kNoteImageIdKey);
    return window;
}

void Window::encodeWithCoder(platform::NSCoder& /*coder*/) const {
    platform::fatalError(kArchivingUnsupportedMessage);
}

}  // namespace ostrel
