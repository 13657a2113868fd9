#include "platform/core/SystemLog.h"

#include <sys/stat.h>
#include <syslog.h>
#include <unistd.h>

#include <cerrno>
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
    // One write of the whole line where it fits: stdio writes unbuffered text in pieces, and
    // a program's own lines from another thread would land between them.
    for (std::size_t done = 0; done < text.size();) {
        const ssize_t written = ::write(STDERR_FILENO, text.data() + done, text.size() - done);
        if (written < 0 && errno == EINTR) continue;
        if (written <= 0) break;
        done += static_cast<std::size_t>(written);
    }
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
