/*
 * Routes each value given to encode to one of the virtual operations that a concrete coder
 * implements. The containers' encode templates forward to encodeAny, which picks its branch at
 * compile time from the static type: bool, text, floating-point and integer values go to
 * encodePrimitive, and other types with coding are wrapped in an EncodableRef for encodeGeneric.
 * The coder can then test the wrapped type, or call encodeTo to let the value write itself into an
 * Encoder. The wrapper only borrows the value, so a coder must finish with it before the call
 * returns.
 */
#pragma once

// The encoding side: Encoder and its keyed, unkeyed and single-value containers. Primitive
// values go to the containers' virtual primitive operations; every other value goes
// through the type-erased generic operation, so that a concrete coder can intercept types
// it knows (Date, Data) before asking the value to code itself.

#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>
#include <typeinfo>

#include "platform/coding/CodableTraits.h"
#include "platform/coding/CodingKey.h"

namespace platform {

// A reference to a value of any encodable type, with its type for interception.
class EncodableRef {
  public:
    // Records the static T, so a derived object passed as a reference to its base is reported and
    // encoded as the base. Only the address is kept: the value must outlive the reference.
    template <class T>
    explicit EncodableRef(const T& value)
        : value_(&value), type_(typeid(T)), encode_(&encodeThunk<T>), name_(&nameThunk<T>) {}

    const std::type_info& type() const { return type_; }
    template <class T>
    bool is() const {
        return type_ == typeid(T);
    }
    // The value as T when it is one, else null.
    template <class T>
    const T* as() const {
        return is<T>() ? static_cast<const T*>(value_) : nullptr;
    }
    // Lets the value encode itself into the given encoder.
    void encodeTo(Encoder& encoder) const { encode_(value_, encoder); }
    std::string typeName() const { return name_(); }

  private:
    // The constructor stores the thunk for the same T as the value's address, which is what makes
    // the cast back from void correct.
    template <class T>
    static void encodeThunk(const void* value, Encoder& encoder) {
        CodableTraits<T>::encode(*static_cast<const T*>(value), encoder);
    }
    template <class T>
    static std::string nameThunk() {
        return codingTypeName<T>();
    }

    const void* value_;
    const std::type_info& type_;
    void (*encode_)(const void*, Encoder&);
    std::string (*name_)();
};

class SingleValueEncodingContainer;
class UnkeyedEncodingContainer;

class KeyedEncodingContainer {
  public:
    virtual ~KeyedEncodingContainer() = default;
    virtual CodingPath codingPath() const = 0;

    virtual void encodeNil(const CodingKey& key) = 0;
// Declares one pure virtual overload per type in the shared primitive list, so a coder has to
// override them all. X is undefined afterwards because the other containers define it with a
// different signature.
#define X(T) virtual void encodePrimitive(T value, const CodingKey& key) = 0;
    OSTREL_CODING_PRIMITIVES(X)
#undef X
    virtual void encodePrimitive(std::string_view value, const CodingKey& key) = 0;
    virtual void encodeGeneric(const EncodableRef& value, const CodingKey& key) = 0;

    virtual std::shared_ptr<KeyedEncodingContainer> nestedContainer(const CodingKey& key) = 0;
    virtual std::shared_ptr<UnkeyedEncodingContainer> nestedUnkeyedContainer(
        const CodingKey& key) = 0;
    virtual std::shared_ptr<Encoder> superEncoder() = 0;
    virtual std::shared_ptr<Encoder> superEncoder(const CodingKey& key) = 0;

    template <class T>
    void encode(const T& value, const CodingKey& key);
    // Writes nothing when the value is absent.
    template <class T>
    void encodeIfPresent(const std::optional<T>& value, const CodingKey& key) {
        if (value) encode(*value, key);
    }
};

class UnkeyedEncodingContainer {
  public:
    virtual ~UnkeyedEncodingContainer() = default;
    virtual CodingPath codingPath() const = 0;
    virtual int count() const = 0;

    virtual void encodeNil() = 0;
#define X(T) virtual void encodePrimitive(T value) = 0;
    OSTREL_CODING_PRIMITIVES(X)
#undef X
    virtual void encodePrimitive(std::string_view value) = 0;
    virtual void encodeGeneric(const EncodableRef& value) = 0;
    // A reference written at most once; coders without object graphs treat it as encode.
    virtual void encodeConditionalGeneric(const EncodableRef& value) { encodeGeneric(value); }

