/*
 * Turns a single value into bare bytes and back, with no keys, lengths or type marks around it.
 * The encoder and decoder states serve as their own single-value containers: a write replaces the
 * state's data, finish moves it out, and a read interprets the bytes from the start. Requests for
 * keyed or unkeyed containers succeed, but the containers handed out throw once a value is written
 * to or read from them. Since the bytes do not record their type, the reader must ask for the type
 * that was written.
 */
#include "OstrelKit/foundation/DataEncoder.h"

#include <bit>
#include <cstring>

#include "platform/core/Utf8.h"

namespace ostrel {

using platform::CodingKey;
using platform::CodingPath;
using platform::Data;

namespace {

using EncodeError = DataEncoder::Error;
using DecodeError = DataDecoder::Error;

// Shifting the value, rather than copying its memory, makes the order independent of the machine:
// the 32-bit 0x01020304 is appended as 04 03 02 01.
template <class U>
void appendLittleEndian(std::vector<std::uint8_t>& out, U value) {
    for (std::size_t i = 0; i < sizeof(U); ++i) {
        out.push_back(static_cast<std::uint8_t>(value >> (8 * i)));
    }
}

// The first sizeof(U) bytes, little-endian; missing high-order bytes read as zero.
template <class U>
U readLittleEndian(const Data& data) {
    U value = 0;
    // Short data is accepted and surplus bytes are ignored: 34 12 read as 32 bits gives
    // 0x00001234, and empty data gives 0.
    const std::size_t n = std::min(sizeof(U), data.size());
    // The inner cast widens the byte before the shift; without it a 64-bit read would shift an int
    // by 32 bits or more, which is undefined.
    for (std::size_t i = 0; i < n; ++i) value |= static_cast<U>(static_cast<U>(data[i]) << (8 * i));
    return value;
}

class UnsupportedUnkeyedCodingContainer;

// Given to a value that asks for keyed storage. Obtaining it raises no error, so the failure
// appears at the first write. Nested containers are of the same refusing kind and carry the same
// parent, which the shared pointer keeps alive for as long as a container is in use.
class UnsupportedKeyedCodingContainer final : public platform::KeyedEncodingContainer {
  public:
    explicit UnsupportedKeyedCodingContainer(std::shared_ptr<platform::Encoder> parent)
        : parent_(std::move(parent)) {}

    CodingPath codingPath() const override { return {}; }
    void encodeNil(const CodingKey&) override {
        throw EncodeError(EncodeError::unsupportedContainerType);
    }
// One throwing overload for each type that the list macro applies X to; the string overload is
// written out by hand after it.
#define X(T)                                                      \
    void encodePrimitive(T, const CodingKey&) override {          \
        throw EncodeError(EncodeError::unsupportedContainerType); \
    }
    OSTREL_CODING_PRIMITIVES(X)
#undef X
    void encodePrimitive(std::string_view, const CodingKey&) override {
        throw EncodeError(EncodeError::unsupportedContainerType);
    }
    void encodeGeneric(const platform::EncodableRef&, const CodingKey&) override {
        throw EncodeError(EncodeError::unsupportedContainerType);
    }
    std::shared_ptr<platform::KeyedEncodingContainer> nestedContainer(const CodingKey&) override {
        return std::make_shared<UnsupportedKeyedCodingContainer>(parent_);
    }
    // Defined below the unkeyed class, because make_shared needs that class complete.
    std::shared_ptr<platform::UnkeyedEncodingContainer> nestedUnkeyedContainer(
        const CodingKey&) override;
    // This leads back to the working encoder: a single value written through it lands in the same
    // data that finish returns.
    std::shared_ptr<platform::Encoder> superEncoder() override { return parent_; }
    std::shared_ptr<platform::Encoder> superEncoder(const CodingKey&) override { return parent_; }

  private:
    std::shared_ptr<platform::Encoder> parent_;
};

// The unkeyed counterpart, with the same parent handling. Primitives and nil report the container
// as unsupported, while generic values, conditional or not, report the value, so callers can meet
// either error.
class UnsupportedUnkeyedCodingContainer final : public platform::UnkeyedEncodingContainer {
  public:
    explicit UnsupportedUnkeyedCodingContainer(std::shared_ptr<platform::Encoder> parent)
        : parent_(std::move(parent)) {}

