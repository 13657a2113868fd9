// The texts String writes of a window. They live beside Window because the foundation below
// it only names the type.
#include "OstrelKit/foundation/LocalizedString.h"
#include "OstrelKit/schedules/Window.h"

namespace ostrel {

namespace {

constexpr double kSecondsPerHour = 3600;

double lengthInHours(const Window& window, platform::Date end) {
    return end.timeIntervalSince(window.startDate()) / kSecondsPerHour;
}

}  // namespace

std::string String::eatingWindowDuration(const std::shared_ptr<const Window>& window) {
    if (!window) return noEatingWindow();
    auto endDate = window->endDate();
    if (!endDate) return flexibleEatingWindow();
    return eatingWindowDurationHours(lengthInHours(*window, *endDate));
}

std::string String::windowDuration(const std::shared_ptr<const Window>& window) {
    auto endDate = window ? window->endDate() : std::nullopt;
    if (!endDate) return flexibleWindow();
    return windowDurationHours(lengthInHours(*window, *endDate));
}

std::string String::timeRange(const Window& window) {
    return string_detail::timeRange(window.startDate(), window.endDate());
}

}  // namespace ostrel
