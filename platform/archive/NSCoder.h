#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "platform/archive/ArchivedObject.h"

namespace platform {

// The reading side of keyed archiving, as a class's archive decoder sees it: the fields of
// the object being decoded. Absent keys give null, none, 0 or false; a broken archive
// (a reference outside it, a cycle, a class nobody decodes, too deep) throws NSError.
class NSCoder {
  public:
    virtual ~NSCoder() = default;

    virtual bool containsValue(const std::string& key) const = 0;
    // The object under the key, of whatever kind it is; null when absent. Checking its kind
    // is the caller's business: a value of another kind is no error here.
    virtual ArchivedObject decodeArchivedObject(const std::string& key) = 0;
    // These throw NSError when the value is of another kind.
    virtual std::optional<std::string> decodeString(const std::string& key) = 0;
    virtual double decodeDouble(const std::string& key) = 0;
    virtual std::int64_t decodeInt64(const std::string& key) = 0;
    virtual bool decodeBool(const std::string& key) = 0;
};

}  // namespace platform
