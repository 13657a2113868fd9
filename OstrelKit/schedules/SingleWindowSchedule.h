#pragma once

#include <memory>
#include <string>

#include "OstrelKit/schedules/WindowSchedule.h"

namespace ostrel {

// One planned window, handed out (as a copy) until it has begun.
class SingleWindowSchedule : public WindowSchedule {
  public:
    static constexpr const char* kCodingTypeName = "SingleWindowSchedule";
    static constexpr const char* kScheduledWindowKey = "scheduledWindow";

    // Holds the given window object itself.
    explicit SingleWindowSchedule(std::shared_ptr<Window> window);

    const std::shared_ptr<Window>& window() const { return window_; }
    void setWindow(std::shared_ptr<Window> window) { window_ = std::move(window); }

    ScheduleType type() const override { return ScheduleType::single(); }
    // A copy of the window when it starts at or after the moment; null once it has begun.
    std::shared_ptr<Window> nextEatingWindow(platform::Date onOrAfter) const override;
    using WindowSchedule::nextEatingWindow;
    // Holds the given window object from now on.
    void updateUpcomingEatingWindow(const std::shared_ptr<Window>& window) override;
    void updatePreviousEatingWindow(const std::shared_ptr<Window>& window) override;
    void didBecomeActive(platform::Date date) override;

    // True for another single schedule with an equal window.
    bool isEqual(const WindowSchedule& other) const override;
    // "SingleWindowSchedule { <window> }".
    std::string description() const override;

    // {"scheduledWindow": <window>}.
    void encode(platform::Encoder& encoder) const override;
    using WindowSchedule::encode;
    static std::shared_ptr<SingleWindowSchedule> decode(platform::Decoder& decoder);

    // Reads an old keyed archive; null when "window" holds no window. Defined beside the
    // keyed-archive reader.
    static std::shared_ptr<SingleWindowSchedule> decodeLegacyArchive(platform::NSCoder& coder);
    // Keyed archiving is no longer written: ends the process.
    [[noreturn]] void encodeWithCoder(platform::NSCoder& coder) const;

  private:
    std::shared_ptr<Window> window_;
};

}  // namespace ostrel
