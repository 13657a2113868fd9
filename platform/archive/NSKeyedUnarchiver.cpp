#include "platform/archive/NSKeyedUnarchiver.h"

#include <map>
#include <mutex>

namespace platform {

namespace {

struct ClassTable {
    std::mutex mutex;
    std::map<std::string, std::string, std::less<>> names;
};

ClassTable& classTable() {
    static ClassTable table;
    return table;
}

}  // namespace

void NSKeyedUnarchiver::setClass(std::string_view currentClassName, std::string_view forClassName) {
    auto& table = classTable();
    std::lock_guard lock(table.mutex);
    table.names.insert_or_assign(std::string(forClassName), std::string(currentClassName));
}

std::optional<std::string> NSKeyedUnarchiver::classForClassName(std::string_view archivedClassName) {
    auto& table = classTable();
    std::lock_guard lock(table.mutex);
    if (auto it = table.names.find(archivedClassName); it != table.names.end()) return it->second;
    return std::nullopt;
}

}  // namespace platform
