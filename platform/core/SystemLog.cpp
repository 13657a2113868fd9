#include "platform/core/SystemLog.h"

#include <sys/stat.h>
#include <syslog.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <ctime>
#include <mutex>
#include <string>
#include <utility>

namespace platform {

namespace {

// Never destroyed: work on queues may still log while the process exits.
std::mutex& logMutex() {
    static auto& mutex = *new std::mutex;
    return mutex;
}

SystemLog::Sink& logSink() {
    static auto& sink = *new SystemLog::Sink;
    return sink;
}

bool syslogAvailable() {
    static const bool available = [] {
        struct stat info {};
        return ::stat("/dev/log", &info) == 0;
    }();
    return available;
}

// The usual decoration of a console line: time stamp and process.
std::string decoration() {
    const auto now = std::chrono::system_clock::now();
    const std::time_t t = std::chrono::system_clock::to_time_t(now);
    const auto millis =
        std::chrono::duration_cast<std::chrono::milliseconds>(now.time_since_epoch()).count() %
        1000;
    std::tm tm{};
    localtime_r(&t, &tm);
    char stamp[64];
    std::strftime(stamp, sizeof stamp, "%Y-%m-%d %H:%M:%S", &tm);
    char buffer[128];
    std::snprintf(buffer, sizeof buffer, "%s.%03d [%d] ", stamp, static_cast<int>(millis),
                  static_cast<int>(::getpid()));
    return buffer;
}

}  // namespace

void SystemLog::write(std::string_view line) {
    std::lock_guard lock(logMutex());
    if (const auto& sink = logSink()) {
        sink(line);
        return;
    }
    std::string text = decoration();
    text.append(line);
    text.push_back('\n');
    std::fwrite(text.data(), 1, text.size(), stderr);
    std::fflush(stderr);
    if (syslogAvailable()) {
        const std::string message(line);
        ::syslog(LOG_USER | LOG_NOTICE, "%s", message.c_str());
    }
}

SystemLog::Sink SystemLog::setSink(Sink sink) {
    std::lock_guard lock(logMutex());
    return std::exchange(logSink(), std::move(sink));
}

}  // namespace platform
