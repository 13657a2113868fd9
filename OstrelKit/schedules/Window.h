#pragma once

#include <memory>
#include <optional>
#include <string>

#include "OstrelKit/foundation/DayOfWeek.h"
#include "OstrelKit/settings/WindowType.h"
#include "platform/coding/Coding.h"
#include "platform/core/Date.h"

namespace platform {
class NSCoder;  // the keyed-archive reader's coder
}

namespace ostrel {

// One eating window: a start, an end (none while the window is open), and the user's note.
// A shared, mutable object: hold it by std::shared_ptr; copies are made only by copy().
// Nothing is checked on construction or assignment: an end before the start is kept.
class Window {
  public:
    static constexpr const char* kCodingTypeName = "Window";
    static constexpr const char* kStartDateKey = "startDate";
    static constexpr const char* kEndDateKey = "endDate";
    static constexpr const char* kNoteTextKey = "noteText";
    static constexpr const char* kNoteImageIdKey = "noteImageId";
    static constexpr const char* kNoteIdKey = "noteId";
    // Recognised but neither written nor read.
    static constexpr const char* kFastingPlanKey = "fastingPlan";
    // An open window is capped this long after its start.
    static constexpr double kMaximumDuration = 72000;
    // A gap shorter than this between two windows counts as a fast.
    static constexpr double kMaximumFastGap = 604800;
    static constexpr const char* kArchivingUnsupportedMessage =
        "Encoding using NSCoding is no longer supported. Use Codable instead.";

    Window(platform::Date startDate, std::optional<platform::Date> endDate);
    // No end for flexible; start + hours × 3600 s for timed.
    Window(platform::Date startDate, const WindowType& type);
    // The given date's day at the template start's time of day, with the template's type.
    static std::shared_ptr<Window> fromTemplate(const Window& templateWindow, platform::Date on);

    platform::Date startDate() const { return startDate_; }
    void setStartDate(platform::Date date) { startDate_ = date; }
    std::optional<platform::Date> endDate() const { return endDate_; }
    void setEndDate(std::optional<platform::Date> date) { endDate_ = date; }
    const std::optional<std::string>& noteText() const { return noteText_; }
    void setNoteText(std::optional<std::string> text) { noteText_ = std::move(text); }
    // The note photo's bare file name; only the framework's note-image operations set it.
    const std::optional<std::string>& noteImageName() const { return noteImageName_; }
    void setNoteImageName(std::optional<std::string> name) { noteImageName_ = std::move(name); }
    const std::optional<std::string>& noteId() const { return noteId_; }
    void setNoteId(std::optional<std::string> id) { noteId_ = std::move(id); }

    // flexible without an end; otherwise timed with (end − start) / 60 / 60 hours.
    WindowType type() const;
    // flexible clears the end; timed sets it to start + hours × 3600 s.
    void setType(const WindowType& type);

    bool hasNote() const { return noteId_.has_value(); }
    bool hasNoteImage() const { return noteImageName_.has_value(); }
    // start < t, and t not after the end when there is one.
    bool isActive(platform::Date referenceDate) const;
    // end − start; none while open.
    std::optional<double> duration() const;
    // now − start while active now; otherwise end − start, or none without an end.
    std::optional<double> realDuration() const;
    // The end, or start + 20 hours while open.
    platform::Date latestPossibleEndDate() const;

    // Closes an open window at start + 20 hours once upTo has reached that moment. Returns
    // the end afterwards (none while still open). A closed window is never changed.
    std::optional<platform::Date> endDateCappedAtMaxDuration_Mutating(platform::Date upTo);
    // Reopening a closed window is not offered: always false.
    bool canBeReopened(bool requireClosedWithinLastFiveHours, platform::Date referenceDate) const;
    // Whether the gap up to the next window counts as a fast (shorter than 7 days; an
    // overlap counts). False without a next window.
    bool formsValidFast(const std::shared_ptr<Window>& nextWindow) const;
    // Takes over the other window's three note fields, absent ones included.
    void addMetadata(const Window& other);

    // A new window from this start and type (so the end passes through the hours), with
    // this window's note fields.
    std::shared_ptr<Window> copy() const;
    std::shared_ptr<Window> copied() const { return copy(); }
    // Moved to the given weekday of the start's Sunday-to-Saturday week, same time of day
    // and length; an open window stays open. Carries the note fields.
    std::shared_ptr<Window> copy(DayOfWeek offsetToStartOn) const;
    // Start and end moved by the interval; an open window stays open.
    std::shared_ptr<Window> copy(double offsetBy) const;
    // Starts at the date with this window's length; an open window stays open.
    std::shared_ptr<Window> copy(platform::Date startingAt) const;

    // Equal start, end, note text and note image name; the note id is not compared.
    bool isEqual(const Window& other) const;
    bool operator==(const Window& other) const { return isEqual(other); }
    // Ordered by start only.
    bool operator<(const Window& other) const { return startDate_ < other.startDate_; }
    bool operator>(const Window& other) const { return other < *this; }
    bool operator<=(const Window& other) const { return !(other < *this); }
    bool operator>=(const Window& other) const { return !(*this < other); }

    // "Window on Mar 5 2024 (08:00 AM - 04:00 PM)" or "Flexible window on ... (08:00 AM - ...)"
    // in the current locale and time zone.
    std::string description() const;

    // Keyed: "startDate" always, then "endDate", "noteText", "noteId", "noteImageId" when
    // present. Dates follow the coder's strategy.
    void encode(platform::Encoder& encoder) const;
    // "startDate" required; the optional keys may be missing or null. Errors pass through.
    static std::shared_ptr<Window> decode(platform::Decoder& decoder);

    // Reads an old keyed archive; null when it holds no start date. Defined beside the
    // keyed-archive reader.
    static std::shared_ptr<Window> decodeLegacyArchive(platform::NSCoder& coder);
    // Keyed archiving is no longer written: ends the process.
    [[noreturn]] void encodeWithCoder(platform::NSCoder& coder) const;

  private:
    platform::Date startDate_;
    std::optional<platform::Date> endDate_;
    std::optional<std::string> noteText_;
    std::optional<std::string> noteImageName_;
    std::optional<std::string> noteId_;
};

}  // namespace ostrel
