#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "platform/archive/ArchivePropertyList.h"
#include "platform/archive/NSCoding.h"
#include "platform/core/Data.h"

namespace platform {

// The names of the keyed-archive form, shared by the archiver and the unarchiver.
struct KeyedArchiveFormat {
    static constexpr const char* kArchiverKey = "$archiver";
    static constexpr const char* kArchiverName = "NSKeyedArchiver";
    static constexpr const char* kVersionKey = "$version";
    static constexpr std::int64_t kVersion = 100000;
    static constexpr const char* kTopKey = "$top";
    static constexpr const char* kObjectsKey = "$objects";
    static constexpr const char* kClassKey = "$class";
    static constexpr const char* kClassNameKey = "$classname";
    static constexpr const char* kClassesKey = "$classes";
    static constexpr const char* kNull = "$null";
    static constexpr const char* kRootKey = "root";
    static constexpr const char* kErrorDomain = "NSCocoaErrorDomain";
    // The platform's coder error codes.
    static constexpr std::int64_t kReadCorruptError = 4864;
    static constexpr std::int64_t kInvalidValueError = 4866;
};

// Writes a keyed archive: a binary property list with "$archiver", "$version", "$top" and
// "$objects", objects referring to each other by UID and to class records holding
// "$classname" and "$classes". Not safe to share between threads; after an encode call
// throws, the archiver is not to be used again.
class NSKeyedArchiver {
  public:
    // The archive of the root object under "root". Throws NSError (NSCocoaErrorDomain,
    // 4866) when secure coding is required and a class does not support it, or when an
    // object's encoding throws; no data is produced then.
    static Data archivedData(const NSCoding& rootObject, bool requiringSecureCoding);

    explicit NSKeyedArchiver(bool requiresSecureCoding);
    bool requiresSecureCoding() const { return requiresSecureCoding_; }

    // The encode calls write into the object being encoded (the top-level record first).
    // A null object encodes as the "$null" reference.
    void encodeObject(const NSCoding* object, const std::string& key);
    // A string object, referred to by UID as the platform writes strings.
    void encodeString(const std::string& value, const std::string& key);
    void encodeDouble(double value, const std::string& key);
    void encodeInt64(std::int64_t value, const std::string& key);
    void encodeBool(bool value, const std::string& key);

    // The finished archive.
    Data encodedData() const;

  private:
    PropertyListUID add(PropertyListValue object);
    PropertyListUID classRecord(const std::vector<std::string>& classNames);
    PropertyListDictionary& current();

    bool requiresSecureCoding_;
    PropertyListArray objects_;
    PropertyListDictionary top_;
    std::vector<std::size_t> encoding_;  // indices in objects_ of the objects being encoded
    std::map<std::string, PropertyListUID> classes_;
    std::map<const NSCoding*, PropertyListUID> encoded_;
};

}  // namespace platform
