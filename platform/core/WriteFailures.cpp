#include "platform/core/WriteFailures.h"

#include <mutex>
#include <vector>

namespace platform {

namespace {

// Only the first reasons are kept: the first failure is the one a caller reports.
constexpr std::size_t kKeptReasons = 64;

struct Record {
    std::mutex mutex;
    WriteFailures::Mark count = 0;
    std::vector<std::string> reasons;
};

Record& record() {
    static Record* const holder = new Record;  // written to while the process exits, too
    return *holder;
}

}  // namespace

void WriteFailures::record(const std::string& reason) {
    auto& holder = platform::record();
    std::lock_guard lock(holder.mutex);
    if (holder.reasons.size() < kKeptReasons)
        holder.reasons.push_back(reason);
    else
        holder.reasons.back() = reason;
    ++holder.count;
}

WriteFailures::Mark WriteFailures::mark() {
    auto& holder = platform::record();
    std::lock_guard lock(holder.mutex);
    return holder.count;
}

std::optional<std::string> WriteFailures::since(Mark mark) {
    auto& holder = platform::record();
    std::lock_guard lock(holder.mutex);
    if (holder.count <= mark) return std::nullopt;
    if (mark < holder.reasons.size()) return holder.reasons[mark];
    return holder.reasons.back();
}

}  // namespace platform
