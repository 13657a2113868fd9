// Feeds arbitrary text to the readers of `ostrel`'s arguments, each of which either refuses
// it with a usage error or gives a value inside its stated bounds.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "OstrelApp/Arguments.h"
#include "OstrelApp/CommandErrors.h"

namespace {

using namespace ostrel::app;

// Aborts rather than asserts, so a broken bound still stops the run in a build with NDEBUG.
void check(bool condition) {
    if (!condition) std::abort();
}

template <class F>
void refusedOrChecked(F&& read) {
    // Only UsageError counts as a refusal. Any other exception leaves the fuzz target uncaught and
    // ends the run, so each reader is also tested for what it throws.
    try {
        read();
    } catch (const UsageError&) {
    }
}

void checkType(const ostrel::WindowType& type) {
    // A type without an hour count passes unchecked. Otherwise zero is out of range and exactly 20
    // is allowed.
    if (const auto hours = type.hours()) check(*hours > 0 && *hours <= 20);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string text(reinterpret_cast<const char*>(data), size);
    refusedOrChecked([&] { check(std::isfinite(parseNumber(text, "x"))); });
    refusedOrChecked([&] {
        const int value = parseInteger(text, "x", 1, 1000);
        check(value >= 1 && value <= 1000);
    });
    refusedOrChecked([&] { checkType(parseWindowType(text)); });
    refusedOrChecked([&] {
        const TimeOfDay time = parseTimeOfDay(text, "x");
        check(time.hour >= 0 && time.hour <= 23 && time.minute >= 0 && time.minute <= 59);
    });
    refusedOrChecked([&] {
        const WeekdayWindow weekday = parseWeekdayWindow(text);
        check(weekday.time.hour >= 0 && weekday.time.hour <= 23);
        if (weekday.type) checkType(*weekday.type);
    });
    // No range is checked here: the date reader only has to return or throw UsageError.
    refusedOrChecked([&] { (void)parseDate(text, "x"); });
    return 0;
}
