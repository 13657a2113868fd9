#pragma once

#include <memory>
#include <string_view>

#include "platform/coding/Coding.h"
#include "platform/core/SourceLocation.h"

namespace ostrel {

// The framework's one log. Every line begins with "ℹ️ "; the message is written as it is,
// never read as a format. Subclass and assign to shared() to redirect every caller.
class LoggingManager {
  public:
    static constexpr std::string_view kLinePrefix = "\u2139\uFE0F ";
    static constexpr std::string_view kFatalIssuePrefix = "\U0001F6D1 [FATAL ISSUE] ";
    static constexpr std::string_view kCriticalIssuePrefix = "\U0001F6D1 [CRITICAL ISSUE] ";
    static constexpr std::string_view kStateChangePrefix = "\u2728 ";

    LoggingManager() = default;
    virtual ~LoggingManager() = default;

    // The shared instance, made on first use (safe when threads race to it).
    static std::shared_ptr<LoggingManager> shared();
    static void setShared(std::shared_ptr<LoggingManager> manager);

    // One line: "ℹ️ " and the message.
    virtual void log(std::string_view message);
    // Logs "ℹ️ 🛑 [FATAL ISSUE] " and the message, then stops with the bare message.
    [[noreturn]] virtual void fatalError(std::string_view message, std::string_view file,
                                         unsigned line);
    // Logs "ℹ️ 🛑 [CRITICAL ISSUE] " and the message, and returns.
    virtual void debugFatalError(std::string_view message, std::string_view file, unsigned line);

    [[noreturn]] void fatalError(
        std::string_view message,
        platform::SourceLocation at = platform::SourceLocation::current()) {
        fatalError(message, at.file_name(), at.line());
    }
    void debugFatalError(std::string_view message,
                         platform::SourceLocation at = platform::SourceLocation::current()) {
        debugFatalError(message, at.file_name(), at.line());
    }

    // Codes as an empty keyed container; decoding reads nothing.
    virtual void encode(platform::Encoder& encoder) const;
    static std::shared_ptr<LoggingManager> decode(platform::Decoder& decoder);
};

}  // namespace ostrel
