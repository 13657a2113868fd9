#pragma once

#include <functional>
#include <memory>
#include <string>

#include "OstrelKit/settings/Plan.h"
#include "platform/core/Date.h"
#include "platform/defaults/UserDefaults.h"
#include "platform/i18n/Calendar.h"
#include "platform/i18n/Locale.h"

namespace ostrel::widget {

// The process's shared objects the timeline provider reads, each asked for anew where it
// is used.
struct ProviderSharedObjects {
    std::function<std::shared_ptr<platform::UserDefaults>()> suite;
    std::function<PlanControlMode()> planControlMode;
    std::function<platform::Date()> now;
    std::function<platform::Calendar()> calendar;
    std::function<platform::Locale()> locale;
    std::function<std::string(const std::string& key)> localizedString;

    // The app group's suite (one connection, kept while $OSTREL_HOME, $XDG_DATA_HOME and
    // $HOME stay put), the setting planControlMode, the process clock, the user's calendar
    // and locale, and the main bundle's strings.
    static ProviderSharedObjects process();

    // The objects for one request, used on one thread: one connection to the suite, the
    // setting, the calendar and the locale read once, and each text looked up once. The
    // clock still ticks.
    ProviderSharedObjects forOneRequest() const;
};

}  // namespace ostrel::widget
