#pragma once

#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "OstrelKit/foundation/LoggingManager.h"
#include "OstrelKit/foundation/Promise.h"
#include "OstrelKit/manager/NoteImageJobs.h"
#include "OstrelKit/manager/StubbedNoteImages.h"
#include "OstrelKit/manager/WindowManager.h"
#include "OstrelKit/manager/WindowManagerTestSupport.h"
#include "OstrelKit/manager/WindowNoteImage.h"
#include "platform/core/Data.h"
#include "platform/core/DataFolder.h"
#include "platform/core/SystemLog.h"
#include "platform/dispatch/DispatchQueue.h"
#include "platform/files/FileManager.h"
#include "platform/i18n/Bundle.h"
#include "platform/testing/ScopedEnvironment.h"
#include "platform/uikit/UIImage.h"

namespace ostrel::note_image_testing {

using namespace std::chrono_literals;
using platform::Data;
using platform::DispatchQueue;
using platform::URL;
using platform::UIImage;

inline constexpr auto kPatience = 30s;

// A picture whose JPEG is several kilobytes: noise does not compress.
inline std::shared_ptr<UIImage> noisyImage(std::size_t width = 96, std::size_t height = 64,
                                           std::uint32_t seed = 1) {
    std::vector<std::uint8_t> rgb(width * height * 3);
    for (auto& byte : rgb) {
        seed = seed * 1664525u + 1013904223u;
        byte = static_cast<std::uint8_t>(seed >> 24);
    }
    return UIImage::fromPixels(width, height, std::move(rgb));
}

inline Data jpeg(std::uint32_t seed = 1) { return *noisyImage(96, 64, seed)->jpegData(0.8); }

inline void writeFile(const std::filesystem::path& path, std::string_view bytes) {
    std::ofstream(path, std::ios::binary) << bytes;
}
inline void writeFile(const std::filesystem::path& path, const Data& data) {
    writeFile(path, data.stringView());
}
inline std::string readFile(const std::filesystem::path& path) {
    return std::string(platform::contentsOfFile(URL::fileURL(path)).stringView());
}

inline std::vector<std::string> entries(const std::filesystem::path& folder) {
    try {
        return platform::FileManager::defaultManager().contentsOfDirectory(folder);
    } catch (const platform::Error&) {
        return {};
    }
}

// The log lines of the scope, from any thread.
class CapturedLog {
  public:
    CapturedLog() {
        previous_ = platform::SystemLog::setSink([this](std::string_view line) {
            std::lock_guard lock(mutex_);
            lines_.emplace_back(line);
        });
    }
    ~CapturedLog() { platform::SystemLog::setSink(std::move(previous_)); }
    CapturedLog(const CapturedLog&) = delete;
    CapturedLog& operator=(const CapturedLog&) = delete;

    // Without the "ℹ️ " every line starts with.
    std::vector<std::string> lines() const {
        std::lock_guard lock(mutex_);
        std::vector<std::string> messages;
        for (const auto& line : lines_) {
            messages.push_back(line.substr(LoggingManager::kLinePrefix.size()));
        }
        return messages;
    }

  private:
    mutable std::mutex mutex_;
    std::vector<std::string> lines_;
    platform::SystemLog::Sink previous_;
};

// Serves the main queue until the promise is settled, and checks that it was the main
// queue that settled it: the state changes only across an item the main queue ran.
template <class T>
std::optional<T> answerOf(const std::shared_ptr<Promise<T>>& promise) {
    const auto deadline = std::chrono::steady_clock::now() + kPatience;
    if (!promise->isPending()) return promise->value();
    while (std::chrono::steady_clock::now() < deadline) {
        const bool ran = DispatchQueue::main()->drainOne(50ms);
        if (!promise->isPending()) {
            EXPECT_TRUE(ran) << "answered off the main queue";
            return promise->value();
        }
    }
    ADD_FAILURE() << "no answer";
    return std::nullopt;
}

// Serves the main queue until every upload, clean-up and fetch has run.
inline void finishNoteImageWork() {
    const auto deadline = std::chrono::steady_clock::now() + kPatience;
    while (pendingNoteImageWork()->wait(platform::DispatchTime::now() + 0.005) ==
               platform::DispatchTimeoutResult::timedOut ||
           metadataQueryObserverCount() != 0) {
        DispatchQueue::main()->drainOne(5ms);
        if (std::chrono::steady_clock::now() > deadline) {
            ADD_FAILURE() << "note image work still running";
            return;
        }
    }
    DispatchQueue::main()->drainAll();
}

// A data folder with its documents folder and a container (OSTREL_UBIQUITY_DIR, set on
// request), in en_US and UTC; the shared manager and the hooks put back afterwards.
class NoteImageTest : public ::testing::Test {
  protected:
    NoteImageTest() : env_("UTC", "en_US") {
        container_ = home_.path() / "Synced";
        std::filesystem::create_directories(container_);
    }

    void TearDown() override {
        finishNoteImageWork();
        WindowManager::setShared(nullptr);
        setSharedStateLoadedCleanly(nullptr);
        setNoteImageDownloadPolicy({});
    }

    void useContainer() { env_.set(platform::appNames().ubiquityVariable, container_.string()); }

    std::filesystem::path documents() const { return noteImageDocumentsFolder()->path(); }

    // A shared manager holding the windows as history, and the current one.
    static void shareManager(std::vector<std::shared_ptr<Window>> history,
                             std::shared_ptr<Window> current = nullptr) {
        auto manager = std::make_shared<WindowManager>(platform::Date(0));
        WindowManagerTestPeer::setPreviousWindows(*manager, std::move(history));
        if (current) manager->updateActiveWindow(current);
        WindowManager::setShared(manager);
    }
    static std::shared_ptr<Window> namedWindow(double start, std::optional<std::string> name) {
        auto window = std::make_shared<Window>(platform::Date(start), platform::Date(start + 3600));
        window->setNoteImageName(std::move(name));
        return window;
    }

    platform::testing::ScopedDataHome home_;
    platform::testing::ScopedEnvironment env_;
    std::filesystem::path container_;
};

// The demo data's stock images, in a bundle of their own that lasts as long as the process
// (their locations are looked up once and kept).
inline const std::filesystem::path& stockBundle() {
    struct Bundle {
        Bundle() {
            path = std::filesystem::temp_directory_path() /
                   ("ostrel-stock-bundle-" + std::to_string(::getpid()));
            std::filesystem::create_directories(path / "Images");
            writeFile(path / "Images" / "stock note image.jpg", jpeg(7));
            writeFile(path / "Images" / "secondary stock note image.jpg", jpeg(8));
        }
        ~Bundle() {
            std::error_code error;
            std::filesystem::remove_all(path, error);
        }
        std::filesystem::path path;
    };
    static const Bundle bundle;
    return bundle.path;
}

}  // namespace ostrel::note_image_testing
