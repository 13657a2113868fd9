#pragma once

// The raw data coder: one single value to bare bytes and back. Numbers are little-endian
// (Int and UInt are 64 bits), text is UTF-8, a data value is itself. There is no framing,
// no type information and no key, so only the single-value container does any work; the
// keyed and unkeyed containers are handed out but refuse every value.

#include <memory>
#include <optional>
#include <string>
#include <type_traits>

#include "platform/coding/Coding.h"
#include "platform/core/Data.h"
#include "platform/core/Error.h"

namespace ostrel {

// The error shared in shape by both directions: a case without payload.
template <class Tag>
class DataCoderError : public platform::Error {
  public:
    enum class Code { unsupportedContainerType, unsupportedValue };
    static constexpr Code unsupportedContainerType = Code::unsupportedContainerType;
    static constexpr Code unsupportedValue = Code::unsupportedValue;

    DataCoderError(Code code) : code_(code) {}  // NOLINT: used like an enum case
    Code code() const { return code_; }
    bool operator==(const DataCoderError& other) const { return code_ == other.code_; }
    bool operator==(Code other) const { return code_ == other; }

    std::optional<platform::TypeKind> typeKind() const override {
        return platform::TypeKind::enumeration;
    }
    std::string typeName() const override { return "Error"; }
    std::string textualForm() const override {
        return code_ == Code::unsupportedContainerType ? "unsupportedContainerType"
                                                       : "unsupportedValue";
    }

  private:
    Code code_;
};

class DataEncoder {
  public:
    struct ErrorTag {};
    using Error = DataCoderError<ErrorTag>;
    class EncoderImplementation;

    DataEncoder() = default;

    // The bytes of the one value the given value writes; empty when it writes nothing or
    // nil. Throws DataEncoder::Error, or whatever the value's own encoding throws.
    template <class T>
    platform::Data encode(const T& value) const;

  private:
    static std::shared_ptr<EncoderImplementation> makeState();
    static platform::Data finish(EncoderImplementation& state);
};

class DataDecoder {
  public:
    struct ErrorTag {};
    using Error = DataCoderError<ErrorTag>;
    class DecoderImplementation;

    DataDecoder() = default;

    // A value of T read from the bytes. Throws DataDecoder::Error, or whatever T's own
    // decoding throws.
    template <class T>
    T decode(const platform::Data& data) const;

  private:
    static std::shared_ptr<DecoderImplementation> makeState(const platform::Data& data);
};

// The state of one encode call: the encoder and its own single-value container.
class DataEncoder::EncoderImplementation final
    : public platform::Encoder,
      public platform::SingleValueEncodingContainer,
      public std::enable_shared_from_this<EncoderImplementation> {
  public:
    std::optional<platform::Data> data;

    platform::CodingPath codingPath() const override { return {}; }
    const platform::UserInfo& userInfo() const override { return userInfo_; }
    std::shared_ptr<platform::KeyedEncodingContainer> container() override;
    std::shared_ptr<platform::UnkeyedEncodingContainer> unkeyedContainer() override;
    std::shared_ptr<platform::SingleValueEncodingContainer> singleValueContainer() override;

    void encodeNil() override;
#define X(T) void encodePrimitive(T value) override;
    OSTREL_CODING_PRIMITIVES(X)
#undef X
    void encodePrimitive(std::string_view value) override;
    void encodeGeneric(const platform::EncodableRef& value) override;

  private:
    platform::UserInfo userInfo_;
};

// The state of one decode call: the decoder and its own single-value container.
class DataDecoder::DecoderImplementation final
    : public platform::Decoder,
      public platform::SingleValueDecodingContainer,
      public std::enable_shared_from_this<DecoderImplementation> {
  public:
    explicit DecoderImplementation(platform::Data input) : data(std::move(input)) {}

    platform::Data data;

    platform::CodingPath codingPath() const override { return {}; }
    const platform::UserInfo& userInfo() const override { return userInfo_; }
    std::shared_ptr<platform::KeyedDecodingContainer> container() override;
    std::shared_ptr<platform::UnkeyedDecodingContainer> unkeyedContainer() override;
    std::shared_ptr<platform::SingleValueDecodingContainer> singleValueContainer() override;

    bool decodeNil() override { return false; }
#define X(T) void decodePrimitive(T& out) override;
    OSTREL_CODING_PRIMITIVES(X)
#undef X
    void decodePrimitive(std::string& out) override;
    void decodeGeneric(platform::DecodableSlot& slot) override;

  private:
    platform::UserInfo userInfo_;
};

template <class T>
platform::Data DataEncoder::encode(const T& value) const {
    auto state = makeState();
    if constexpr (std::is_same_v<T, platform::Data>) {
        // Data's own coding writes a list of bytes, which this coder cannot hold; like
        // the platform's coders, the top level takes a data value as it is.
        state->encodeGeneric(platform::EncodableRef(value));
    } else {
        platform::CodableTraits<T>::encode(value, *state);
    }
    return finish(*state);
}

template <class T>
T DataDecoder::decode(const platform::Data& data) const {
    auto state = makeState(data);
    if constexpr (std::is_same_v<T, platform::Data>) {
        return state->data;
    } else {
        return platform::CodableTraits<T>::decode(*state);
    }
}

}  // namespace ostrel
