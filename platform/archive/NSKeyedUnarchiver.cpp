/*
 * Turns the bytes of a keyed archive back into objects by following references from "$top" on
 * demand. The constructor parses the bytes and checks the frame; a decode call then looks its key
 * up in the innermost open object, and decodeReference finds a decoder for the referenced class,
 * which calls back into the same unarchiver for its own fields. The frames in decoding_ track that
 * recursion, while decoded_ keeps finished objects for later references. Decoders live in a
 * process-wide table behind a mutex; the per-archive state has no lock.
 */
#include "platform/archive/NSKeyedUnarchiver.h"

#include <cmath>
#include <map>
#include <mutex>
#include <set>

#include "platform/archive/NSKeyedArchiver.h"
#include "platform/archive/UnitVolume.h"
#include "platform/core/Error.h"

namespace platform {

namespace {

using F = KeyedArchiveFormat;

// The fields the platform's plain classes are archived with.
constexpr const char* kTimeKey = "NS.time";
constexpr const char* kObjectsKey = "NS.objects";
constexpr const char* kKeysKey = "NS.keys";
constexpr const char* kStringKey = "NS.string";
constexpr const char* kBytesKey = "NS.bytes";

[[noreturn]] void corrupt(const std::string& why) {
    throw NSError(F::kErrorDomain, F::kReadCorruptError,
                  "The data couldn’t be read because it isn’t in the correct format. " + why);
}

// An empty pointer from the decoder becomes a null object; otherwise the wrapped value answers
// codingObject(), which decodeObject relies on.
NSKeyedUnarchiver::ObjectDecoder archivable(NSKeyedUnarchiver::ClassDecoder decoder) {
    return [decoder = std::move(decoder)](NSKeyedUnarchiver& coder) {
        return ArchivedObject::instance<NSCoding>(decoder(coder));
    };
}

// No moment has a time that is not finite; later date arithmetic would stop the process.
Date finiteDate(double timeIntervalSinceReferenceDate) {
    if (!std::isfinite(timeIntervalSinceReferenceDate)) corrupt("A date is not a finite time.");
    return Date(timeIntervalSinceReferenceDate);
}

// An absent "NS.time" reads as 0.0 and so gives the reference date itself. decodeDouble lets NaN
// and infinity through, hence the check.
ArchivedObject decodeDate(NSKeyedUnarchiver& coder) {
    return ArchivedObject(finiteDate(coder.decodeDouble(kTimeKey)));
}

ArchivedObject decodeArray(NSKeyedUnarchiver& coder) {
    return ArchivedObject(coder.decodeObjectList(kObjectsKey));
}

// Pairs the two lists by position: keys [4, 5] with objects [6, 7] give (4, 6) and (5, 7).
// Duplicate keys stay as separate entries, in archive order.
ArchivedObject decodeDictionary(NSKeyedUnarchiver& coder) {
    ArchivedObject::Array keys = coder.decodeObjectList(kKeysKey);
    ArchivedObject::Array values = coder.decodeObjectList(kObjectsKey);
    if (keys.size() != values.size()) corrupt("A dictionary has not as many keys as values.");
    ArchivedObject::Dictionary entries;
    entries.reserve(keys.size());
    for (std::size_t i = 0; i < keys.size(); ++i)
        entries.emplace_back(std::move(keys[i]), std::move(values[i]));
    return ArchivedObject(std::move(entries));
}

// Mutable texts and data keep their contents inline rather than by reference.
ArchivedObject decodeText(NSKeyedUnarchiver& coder) {
    ArchivedObject text = coder.decodeArchivedObject(kStringKey);
    // An absent field and a null reference both count as empty text.
    if (text.isNull()) return ArchivedObject(std::string());
    if (!text.get<std::string>()) corrupt("A string holds no text.");
    return text;
}

ArchivedObject decodeBytes(NSKeyedUnarchiver& coder) {
    ArchivedObject bytes = coder.decodeArchivedObject(kBytesKey);
    if (bytes.isNull()) return ArchivedObject(Data());
    if (!bytes.get<Data>()) corrupt("A data object holds no bytes.");
    return bytes;
}

ArchivedObject decodeNull(NSKeyedUnarchiver&) { return {}; }

// One mutex guards the three containers. The transparent std::less<> lets a std::string_view be
// looked up without building a std::string.
struct ClassTable {
    ClassTable() {
        decoders.emplace(UnitVolume::kArchivedClassName, archivable(UnitVolume::decode));
        decoders.emplace(UnitConverterLinear::kArchivedClassName,
                         archivable(UnitConverterLinear::decode));
        decoders.emplace("NSDate", decodeDate);
        decoders.emplace("NSArray", decodeArray);
        decoders.emplace("NSMutableArray", decodeArray);
        decoders.emplace("NSDictionary", decodeDictionary);
        decoders.emplace("NSMutableDictionary", decodeDictionary);
        decoders.emplace("NSString", decodeText);
        decoders.emplace("NSMutableString", decodeText);
        decoders.emplace("NSData", decodeBytes);
        decoders.emplace("NSMutableData", decodeBytes);
        decoders.emplace("NSNull", decodeNull);
    }

