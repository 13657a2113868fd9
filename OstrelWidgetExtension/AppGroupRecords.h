#pragma once

#include <exception>
#include <optional>
#include <string>
#include <string_view>

#include "platform/core/Data.h"
#include "platform/core/Error.h"

namespace ostrel::widget {

// A record the app group cannot take: its key names none of the widget's records, or its
// bytes do not decode as the record stored under that key.
class AppGroupRecordError : public platform::Error {
  public:
    enum class Kind { unknownKey, undecodable };

    AppGroupRecordError(Kind kind, std::string key, std::string reason);

    Kind kind() const { return kind_; }
    const std::string& key() const { return key_; }
    // Why the bytes do not decode (the decoder's own words, with where it stopped); empty
    // for an unknown key.
    const std::string& reason() const { return reason_; }

    std::optional<platform::TypeKind> typeKind() const override {
        return platform::TypeKind::structure;
    }
    std::string typeName() const override { return "AppGroupRecordError"; }
    std::string textualForm() const override { return message_; }
    // A sentence naming the key: `unknown record "x" (the records are ...)` or
    // `"appGroupWeight" does not decode as its record: <reason>`.
    const char* what() const noexcept override { return message_.c_str(); }

  private:
    Kind kind_;
    std::string key_;
    std::string reason_;
    std::string message_;
};

// Returns when `bytes` decode, with the default JSON coder, as the record the widget reads
// under `key` ("AppGroupCore", "appGroupTodayLog" or "appGroupWeight"); throws
// AppGroupRecordError otherwise. Reads and writes nothing.
void validateRecord(std::string_view key, const platform::Data& bytes);

// The decoder's reason for an error thrown while decoding a record: its debug description
// and the coding path where it stopped, or the error's text for other errors.
std::string decodingFailureReason(const std::exception& error);

}  // namespace ostrel::widget