    CodingPath codingPath() const override { return {}; }
    // Stays zero because no write here ever succeeds.
    int count() const override { return 0; }
    void encodeNil() override { throw EncodeError(EncodeError::unsupportedContainerType); }
#define X(T) \
    void encodePrimitive(T) override { throw EncodeError(EncodeError::unsupportedContainerType); }
    OSTREL_CODING_PRIMITIVES(X)
#undef X
    void encodePrimitive(std::string_view) override {
        throw EncodeError(EncodeError::unsupportedContainerType);
    }
    // The one place the generic write reports the value rather than the container.
    void encodeGeneric(const platform::EncodableRef&) override {
        throw EncodeError(EncodeError::unsupportedValue);
    }
    void encodeConditionalGeneric(const platform::EncodableRef&) override {
        throw EncodeError(EncodeError::unsupportedValue);
    }
    std::shared_ptr<platform::KeyedEncodingContainer> nestedContainer() override {
        return std::make_shared<UnsupportedKeyedCodingContainer>(parent_);
    }
    std::shared_ptr<platform::UnkeyedEncodingContainer> nestedUnkeyedContainer() override {
        return std::make_shared<UnsupportedUnkeyedCodingContainer>(parent_);
    }
    std::shared_ptr<platform::Encoder> superEncoder() override { return parent_; }

  private:
    std::shared_ptr<platform::Encoder> parent_;
};

std::shared_ptr<platform::UnkeyedEncodingContainer>
UnsupportedKeyedCodingContainer::nestedUnkeyedContainer(const CodingKey&) {
    return std::make_shared<UnsupportedUnkeyedCodingContainer>(parent_);
}

class UnsupportedUnkeyedDecodingContainer;

// Looks like a container without keys: code that checks for a key first finds none, while code
// that decodes straight away gets the error.
class UnsupportedKeyedDecodingContainer final : public platform::KeyedDecodingContainer {
  public:
    explicit UnsupportedKeyedDecodingContainer(
        std::shared_ptr<DataDecoder::DecoderImplementation> parent)
        : parent_(std::move(parent)) {}

    CodingPath codingPath() const override { return {}; }
    std::vector<CodingKey> allKeys() const override { return {}; }
    bool contains(const CodingKey&) const override { return false; }
    bool decodeNil(const CodingKey&) override {
        throw DecodeError(DecodeError::unsupportedContainerType);
    }
#define X(T)                                                      \
    void decodePrimitive(T&, const CodingKey&) override {         \
        throw DecodeError(DecodeError::unsupportedContainerType); \
    }
    OSTREL_CODING_PRIMITIVES(X)
#undef X
    void decodePrimitive(std::string&, const CodingKey&) override {
        throw DecodeError(DecodeError::unsupportedContainerType);
    }
    void decodeGeneric(platform::DecodableSlot&, const CodingKey&) override {
        throw DecodeError(DecodeError::unsupportedContainerType);
    }
    std::shared_ptr<platform::KeyedDecodingContainer> nestedContainer(const CodingKey&) override {
        return std::make_shared<UnsupportedKeyedDecodingContainer>(parent_);
    }
    std::shared_ptr<platform::UnkeyedDecodingContainer> nestedUnkeyedContainer(
        const CodingKey&) override;
    std::shared_ptr<platform::Decoder> superDecoder() override { return fresh(); }
    std::shared_ptr<platform::Decoder> superDecoder(const CodingKey&) override { return fresh(); }

  private:
    // A new decoder built from the parent's bytes, where the encoding side returns the parent
    // itself. Reads leave data unchanged, so the new decoder starts from the same content.
    std::shared_ptr<platform::Decoder> fresh() const {
        return std::make_shared<DataDecoder::DecoderImplementation>(parent_->data);
    }
    std::shared_ptr<DataDecoder::DecoderImplementation> parent_;
};

// Presents itself as an empty sequence, while a direct read throws.
class UnsupportedUnkeyedDecodingContainer final : public platform::UnkeyedDecodingContainer {
  public:
    explicit UnsupportedUnkeyedDecodingContainer(
        std::shared_ptr<DataDecoder::DecoderImplementation> parent)
        : parent_(std::move(parent)) {}