    std::mutex mutex;
    std::map<std::string, std::string, std::less<>> names;
    std::map<std::string, NSKeyedUnarchiver::ObjectDecoder, std::less<>> decoders;
    std::set<std::string, std::less<>> mappedOnly;
};

// Never destroyed: work on queues may still unarchive while the process exits.
ClassTable& classTable() {
    static auto& table = *new ClassTable;
    return table;
}

}  // namespace

void NSKeyedUnarchiver::setClass(std::string_view currentClassName, std::string_view forClassName) {
    auto& table = classTable();
    std::lock_guard lock(table.mutex);
    // A mapping is a single step: with "A" to "B" and "B" to "C", an archived "A" uses the decoder
    // of "B". The target needs no decoder yet; a missing one is reported at decode time.
    table.names.insert_or_assign(std::string(forClassName), std::string(currentClassName));
}

// Returns a copy, since the entry may be replaced once the lock is released. It takes the mutex
// itself, so it must not be called with that mutex held.
std::optional<std::string> NSKeyedUnarchiver::classForClassName(
    std::string_view archivedClassName) {
    auto& table = classTable();
    std::lock_guard lock(table.mutex);
    if (auto it = table.names.find(archivedClassName); it != table.names.end()) return it->second;
    return std::nullopt;
}

void NSKeyedUnarchiver::registerClass(std::string_view className, ClassDecoder decoder) {
    registerObjectDecoder(className, archivable(std::move(decoder)));
}

void NSKeyedUnarchiver::registerObjectDecoder(std::string_view className, ObjectDecoder decoder) {
    auto& table = classTable();
    std::lock_guard lock(table.mutex);
    table.decoders.insert_or_assign(std::string(className), std::move(decoder));
    // The latest registration decides how the name can be reached, so a mapped-only mark left by
    // an earlier one is cleared.
    table.mappedOnly.erase(std::string(className));
}

void NSKeyedUnarchiver::registerMappedObjectDecoder(std::string_view className,
                                                    ObjectDecoder decoder) {
    auto& table = classTable();
    std::lock_guard lock(table.mutex);
    table.decoders.insert_or_assign(std::string(className), std::move(decoder));
    table.mappedOnly.emplace(className);
}

std::shared_ptr<NSCoding> NSKeyedUnarchiver::unarchiveTopLevelObjectWithData(const Data& data) {
    const ArchivedObject root = unarchiveTopLevelArchivedObjectWithData(data);
    if (root.isNull()) return nullptr;
    auto object = root.codingObject();
    if (!object) corrupt("The root object is not of an archivable class.");
    return object;
}

ArchivedObject NSKeyedUnarchiver::unarchiveTopLevelArchivedObjectWithData(const Data& data) {
    NSKeyedUnarchiver unarchiver(data);
    // Tells an absent root, which is an error, from a null one; decodeArchivedObject alone would
    // report both as null.
    if (!unarchiver.containsValue(F::kRootKey)) corrupt("The archive has no root object.");
    return unarchiver.decodeArchivedObject(F::kRootKey);
}

NSKeyedUnarchiver::NSKeyedUnarchiver(const Data& data) {
    try {
        archive_ = archive_plist::readBinary(data);
    } catch (const std::exception&) {
        corrupt("It is not a binary property list.");
    }
    const auto* frame = archive_.get<PropertyListDictionary>();
    if (!frame) corrupt("The archive is not a dictionary.");
    auto entry = [&](const char* key) -> const PropertyListValue* {
        auto it = frame->find(key);
        return it == frame->end() ? nullptr : &it->second;
    };
    const auto* archiver = entry(F::kArchiverKey);
    const auto* version = entry(F::kVersionKey);
    const auto* top = entry(F::kTopKey);
    const auto* objects = entry(F::kObjectsKey);
    if (!archiver || !archiver->get<std::string>() ||
        *archiver->get<std::string>() != F::kArchiverName) {
        corrupt("The archiver is not NSKeyedArchiver.");
    }
    if (!version || !version->get<std::int64_t>() || *version->get<std::int64_t>() != F::kVersion) {
        corrupt("The archive's version is not supported.");
    }
    if (!top || !top->get<PropertyListDictionary>() || !objects ||
        !objects->get<PropertyListArray>()) {
        corrupt("The archive has no top object or no objects.");
    }
    // Both pointers lead into archive_, which is not modified afterwards, so they and the field
    // pointers kept in frames stay valid while decoding.
    top_ = top->get<PropertyListDictionary>();
    objects_ = objects->get<PropertyListArray>();
}

const PropertyListValue* NSKeyedUnarchiver::field(const std::string& key) const {
    const PropertyListDictionary* fields = decoding_.empty() ? top_ : decoding_.back().fields;
    auto it = fields->find(key);
    return it == fields->end() ? nullptr : &it->second;
}

bool NSKeyedUnarchiver::containsValue(const std::string& key) const {
    return field(key) != nullptr;
}

const std::string& NSKeyedUnarchiver::currentArchivedClassName() const {
    static const auto& none = *new std::string;
    // The reference leads into the innermost frame and can go stale when a nested object is
    // decoded and decoding_ grows, so a decoder that needs the name later copies it first.
    return decoding_.empty() ? none : decoding_.back().className;
}

ArchivedObject NSKeyedUnarchiver::decodeArchivedObject(const std::string& key) {
    const PropertyListValue* value = field(key);
    if (!value) return {};
    return decodeFieldValue(*value);
}

// A field holds a reference, or a plain value written inline (numbers, booleans, and the
// contents of mutable texts and data).
ArchivedObject NSKeyedUnarchiver::decodeFieldValue(const PropertyListValue& value) {
    if (const auto* uid = value.get<PropertyListUID>()) return decodeReference(uid->value);
    if (const auto* flag = value.get<bool>()) return ArchivedObject(*flag);
    if (const auto* integer = value.get<std::int64_t>()) return ArchivedObject(*integer);
    if (const auto* real = value.get<double>()) return ArchivedObject(*real);
    if (const auto* text = value.get<std::string>()) return ArchivedObject(*text);
    if (const auto* bytes = value.get<Data>()) return ArchivedObject(*bytes);
    if (const auto* date = value.get<Date>())
        return ArchivedObject(finiteDate(date->timeIntervalSinceReferenceDate()));
    corrupt("A field holds a collection instead of a reference.");
}

ArchivedObject NSKeyedUnarchiver::decodeReference(std::uint64_t index) {
    if (index >= objects_->size()) corrupt("A reference lies outside the archive's objects.");
    // Finished objects return before the cycle and depth checks. One still being decoded is not in
    // decoded_ yet, which lets the loop over the frames below detect it.
    if (auto it = decoded_.find(index); it != decoded_.end()) return it->second;
    const PropertyListValue& object = (*objects_)[index];

    const auto* fields = object.get<PropertyListDictionary>();
    if (!fields) {
        // The text means null at index 0 alone; at another index it decodes as an ordinary string.
        if (const auto* text = object.get<std::string>(); text && index == 0 && *text == F::kNull)
            return {};
        // A UID must be refused here, since decodeFieldValue would follow it without opening a
        // frame: an entry 3 that holds UID 3 would recurse without end.
        if (object.get<PropertyListUID>() || object.get<PropertyListArray>())
            corrupt("A referenced object is not an archived object.");
        ArchivedObject plain = decodeFieldValue(object);
        decoded_.emplace(index, plain);
        return plain;
    }

    // The decoder is chosen by "$classname" alone. "$classes" is not consulted, so an unknown
    // subclass does not fall back to a superclass.
    auto classField = fields->find(F::kClassKey);
    if (classField == fields->end()) corrupt("An archived object names no class.");
    const auto* classUID = classField->second.get<PropertyListUID>();
    if (!classUID) corrupt("A class reference is not a UID.");
    if (classUID->value >= objects_->size())
        corrupt("A reference lies outside the archive's objects.");
    const auto* classRecord = (*objects_)[classUID->value].get<PropertyListDictionary>();
    if (!classRecord) corrupt("A class record is not a dictionary.");
    auto nameField = classRecord->find(F::kClassNameKey);
    if (nameField == classRecord->end() || !nameField->second.get<std::string>()) {
        corrupt("A class record has no class name.");
    }
    const std::string& archivedName = *nameField->second.get<std::string>();

    // If object 1 refers to 2 and 2 back to 1, the frames hold 1 and 2 when 1 comes up again, and
    // the match throws.
    for (const auto& frame : decoding_) {
        if (frame.index == index) corrupt("An archived object contains itself.");
    }
    // With 64 frames open, a 65th nested object is refused, which bounds the recursion. Plain
    // strings and numbers open no frame and do not count.
    if (decoding_.size() >= static_cast<std::size_t>(kMaximumObjectDepth))
        corrupt("The objects nest too deeply.");

    // The decoder is copied under the lock and run after its release: it may come back here for
    // nested objects, and one thread cannot lock a std::mutex twice.
    ObjectDecoder decoder;
    {
        // Runs before the lock is taken because classForClassName locks the same mutex.
        const auto mapped = classForClassName(archivedName);
        const std::string className = mapped.value_or(archivedName);
        auto& table = classTable();
        std::lock_guard lock(table.mutex);
        // A current name no archive ever carried is reachable only through a mapping.
        const bool reachable = mapped || !table.mappedOnly.contains(className);
        if (auto it = table.decoders.find(className); reachable && it != table.decoders.end())
            decoder = it->second;
    }
    if (!decoder) corrupt("Cannot decode an object of class \"" + archivedName + "\".");

    // The frame keeps the archived name, not the mapped one, so a decoder that serves several
    // archived names can tell them apart.
    decoding_.push_back(Frame{fields, index, archivedName});
    ArchivedObject result;
    // The frame is popped on failure too, so a decoder that catches a nested object's error goes
    // on reading its own fields, not those of the failed one.
    try {
        result = decoder(*this);
    } catch (...) {
        decoding_.pop_back();
        throw;
    }
    decoding_.pop_back();
    // A null result is stored as well, so a decoder that yields null is not run again for this
    // index.
    decoded_.emplace(index, result);
    return result;
}

std::shared_ptr<NSCoding> NSKeyedUnarchiver::decodeObject(const std::string& key) {
    const ArchivedObject object = decodeArchivedObject(key);
    if (object.isNull()) return nullptr;
    auto coding = object.codingObject();
    if (!coding) corrupt("The value for \"" + key + "\" is not an archivable object.");
    return coding;
}

ArchivedObject::Array NSKeyedUnarchiver::decodeObjectList(const std::string& key) {
    const PropertyListValue* value = field(key);
    if (!value) return {};
    const auto* references = value->get<PropertyListArray>();
    if (!references) corrupt("The value for \"" + key + "\" is not a list of references.");
    ArchivedObject::Array objects;
    objects.reserve(references->size());
    for (const auto& reference : *references) {
        const auto* uid = reference.get<PropertyListUID>();
        if (!uid) corrupt("The value for \"" + key + "\" holds something other than references.");
        // Null references stay in the list as null elements, which keeps keys and values aligned
        // in decodeDictionary.
        objects.push_back(decodeReference(uid->value));
    }
    return objects;
}

// Goes through decodeArchivedObject, so the text may be inline, a referenced string or an object
// of a text class such as NSMutableString.
std::optional<std::string> NSKeyedUnarchiver::decodeString(const std::string& key) {
    const ArchivedObject object = decodeArchivedObject(key);
    if (object.isNull()) return std::nullopt;
    const auto* text = object.get<std::string>();
    if (!text) corrupt("The value for \"" + key + "\" is not a string.");
    return *text;
}

// Reads the field directly, so a number behind a reference is refused. Integers are accepted,
// though beyond 2^53 in magnitude they may round.
double NSKeyedUnarchiver::decodeDouble(const std::string& key) {
    const PropertyListValue* value = field(key);
    if (!value) return 0.0;
    if (const auto* real = value->get<double>()) return *real;
    if (const auto* integer = value->get<std::int64_t>()) return static_cast<double>(*integer);
    corrupt("The value for \"" + key + "\" is not a number.");
}

// A real is refused rather than truncated: 3 is returned, 3.0 throws.
std::int64_t NSKeyedUnarchiver::decodeInt64(const std::string& key) {
    const PropertyListValue* value = field(key);
    if (!value) return 0;
    if (const auto* integer = value->get<std::int64_t>()) return *integer;
    corrupt("The value for \"" + key + "\" is not an integer.");
}

bool NSKeyedUnarchiver::decodeBool(const std::string& key) {
    const PropertyListValue* value = field(key);
    if (!value) return false;
    if (const auto* flag = value->get<bool>()) return *flag;
    corrupt("The value for \"" + key + "\" is not a boolean.");
}

}  // namespace platform
