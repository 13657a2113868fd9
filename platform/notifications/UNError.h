#pragma once

#include <cstdint>

namespace platform {

// The error domain and codes of the notification centre.
inline constexpr const char* kUNErrorDomain = "UNErrorDomain";
inline constexpr std::int64_t kUNErrorCodeNotificationsNotAllowed = 1;
inline constexpr std::int64_t kUNErrorCodeAttachmentInvalidURL = 100;
// Our own: the centre's database cannot be read or written.
inline constexpr std::int64_t kUNErrorCodeStoreUnavailable = 1000;

}  // namespace platform
