#include "OstrelWidgetExtension/ProviderSharedObjects.h"

#include <map>
#include <mutex>
#include <optional>

#include "OstrelKit/foundation/BuildConstants.h"
#include "OstrelKit/foundation/LocalizedString.h"
#include "OstrelKit/foundation/SharedDefaults.h"
#include "OstrelKit/settings/Settings.h"
#include "platform/core/Clock.h"

namespace ostrel::widget {

namespace {

// The app group's suite, opened again only when its file has moved (a new $OSTREL_HOME):
// opening it costs more than a whole request, as the last connection to close removes its
// write-ahead log.
class ReusedSuite {
  public:
    std::shared_ptr<platform::UserDefaults> get() {
        std::lock_guard lock(mutex_);
        const auto path = platform::UserDefaults::pathForSuite(std::string(kAppGroupIdentifier));
        if (!suite_ || !path || suite_->path() != *path) suite_ = sharedUserDefaults();
        return suite_;
    }

  private:
    std::mutex mutex_;
    std::shared_ptr<platform::UserDefaults> suite_;
};

}  // namespace

ProviderSharedObjects ProviderSharedObjects::process() {
    return {
        [reuse = std::make_shared<ReusedSuite>()] { return reuse->get(); },
        [] { return Setting::planControlMode().value(); },
        [] { return platform::Clock::now(); },
        [] { return platform::Calendar::current(); },
        [] { return platform::Locale::current(); },
        [](const std::string& key) { return LocalizedString(key, ""); },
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
