#pragma once

// What makes a type codable: the CodableTraits template, which the coding of the standard
// types (Coding.h) and types that cannot have members specialise; the primitive types the
// containers code natively; and the type names decoding errors use.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>
#include <typeinfo>

#include "platform/core/Data.h"
#include "platform/core/Date.h"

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
inline constexpr bool kIsNumber = (std::is_integral_v<T> && !std::is_same_v<T, bool> &&
                                   !std::is_same_v<T, char>) ||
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
inline constexpr bool kIsPrimitive = std::is_same_v<T, bool> || kIsText<T> || kIsNumber<T>;

}  // namespace coding_detail

// True when T has coding (members or traits).
template <class T>
concept Encodable = requires(const T& value, Encoder& encoder) {
    CodableTraits<std::remove_cvref_t<T>>::encode(value, encoder);
};
template <class T>
concept Decodable = requires(Decoder& decoder) {
    {
        CodableTraits<std::remove_cvref_t<T>>::decode(decoder)
        } -> std::same_as<std::remove_cvref_t<T>>;
};

// The unqualified type name used in decoding errors ("Double", "String", "Int").
template <class T>
std::string codingTypeName();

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
template <class T>
std::string codingTypeName() {
    using U = std::remove_cvref_t<T>;
    if constexpr (std::is_same_v<U, bool>)
        return "Bool";
    else if constexpr (std::is_same_v<U, std::string>)
        return "String";
    else if constexpr (std::is_same_v<U, double>)
        return "Double";
    else if constexpr (std::is_same_v<U, float>)
        return "Float";
    else if constexpr (std::is_same_v<U, std::int8_t>)
        return "Int8";
    else if constexpr (std::is_same_v<U, std::int16_t>)
        return "Int16";
    else if constexpr (std::is_same_v<U, std::int32_t>)
        return "Int32";
    else if constexpr (std::is_same_v<U, std::int64_t>)
        return "Int";
    else if constexpr (std::is_same_v<U, std::uint8_t>)
        return "UInt8";
    else if constexpr (std::is_same_v<U, std::uint16_t>)
        return "UInt16";
    else if constexpr (std::is_same_v<U, std::uint32_t>)
        return "UInt32";
    else if constexpr (std::is_same_v<U, std::uint64_t>)
        return "UInt";
    else if constexpr (std::is_integral_v<U>)
        return codingTypeName<coding_detail::FixedInt<U>>();
    else if constexpr (std::is_same_v<U, Date>)
        return "Date";
    else if constexpr (std::is_same_v<U, Data>)
        return "Data";
    else if constexpr (requires { U::kCodingTypeName; })
        return std::string(U::kCodingTypeName);
    else if constexpr (coding_detail::IsOptional<U>::value)
        return "Optional<" + codingTypeName<typename U::value_type>() + ">";
    else
        return typeid(U).name();
}

}  // namespace platform
