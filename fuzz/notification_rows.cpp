// Feeds arbitrary bytes to the notification centre's row readers (the first byte picks a
// category or a pending request), and checks that whatever decodes encodes again and decodes
// back to the same value.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <exception>
#include <string>

#include "platform/notifications/NotificationStore.h"

namespace {

using platform::NotificationStore;

void check(bool condition) {
    if (!condition) std::abort();
}

void category(const std::string& text) {
    platform::UNNotificationCategory decoded;
    try {
        decoded = NotificationStore::decodeCategoryRow(text);
    } catch (const std::exception&) {
        return;
    }
    const std::string again = NotificationStore::encodeCategoryRow(decoded);
    check(NotificationStore::decodeCategoryRow(again) == decoded);
}

void request(const std::string& text) {
    platform::UNNotificationRequest decoded;
    try {
        decoded = NotificationStore::decodeRequestRow(text);
    } catch (const std::exception&) {
        return;
    }
    check(decoded.trigger != nullptr);
    const std::string again = NotificationStore::encodeRequestRow(decoded);
    const auto back = NotificationStore::decodeRequestRow(again);
    check(back.identifier == decoded.identifier);
    check(back.content == decoded.content);
    check(back.trigger->dateComponents() == decoded.trigger->dateComponents());
    check(back.trigger->repeats() == decoded.trigger->repeats());
    check(NotificationStore::encodeRequestRow(back) == again);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0) return 0;
    const std::string text(reinterpret_cast<const char*>(data) + 1, size - 1);
    if (data[0] % 2 == 0) {
        category(text);
    } else {
        request(text);
    }
    return 0;
}
