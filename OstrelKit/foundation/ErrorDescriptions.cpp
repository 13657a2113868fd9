/*
 * Words an exception either compactly for logs or readably for the user. Both functions look for
 * an NSError first, then for the platform's own Error type, and finally accept a plain
 * std::exception through what(). The user-facing text falls back on the log text when the error
 * offers no description of its own.
 */
#include "OstrelKit/foundation/ErrorDescriptions.h"

#include <optional>
#include <string_view>

#include "platform/core/Error.h"

namespace ostrel {

namespace {

constexpr std::string_view kOperationCouldNotBeCompleted =
    "The operation couldn\u2019t be completed.";
constexpr std::string_view kLocationErrorDomain = "kCLErrorDomain";
constexpr std::string_view kLocationUnknownText = "The location could not be determined.";

// None marks an exception that is not a platform Error; ownDescription depends on this.
std::optional<platform::TypeKind> kindOf(const std::exception& error) {
    if (const auto* own = dynamic_cast<const platform::Error*>(&error)) return own->typeKind();
    return std::nullopt;
}

std::string textualFormOf(const std::exception& error) {
    if (const auto* own = dynamic_cast<const platform::Error*>(&error)) return own->textualForm();
    return error.what();
}

// The pointer is null exactly when kindOf gives none. That case is treated as other, which leaves
// the switch without touching the pointer.
std::string ownDescription(const std::exception& error) {
    const auto* own = dynamic_cast<const platform::Error*>(&error);
    switch (kindOf(error).value_or(platform::TypeKind::other)) {
        case platform::TypeKind::classType:
            return own->typeName();
        case platform::TypeKind::enumeration:
            return own->typeName() + "." + own->textualForm();
        case platform::TypeKind::structure:
        case platform::TypeKind::other:
            break;
    }
    return textualFormOf(error);
}

// Leaves the parenthesis open so that the caller can add an underlying error before closing it.
std::string codeText(const platform::NSError& error) {
    return error.domain() + "(" + std::to_string(error.code());
}

}  // namespace

std::string legibleDescription(const std::exception& error) {
    if (const auto* ns = dynamic_cast<const platform::NSError*>(&error)) {
        // A missing underlying error, or one that is not an NSError, makes the cast null and gives
        // the short form.
        if (const auto* underlying =
                dynamic_cast<const platform::NSError*>(ns->underlyingError().get())) {
            return codeText(*ns) + ", " + codeText(*underlying) + "))";
        }
        return codeText(*ns) + ")";
    }
    return ownDescription(error);
}

std::string legibleLocalizedDescription(const std::exception& error) {
    if (const auto* ns = dynamic_cast<const platform::NSError*>(&error)) {
        // Tested before the localized description is read, so this fixed text wins for code 0 of
        // the domain.
        if (ns->domain() == kLocationErrorDomain && ns->code() == 0) {
            return std::string(kLocationUnknownText);
        }
        std::string description = ns->localizedDescription();
        if (!description.starts_with(kOperationCouldNotBeCompleted)) return description;
        if (const auto& underlying = ns->underlyingError()) {
            // Recurses, so a chain of generic errors is followed down to the first one with a
            // telling text.
            return legibleLocalizedDescription(*underlying);
        }
        return std::string(kOperationCouldNotBeCompleted) + " (" + ns->domain() + "." +
               std::to_string(ns->code()) + ")";
    }
    if (const auto* own = dynamic_cast<const platform::Error*>(&error)) {
        if (auto localized = own->errorDescription()) return *localized;
    }
    return std::string(kOperationCouldNotBeCompleted) + " (" + legibleDescription(error) + ")";
}

}  // namespace ostrel
