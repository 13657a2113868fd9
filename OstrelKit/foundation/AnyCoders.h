#pragma once

// Storage code is written once against a coder its caller chooses: JSON, property list
// or the raw data coder. The platform coders are held by shared reference, so a setting
// changed on the coder after wrapping applies to every later call, and copies of one
// wrapper share one coder.

#include <concepts>
#include <memory>
#include <utility>
#include <variant>

#include "OstrelKit/foundation/DataEncoder.h"
#include "platform/coding/JSONDecoder.h"
#include "platform/coding/JSONEncoder.h"
#include "platform/coding/PropertyListDecoder.h"
#include "platform/coding/PropertyListEncoder.h"
#include "platform/core/Data.h"

namespace ostrel {

class AnyEncoder {
  public:
    using EncodingImplementation =
        std::variant<std::shared_ptr<platform::JSONEncoder>,
                     std::shared_ptr<platform::PropertyListEncoder>, DataEncoder>;

    explicit AnyEncoder(std::shared_ptr<platform::JSONEncoder> encoder)
        : implementation(std::move(encoder)) {}
    explicit AnyEncoder(std::shared_ptr<platform::PropertyListEncoder> encoder)
        : implementation(std::move(encoder)) {}
    explicit AnyEncoder(DataEncoder encoder) : implementation(encoder) {}

    // The bytes the wrapped coder produces; throws exactly what it throws.
    template <class T>
    platform::Data encode(const T& value) const {
        return std::visit(
            [&](const auto& coder) -> platform::Data {
                if constexpr (std::is_same_v<std::decay_t<decltype(coder)>, DataEncoder>) {
                    return coder.encode(value);
                } else {
                    return coder->encode(value);
                }
            },
            implementation);
    }

    EncodingImplementation implementation;
};

class AnyDecoder {
  public:
    using DecodingImplementation =
        std::variant<std::shared_ptr<platform::JSONDecoder>,
                     std::shared_ptr<platform::PropertyListDecoder>, DataDecoder>;

    explicit AnyDecoder(std::shared_ptr<platform::JSONDecoder> decoder)
        : implementation(std::move(decoder)) {}
    explicit AnyDecoder(std::shared_ptr<platform::PropertyListDecoder> decoder)
        : implementation(std::move(decoder)) {}
    explicit AnyDecoder(DataDecoder decoder) : implementation(decoder) {}

    // A value made by the wrapped coder; throws exactly what it throws.
    template <class T>
    T decode(const platform::Data& data) const {
        return std::visit(
            [&](const auto& coder) -> T {
                if constexpr (std::is_same_v<std::decay_t<decltype(coder)>, DataDecoder>) {
                    return coder.template decode<T>(data);
                } else {
                    return coder->template decode<T>(data);
                }
            },
            implementation);
    }

    DecodingImplementation implementation;
};

// A type that names the coder its values are stored with: static AnyEncoder encoder().
template <class T>
concept EncoderProvider = requires {
    { T::encoder() } -> std::same_as<AnyEncoder>;
};

// The decoding counterpart: static AnyDecoder decoder().
template <class T>
concept DecoderProvider = requires {
    { T::decoder() } -> std::same_as<AnyDecoder>;
};

}  // namespace ostrel
