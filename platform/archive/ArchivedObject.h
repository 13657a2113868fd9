#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <type_traits>
#include <typeindex>
#include <typeinfo>
#include <utility>
#include <variant>
#include <vector>

#include "platform/archive/NSCoding.h"
#include "platform/core/Data.h"
#include "platform/core/Date.h"

namespace platform {

// What one object of a keyed archive decodes to: null ("$null" or NSNull), a number,
// boolean, text, data or date, an array, a dictionary, or an instance of a registered
// class. A cheap value to copy: texts, data, collections and instances are shared, never
// duplicated, so an object that many others refer to is held once.
class ArchivedObject {
  public:
    enum class Kind {
        null,
        boolean,
        integer,
        real,
        string,
        data,
        date,
        array,
        dictionary,
        instance
    };
    using Array = std::vector<ArchivedObject>;
    // Key and value pairs in archive order; keys may be of any kind (numbers, texts...).
    using Dictionary = std::vector<std::pair<ArchivedObject, ArchivedObject>>;

    ArchivedObject() = default;  // null
    explicit ArchivedObject(bool value) : storage_(value) {}
    explicit ArchivedObject(std::int64_t value) : storage_(value) {}
    explicit ArchivedObject(double value) : storage_(value) {}
    explicit ArchivedObject(std::string value)
        : storage_(std::make_shared<const std::string>(std::move(value))) {}
    explicit ArchivedObject(Data value)
        : storage_(std::make_shared<const Data>(std::move(value))) {}
    explicit ArchivedObject(Date value) : storage_(value) {}
    explicit ArchivedObject(Array value)
        : storage_(std::make_shared<const Array>(std::move(value))) {}
    explicit ArchivedObject(Dictionary value)
        : storage_(std::make_shared<const Dictionary>(std::move(value))) {}

    // An instance of T that also answers as each of Supers (its base classes that callers
    // may ask for). A null object gives null.
    template <class T, class... Supers>
    static ArchivedObject instance(std::shared_ptr<T> object) {
        static_assert((std::is_base_of_v<Supers, T> && ...), "Supers must be base classes of T");
        if (!object) return {};
        auto held = std::make_shared<Instance>();
        if constexpr (std::is_base_of_v<NSCoding, T>) held->coding = object;
        held->views.emplace_back(typeid(T), object);
        (held->views.emplace_back(typeid(Supers), std::static_pointer_cast<Supers>(object)), ...);
        ArchivedObject result;
        result.storage_ = std::shared_ptr<const Instance>(std::move(held));
        return result;
    }

    Kind kind() const { return static_cast<Kind>(storage_.index()); }
    bool isNull() const { return kind() == Kind::null; }

    // The value when the object is of that kind, else null: bool, std::int64_t, double,
    // std::string, Data, Date, Array or Dictionary.
    template <class T>
    const T* get() const {
        if constexpr (std::is_same_v<T, std::string> || std::is_same_v<T, Data> ||
                      std::is_same_v<T, Array> || std::is_same_v<T, Dictionary>) {
            const auto* shared = std::get_if<std::shared_ptr<const T>>(&storage_);
            return shared ? shared->get() : nullptr;
        } else {
            return std::get_if<T>(&storage_);
        }
    }

    // The instance as a T: for an archivable (NSCoding) class any subclass of T answers;
    // otherwise T must be the decoded class or one of the Supers it was made with. Null for
    // every other object.
    template <class T>
    std::shared_ptr<T> as() const {
        const auto* held = std::get_if<std::shared_ptr<const Instance>>(&storage_);
        if (!held) return nullptr;
        if constexpr (std::is_base_of_v<NSCoding, T>) {
            return std::dynamic_pointer_cast<T>((*held)->coding);
        } else {
            for (const auto& [type, object] : (*held)->views) {
                if (type == std::type_index(typeid(T))) return std::static_pointer_cast<T>(object);
            }
            return nullptr;
        }
    }

    // The instance as an archivable object; null for objects of other kinds or classes.
    std::shared_ptr<NSCoding> codingObject() const {
        const auto* held = std::get_if<std::shared_ptr<const Instance>>(&storage_);
        return held ? (*held)->coding : nullptr;
    }

  private:
    struct Instance {
        std::shared_ptr<NSCoding> coding;
        // Each pointer was converted from a std::shared_ptr of exactly that type.
        std::vector<std::pair<std::type_index, std::shared_ptr<void>>> views;
    };

    std::variant<std::monostate, bool, std::int64_t, double, std::shared_ptr<const std::string>,
                 std::shared_ptr<const Data>, Date, std::shared_ptr<const Array>,
                 std::shared_ptr<const Dictionary>, std::shared_ptr<const Instance>>
        storage_;
};

}  // namespace platform
