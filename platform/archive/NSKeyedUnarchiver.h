#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/archive/ArchivePropertyList.h"
#include "platform/archive/NSCoding.h"
#include "platform/core/Data.h"

namespace platform {

// Reading keyed archives. The process-wide class-name table maps a class name found in
// an archive to the current class that decodes it; only mapped or registered classes decode.
//
// Every failure is an NSError in NSCocoaErrorDomain with code 4864 (corrupt archive):
// bytes that are no keyed archive, a reference outside "$objects", a class nobody decodes,
// a value of the wrong type, or objects nested deeper than kMaximumObjectDepth.
class NSKeyedUnarchiver {
public:
    // Builds the object whose fields the unarchiver is positioned on.
    using ClassDecoder = std::function<std::shared_ptr<NSCoding>(NSKeyedUnarchiver&)>;

    static constexpr int kMaximumObjectDepth = 64;

    // Maps an archived class name to a current class; setting it again replaces it.
    // Safe from any thread.
    static void setClass(std::string_view currentClassName, std::string_view forClassName);
    // The current class for an archived class name, or none when it is not mapped.
    static std::optional<std::string> classForClassName(std::string_view archivedClassName);
    // Registers how objects of a current class decode; replaces an earlier registration.
    // The platform's own archivable classes are registered from the start. Any thread.
    static void registerClass(std::string_view className, ClassDecoder decoder);

    // The object under "root" of the archive; null when the root is "$null". Throws NSError.
    static std::shared_ptr<NSCoding> unarchiveTopLevelObjectWithData(const Data& data);

    // Reads the archive's frame; throws NSError when it is not a keyed archive.
    explicit NSKeyedUnarchiver(const Data& data);

    // The decode calls read the fields of the object being decoded (the top-level record
    // first). Absent keys give null, none, 0 or false, as the platform's coder does.
    bool containsValue(const std::string& key) const;
    std::shared_ptr<NSCoding> decodeObject(const std::string& key);
    std::optional<std::string> decodeString(const std::string& key);
    double decodeDouble(const std::string& key);
    std::int64_t decodeInt64(const std::string& key);
    bool decodeBool(const std::string& key);

    // The archived name of the class of the object being decoded; empty at the top level.
    const std::string& currentArchivedClassName() const;

private:
    const ArchiveValue* field(const std::string& key) const;
    const ArchiveValue& objectAt(const ArchiveValue& reference) const;
    std::shared_ptr<NSCoding> decodeReference(const ArchiveValue& reference);

    ArchiveValue archive_;
    const ArchiveArray* objects_ = nullptr;
    const ArchiveDictionary* top_ = nullptr;
    struct Frame {
        const ArchiveDictionary* fields;
        std::string className;
    };
    std::vector<Frame> decoding_;
    std::map<std::uint64_t, std::shared_ptr<NSCoding>> decoded_;
};

}  // namespace platform
