/*
 * Builds the texts that errors report: what() joins the type name and the textual form, and
 * NSError makes its form from domain, code and description.
 */
#include "platform/core/Error.h"

namespace platform {

const char* Error::what() const noexcept {
    try {
        // If building the text throws, the flag stays unset and a later call tries again.
        std::call_once(what_->once, [this] { what_->text = typeName() + "." + textualForm(); });
    } catch (...) {
        return "platform::Error";
    }
    // The pointer holds until the error is assigned to or destroyed.
    return what_->text.c_str();
}

NSError::NSError(std::string domain, std::int64_t code,
                 std::optional<std::string> localizedDescription,
                 std::shared_ptr<const Error> underlyingError)
    : domain_(std::move(domain)),
      code_(code),
      localizedDescription_(std::move(localizedDescription)),
      underlyingError_(std::move(underlyingError)) {}

std::string NSError::localizedDescription() const {
    if (localizedDescription_) return *localizedDescription_;
    return "The operation couldn\u2019t be completed. (" + domain_ + " error " +
           std::to_string(code_) + ".)";
}

std::string NSError::textualForm() const {
    return "Error Domain=" + domain_ + " Code=" + std::to_string(code_) + " \"" +
           localizedDescription() + "\"";
}

}  // namespace platform
