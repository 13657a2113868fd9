#pragma once

#include <charconv>
#include <concepts>
#include <exception>
#include <memory>
#include <optional>
#include <ostream>
#include <sstream>
#include <string>
#include <string_view>
#include <type_traits>
#include <typeinfo>
#include <utility>
#include <variant>

namespace ostrel {

namespace detail {
template <class T>
struct IsPair : std::false_type {};
template <class A, class B>
struct IsPair<std::pair<A, B>> : std::true_type {};
template <class T>
struct IsOptional : std::false_type {};
template <class T>
struct IsOptional<std::optional<T>> : std::true_type {};
template <class T>
struct IsSharedPtr : std::false_type {};
template <class T>
struct IsSharedPtr<std::shared_ptr<T>> : std::true_type {};

std::string describeDouble(double value);
std::string typeNameOf(const std::type_info& type);
}  // namespace detail

// A value's text, as the promises put it in purposes and state texts: texts as they are,
// numbers in their shortest form (whole doubles with ".0"), "()" for no value, "(a, b)"
// for a pair, "nil" for an absent optional or null pointer, description() or a stream
// operator where the type has one, and the type's name otherwise.
template <class T>
std::string describeValue(const T& value) {
    if constexpr (std::is_convertible_v<const T&, std::string_view>) {
        return std::string(std::string_view(value));
    } else if constexpr (std::is_same_v<T, bool>) {
        return value ? "true" : "false";
    } else if constexpr (std::is_integral_v<T>) {
        return std::to_string(value);
    } else if constexpr (std::is_floating_point_v<T>) {
        return detail::describeDouble(static_cast<double>(value));
    } else if constexpr (std::is_same_v<T, std::monostate>) {
        return "()";
    } else if constexpr (detail::IsPair<T>::value) {
        return "(" + describeValue(value.first) + ", " + describeValue(value.second) + ")";
    } else if constexpr (detail::IsOptional<T>::value) {
        return value ? "Optional(" + describeValue(*value) + ")" : "nil";
    } else if constexpr (detail::IsSharedPtr<T>::value) {
        return value ? describeValue(*value) : "nil";
    } else if constexpr (requires {
                             { value.description() } -> std::convertible_to<std::string>;
                         }) {
        return value.description();
    } else if constexpr (requires(std::ostream & out) { out << value; }) {
        std::ostringstream out;
        out << value;
        return out.str();
    } else {
        return detail::typeNameOf(typeid(T));
    }
}

// An error's text: the textual form of a platform error, what() of any other exception,
// "nil" for no error.
std::string describeError(const std::exception_ptr& error);

}  // namespace ostrel
