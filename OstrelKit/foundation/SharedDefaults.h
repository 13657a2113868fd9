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

// The process's one object over the app group's suite (see UserDefaults::sharedSuite). A
// suite that cannot be read or created is logged and reads as empty (readProblem() tells
// why); its file is left untouched.
std::shared_ptr<platform::UserDefaults> sharedUserDefaults();

// Where backUpUnreadableValue kept a value.
struct UnreadableValueBackup {
    // The key that keeps the value; none when the write failed or every slot is taken.
    std::optional<std::string> key;
    // Copied by this call, not found there already.
    bool copied = false;
    // Every slot holds another value.
    bool slotsFull = false;
};

// Keeps a stored value that cannot be read under the first of `slots` backup keys
// (`backupKey`, then `backupKey` ".2", ".3", ...) that is free or already holds it, so that a
// later write under its own key loses nothing; an earlier, different backup is never
// replaced.
UnreadableValueBackup backUpUnreadableValue(platform::UserDefaults& defaults,
                                            const std::string& backupKey, int slots,
                                            const platform::PropertyListValue& value);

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
