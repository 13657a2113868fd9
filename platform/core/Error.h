#pragma once

#include <cstdint>
#include <exception>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>

namespace platform {

// The kind of an error's type, as reflection would report it.
enum class TypeKind { classType, enumeration, structure, other };

// Base of every error the system throws. It knows what reflection tells about its type
// (kind, unqualified name, textual form of the value), which the legible error texts use.
class Error : public std::exception {
  public:
    Error() = default;
    // A copy builds its own text: the copied value may differ once derived state is copied.
    Error(const Error& other) : std::exception(other) {}
    Error& operator=(const Error& other) {
        std::exception::operator=(other);
        what_ = std::make_unique<WhatText>();
        return *this;
    }
    ~Error() override = default;

    virtual std::optional<TypeKind> typeKind() const = 0;
    // The type's own name, unqualified: "DecodingError", "Error" (for DataEncoder.Error).
    virtual std::string typeName() const = 0;
    // The value's textual form: a case name, with its payload in parentheses if it has one.
    virtual std::string textualForm() const = 0;
    // A localized description, when the error type offers one (a LocalizedError).
    virtual std::optional<std::string> errorDescription() const { return std::nullopt; }

    // "<typeName>.<textualForm>", built on the first call and kept, so threads sharing
    // one error may all call it.
    const char* what() const noexcept override;

  private:
    struct WhatText {
        std::once_flag once;
        std::string text;
    };
    std::unique_ptr<WhatText> what_ = std::make_unique<WhatText>();
};

// The platform error object: domain, code and a user-info map, which may hold a localized
// description and an underlying error.
class NSError : public Error {
  public:
    static constexpr const char* kLocalizedDescriptionKey = "NSLocalizedDescription";
    static constexpr const char* kUnderlyingErrorKey = "NSUnderlyingError";

    NSError(std::string domain, std::int64_t code,
            std::optional<std::string> localizedDescription = std::nullopt,
            std::shared_ptr<const Error> underlyingError = nullptr);

    const std::string& domain() const { return domain_; }
    std::int64_t code() const { return code_; }
    // The user info's description, or the platform's generic text
    // "The operation couldn’t be completed. (<domain> error <code>.)".
    std::string localizedDescription() const;
    // The error under the underlying-error key of the user info, if any.
    const std::shared_ptr<const Error>& underlyingError() const { return underlyingError_; }

    std::optional<TypeKind> typeKind() const override { return TypeKind::classType; }
    std::string typeName() const override { return "NSError"; }
    std::string textualForm() const override;

  private:
    std::string domain_;
    std::int64_t code_;
    std::optional<std::string> localizedDescription_;
    std::shared_ptr<const Error> underlyingError_;
};

}  // namespace platform
