#pragma once

#include <memory>
#include <optional>
#include <string>

#include "platform/coding/CodingKey.h"
#include "platform/core/Error.h"

namespace platform {

// Where in the coded value an error arose, and why.
struct CodingErrorContext {
    CodingPath codingPath;
    std::string debugDescription;
    std::shared_ptr<const Error> underlyingError;

    // "Context(codingPath: [...], debugDescription: \"...\", underlyingError: nil)".
    std::string description() const;
};

// The decoding error of the platform coders, by kind.
class DecodingError : public Error {
  public:
    enum class Kind { typeMismatch, valueNotFound, keyNotFound, dataCorrupted };

    // A value of another type than the one asked for (typeName: "Int", "String", ...).
    static DecodingError typeMismatch(std::string typeName, CodingErrorContext context);
    // Null, or nothing left, where a value of the type was required.
    static DecodingError valueNotFound(std::string typeName, CodingErrorContext context);
    static DecodingError keyNotFound(CodingKey key, CodingErrorContext context);
    static DecodingError dataCorrupted(CodingErrorContext context);
    // A data-corrupted error at a key of the given container path.
    static DecodingError dataCorruptedError(const CodingKey& key, const CodingPath& containerPath,
                                            std::string debugDescription);

    Kind kind() const { return kind_; }
    const CodingErrorContext& context() const { return context_; }
    // The type name of typeMismatch and valueNotFound; empty otherwise.
    const std::string& typeNameAsked() const { return typeName_; }
    // The key of keyNotFound.
    const std::optional<CodingKey>& key() const { return key_; }

    std::optional<TypeKind> typeKind() const override { return TypeKind::enumeration; }
    std::string typeName() const override { return "DecodingError"; }
    std::string textualForm() const override;
    // The platform's localized texts for decoding errors.
    std::optional<std::string> errorDescription() const override;

  private:
    DecodingError(Kind kind, CodingErrorContext context)
        : kind_(kind), context_(std::move(context)) {}

    Kind kind_;
    CodingErrorContext context_;
    std::string typeName_;
    std::optional<CodingKey> key_;
};

// The encoding error of the platform coders: a value that cannot be encoded.
class EncodingError : public Error {
  public:
    // valueDescription is the textual form of the offending value ("nan", "inf").
    static EncodingError invalidValue(std::string valueDescription, CodingErrorContext context);

    const CodingErrorContext& context() const { return context_; }
    const std::string& valueDescription() const { return value_; }

    std::optional<TypeKind> typeKind() const override { return TypeKind::enumeration; }
    std::string typeName() const override { return "EncodingError"; }
    std::string textualForm() const override;
    std::optional<std::string> errorDescription() const override;

  private:
    EncodingError(std::string value, CodingErrorContext context)
        : value_(std::move(value)), context_(std::move(context)) {}

    std::string value_;
    CodingErrorContext context_;
};

}  // namespace platform
