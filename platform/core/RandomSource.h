#pragma once

#include <cstdint>
#include <optional>

namespace platform {

// The process's source of random numbers: seeded from the system on first use, unless a
// test has fixed the sequence with setSeed(). Not for secrets. Safe from any thread.
class RandomSource {
  public:
    // A number drawn uniformly from lower...upper (both included); lower when upper < lower.
    static std::int64_t uniform(std::int64_t lower, std::int64_t upper);
    // 64 random bits.
    static std::uint64_t next();

    // A value fixes the sequence that follows (the same seed gives the same numbers on every
    // machine); none reseeds from the system.
    static void setSeed(std::optional<std::uint64_t> seed);
};

}  // namespace platform
