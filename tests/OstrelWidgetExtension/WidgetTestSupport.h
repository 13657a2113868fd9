#pragma once

#include <limits>
#include <memory>
#include <optional>
#include <string>

#include "OstrelKit/foundation/LocalizedString.h"
#include "OstrelWidgetExtension/Provider.h"
#include "platform/coding/PropertyList.h"
#include "platform/defaults/UserDefaults.h"
#include "platform/i18n/Calendar.h"
#include "platform/testing/ScopedEnvironment.h"

namespace ostrel::widget::testing {

// A fresh data folder and suite, New York time and English, a clock the test sets, and
// automatic plan control unless the test says otherwise.
class WidgetFixture {
  public:
    explicit WidgetFixture(const std::string& zone = "America/New_York",
                           const std::string& locale = "en_US")
        : environment_(zone, locale), suite_(platform::UserDefaults::suite("group.test.widget")) {}

    Provider provider() {
        Provider::SharedObjects shared;
        shared.suite = [suite = suite_] { return suite; };
        shared.planControlMode = [this] { return mode; };
        shared.now = [this] {
            // Past the limit the clock reads the distant past, which ends any loop that runs
            // until now, so a provider that would never stop fails instead of hanging.
            return ++clockReads > clockReadLimit ? platform::Date::distantPast() : now;
        };
        shared.calendar = [] { return platform::Calendar::current(); };
        shared.locale = [] { return platform::Locale::current(); };
        shared.localizedString = [](const std::string& key) { return LocalizedString(key, ""); };
        return Provider(std::move(shared));
    }

    // A wall time in the fixture's zone.
    static platform::Date at(int year, int month, int day, int hour, int minute = 0) {
        platform::DateComponents components;
        components.year = year;
        components.month = month;
        components.day = day;
        components.hour = hour;
        components.minute = minute;
        return *platform::Calendar::current().date(components);
    }

    void store(const std::string& key, const std::string& json) {
        suite_->set(platform::PropertyListValue(platform::Data::fromString(json)), key);
    }
    std::optional<std::string> stored(const std::string& key) const {
        auto bytes = suite_->data(key);
        if (!bytes) return std::nullopt;
        return std::string(bytes->stringView());
    }
    platform::UserDefaults& suite() { return *suite_; }

    PlanControlMode mode = PlanControlMode::auto_;
    platform::Date now;
    // How often the providers read the clock so far.
    int clockReads = 0;
    int clockReadLimit = std::numeric_limits<int>::max();

  private:
    platform::testing::ScopedDataHome home_;
    platform::testing::ScopedEnvironment environment_;
    std::shared_ptr<platform::UserDefaults> suite_;
};

// The JSON number of a date, as the default coders write it.
inline std::string number(platform::Date date) {
    char buffer[64];
    std::snprintf(buffer, sizeof buffer, "%.17g", date.timeIntervalSinceReferenceDate());
    return buffer;
}

}  // namespace ostrel::widget::testing
