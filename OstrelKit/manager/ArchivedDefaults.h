#pragma once

// Keyed archives in the app group's shared defaults, readable under every class name the
// framework's classes were archived with.

#include <memory>
#include <string>

#include "OstrelKit/manager/LegacyArchiveClassNames.h"
#include "platform/archive/NSKeyedUnarchiver.h"
#include "platform/defaults/UserDefaults.h"

namespace ostrel {

// The instance of T (or of a subclass) in the keyed archive stored under the key; null when
// the key is unset, holds no data, the data does not unarchive, or its root is of another
// class. The bytes stay stored whatever they hold. The legacy class names are registered
// anew before every read.
template <class T>
std::shared_ptr<T> nsCodedObjectForKey(const platform::UserDefaults& defaults,
                                       const std::string& key) {
    const auto bytes = defaults.data(key);
    if (!bytes) return nullptr;
    registerLegacyArchiveClassNames();
    try {
        return platform::NSKeyedUnarchiver::unarchiveTopLevelArchivedObjectWithData(*bytes).as<T>();
    } catch (const std::exception&) {
        return nullptr;
    }
}

}  // namespace ostrel
