/*
 * Flattens a graph of objects into one array of records, then serializes that array under a small
 * header. encodeObject reserves an object's record, makes it the target of the encode calls and
 * hands control to the object's own encodeWithCoder, which calls back in for its fields and nested
 * objects. The stack in encoding_ decides which record those calls write to. For a root with one
 * string field, objects_ ends as "$null", the root's record, the string and the class record, and
 * top_ holds "root" as UID 1.
 */
#include "platform/archive/NSKeyedArchiver.h"

#include "platform/core/Error.h"

namespace platform {

using F = KeyedArchiveFormat;

Data NSKeyedArchiver::archivedData(const NSCoding& rootObject, bool requiringSecureCoding) {
    NSKeyedArchiver archiver(requiringSecureCoding);
    archiver.encodeObject(&rootObject, F::kRootKey);
    return archiver.encodedData();
}

NSKeyedArchiver::NSKeyedArchiver(bool requiresSecureCoding)
    : requiresSecureCoding_(requiresSecureCoding) {
    // Takes index 0, so that UID 0 can stand for null and real objects start at 1.
    objects_.emplace_back(F::kNull);
}

PropertyListUID NSKeyedArchiver::add(PropertyListValue object) {
    objects_.push_back(std::move(object));
    return PropertyListUID{objects_.size() - 1};
}

// The result refers into objects_ and may dangle once add grows it, so callers finish adding
// before they call this.
PropertyListDictionary& NSKeyedArchiver::current() {
    if (encoding_.empty()) return top_;
    // Only dictionaries are pushed on encoding_.
    return *objects_[encoding_.back()].get<PropertyListDictionary>();
}

PropertyListUID NSKeyedArchiver::classRecord(const std::vector<std::string>& classNames) {
    // Records are shared by the first name alone, so the superclass list of the first object seen
    // with that name is the one written.
    if (auto it = classes_.find(classNames.front()); it != classes_.end()) return it->second;
    PropertyListArray classes(classNames.begin(), classNames.end());
    const PropertyListUID uid = add(
        PropertyListDictionary{{F::kClassNameKey, classNames.front()}, {F::kClassesKey, classes}});
    classes_.emplace(classNames.front(), uid);
    return uid;
}

void NSKeyedArchiver::encodeObject(const NSCoding* object, const std::string& key) {
    if (!object) {
        current().insert_or_assign(key, PropertyListUID{0});
        return;
    }
    // An object archived twice (or reached again through its own fields) is one record.
    if (auto it = encoded_.find(object); it != encoded_.end()) {
        current().insert_or_assign(key, it->second);
        return;
    }
    const auto classNames = object->archivedClassNames();
    if (classNames.empty()) {
        throw NSError(F::kErrorDomain, F::kInvalidValueError,
                      "The object names no class to archive.");
    }
    if (requiresSecureCoding_ && !object->supportsSecureCoding()) {
        throw NSError(F::kErrorDomain, F::kInvalidValueError,
                      "This coder requires that archived classes conform to secure coding; \"" +
                          classNames.front() + "\" does not.");
    }
    // The record is registered before its fields are encoded, so a field leading back to this
    // object finds its UID instead of recursing without end.
    const PropertyListUID uid = add(PropertyListDictionary{});
    encoded_.emplace(object, uid);
    encoding_.push_back(uid.value);
    try {
        object->encodeWithCoder(*this);
    } catch (const NSError&) {
        throw;
    } catch (const std::exception& error) {
        throw NSError(F::kErrorDomain, F::kInvalidValueError,
                      std::string("The object could not be archived: ") + error.what());
    }
    encoding_.pop_back();
    const PropertyListUID classUID = classRecord(classNames);
    // Looked up again by index, since nested encodes may have grown objects_; "$class" goes in
    // after the fields and replaces a field stored under that key.
    objects_[uid.value].get<PropertyListDictionary>()->insert_or_assign(F::kClassKey, classUID);
    current().insert_or_assign(key, uid);
}

void NSKeyedArchiver::encodeString(const std::string& value, const std::string& key) {
    const PropertyListUID uid = add(value);
    current().insert_or_assign(key, uid);
}

void NSKeyedArchiver::encodeDouble(double value, const std::string& key) {
    current().insert_or_assign(key, value);
}

void NSKeyedArchiver::encodeInt64(std::int64_t value, const std::string& key) {
    current().insert_or_assign(key, value);
}

void NSKeyedArchiver::encodeBool(bool value, const std::string& key) {
    current().insert_or_assign(key, value);
}

Data NSKeyedArchiver::encodedData() const {
    const PropertyListDictionary archive{{F::kArchiverKey, F::kArchiverName},
                                         {F::kVersionKey, F::kVersion},
                                         {F::kTopKey, top_},
                                         {F::kObjectsKey, objects_}};
    try {
        return archive_plist::writeBinary(archive);
    } catch (const std::exception& error) {
        throw NSError(F::kErrorDomain, F::kInvalidValueError,
                      std::string("The archive could not be written: ") + error.what());
    }
}

}  // namespace platform
