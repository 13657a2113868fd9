/*
 * Offers one planned window until its start has passed. The constructor, decode() and
 * updateUpcomingEatingWindow() supply window_, and the search, comparison and description
 * dereference it directly, so they need a schedule that holds a window.
 */
#include "OstrelKit/schedules/SingleWindowSchedule.h"

#include "platform/core/FatalError.h"

namespace ostrel {

SingleWindowSchedule::SingleWindowSchedule(std::shared_ptr<Window> window)
    : window_(std::move(window)) {}

std::shared_ptr<Window> SingleWindowSchedule::nextEatingWindow(platform::Date onOrAfter) const {
    // A start equal to the moment still counts: a 12:00 window is offered at 12:00 but no longer a
    // second later.
    if (window_->startDate() < onOrAfter) return nullptr;
    return window_->copy();
}

void SingleWindowSchedule::updateUpcomingEatingWindow(const std::shared_ptr<Window>& window) {
    window_ = window;
}

void SingleWindowSchedule::updatePreviousEatingWindow(const std::shared_ptr<Window>& /*window*/) {}

// The window has a fixed start, so activation does not move it.
void SingleWindowSchedule::didBecomeActive(platform::Date /*date*/) {}

bool SingleWindowSchedule::isEqual(const WindowSchedule& other) const {
    const auto* single = dynamic_cast<const SingleWindowSchedule*>(&other);
    // The cast gives null for any other kind of schedule, which then compares unequal.
    return single != nullptr && window_->isEqual(*single->window_);
}

std::string SingleWindowSchedule::description() const {
    return "SingleWindowSchedule { " + window_->description() + " }";
}

void SingleWindowSchedule::encode(platform::Encoder& encoder) const {
    encoder.container()->encode(window_, kScheduledWindowKey);
}

std::shared_ptr<SingleWindowSchedule> SingleWindowSchedule::decode(platform::Decoder& decoder) {
    auto container = decoder.container();
    return std::make_shared<SingleWindowSchedule>(
        container->decode<std::shared_ptr<Window>>(kScheduledWindowKey));
}

void SingleWindowSchedule::encodeWithCoder(platform::NSCoder& /*coder*/) const {
    platform::fatalError(Window::kArchivingUnsupportedMessage);
}

}  // namespace ostrel