    CodingPath codingPath() const override { return {}; }
    std::optional<int> count() const override { return 0; }
    // A loop that reads until the end therefore never runs its body and never reaches the throwing
    // overloads.
    bool isAtEnd() const override { return true; }
    int currentIndex() const override { return 0; }
    bool decodeNil() override { throw DecodeError(DecodeError::unsupportedContainerType); }
#define X(T) \
    void decodePrimitive(T&) override { throw DecodeError(DecodeError::unsupportedContainerType); }
    OSTREL_CODING_PRIMITIVES(X)
#undef X
    void decodePrimitive(std::string&) override {
        throw DecodeError(DecodeError::unsupportedContainerType);
    }
    void decodeGeneric(platform::DecodableSlot&) override {
        throw DecodeError(DecodeError::unsupportedContainerType);
    }
    std::shared_ptr<platform::KeyedDecodingContainer> nestedContainer() override {
        return std::make_shared<UnsupportedKeyedDecodingContainer>(parent_);
    }
    std::shared_ptr<platform::UnkeyedDecodingContainer> nestedUnkeyedContainer() override {
        return std::make_shared<UnsupportedUnkeyedDecodingContainer>(parent_);
    }
    std::shared_ptr<platform::Decoder> superDecoder() override {
        return std::make_shared<DataDecoder::DecoderImplementation>(parent_->data);
    }

