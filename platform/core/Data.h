/*
 * Owns a contiguous run of bytes and hands it out as a pointer, span, string view or vector
 * reference without copying. Those views point into the buffer, so they hold only while the object
 * lives and its bytes are not reallocated by append(), mutableBytes() or assignment.
 */
#pragma once

#include <cstdint>
#include <initializer_list>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace platform {

// An immutable-by-convention byte buffer (the platform's Data).
class Data {
  public:
    Data() = default;
    Data(std::initializer_list<std::uint8_t> bytes) : bytes_(bytes) {}
    explicit Data(std::vector<std::uint8_t> bytes) : bytes_(std::move(bytes)) {}
    // Copies count bytes, so the caller's memory may go away afterwards; bytes must point to at
    // least count readable bytes.
    Data(const void* bytes, std::size_t count)
        : bytes_(static_cast<const std::uint8_t*>(bytes),
                 static_cast<const std::uint8_t*>(bytes) + count) {}
    static Data fromString(std::string_view text) { return Data(text.data(), text.size()); }

    std::size_t size() const { return bytes_.size(); }
    std::size_t count() const { return bytes_.size(); }
    bool empty() const { return bytes_.empty(); }
    const std::uint8_t* data() const { return bytes_.data(); }
    // No bounds check: i must be below size().
    std::uint8_t operator[](std::size_t i) const { return bytes_[i]; }
    const std::vector<std::uint8_t>& bytes() const { return bytes_; }
    std::vector<std::uint8_t>& mutableBytes() { return bytes_; }
    std::span<const std::uint8_t> span() const { return bytes_; }
    // The bytes are taken as they are, with no check for UTF-8 and no terminating zero, so data()
    // of the view must not be passed as a C string.
    std::string_view stringView() const {
        return {reinterpret_cast<const char*>(bytes_.data()), bytes_.size()};
    }
    // The source must not lie inside this same buffer, since vector's insert does not allow a
    // range taken from itself.
    void append(const void* bytes, std::size_t count) {
        auto p = static_cast<const std::uint8_t*>(bytes);
        bytes_.insert(bytes_.end(), p, p + count);
    }

    std::string base64EncodedString() const;
    // Absent-as-empty is not enough for callers, so this reports failure explicitly.
    static bool fromBase64(std::string_view text, Data& out);

    bool operator==(const Data&) const = default;

  private:
    std::vector<std::uint8_t> bytes_;
};

}  // namespace platform
