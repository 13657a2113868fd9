/*
 * Builds decoding and encoding errors and renders them as text. Errors start in the static
 * factories, because the constructors taking a context are private; each factory fills in the
 * details its kind needs. The textual form embeds the context's description, which embeds the
 * textual form of any underlying error, so a chain of causes prints from the outside in. The error
 * description is a fixed sentence that carries none of those details.
 */
#include "platform/coding/CodingErrors.h"

namespace platform {

namespace {

// Wraps the text in double quotes and puts a backslash before each quote or backslash, so a"b
// becomes "a\"b". Other characters, line breaks included, pass through as they are.
std::string quoted(const std::string& text) {
    std::string out = "\"";
    for (char c : text) {
        if (c == '"' || c == '\\') out.push_back('\\');
        out.push_back(c);
    }
    out.push_back('"');
    return out;
}

}  // namespace

std::string CodingErrorContext::description() const {
    std::string underlying = "nil";
    // A null pointer prints as nil; a present error is wrapped in Optional(...).
    if (underlyingError) underlying = "Optional(" + underlyingError->textualForm() + ")";
    return "Context(codingPath: " + describe(codingPath) +
           ", debugDescription: " + quoted(debugDescription) + ", underlyingError: " + underlying +
           ")";
}

DecodingError DecodingError::typeMismatch(std::string typeName, CodingErrorContext context) {
    DecodingError error(Kind::typeMismatch, std::move(context));
    error.typeName_ = std::move(typeName);
    return error;
}

DecodingError DecodingError::valueNotFound(std::string typeName, CodingErrorContext context) {
    DecodingError error(Kind::valueNotFound, std::move(context));
    error.typeName_ = std::move(typeName);
    return error;
}

DecodingError DecodingError::keyNotFound(CodingKey key, CodingErrorContext context) {
    DecodingError error(Kind::keyNotFound, std::move(context));
    // This is the one place that sets the key, and textualForm dereferences it for this kind
    // without checking. Another way of creating a keyNotFound error must set it too.
    error.key_ = std::move(key);
    return error;
}

DecodingError DecodingError::dataCorrupted(CodingErrorContext context) {
    return DecodingError(Kind::dataCorrupted, std::move(context));
}

DecodingError DecodingError::dataCorruptedError(const CodingKey& key,
                                                const CodingPath& containerPath,
                                                std::string debugDescription) {
    // Works on a copy, so the container's own path stays as it was: path [a] with key b reports
    // [a, b].
    CodingPath path = containerPath;
    path.push_back(key);
    return dataCorrupted({std::move(path), std::move(debugDescription), nullptr});
}

std::string DecodingError::textualForm() const {
    switch (kind_) {
        case Kind::typeMismatch:
            return "typeMismatch(" + typeName_ + ", " + context_.description() + ")";
        case Kind::valueNotFound:
            return "valueNotFound(" + typeName_ + ", " + context_.description() + ")";
        case Kind::keyNotFound:
            return "keyNotFound(" + key_->description() + ", " + context_.description() + ")";
        case Kind::dataCorrupted:
            return "dataCorrupted(" + context_.description() + ")";
    }
    // Reached only if the kind matches no enumerator; a kind added without a case above would
    // print this.
    return "unknown";
}

std::optional<std::string> DecodingError::errorDescription() const {
    switch (kind_) {
        // An absent key and a null value share one text, while a wrong type and corrupt data share
        // the other.
        case Kind::keyNotFound:
        case Kind::valueNotFound:
            return "The data couldn\u2019t be read because it is missing.";
        case Kind::typeMismatch:
        case Kind::dataCorrupted:
            return "The data couldn\u2019t be read because it isn\u2019t in the correct format.";
    }
    return std::nullopt;
}

EncodingError EncodingError::invalidValue(std::string valueDescription,
                                          CodingErrorContext context) {
    return EncodingError(std::move(valueDescription), std::move(context));
}

std::string EncodingError::textualForm() const {
    return "invalidValue(" + value_ + ", " + context_.description() + ")";
}

std::optional<std::string> EncodingError::errorDescription() const {
    return "The data couldn\u2019t be written because it isn\u2019t in the correct format.";
}

}  // namespace platform
