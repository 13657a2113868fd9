#pragma once

// The property lists keyed archives are made of: the usual values plus the UID, the
// reference from one archived object to another by its index in "$objects". Only the
// archive layer needs UIDs, so they live here rather than in PropertyListValue.

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <variant>
#include <vector>

#include "platform/core/Data.h"
#include "platform/core/Date.h"

namespace platform {

struct ArchiveUID {
    std::uint64_t value = 0;
    bool operator==(const ArchiveUID&) const = default;
};

class ArchiveValue;
using ArchiveArray = std::vector<ArchiveValue>;
using ArchiveDictionary = std::map<std::string, ArchiveValue>;

class ArchiveValue {
public:
    using Storage = std::variant<bool, std::int64_t, double, std::string, Data, Date, ArchiveUID,
                                 ArchiveArray, ArchiveDictionary>;

    ArchiveValue() : storage_(ArchiveDictionary{}) {}
    ArchiveValue(bool value) : storage_(value) {}                          // NOLINT
    ArchiveValue(std::int64_t value) : storage_(value) {}                  // NOLINT
    ArchiveValue(double value) : storage_(value) {}                        // NOLINT
    ArchiveValue(std::string value) : storage_(std::move(value)) {}        // NOLINT
    ArchiveValue(const char* value) : storage_(std::string(value)) {}      // NOLINT
    ArchiveValue(Data value) : storage_(std::move(value)) {}               // NOLINT
    ArchiveValue(Date value) : storage_(value) {}                          // NOLINT
    ArchiveValue(ArchiveUID value) : storage_(value) {}                    // NOLINT
    ArchiveValue(ArchiveArray value) : storage_(std::move(value)) {}       // NOLINT
    ArchiveValue(ArchiveDictionary value) : storage_(std::move(value)) {}  // NOLINT

    template <class T>
    const T* get() const {
        return std::get_if<T>(&storage_);
    }
    template <class T>
    T* get() {
        return std::get_if<T>(&storage_);
    }
    const Storage& storage() const { return storage_; }
    bool operator==(const ArchiveValue& other) const { return storage_ == other.storage_; }

private:
    Storage storage_;
};

namespace archive_plist {

// Containers nest no deeper than this in an archive (objects refer to each other by UID).
inline constexpr int kMaximumDepth = 32;

// The "bplist00" form. Reading checks every count, offset and reference against the data
// and throws DecodingError (dataCorrupted) on anything malformed, too deep or cyclic.
ArchiveValue readBinary(const Data& data);
// Throws EncodingError for text that is not UTF-8 or nesting deeper than kMaximumDepth.
Data writeBinary(const ArchiveValue& value);

}  // namespace archive_plist

}  // namespace platform
