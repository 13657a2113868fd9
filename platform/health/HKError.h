/*
 * Defines the health store's error domain and codes, and builds errors as shared pointers to
 * const, where a null pointer means no error.
 */
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "platform/core/Error.h"

namespace platform {

// The health store's error domain and codes.
inline constexpr const char* kHKErrorDomain = "com.apple.healthkit";
inline constexpr std::int64_t kHKErrorHealthDataUnavailable = 1;
inline constexpr std::int64_t kHKErrorInvalidArgument = 3;
inline constexpr std::int64_t kHKErrorAuthorizationDenied = 4;
inline constexpr std::int64_t kHKErrorAuthorizationNotDetermined = 5;
inline constexpr std::int64_t kHKErrorDatabaseInaccessible = 6;
inline constexpr std::int64_t kHKErrorNoData = 11;

using HKErrorPointer = std::shared_ptr<const NSError>;

// Never returns null, so callers can test the pointer alone to tell failure from success.
inline HKErrorPointer makeHealthError(std::int64_t code, std::string description) {
    return std::make_shared<NSError>(kHKErrorDomain, code, std::move(description));
}

}  // namespace platform
