#pragma once

// The encoding machinery: Encoder and Decoder with keyed, unkeyed and single-value
// containers. A type takes part by having
//     void encode(platform::Encoder&) const;
//     static T decode(platform::Decoder&);
// or by a specialisation of platform::CodableTraits<T>. Primitives (bool, text, the
// floating types and the fixed-width integers) go to the containers' virtual primitive
// operations; every other value goes through the type-erased generic operation, so that
// a concrete coder can intercept types it knows (Date, Data) before asking the value to
// code itself.

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>
#include <typeindex>
#include <typeinfo>
#include <utility>
#include <vector>

#include "platform/coding/CodingKey.h"

namespace platform {

class Encoder;
class Decoder;

template <class T, class = void>
struct CodableTraits;  // specialised below and by types that cannot have members

namespace coding_detail {

template <class T>
struct IsOptional : std::false_type {};
template <class T>
struct IsOptional<std::optional<T>> : std::true_type {};

template <class T>
inline constexpr bool kIsText =
    std::is_same_v<T, std::string> || std::is_same_v<T, std::string_view> ||
    std::is_same_v<T, const char*> || std::is_same_v<T, char*>;

template <class T>
inline constexpr bool kIsNumber =
    (std::is_integral_v<T> && !std::is_same_v<T, bool> && !std::is_same_v<T, char>) ||
    std::is_same_v<T, float> || std::is_same_v<T, double>;

// The fixed-width type that carries an integral type of the same size and signedness.
template <class T>
using FixedInt = std::conditional_t<
    std::is_signed_v<T>,
    std::conditional_t<
        sizeof(T) == 1, std::int8_t,
        std::conditional_t<sizeof(T) == 2, std::int16_t,
                           std::conditional_t<sizeof(T) == 4, std::int32_t, std::int64_t>>>,
    std::conditional_t<
        sizeof(T) == 1, std::uint8_t,
        std::conditional_t<sizeof(T) == 2, std::uint16_t,
                           std::conditional_t<sizeof(T) == 4, std::uint32_t, std::uint64_t>>>>;

template <class T>
inline constexpr bool kIsPrimitive =
    std::is_same_v<T, bool> || kIsText<T> || kIsNumber<T>;

}  // namespace coding_detail

// True when T has coding (members or traits).
template <class T>
concept Encodable = requires(const T& value, Encoder& encoder) {
    CodableTraits<std::remove_cvref_t<T>>::encode(value, encoder);
};
template <class T>
concept Decodable = requires(Decoder& decoder) {
    { CodableTraits<std::remove_cvref_t<T>>::decode(decoder) } -> std::same_as<std::remove_cvref_t<T>>;
};

// The unqualified type name used in decoding errors ("Double", "String", "Int").
template <class T>
std::string codingTypeName();

// A reference to a value of any encodable type, with its type for interception.
class EncodableRef {
public:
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

// A place to decode a value of some type into, with its type for interception.
class DecodableSlot {
public:
    virtual ~DecodableSlot() = default;
    virtual const std::type_info& type() const = 0;
    virtual std::string typeName() const = 0;
    // Lets the type decode itself from the given decoder and keeps the result.
    virtual void decodeFrom(Decoder& decoder) = 0;

    template <class T>
    bool is() const {
        return type() == typeid(T);
    }
    // Stores a value the coder produced itself; T must be the slot's type.
    template <class T>
    void set(T value);
};

template <class T>
class TypedDecodableSlot final : public DecodableSlot {
public:
    const std::type_info& type() const override { return typeid(T); }
    std::string typeName() const override { return codingTypeName<T>(); }
    void decodeFrom(Decoder& decoder) override { value.emplace(CodableTraits<T>::decode(decoder)); }
    std::optional<T> value;
};

template <class T>
void DecodableSlot::set(T value) {
    static_cast<TypedDecodableSlot<T>&>(*this).value.emplace(std::move(value));
}

// ---------------------------------------------------------------------------------------
// Encoding containers

// Declares one pure virtual per primitive, with the given name and signature pattern.
#define OSTREL_CODING_PRIMITIVES(X) \
    X(bool)                         \
    X(double)                       \
    X(float)                        \
    X(std::int8_t)                  \
    X(std::int16_t)                 \
    X(std::int32_t)                 \
    X(std::int64_t)                 \
    X(std::uint8_t)                 \
    X(std::uint16_t)                \
    X(std::uint32_t)                \
    X(std::uint64_t)

class SingleValueEncodingContainer;
class UnkeyedEncodingContainer;

class KeyedEncodingContainer {
public:
    virtual ~KeyedEncodingContainer() = default;
    virtual CodingPath codingPath() const = 0;

