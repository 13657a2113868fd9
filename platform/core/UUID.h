#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace platform {

// A 128-bit universally unique identifier (libuuid).
class UUID {
  public:
    using Bytes = std::array<std::uint8_t, 16>;

    // A new random (version 4) identifier.
    UUID();
    explicit UUID(const Bytes& bytes) : bytes_(bytes) {}
    // Reads the 36-character form (8-4-4-4-12 hex digits, either case); none otherwise.
    static std::optional<UUID> fromString(std::string_view text);

    // The standard 36-character form in upper case: "E621E1F8-C36C-495A-93FC-0C247A3E6E5F".
    std::string uuidString() const;
    const Bytes& bytes() const { return bytes_; }

    bool operator==(const UUID&) const = default;
    auto operator<=>(const UUID&) const = default;

  private:
    Bytes bytes_{};
};

}  // namespace platform
