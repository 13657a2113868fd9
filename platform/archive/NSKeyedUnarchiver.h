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
#include "platform/archive/ArchivedObject.h"
#include "platform/archive/NSCoder.h"
#include "platform/archive/NSCoding.h"
#include "platform/core/Data.h"

namespace platform {

// Reading keyed archives. The process-wide class-name table maps a class name found in
// an archive to the current class that decodes it; only mapped or registered classes decode.
// The platform's own classes are registered from the start: the volume unit and its
// converter, and the plain ones an archive spells its values with (NSDate, NSArray,
// NSMutableArray, NSDictionary, NSMutableDictionary, NSString, NSMutableString, NSData,
// NSMutableData, NSNull).
//
// Every failure is an NSError in NSCocoaErrorDomain with code 4864 (corrupt archive):
// bytes that are no keyed archive, a reference outside "$objects", an object that contains
// itself, a class nobody decodes, a value of the wrong type where a decode call names one,
// or objects nested deeper than kMaximumObjectDepth. An object many others refer to is
// decoded once and shared, so memory stays proportional to the archive.
class NSKeyedUnarchiver : public NSCoder {
  public:
    // Builds the object whose fields the unarchiver is positioned on.
    using ClassDecoder = std::function<std::shared_ptr<NSCoding>(NSKeyedUnarchiver&)>;
    // The same for a class of any kind; a null result means the object could not be made
    // (the field that refers to it then reads as null).
    using ObjectDecoder = std::function<ArchivedObject(NSKeyedUnarchiver&)>;

    static constexpr int kMaximumObjectDepth = 64;

    // Maps an archived class name to a current class; setting it again replaces it.
    // Safe from any thread.
    static void setClass(std::string_view currentClassName, std::string_view forClassName);
    // The current class for an archived class name, or none when it is not mapped.
    static std::optional<std::string> classForClassName(std::string_view archivedClassName);
    // Registers how objects of a current class decode; replaces an earlier registration.
    // Any thread.
    static void registerClass(std::string_view className, ClassDecoder decoder);
    static void registerObjectDecoder(std::string_view className, ObjectDecoder decoder);
    // The same for a class reached only through setClass: an archive that spells the
    // current name itself does not decode into it.
    static void registerMappedObjectDecoder(std::string_view className, ObjectDecoder decoder);
    // A class whose decoder builds a T, which answers ArchivedObject::as<T>() and
    // as<S>() for each of Supers.
    template <class T, class... Supers>
    static void registerObjectClass(std::string_view className,
                                    std::shared_ptr<T> (*decode)(NSCoder&)) {
        registerObjectDecoder(className, [decode](NSKeyedUnarchiver& coder) {
            return ArchivedObject::instance<T, Supers...>(decode(coder));
        });
    }
    template <class T, class... Supers>
    static void registerMappedObjectClass(std::string_view className,
                                          std::shared_ptr<T> (*decode)(NSCoder&)) {
        registerMappedObjectDecoder(className, [decode](NSKeyedUnarchiver& coder) {
            return ArchivedObject::instance<T, Supers...>(decode(coder));
        });
    }

    // The archivable object under "root" of the archive; null when the root is null.
    // Throws NSError, also when the root is of another kind.
    static std::shared_ptr<NSCoding> unarchiveTopLevelObjectWithData(const Data& data);
    // The object under "root", of whatever kind or class. Throws NSError.
    static ArchivedObject unarchiveTopLevelArchivedObjectWithData(const Data& data);

    // Reads the archive's frame; throws NSError when it is not a keyed archive.
    explicit NSKeyedUnarchiver(const Data& data);

    // The decode calls read the fields of the object being decoded (the top-level record
    // first). Absent keys give null, none, 0 or false, as the platform's coder does.
    bool containsValue(const std::string& key) const override;
    ArchivedObject decodeArchivedObject(const std::string& key) override;
    // An archivable object; throws NSError when the key holds anything else but null.
    std::shared_ptr<NSCoding> decodeObject(const std::string& key);
    std::optional<std::string> decodeString(const std::string& key) override;
    double decodeDouble(const std::string& key) override;
    std::int64_t decodeInt64(const std::string& key) override;
    bool decodeBool(const std::string& key) override;
    // The objects referred to by the array of references under the key, the form arrays
    // and dictionaries keep their elements in; empty when absent.
    ArchivedObject::Array decodeObjectList(const std::string& key);

    // The archived name of the class of the object being decoded; empty at the top level.
    const std::string& currentArchivedClassName() const;

  private:
    const PropertyListValue* field(const std::string& key) const;
    ArchivedObject decodeFieldValue(const PropertyListValue& value);
    ArchivedObject decodeReference(std::uint64_t index);

    PropertyListValue archive_;
    const PropertyListArray* objects_ = nullptr;
    const PropertyListDictionary* top_ = nullptr;
    struct Frame {
        const PropertyListDictionary* fields;
        std::uint64_t index;
        std::string className;
    };
    std::vector<Frame> decoding_;
    std::map<std::uint64_t, ArchivedObject> decoded_;
};

}  // namespace platform