    virtual void encodeNil(const CodingKey& key) = 0;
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
    template <class T>
    void encodeConditional(const T& value) {
        encodeConditionalGeneric(EncodableRef(value));
    }
    // Writes the elements one by one.
    template <class Sequence>
    void encodeContentsOf(const Sequence& sequence) {
        for (const auto& element : sequence) encode(element);
    }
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

// ---------------------------------------------------------------------------------------
// Decoding containers

class SingleValueDecodingContainer;
class UnkeyedDecodingContainer;

class KeyedDecodingContainer {
public:
    virtual ~KeyedDecodingContainer() = default;
    virtual CodingPath codingPath() const = 0;
    virtual std::vector<CodingKey> allKeys() const = 0;
    virtual bool contains(const CodingKey& key) const = 0;

    virtual bool decodeNil(const CodingKey& key) = 0;
#define X(T) virtual void decodePrimitive(T& out, const CodingKey& key) = 0;
    OSTREL_CODING_PRIMITIVES(X)
#undef X
    virtual void decodePrimitive(std::string& out, const CodingKey& key) = 0;
    virtual void decodeGeneric(DecodableSlot& slot, const CodingKey& key) = 0;

    virtual std::shared_ptr<KeyedDecodingContainer> nestedContainer(const CodingKey& key) = 0;
    virtual std::shared_ptr<UnkeyedDecodingContainer> nestedUnkeyedContainer(
        const CodingKey& key) = 0;
    virtual std::shared_ptr<Decoder> superDecoder() = 0;
    virtual std::shared_ptr<Decoder> superDecoder(const CodingKey& key) = 0;

    template <class T>
    T decode(const CodingKey& key);
    // Absent when the key is missing or holds null; otherwise decodes (and may throw).
    template <class T>
    std::optional<T> decodeIfPresent(const CodingKey& key) {
        if (!contains(key) || decodeNil(key)) return std::nullopt;
        return decode<T>(key);
    }
};

class UnkeyedDecodingContainer {
public:
    virtual ~UnkeyedDecodingContainer() = default;
    virtual CodingPath codingPath() const = 0;
    virtual std::optional<int> count() const = 0;
    virtual bool isAtEnd() const = 0;
    virtual int currentIndex() const = 0;

    // True (and advances) when the current element is null.
    virtual bool decodeNil() = 0;
#define X(T) virtual void decodePrimitive(T& out) = 0;
    OSTREL_CODING_PRIMITIVES(X)
#undef X
    virtual void decodePrimitive(std::string& out) = 0;
    virtual void decodeGeneric(DecodableSlot& slot) = 0;

    virtual std::shared_ptr<KeyedDecodingContainer> nestedContainer() = 0;
    virtual std::shared_ptr<UnkeyedDecodingContainer> nestedUnkeyedContainer() = 0;
    virtual std::shared_ptr<Decoder> superDecoder() = 0;

    template <class T>
    T decode();
    // Absent at the end or on a null element (which is consumed).
    template <class T>
    std::optional<T> decodeIfPresent() {
        if (isAtEnd() || decodeNil()) return std::nullopt;
        return decode<T>();
    }
};

class SingleValueDecodingContainer {
public:
    virtual ~SingleValueDecodingContainer() = default;
    virtual CodingPath codingPath() const = 0;

    virtual bool decodeNil() = 0;
#define X(T) virtual void decodePrimitive(T& out) = 0;
    OSTREL_CODING_PRIMITIVES(X)
#undef X
    virtual void decodePrimitive(std::string& out) = 0;
    virtual void decodeGeneric(DecodableSlot& slot) = 0;

