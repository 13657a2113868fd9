/*
 * Runs NSMetadataQuery against two sources of items: a folder named by an environment variable,
 * then a scripted fake store. Both tests go through one helper that starts a query, serves the
 * main queue until the gathering notification arrives, and returns the results; two small readers
 * then unpack attribute values by type. The main queue is shared by the whole process, so it is
 * emptied after each test.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "platform/core/DataFolder.h"
#include "platform/dispatch/DispatchQueue.h"
#include "platform/files/FileManager.h"
#include "platform/files/NSMetadataQuery.h"
#include "platform/files/NotificationCenter.h"
#include "platform/testing/FakeUbiquityStore.h"
#include "platform/testing/ScopedEnvironment.h"

namespace platform {
namespace {

using namespace std::chrono_literals;

// Runs one query to its gathering notification, serving the main queue meanwhile.
class NSMetadataQueryTest : public ::testing::Test {
  protected:
    // A block left on the main queue would otherwise run during a later test, when the locals it
    // refers to are gone.
    void TearDown() override { DispatchQueue::main()->drainAll(); }

    std::vector<NSMetadataItem> gather(const std::string& name,
                                       std::vector<std::string> scopes = {
                                           NSMetadataQueryUbiquitousDataScope}) {
        auto query = std::make_shared<NSMetadataQuery>();
        query->setPredicate(NSPredicate::equalTo(NSMetadataItemFSNameKey, name));
        query->setSearchScopes(std::move(scopes));
        bool finished = false;
        bool onMain = false;
        // Filtering on this query's address keeps other queries from setting the flags. With no
        // queue given, the block runs on the posting thread, so onMain records where the query
        // posted. The observer must be in place before start, or the notification could be missed.
        auto token = NotificationCenter::defaultCenter().addObserver(
            NSMetadataQueryDidFinishGatheringNotification, query.get(), nullptr,
            [&](const Notification&) {
                onMain = DispatchQueue::isMainThread();
                finished = true;
            });
        EXPECT_TRUE(query->start());
        // A second start while the first is still gathering must be refused.
        EXPECT_FALSE(query->start());
        // The deadline turns a query that does not finish into a failed expectation instead of a
        // hang.
        const auto deadline = std::chrono::steady_clock::now() + 10s;
        while (!finished && std::chrono::steady_clock::now() < deadline) {
            DispatchQueue::main()->drainOne(10ms);
        }
        // The block refers to locals of this function, so it has to be unregistered before
        // returning.
        NotificationCenter::defaultCenter().removeObserver(token);
        EXPECT_TRUE(finished);
        // Gathering finishes on the query's queue (the main queue here).
        EXPECT_TRUE(onMain);
        // Checked before stop, so it is finishing, not stopping, that ends the gathering state.
        // The results are read after stop and must survive it.
        EXPECT_FALSE(query->isGathering());
        query->stop();
        return query->results();
    }

    // Gives nullopt both for a missing attribute and for one that holds another type.
    static std::optional<std::string> text(const NSMetadataItem& item, const char* key) {
        auto value = item.valueForAttribute(key);
        if (!value || !std::holds_alternative<std::string>(*value)) return std::nullopt;
        return std::get<std::string>(*value);
    }
    static std::optional<URL> url(const NSMetadataItem& item) {
        auto value = item.valueForAttribute(NSMetadataItemURLKey);
        if (!value || !std::holds_alternative<URL>(*value)) return std::nullopt;
        return std::get<URL>(*value);
    }
};

TEST_F(NSMetadataQueryTest, TheFolderStoreFindsExactNamesOnly) {
    testing::ScopedDataHome home;
    testing::ScopedEnvironment env("UTC", "en_US");
    const auto container = home.path() / "Synced";
    std::filesystem::create_directories(container / "sub");
    // The first two names differ only in case, so a search that ignored case would find two files
    // where one is expected.
    for (const char* name : {"a1.jpg", "A1.jpg", "sub/b.jpg"})
        std::ofstream(container / name) << "x";
    env.set(appNames().ubiquityVariable, container.string());

    const auto found = gather("a1.jpg");
    ASSERT_EQ(found.size(), 1u);
    EXPECT_EQ(url(found[0])->path(), container / "a1.jpg");
    EXPECT_EQ(text(found[0], NSMetadataUbiquitousItemDownloadingStatusKey),
              NSMetadataUbiquitousItemDownloadingStatusCurrent);
    // Each of these would find something if the name were taken as a wildcard or joined to the
    // folder as a path.
    for (const char* pattern : {"a?.jpg", "a*.jpg", "*", "../Synced/a1.jpg", "sub/b.jpg"}) {
        EXPECT_TRUE(gather(pattern).empty()) << pattern;
    }
    // No scopes means nothing is searched, even for a name that exists.
    EXPECT_TRUE(gather("a1.jpg", {}).empty());
    env.set(appNames().ubiquityVariable, std::nullopt);
    EXPECT_TRUE(gather("a1.jpg").empty());
}

TEST_F(NSMetadataQueryTest, TheFakeScriptsNotDownloadedFailedDownloadsAndUnknownStatuses) {
    auto store = std::make_shared<testing::FakeUbiquityStore>();
    testing::ScopedUbiquityStore scoped(store);
    const URL pending = URL::fileURL("/container/pending.jpg");
    const URL broken = URL::fileURL("/container/broken.jpg");
    store->addItem("pending.jpg", pending,
                   std::string(NSMetadataUbiquitousItemDownloadingStatusNotDownloaded));
    // With 1, the first search after the request still reports the old status and the second
    // reports the new one.
    store->completeDownloads("pending.jpg", NSMetadataUbiquitousItemDownloadingStatusDownloaded, 1);
    store->addItem("broken.jpg", broken,
                   std::string(NSMetadataUbiquitousItemDownloadingStatusNotDownloaded));
    store->failDownloads("broken.jpg", "The network is gone.");
    store->addItem("odd.jpg", URL::fileURL("/container/odd.jpg"), std::string("Evicted"));
    store->addItem("bare.jpg", std::nullopt, std::nullopt);
    // Same name again, this time with a web URL and a URL where the status text belongs; both
    // entries must come back, in adding order.
    store->addItem("bare.jpg", URL::fromString("https://example.com/bare.jpg"), pending);

    const FileManager& files = FileManager::defaultManager();
    files.startDownloadingUbiquitousItem(pending);
    EXPECT_EQ(text(gather("pending.jpg").at(0), NSMetadataUbiquitousItemDownloadingStatusKey),
              NSMetadataUbiquitousItemDownloadingStatusNotDownloaded);
    EXPECT_EQ(text(gather("pending.jpg").at(0), NSMetadataUbiquitousItemDownloadingStatusKey),
              NSMetadataUbiquitousItemDownloadingStatusDownloaded);

    try {
        files.startDownloadingUbiquitousItem(broken);
        ADD_FAILURE() << "the download should fail";
    } catch (const NSError& error) {
        EXPECT_EQ(error.localizedDescription(), "The network is gone.");
    }
    EXPECT_EQ(text(gather("broken.jpg").at(0), NSMetadataUbiquitousItemDownloadingStatusKey),
              NSMetadataUbiquitousItemDownloadingStatusNotDownloaded);

    EXPECT_EQ(text(gather("odd.jpg").at(0), NSMetadataUbiquitousItemDownloadingStatusKey),
              "Evicted");
    const auto bare = gather("bare.jpg");
    ASSERT_EQ(bare.size(), 2u);
    EXPECT_FALSE(bare[0].valueForAttribute(NSMetadataItemURLKey).has_value());
    // Reads the raw value, because text would also hide a value of the wrong type.
    EXPECT_FALSE(bare[0].valueForAttribute(NSMetadataUbiquitousItemDownloadingStatusKey));
    EXPECT_FALSE(url(bare[1])->isFileURL());
    EXPECT_FALSE(text(bare[1], NSMetadataUbiquitousItemDownloadingStatusKey).has_value());
    EXPECT_TRUE(gather("other.jpg").empty());

    // The failed request is recorded too.
    EXPECT_EQ(store->downloadRequests(), (std::vector<URL>{pending, broken}));
    // One search per gather call, six in all: the refused second start does not reach the store.
    EXPECT_EQ(store->searches(),
              (std::vector<std::string>{"pending.jpg", "pending.jpg", "broken.jpg", "odd.jpg",
                                        "bare.jpg", "other.jpg"}));
}

}  // namespace
}  // namespace platform
