#pragma once

// Codable records in the app group's shared defaults. A record is stored as exactly the
// bytes its coder produced, with nothing around them; each caller names its key and coder.

#include <memory>
#include <optional>
#include <string>

#include "OstrelKit/foundation/AnyCoders.h"
#include "OstrelKit/foundation/LoggingManager.h"
#include "platform/coding/CodingErrors.h"
#include "platform/defaults/UserDefaults.h"

namespace ostrel {

// A new object over the app group's suite on every call (nothing cached). A suite that
// cannot be read or created is logged and reads as empty; its file is left untouched.
std::shared_ptr<platform::UserDefaults> sharedUserDefaults();

namespace shared_defaults_detail {
void logEncodingFailure(const std::string& key, const std::exception& error);
}  // namespace shared_defaults_detail

// Stores the encoded value under the key. When encoding fails the stored value is kept
// (one bad record must not wipe the last good one) and a critical issue is logged.
template <class T>
void setCodableObject(platform::UserDefaults& defaults, const T& value, const std::string& key,
                      const AnyEncoder& encoder) {
    platform::Data bytes;
    try {
        bytes = encoder.encode(value);
    } catch (const std::exception& error) {
        shared_defaults_detail::logEncodingFailure(key, error);
        return;
    }
    defaults.set(platform::PropertyListValue(std::move(bytes)), key);
}

// The value decoded from the data value under the key; absent when the key is unset,
// holds another type, or its bytes don't decode (which stay stored).
template <class T>
std::optional<T> codableObject(const platform::UserDefaults& defaults, const std::string& key,
                               const AnyDecoder& decoder) {
    const auto bytes = defaults.data(key);
    if (!bytes) return std::nullopt;
    try {
        return decoder.decode<T>(*bytes);
    } catch (const std::exception&) {
        return std::nullopt;
    }
}

// As codableObject, with the default wherever that gives absent.
template <class T>
T codableObject(const platform::UserDefaults& defaults, const std::string& key, T defaultValue,
                const AnyDecoder& decoder) {
    if (auto value = codableObject<T>(defaults, key, decoder)) return std::move(*value);
    return defaultValue;
}

}  // namespace ostrel
