#pragma once

#include "platform/core/Utf8.h"

// Pieces shared by the JSON encoder and decoder: coding-path links, a pool with stable
// addresses, the platform's text of numbers, and UTF-8 checks.

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <new>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/coding/CodingKey.h"

namespace platform::json_detail {

// One step of a coding path, linked to its parent (null parent: a step from the top).
// Index steps keep only the number; the key text is made when a path is asked for,
// which happens only for errors and codingPath().
struct PathNode {
    PathNode(const PathNode* parentNode, CodingKey stepKey, int stepIndex)
        : parent(parentNode), key(std::move(stepKey)), index(stepIndex) {}

    const PathNode* parent;
    CodingKey key;  // used when index < 0
    int index;
};

// The steps from the top down to node (null node: the empty path).
CodingPath pathOf(const PathNode* node);

// A path given as a node plus at most one last step not made into a node.
struct PathTail {
    const PathNode* node = nullptr;
    const CodingKey* key = nullptr;
    int index = -1;

    CodingPath materialize() const;
};

// A pool of objects that keep their address until the pool is destroyed. Coders hand out
// containers that may outlive the call that made them, so nothing here ever moves.
template <class T>
class Arena {
  public:
    Arena() = default;
    Arena(const Arena&) = delete;
    Arena& operator=(const Arena&) = delete;
    ~Arena() {
        for (Chunk& chunk : chunks_) {
            for (std::size_t i = 0; i < chunk.used; ++i) chunk.data[i].~T();
            std::allocator<T>().deallocate(chunk.data, chunk.capacity);
        }
    }

    template <class... Args>
    T* make(Args&&... args) {
        if (chunks_.empty() || chunks_.back().used == chunks_.back().capacity) grow();
        Chunk& chunk = chunks_.back();
        T* object = new (chunk.data + chunk.used) T(std::forward<Args>(args)...);
        ++chunk.used;
        ++size_;
        return object;
    }
    std::size_t size() const { return size_; }

  private:
    struct Chunk {
        T* data;
        std::size_t capacity;
        std::size_t used;
    };

    void grow() {
        const std::size_t capacity =
            chunks_.empty() ? 8 : std::min<std::size_t>(chunks_.back().capacity * 2, 1024);
        chunks_.reserve(chunks_.size() + 1);
        chunks_.push_back({std::allocator<T>().allocate(capacity), capacity, 0});
    }

    std::vector<Chunk> chunks_;
    std::size_t size_ = 0;
};

// Room enough for any number's text.
inline constexpr std::size_t kNumberBufferSize = 40;

// Writes the platform's JSON text of a finite double into buffer and returns its length:
// the shortest digits that read back as the same value, exponential below 1e-4 and above
// 2^53, and no ".0" on whole numbers ("16", "0.1", "1e+300", "1e-05").
std::size_t formatDouble(char* buffer, double value);
// The same at float precision (shortest float digits, exponential above 2^24).
std::size_t formatFloat(char* buffer, float value);
void appendDouble(std::string& out, double value);

// The platform's textual form of a non-finite value: "nan", "inf", "-inf".
std::string nonFiniteDescription(double value);

inline bool isValidUTF8(std::string_view text) { return platform::isValidUtf8(text); }
// The text with every invalid byte replaced by U+FFFD, for error descriptions.
std::string lossyUTF8(std::string_view text);

}  // namespace platform::json_detail
