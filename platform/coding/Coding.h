#pragma once

// The coding machinery in one include: Encoder and Decoder with keyed, unkeyed and
// single-value containers, and the coding of the standard types. A type takes part by
// having
//     void encode(platform::Encoder&) const;
//     static T decode(platform::Decoder&);
// or by a specialisation of platform::CodableTraits<T>.

#include <map>
#include <memory>
#include <optional>
#include <string>
#include <type_traits>
#include <vector>

#include "platform/coding/CodableTraits.h"
#include "platform/coding/CodingErrors.h"
#include "platform/coding/CodingKey.h"
#include "platform/coding/DecodingContainers.h"
#include "platform/coding/EncodingContainers.h"
#include "platform/core/Data.h"
#include "platform/core/Date.h"

namespace platform {

// Types with members: void encode(Encoder&) const and/or static T decode(Decoder&).
template <class T>
concept HasMemberEncode = requires(const T& value, Encoder& encoder) {
    value.encode(encoder);
};
template <class T>
concept HasMemberDecode = requires(Decoder& decoder) {
    { T::decode(decoder) } -> std::same_as<T>;
};

template <class T>
struct CodableTraits<T, std::enable_if_t<HasMemberEncode<T> || HasMemberDecode<T>>> {
    static void encode(const T& value, Encoder& encoder) requires HasMemberEncode<T> {
        value.encode(encoder);
    }
    static T decode(Decoder& decoder) requires HasMemberDecode<T> { return T::decode(decoder); }
};

// Primitives, when they reach the generic path (top level, or nested in a list).
template <class T>
struct CodableTraits<
    T, std::enable_if_t<coding_detail::kIsPrimitive<T> && !std::is_same_v<T, std::string_view> &&
                        !std::is_pointer_v<T>>> {
    static void encode(const T& value, Encoder& encoder) {
        encoder.singleValueContainer()->encode(value);
    }
    static T decode(Decoder& decoder) { return decoder.singleValueContainer()->decode<T>(); }
};

// A date: a single Double of seconds since the reference date, unless the coder has a
// date strategy of its own.
template <>
struct CodableTraits<Date> {
    static void encode(const Date& value, Encoder& encoder) {
        encoder.singleValueContainer()->encode(value.timeIntervalSinceReferenceDate());
    }
    static Date decode(Decoder& decoder) {
        return Date(decoder.singleValueContainer()->decode<double>());
    }
};

// Data: an unkeyed list of UInt8, unless the coder has a form of its own (the JSON coder's
// base64 text, the property-list coder's native data).
template <>
struct CodableTraits<Data> {
    static void encode(const Data& value, Encoder& encoder) {
        auto container = encoder.unkeyedContainer();
        for (std::uint8_t byte : value.bytes()) container->encode(byte);
    }
    static Data decode(Decoder& decoder) {
        auto container = decoder.unkeyedContainer();
        std::vector<std::uint8_t> bytes;
        while (!container->isAtEnd()) bytes.push_back(container->decode<std::uint8_t>());
        return Data(std::move(bytes));
    }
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

inline constexpr const char* kOddLengthPairsDescription =
    "Expected collection of key-value pairs; encountered odd-length array instead.";
inline constexpr const char* kMissingPairValueDescription =
    "Unkeyed container reached end before value in key-value pair.";

namespace coding_detail {

// Map values that are shared objects may be null (an absent reference): they code as nil.
template <class T>
struct IsSharedPtr : std::false_type {};
template <class T>
struct IsSharedPtr<std::shared_ptr<T>> : std::true_type {};

}  // namespace coding_detail

// A dictionary keyed by anything but text or integers: an unkeyed container alternating
// key and value. Decoding throws DecodingError::dataCorrupted (at the dictionary's path)
// for an odd number of elements; a repeated key keeps its last value.
template <class K, class V>
requires(!std::is_same_v<K, std::string> &&
         !std::is_integral_v<K>) struct CodableTraits<std::map<K, V>> {
    static void encode(const std::map<K, V>& value, Encoder& encoder) {
        auto container = encoder.unkeyedContainer();
        for (const auto& [key, element] : value) {
            container->encode(key);
            if constexpr (coding_detail::IsSharedPtr<V>::value) {
                if (!element) {
                    container->encodeNil();
                    continue;
                }
            }
            container->encode(element);
        }
    }
    static std::map<K, V> decode(Decoder& decoder) {
        auto container = decoder.unkeyedContainer();
        if (auto count = container->count(); count && *count % 2 != 0) {
            throw DecodingError::dataCorrupted(
                {decoder.codingPath(), kOddLengthPairsDescription, nullptr});
        }
        std::map<K, V> result;
        while (!container->isAtEnd()) {
            K key = container->template decode<K>();
            if (container->isAtEnd()) {
                throw DecodingError::dataCorrupted(
                    {decoder.codingPath(), kMissingPairValueDescription, nullptr});
            }
            if constexpr (coding_detail::IsSharedPtr<V>::value) {
                if (container->decodeNil()) {
                    result.insert_or_assign(std::move(key), V());
                    continue;
                }
            }
            result.insert_or_assign(std::move(key), container->template decode<V>());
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
    static void encode(const std::shared_ptr<T>& value, Encoder& encoder) requires Encodable<T> {
        CodableTraits<std::remove_const_t<T>>::encode(*value, encoder);
    }
    static std::shared_ptr<T> decode(Decoder& decoder) requires Decodable<T> || HasSharedDecode<T> {
        if constexpr (HasSharedDecode<T>) {
            return T::decode(decoder);
        } else {
            return std::make_shared<T>(CodableTraits<std::remove_const_t<T>>::decode(decoder));
        }
    }
};

}  // namespace platform
