#include "OstrelWidgetExtension/ProviderSharedObjects.h"

#include <cstdlib>
#include <map>
#include <mutex>
#include <optional>

#include "OstrelKit/foundation/BuildConstants.h"
#include "OstrelKit/foundation/LocalizedString.h"
#include "OstrelKit/foundation/SharedDefaults.h"
#include "OstrelKit/settings/Settings.h"
#include "platform/core/Clock.h"
#include "platform/i18n/Bundle.h"

namespace ostrel::widget {

namespace {

// The main bundle's texts, found again only when the language or the resources folder
// changes: the tables do not change while the program runs, and finding the bundle and its
// language costs more than the rest of a request.
class RememberedTexts {
  public:
    std::string get(const std::string& key) {
        // The constant is a literal, so its data ends in a NUL.
        const char* resources = std::getenv(kResourcesVariable.data());
        std::string where = (resources ? resources : "") + std::string(1, '\0') +
                            platform::Locale::current().identifier();
        std::lock_guard lock(mutex_);
        if (where != where_) {
            texts_.clear();
            where_ = std::move(where);
        }
        auto found = texts_.find(key);
        if (found == texts_.end()) found = texts_.emplace(key, LocalizedString(key, "")).first;
        return found->second;
    }

  private:
    std::mutex mutex_;
    std::string where_;
    std::map<std::string, std::string> texts_;
};

}  // namespace

ProviderSharedObjects ProviderSharedObjects::process() {
    return {
        [] { return sharedUserDefaults(); },
        [] { return Setting::planControlMode().value(); },
        [] { return platform::Clock::now(); },
        [] { return platform::Calendar::current(); },
        [] { return platform::Locale::current(); },
        [texts = std::make_shared<RememberedTexts>()](const std::string& key) {
            return texts->get(key);
        },
    };
}

ProviderSharedObjects ProviderSharedObjects::forOneRequest() const {
    ProviderSharedObjects request = *this;
    request.suite = [suite = suite()] { return suite; };
    // Neither the setting nor the language changes within a request worth telling apart.
    request.planControlMode = [read = planControlMode,
                               mode = std::make_shared<std::optional<PlanControlMode>>()] {
        if (!*mode) *mode = read();
        return **mode;
    };
    // Nor do the time zone and the locale, which are dear to find in the environment.
    request.calendar = [read = calendar,
                        kept = std::make_shared<std::optional<platform::Calendar>>()] {
        if (!*kept) *kept = read();
        return **kept;
    };
    request.locale = [read = locale, kept = std::make_shared<std::optional<platform::Locale>>()] {
        if (!*kept) *kept = read();
        return **kept;
    };
    request.localizedString =
        [lookup = localizedString,
         texts = std::make_shared<std::map<std::string, std::string>>()](const std::string& key) {
            auto found = texts->find(key);
            if (found == texts->end()) found = texts->emplace(key, lookup(key)).first;
            return found->second;
        };
    return request;
}

}  // namespace ostrel::widget