    template <class T>
    T decode();
};

class Decoder {
public:
    virtual ~Decoder() = default;
    virtual CodingPath codingPath() const = 0;
    virtual const UserInfo& userInfo() const = 0;
    virtual std::shared_ptr<KeyedDecodingContainer> container() = 0;
    virtual std::shared_ptr<UnkeyedDecodingContainer> unkeyedContainer() = 0;
    virtual std::shared_ptr<SingleValueDecodingContainer> singleValueContainer() = 0;
};

// ---------------------------------------------------------------------------------------
// Dispatch from the generic templates to primitives or the generic operation.

namespace coding_detail {

template <class Container, class T, class... Key>
void encodeAny(Container& container, const T& value, const Key&... key) {
    using U = std::remove_cvref_t<T>;
    if constexpr (std::is_same_v<U, bool>) {
        container.encodePrimitive(value, key...);
    } else if constexpr (kIsText<std::decay_t<U>>) {
        container.encodePrimitive(std::string_view(value), key...);
    } else if constexpr (std::is_floating_point_v<U>) {
        container.encodePrimitive(static_cast<std::conditional_t<std::is_same_v<U, float>, float, double>>(value), key...);
    } else if constexpr (std::is_integral_v<U>) {
        container.encodePrimitive(static_cast<FixedInt<U>>(value), key...);
    } else if constexpr (std::is_enum_v<U> && !Encodable<U>) {
        static_assert(!std::is_same_v<U, U>, "give the enum coding (rawValue) first");
    } else {
        static_assert(Encodable<U>, "type has no coding");
        container.encodeGeneric(EncodableRef(value), key...);
    }
}

template <class T, class Container, class... Key>
T decodeAny(Container& container, const Key&... key) {
    if constexpr (std::is_same_v<T, bool> || std::is_same_v<T, std::string> ||
                  std::is_same_v<T, float> || std::is_same_v<T, double>) {
        T out{};
        container.decodePrimitive(out, key...);
        return out;
    } else if constexpr (std::is_integral_v<T>) {
        FixedInt<T> out{};
        container.decodePrimitive(out, key...);
        return static_cast<T>(out);
    } else {
        static_assert(Decodable<T>, "type has no coding");
        TypedDecodableSlot<T> slot;
        container.decodeGeneric(slot, key...);
        return std::move(*slot.value);
    }
}

}  // namespace coding_detail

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
template <class T>
T KeyedDecodingContainer::decode(const CodingKey& key) {
    return coding_detail::decodeAny<T>(*this, key);
}
template <class T>
T UnkeyedDecodingContainer::decode() {
    return coding_detail::decodeAny<T>(*this);
}
template <class T>
T SingleValueDecodingContainer::decode() {
    return coding_detail::decodeAny<T>(*this);
}

// ---------------------------------------------------------------------------------------
// Coding of the standard types.

// Types with members: void encode(Encoder&) const and/or static T decode(Decoder&).
template <class T>
concept HasMemberEncode = requires(const T& value, Encoder& encoder) { value.encode(encoder); };
template <class T>
concept HasMemberDecode = requires(Decoder& decoder) {
    { T::decode(decoder) } -> std::same_as<T>;
};

template <class T>
struct CodableTraits<T, std::enable_if_t<HasMemberEncode<T> || HasMemberDecode<T>>> {
    static void encode(const T& value, Encoder& encoder)
        requires HasMemberEncode<T>
    {
        value.encode(encoder);
    }
    static T decode(Decoder& decoder)
        requires HasMemberDecode<T>
    {
        return T::decode(decoder);
    }
};

// Primitives, when they reach the generic path (top level, or nested in a list).
template <class T>
struct CodableTraits<T, std::enable_if_t<coding_detail::kIsPrimitive<T> && !std::is_same_v<T, std::string_view> &&
                                         !std::is_pointer_v<T>>> {
    static void encode(const T& value, Encoder& encoder) {
        encoder.singleValueContainer()->encode(value);
    }
    static T decode(Decoder& decoder) { return decoder.singleValueContainer()->decode<T>(); }
};

// A list: an unkeyed container of its elements.
template <class T>
struct CodableTraits<std::vector<T>> {
    static void encode(const std::vector<T>& value, Encoder& encoder) {
        auto container = encoder.unkeyedContainer();
        for (const auto& element : value) container->encode(element);
    }
    static std::vector<T> decode(Decoder& decoder) {
        auto container = decoder.unkeyedContainer();
        std::vector<T> result;
        if (auto n = container->count()) result.reserve(static_cast<std::size_t>(*n));
        while (!container->isAtEnd()) result.push_back(container->template decode<T>());
        return result;
    }
};

// An optional value at the top level or in a list: null when absent.
template <class T>
struct CodableTraits<std::optional<T>> {
    static void encode(const std::optional<T>& value, Encoder& encoder) {
        auto container = encoder.singleValueContainer();
        if (value) {
            container->encode(*value);
        } else {
            container->encodeNil();
        }
    }
    static std::optional<T> decode(Decoder& decoder) {
        auto container = decoder.singleValueContainer();
        if (container->decodeNil()) return std::nullopt;
        return container->template decode<T>();
    }
};

// A dictionary keyed by text: a keyed container.
template <class T>
struct CodableTraits<std::map<std::string, T>> {
    static void encode(const std::map<std::string, T>& value, Encoder& encoder) {
        auto container = encoder.container();
        for (const auto& [key, element] : value) container->encode(element, CodingKey(key));
    }
    static std::map<std::string, T> decode(Decoder& decoder) {
        auto container = decoder.container();
        std::map<std::string, T> result;
        for (const auto& key : container->allKeys()) {
            result.emplace(key.stringValue, container->template decode<T>(key));
        }
        return result;
    }
};

// Reference types decode straight into a shared object: static std::shared_ptr<T> decode(Decoder&).
template <class T>
concept HasSharedDecode = requires(Decoder& decoder) {
    { T::decode(decoder) } -> std::same_as<std::shared_ptr<T>>;
};

// A shared object codes as the object it points to (never null here).
template <class T>
struct CodableTraits<std::shared_ptr<T>,
                     std::enable_if_t<Encodable<T> || Decodable<T> || HasSharedDecode<T>>> {
    static void encode(const std::shared_ptr<T>& value, Encoder& encoder)
        requires Encodable<T>
    {
        CodableTraits<std::remove_const_t<T>>::encode(*value, encoder);
    }
    static std::shared_ptr<T> decode(Decoder& decoder)
        requires Decodable<T> || HasSharedDecode<T>
    {
        if constexpr (HasSharedDecode<T>) {
            return T::decode(decoder);
        } else {
            return std::make_shared<T>(CodableTraits<std::remove_const_t<T>>::decode(decoder));
        }
    }
};

template <class T>
std::string codingTypeName() {
    using U = std::remove_cvref_t<T>;
    if constexpr (std::is_same_v<U, bool>) return "Bool";
    else if constexpr (std::is_same_v<U, std::string>) return "String";
    else if constexpr (std::is_same_v<U, double>) return "Double";
    else if constexpr (std::is_same_v<U, float>) return "Float";
    else if constexpr (std::is_same_v<U, std::int8_t>) return "Int8";
    else if constexpr (std::is_same_v<U, std::int16_t>) return "Int16";
    else if constexpr (std::is_same_v<U, std::int32_t>) return "Int32";
    else if constexpr (std::is_same_v<U, std::int64_t>) return "Int";
    else if constexpr (std::is_same_v<U, std::uint8_t>) return "UInt8";
    else if constexpr (std::is_same_v<U, std::uint16_t>) return "UInt16";
    else if constexpr (std::is_same_v<U, std::uint32_t>) return "UInt32";
    else if constexpr (std::is_same_v<U, std::uint64_t>) return "UInt";
    else if constexpr (std::is_integral_v<U>) return codingTypeName<coding_detail::FixedInt<U>>();
    else if constexpr (requires { U::kCodingTypeName; }) return std::string(U::kCodingTypeName);
    else if constexpr (coding_detail::IsOptional<U>::value)
        return "Optional<" + codingTypeName<typename U::value_type>() + ">";
    else return typeid(U).name();
}

}  // namespace platform
