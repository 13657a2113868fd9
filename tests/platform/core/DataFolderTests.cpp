// The app's names and the bundle's caches outlive the process's static objects: queues may
// still read them, and look up texts, while the process exits.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <cstdlib>
#include <thread>

#include "platform/core/DataFolder.h"
#include "platform/i18n/Bundle.h"

namespace platform {
namespace {

TEST(DataFolderTest, NamesAndTextsCanBeReadWhileTheProcessExits) {
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        static std::atomic<bool> reading{false};
        std::thread([] {
            for (;;) {
                const AppNames names = appNames();
                const Bundle bundle = Bundle::main();
                const std::string text = bundle.localizedString("Close Now");
                if (names.folderName.empty() || bundle.resourcePath().empty() || text.empty())
                    std::_Exit(3);
                reading.store(true);
            }
        }).detach();
        while (!reading.load()) std::this_thread::yield();
        // Static destructors run while the reader goes on; the sanitizer builds report any
        // read of a destroyed object.
        std::exit(0);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status)) << "the child was stopped by signal " << WTERMSIG(status);
    EXPECT_EQ(WEXITSTATUS(status), 0);
}

}  // namespace
}  // namespace platform
