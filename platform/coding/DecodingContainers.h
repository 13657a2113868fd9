#pragma once

// The decoding side: Decoder and its keyed, unkeyed and single-value containers, with the
// same split between primitive operations and a type-erased generic operation as the
// encoding side.

#include <memory>
#include <optional>
#include <string>
#include <type_traits>
#include <typeinfo>
#include <utility>
#include <vector>

#include "platform/coding/CodableTraits.h"
#include "platform/coding/CodingKey.h"

namespace platform {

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

namespace coding_detail {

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

}  // namespace platform