  private:
    std::shared_ptr<DataDecoder::DecoderImplementation> parent_;
};

std::shared_ptr<platform::UnkeyedDecodingContainer>
UnsupportedKeyedDecodingContainer::nestedUnkeyedContainer(const CodingKey&) {
    return std::make_shared<UnsupportedUnkeyedDecodingContainer>(parent_);
}

}  // namespace

// --- encoding ---------------------------------------------------------------------------

std::shared_ptr<DataEncoder::EncoderImplementation> DataEncoder::makeState() {
    // The state must be owned by a shared pointer, since its container methods call
    // shared_from_this.
    return std::make_shared<EncoderImplementation>();
}

// Moves the bytes out, so call it once, after the value has been encoded. When nothing was
// written, or nil was written last, the result is empty data.
Data DataEncoder::finish(EncoderImplementation& state) {
    return state.data ? std::move(*state.data) : Data();
}

std::shared_ptr<platform::KeyedEncodingContainer> DataEncoder::EncoderImplementation::container() {
    return std::make_shared<UnsupportedKeyedCodingContainer>(shared_from_this());
}

std::shared_ptr<platform::UnkeyedEncodingContainer>
DataEncoder::EncoderImplementation::unkeyedContainer() {
    return std::make_shared<UnsupportedUnkeyedCodingContainer>(shared_from_this());
}

std::shared_ptr<platform::SingleValueEncodingContainer>
DataEncoder::EncoderImplementation::singleValueContainer() {
    // The state is the container, so writes go straight into its data. They do not accumulate: a
    // second write replaces the first.
    return shared_from_this();
}

// Nil has no bytes of its own; it clears whatever an earlier write left.
void DataEncoder::EncoderImplementation::encodeNil() { data.reset(); }

void DataEncoder::EncoderImplementation::encodePrimitive(bool value) {
    data = Data{static_cast<std::uint8_t>(value ? 1 : 0)};
}

// The type's width fixes the number of bytes, whatever the value. Going through the unsigned type
// keeps the bit pattern: the 16-bit value -2 becomes 0xFFFE and is written as FE FF.
#define OSTREL_INTEGER_WRITE(T)                                                 \
    void DataEncoder::EncoderImplementation::encodePrimitive(T value) {         \
        std::vector<std::uint8_t> bytes;                                        \
        appendLittleEndian(bytes, static_cast<std::make_unsigned_t<T>>(value)); \
        data = Data(std::move(bytes));                                          \
    }
OSTREL_INTEGER_WRITE(std::int8_t)
OSTREL_INTEGER_WRITE(std::int16_t)
OSTREL_INTEGER_WRITE(std::int32_t)
OSTREL_INTEGER_WRITE(std::int64_t)
OSTREL_INTEGER_WRITE(std::uint8_t)
OSTREL_INTEGER_WRITE(std::uint16_t)
OSTREL_INTEGER_WRITE(std::uint32_t)
OSTREL_INTEGER_WRITE(std::uint64_t)
#undef OSTREL_INTEGER_WRITE

void DataEncoder::EncoderImplementation::encodePrimitive(float value) {
    // The bits are kept, not the number converted: 1.0f is 0x3F800000, written as 00 00 80 3F by
    // the 32-bit integer overload.
    encodePrimitive(std::bit_cast<std::uint32_t>(value));
}

void DataEncoder::EncoderImplementation::encodePrimitive(double value) {
    // Eight bytes, by way of the 64-bit overload; 1.0 ends in F0 3F after six zero bytes.
    encodePrimitive(std::bit_cast<std::uint64_t>(value));
}

void DataEncoder::EncoderImplementation::encodePrimitive(std::string_view value) {
    data = Data::fromString(value);
}

void DataEncoder::EncoderImplementation::encodeGeneric(const platform::EncodableRef& value) {
    // Only a data value is written as it is; nothing else is asked to encode itself.
    if (const auto* bytes = value.as<Data>()) {
        data = *bytes;
        return;
    }
    // Thrown before data is touched, so an earlier write is still there.
    throw Error(Error::unsupportedValue);
}

// --- decoding ---------------------------------------------------------------------------

std::shared_ptr<DataDecoder::DecoderImplementation> DataDecoder::makeState(const Data& data) {
    // Shared ownership is needed here too, for shared_from_this in the container methods.
    return std::make_shared<DecoderImplementation>(data);
}

std::shared_ptr<platform::KeyedDecodingContainer> DataDecoder::DecoderImplementation::container() {
    return std::make_shared<UnsupportedKeyedDecodingContainer>(shared_from_this());
}

std::shared_ptr<platform::UnkeyedDecodingContainer>
DataDecoder::DecoderImplementation::unkeyedContainer() {
    return std::make_shared<UnsupportedUnkeyedDecodingContainer>(shared_from_this());
}

std::shared_ptr<platform::SingleValueDecodingContainer>
DataDecoder::DecoderImplementation::singleValueContainer() {
    return shared_from_this();
}

void DataDecoder::DecoderImplementation::decodePrimitive(bool& out) {
    // Only the lowest bit of the first byte counts: 1 and 3 read as true, 2 as false. The empty
    // check must come first, as it guards the access to data[0].
    out = !data.empty() && (data[0] & 1) != 0;
}

// Mirrors the integer write: FE FF is assembled as 0xFFFE and then converted to the 16-bit -2.
// Missing bytes are filled with zeros, not with the sign, so a lone FF read as 16 bits gives 255.
#define OSTREL_INTEGER_READ(T)                                                 \
    void DataDecoder::DecoderImplementation::decodePrimitive(T& out) {         \
        out = static_cast<T>(readLittleEndian<std::make_unsigned_t<T>>(data)); \
    }
OSTREL_INTEGER_READ(std::int8_t)
OSTREL_INTEGER_READ(std::int16_t)
OSTREL_INTEGER_READ(std::int32_t)
OSTREL_INTEGER_READ(std::int64_t)
OSTREL_INTEGER_READ(std::uint8_t)
OSTREL_INTEGER_READ(std::uint16_t)
OSTREL_INTEGER_READ(std::uint32_t)
OSTREL_INTEGER_READ(std::uint64_t)
#undef OSTREL_INTEGER_READ

void DataDecoder::DecoderImplementation::decodePrimitive(float& out) {
    out = std::bit_cast<float>(readLittleEndian<std::uint32_t>(data));
}

void DataDecoder::DecoderImplementation::decodePrimitive(double& out) {
    // No conversion between widths: the four bytes of a float read here fill only the low half of
    // the pattern and give a different number.
    out = std::bit_cast<double>(readLittleEndian<std::uint64_t>(data));
}

void DataDecoder::DecoderImplementation::decodePrimitive(std::string& out) {
    // Checked before the assignment, so on failure the caller's string keeps its old content. All
    // the bytes are taken as text, with no length or terminator looked for.
    if (!platform::isValidUtf8(data.stringView())) throw Error(Error::unsupportedValue);
    out.assign(data.stringView());
}

void DataDecoder::DecoderImplementation::decodeGeneric(platform::DecodableSlot& slot) {
    // The counterpart of encodeGeneric: a data slot receives the bytes whole and unchecked, and a
    // slot of another type is refused without being set.
    if (slot.is<Data>()) {
        slot.set<Data>(data);
        return;
    }
    throw Error(Error::unsupportedValue);
}

}  // namespace ostrel
