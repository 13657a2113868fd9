#include "platform/core/RandomSource.h"

#include <mutex>
#include <random>

namespace platform {

namespace {

// splitmix64: small, fast and fully specified, so a fixed seed gives the same numbers
// whatever the standard library.
class Generator {
  public:
    explicit Generator(std::uint64_t seed) : state_(seed) {}
    std::uint64_t next() {
        std::uint64_t z = (state_ += 0x9E3779B97F4A7C15ULL);
        z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ULL;
        z = (z ^ (z >> 27)) * 0x94D049BB133111EBULL;
        return z ^ (z >> 31);
    }

  private:
    std::uint64_t state_;
};

std::uint64_t systemSeed() {
    std::random_device device;
    return (static_cast<std::uint64_t>(device()) << 32) ^ device();
}

// Never destroyed: work on queues may still draw numbers while the process exits.
std::mutex& mutex() {
    static auto& instance = *new std::mutex;
    return instance;
}

Generator& generator() {
    static auto& instance = *new Generator(systemSeed());
    return instance;
}

}  // namespace

std::uint64_t RandomSource::next() {
    std::lock_guard lock(mutex());
    return generator().next();
}

std::int64_t RandomSource::uniform(std::int64_t lower, std::int64_t upper) {
    if (upper <= lower) return lower;
    const std::uint64_t span =
        static_cast<std::uint64_t>(upper) - static_cast<std::uint64_t>(lower) + 1;
    std::lock_guard lock(mutex());
    if (span == 0) return static_cast<std::int64_t>(generator().next());  // the whole range
    // Rejection of the top partial block keeps every value equally likely.
    const std::uint64_t limit = UINT64_MAX - UINT64_MAX % span;
    std::uint64_t value;
    do {
        value = generator().next();
    } while (value >= limit);
    return static_cast<std::int64_t>(static_cast<std::uint64_t>(lower) + value % span);
}

void RandomSource::setSeed(std::optional<std::uint64_t> seed) {
    std::lock_guard lock(mutex());
    generator() = Generator(seed ? *seed : systemSeed());
}

}  // namespace platform
