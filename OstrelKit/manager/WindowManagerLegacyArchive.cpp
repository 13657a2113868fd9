// Old installations stored the manager as a keyed archive. It is read, never written, and
// a field of the wrong kind falls back instead of failing the read.

#include <algorithm>
#include <utility>

#include "OstrelKit/foundation/DateHelpers.h"
#include "OstrelKit/manager/LegacyArchiveClassNames.h"
#include "OstrelKit/manager/WindowManager.h"
#include "OstrelKit/schedules/RepeatingWindowSchedule.h"
#include "platform/archive/NSKeyedUnarchiver.h"
#include "platform/core/Error.h"
#include "platform/core/FatalError.h"
#include "platform/defaults/UserDefaults.h"

namespace ostrel {

using platform::ArchivedObject;
using platform::Date;

std::shared_ptr<WindowManager> WindowManager::decodeLegacyArchive(platform::NSCoder& coder) {
    auto manager = std::make_shared<WindowManager>(Date::distantPast());
    manager->currentWindow_ = coder.decodeArchivedObject(kCurrentWindowKey).as<Window>();

    // A schedule no archive could hold (a fasting goal's class was never registered) or
    // one that cannot be read is no schedule; the windows beside it still load. Kept for
    // the loader: an object here that is no schedule would be lost by a save.
    try {
        const ArchivedObject schedule = coder.decodeArchivedObject(kScheduleKey);
        manager->schedule_ = schedule.as<WindowSchedule>();
        manager->scheduleWasUnreadable_ = !schedule.isNull() && !manager->schedule_;
    } catch (const platform::NSError&) {
        manager->schedule_ = nullptr;
        manager->scheduleWasUnreadable_ = true;
    }

    const ArchivedObject history = coder.decodeArchivedObject(kPreviousWindowsKey);
    if (const auto* elements = history.get<ArchivedObject::Array>()) {
        std::vector<std::shared_ptr<Window>> windows;
        windows.reserve(elements->size());
        for (const auto& element : *elements) {
            auto window = element.as<Window>();
            if (!window) {
                windows.clear();
                break;
            }
            windows.push_back(std::move(window));
        }
        std::stable_sort(windows.begin(), windows.end(), [](const auto& lhs, const auto& rhs) {
            return lhs->startDate() < rhs->startDate();
        });
        manager->previousWindows_ = std::move(windows);
    }

    const ArchivedObject created = coder.decodeArchivedObject(kDateCreatedKey);
    if (const auto* date = created.get<Date>()) {
        manager->dateCreated_ = *date;
    } else if (!manager->previousWindows_.empty()) {
        manager->dateCreated_ = manager->previousWindows_.front()->startDate();
    } else {
        manager->dateCreated_ = now();
    }

    // The oldest builds kept a daily plan as its next window beside the manager.
    if (auto next = coder.decodeArchivedObject(kNextWindowKey).as<Window>()) {
        auto daily = std::make_shared<RepeatingWindowSchedule>(std::move(next), now());
        daily->setExplicitOverride(manager->currentWindow_);
        manager->schedule_ = std::move(daily);
        manager->scheduleWasUnreadable_ = false;
    }
    return manager;
}

void WindowManager::encodeWithCoder(platform::NSCoder& /*coder*/) const {
    platform::fatalError(kArchivingUnsupportedMessage, "WindowManager", 180);
}

std::shared_ptr<WindowManager> WindowManager::unarchiveWindowManager(
    const std::string& forKey, const platform::UserDefaults& in) {
    const auto bytes = in.data(forKey);
    if (!bytes) return nullptr;
    registerLegacyArchiveClassNames();
    try {
        return platform::NSKeyedUnarchiver::unarchiveTopLevelArchivedObjectWithData(*bytes)
            .as<WindowManager>();
    } catch (const std::exception&) {
        return nullptr;
    }
}

}  // namespace ostrel
