/*
 * Writes prefixed lines to the system log through one shared, replaceable manager. Both error
 * methods send their text through the virtual log(), so a subclass that overrides log() alone
 * receives those lines too. One mutex guards reading and replacing the shared pointer, but is not
 * held while a line is written.
 */
#include "OstrelKit/foundation/LoggingManager.h"

#include <mutex>
#include <string>

#include "platform/core/FatalError.h"
#include "platform/core/SystemLog.h"

namespace ostrel {

namespace {

// Never destroyed: work on queues may still log while the process exits.
std::mutex& sharedMutex() {
    static auto& mutex = *new std::mutex;
    return mutex;
}

std::shared_ptr<LoggingManager>& sharedSlot() {
    static auto& manager = *new std::shared_ptr<LoggingManager>(std::make_shared<LoggingManager>());
    return manager;
}

std::string joined(std::string_view prefix, std::string_view message) {
    std::string line(prefix);
    line.append(message);
    return line;
}

}  // namespace

std::shared_ptr<LoggingManager> LoggingManager::shared() {
    std::lock_guard lock(sharedMutex());
    // The copy is made under the lock and keeps its manager alive for the caller even if
    // setShared() replaces it meanwhile.
    return sharedSlot();
}

void LoggingManager::setShared(std::shared_ptr<LoggingManager> manager) {
    std::lock_guard lock(sharedMutex());
    sharedSlot() = std::move(manager);
}

void LoggingManager::log(std::string_view message) {
    platform::SystemLog::write(joined(kLinePrefix, message));
}

void LoggingManager::fatalError(std::string_view message, std::string_view file, unsigned line) {
    // Must come first, since the next call does not return.
    log(joined(kFatalIssuePrefix, message));
    platform::fatalError(message, file, line);
}

void LoggingManager::debugFatalError(std::string_view message, std::string_view, unsigned) {
    log(joined(kCriticalIssuePrefix, message));
}

void LoggingManager::encode(platform::Encoder& encoder) const { encoder.container(); }

std::shared_ptr<LoggingManager> LoggingManager::decode(platform::Decoder&) {
    // Gives a fresh base instance, not the shared one.
    return std::make_shared<LoggingManager>();
}

}  // namespace ostrel
