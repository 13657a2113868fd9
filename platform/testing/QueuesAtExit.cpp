/*
 * Makes process exit overlap with running queues: the calling thread enters std::exit once a latch
 * shows that each reader has answered correctly once, while the readers keep looping.
 */
#include "platform/testing/QueuesAtExit.h"

#include <cstddef>
#include <cstdio>
#include <cstdlib>
#include <latch>
#include <memory>
#include <string_view>

#include "platform/core/SystemLog.h"
#include "platform/dispatch/DispatchQueue.h"

namespace platform::testing {

namespace {

[[noreturn]] void wrongAnswer(const QueueReader& reader) {
    std::fprintf(stderr, "wrong answer: %s\n", reader.what);
    // Skips exit handlers and static destructors, since the main thread may already be running
    // them inside std::exit.
    std::_Exit(3);
}

}  // namespace

void exitWhileQueuesRead(const std::vector<QueueReader>& readers) {
    SystemLog::setSink([](std::string_view) {});
    // Never destroyed: the queues count down on it while the process exits.
    auto& started = *new std::latch(static_cast<std::ptrdiff_t>(readers.size()));
    for (const QueueReader& reader : readers) {
        std::make_shared<DispatchQueue>(reader.what)->async([&reader, &started] {
            if (!reader.read()) wrongAnswer(reader);
            started.count_down();
            for (;;) {
                if (!reader.read()) wrongAnswer(reader);
            }
        });
    }
    started.wait();
    std::exit(0);
}

}  // namespace platform::testing
