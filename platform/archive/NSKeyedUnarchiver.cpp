#include "platform/archive/NSKeyedUnarchiver.h"

#include <map>
#include <mutex>

#include "platform/archive/NSKeyedArchiver.h"
#include "platform/core/Error.h"
#include "platform/i18n/UnitVolume.h"

namespace platform {

namespace {

using F = KeyedArchiveFormat;

struct ClassTable {
    ClassTable() {
        decoders.emplace(UnitVolume::kArchivedClassName, UnitVolume::decode);
        decoders.emplace(UnitConverterLinear::kArchivedClassName, UnitConverterLinear::decode);
    }

    std::mutex mutex;
    std::map<std::string, std::string, std::less<>> names;
    std::map<std::string, NSKeyedUnarchiver::ClassDecoder, std::less<>> decoders;
};

ClassTable& classTable() {
    static ClassTable table;
    return table;
}

[[noreturn]] void corrupt(const std::string& why) {
    throw NSError(F::kErrorDomain, F::kReadCorruptError, "The data couldn’t be read because it isn’t in the correct format. " + why);
}

}  // namespace

void NSKeyedUnarchiver::setClass(std::string_view currentClassName, std::string_view forClassName) {
    auto& table = classTable();
    std::lock_guard lock(table.mutex);
    table.names.insert_or_assign(std::string(forClassName), std::string(currentClassName));
}

std::optional<std::string> NSKeyedUnarchiver::classForClassName(std::string_view archivedClassName) {
    auto& table = classTable();
    std::lock_guard lock(table.mutex);
    if (auto it = table.names.find(archivedClassName); it != table.names.end()) return it->second;
    return std::nullopt;
}

void NSKeyedUnarchiver::registerClass(std::string_view className, ClassDecoder decoder) {
    auto& table = classTable();
    std::lock_guard lock(table.mutex);
    table.decoders.insert_or_assign(std::string(className), std::move(decoder));
}

std::shared_ptr<NSCoding> NSKeyedUnarchiver::unarchiveTopLevelObjectWithData(const Data& data) {
    NSKeyedUnarchiver unarchiver(data);
    if (!unarchiver.containsValue(F::kRootKey)) corrupt("The archive has no root object.");
    return unarchiver.decodeObject(F::kRootKey);
}

NSKeyedUnarchiver::NSKeyedUnarchiver(const Data& data) {
    try {
        archive_ = archive_plist::readBinary(data);
    } catch (const std::exception&) {
        corrupt("It is not a binary property list.");
    }
    const auto* frame = archive_.get<ArchiveDictionary>();
    if (!frame) corrupt("The archive is not a dictionary.");
    auto entry = [&](const char* key) -> const ArchiveValue* {
        auto it = frame->find(key);
        return it == frame->end() ? nullptr : &it->second;
    };
    const auto* archiver = entry(F::kArchiverKey);
    const auto* version = entry(F::kVersionKey);
    const auto* top = entry(F::kTopKey);
    const auto* objects = entry(F::kObjectsKey);
    if (!archiver || !archiver->get<std::string>() || *archiver->get<std::string>() != F::kArchiverName) {
        corrupt("The archiver is not NSKeyedArchiver.");
    }
    if (!version || !version->get<std::int64_t>() || *version->get<std::int64_t>() != F::kVersion) {
        corrupt("The archive's version is not supported.");
    }
    if (!top || !top->get<ArchiveDictionary>() || !objects || !objects->get<ArchiveArray>()) {
        corrupt("The archive has no top object or no objects.");
    }
    top_ = top->get<ArchiveDictionary>();
    objects_ = objects->get<ArchiveArray>();
}

const ArchiveValue* NSKeyedUnarchiver::field(const std::string& key) const {
    const ArchiveDictionary* fields = decoding_.empty() ? top_ : decoding_.back().fields;
    auto it = fields->find(key);
    return it == fields->end() ? nullptr : &it->second;
}

const ArchiveValue& NSKeyedUnarchiver::objectAt(const ArchiveValue& reference) const {
    const auto* uid = reference.get<ArchiveUID>();
    if (!uid) corrupt("A reference is not a UID.");
    if (uid->value >= objects_->size()) corrupt("A reference lies outside the archive's objects.");
    return (*objects_)[uid->value];
}

bool NSKeyedUnarchiver::containsValue(const std::string& key) const { return field(key) != nullptr; }

const std::string& NSKeyedUnarchiver::currentArchivedClassName() const {
    static const std::string none;
    return decoding_.empty() ? none : decoding_.back().className;
}

std::shared_ptr<NSCoding> NSKeyedUnarchiver::decodeObject(const std::string& key) {
    const ArchiveValue* reference = field(key);
    if (!reference) return nullptr;
    return decodeReference(*reference);
}

std::shared_ptr<NSCoding> NSKeyedUnarchiver::decodeReference(const ArchiveValue& reference) {
    const ArchiveValue& object = objectAt(reference);
    const std::uint64_t index = reference.get<ArchiveUID>()->value;
    if (index == 0) {
        if (const auto* text = object.get<std::string>(); text && *text == F::kNull) return nullptr;
    }
    if (auto it = decoded_.find(index); it != decoded_.end()) return it->second;

    const auto* fields = object.get<ArchiveDictionary>();
    if (!fields) corrupt("A referenced object is not an archived object.");
    auto classField = fields->find(F::kClassKey);
    if (classField == fields->end()) corrupt("An archived object names no class.");
    const auto* classRecord = objectAt(classField->second).get<ArchiveDictionary>();
    if (!classRecord) corrupt("A class record is not a dictionary.");
    auto nameField = classRecord->find(F::kClassNameKey);
    if (nameField == classRecord->end() || !nameField->second.get<std::string>()) {
        corrupt("A class record has no class name.");
    }
    const std::string& archivedName = *nameField->second.get<std::string>();

    for (const auto& frame : decoding_) {
        if (frame.fields == fields) corrupt("An archived object contains itself.");
    }
    if (decoding_.size() >= static_cast<std::size_t>(kMaximumObjectDepth)) corrupt("The objects nest too deeply.");

    ClassDecoder decoder;
    {
        const std::string className = classForClassName(archivedName).value_or(archivedName);
        auto& table = classTable();
        std::lock_guard lock(table.mutex);
        if (auto it = table.decoders.find(className); it != table.decoders.end()) decoder = it->second;
    }
    if (!decoder) corrupt("Cannot decode an object of class \"" + archivedName + "\".");

    decoding_.push_back(Frame{fields, archivedName});
    std::shared_ptr<NSCoding> result;
    try {
        result = decoder(*this);
    } catch (...) {
        decoding_.pop_back();
        throw;
    }
    decoding_.pop_back();
    decoded_.emplace(index, result);
    return result;
}

std::optional<std::string> NSKeyedUnarchiver::decodeString(const std::string& key) {
    const ArchiveValue* reference = field(key);
    if (!reference) return std::nullopt;
    const ArchiveValue& object = objectAt(*reference);
    if (reference->get<ArchiveUID>()->value == 0) return std::nullopt;  // "$null"
    const auto* text = object.get<std::string>();
    if (!text) corrupt("The value for \"" + key + "\" is not a string.");
    return *text;
}

double NSKeyedUnarchiver::decodeDouble(const std::string& key) {
    const ArchiveValue* value = field(key);
    if (!value) return 0.0;
    if (const auto* real = value->get<double>()) return *real;
    if (const auto* integer = value->get<std::int64_t>()) return static_cast<double>(*integer);
    corrupt("The value for \"" + key + "\" is not a number.");
}

std::int64_t NSKeyedUnarchiver::decodeInt64(const std::string& key) {
    const ArchiveValue* value = field(key);
    if (!value) return 0;
    if (const auto* integer = value->get<std::int64_t>()) return *integer;
    corrupt("The value for \"" + key + "\" is not an integer.");
}

bool NSKeyedUnarchiver::decodeBool(const std::string& key) {
    const ArchiveValue* value = field(key);
    if (!value) return false;
    if (const auto* flag = value->get<bool>()) return *flag;
    corrupt("The value for \"" + key + "\" is not a boolean.");
}

}  // namespace platform