    virtual std::shared_ptr<KeyedEncodingContainer> nestedContainer() = 0;
    virtual std::shared_ptr<UnkeyedEncodingContainer> nestedUnkeyedContainer() = 0;
    virtual std::shared_ptr<Encoder> superEncoder() = 0;

    template <class T>
    void encode(const T& value);
    // Skips encodeAny, so even an int arrives at the coder as an EncodableRef and not as a
    // primitive.
    template <class T>
    void encodeConditional(const T& value) {
        encodeConditionalGeneric(EncodableRef(value));
    }
    // Writes the elements one by one.
    template <class Sequence>
    void encodeContentsOf(const Sequence& sequence) {
        for (const auto& element : sequence) encode(element);
    }
    // An absent value adds neither an element nor a null, so later ones move up: 1, absent, 3
    // makes two encode calls.
    template <class T>
    void encodeIfPresent(const std::optional<T>& value) {
        if (value) encode(*value);
    }
};

class SingleValueEncodingContainer {
  public:
    virtual ~SingleValueEncodingContainer() = default;
    virtual CodingPath codingPath() const = 0;

    virtual void encodeNil() = 0;
#define X(T) virtual void encodePrimitive(T value) = 0;
    OSTREL_CODING_PRIMITIVES(X)
#undef X
    virtual void encodePrimitive(std::string_view value) = 0;
    virtual void encodeGeneric(const EncodableRef& value) = 0;

    template <class T>
    void encode(const T& value);
};

class Encoder {
  public:
    virtual ~Encoder() = default;
    virtual CodingPath codingPath() const = 0;
    virtual const UserInfo& userInfo() const = 0;
    virtual std::shared_ptr<KeyedEncodingContainer> container() = 0;
    virtual std::shared_ptr<UnkeyedEncodingContainer> unkeyedContainer() = 0;
    virtual std::shared_ptr<SingleValueEncodingContainer> singleValueContainer() = 0;
};

namespace coding_detail {

// The key pack holds one key for keyed containers and is empty for the other two, so one body
// serves all three.
template <class Container, class T, class... Key>
void encodeAny(Container& container, const T& value, const Key&... key) {
    using U = std::remove_cvref_t<T>;
    // Tested before the integers because std::is_integral_v is true for bool as well.
    if constexpr (std::is_same_v<U, bool>) {
        container.encodePrimitive(value, key...);
    } else if constexpr (kIsText<std::decay_t<U>>) {
        // The decay in the test turns an array type such as char[4], deduced from a literal, into
        // a pointer type before kIsText sees it.
        container.encodePrimitive(std::string_view(value), key...);
    } else if constexpr (std::is_floating_point_v<U>) {
        // Float keeps its own overload; double and long double both go out as double.
        container.encodePrimitive(
            static_cast<std::conditional_t<std::is_same_v<U, float>, float, double>>(value),
            key...);
    } else if constexpr (std::is_integral_v<U>) {
        container.encodePrimitive(static_cast<FixedInt<U>>(value), key...);
    } else if constexpr (std::is_enum_v<U> && !Encodable<U>) {
        // The condition depends on U so that it fails only when this branch is instantiated, not
        // whenever the header is included.
        static_assert(!std::is_same_v<U, U>, "give the enum coding (rawValue) first");
    } else {
        static_assert(Encodable<U>, "type has no coding");
        container.encodeGeneric(EncodableRef(value), key...);
    }
}

}  // namespace coding_detail

// Defined after encodeAny because the qualified call needs that template declared first. Here
// *this has the abstract container type, so overload resolution sees the base's full set of
// primitives.
template <class T>
void KeyedEncodingContainer::encode(const T& value, const CodingKey& key) {
    coding_detail::encodeAny(*this, value, key);
}
template <class T>
void UnkeyedEncodingContainer::encode(const T& value) {
    coding_detail::encodeAny(*this, value);
}
template <class T>
void SingleValueEncodingContainer::encode(const T& value) {
    coding_detail::encodeAny(*this, value);
}

}  // namespace platform
