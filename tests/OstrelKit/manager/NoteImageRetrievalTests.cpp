/*
 * Checks how a note image is found: first in the documents folder, then by a metadata query on the
 * ubiquity container, whose file is copied to the documents folder. A fake store scripts the query
 * results and records searches and download requests, while its items point at real files, so
 * tests can check both the bytes on disk and the number of queries. Answers come through the main
 * queue, which a test must serve with answerOf or finishNoteImageWork before it looks at files or
 * counters. The last tests cover the bulk download and the migration, which work on the shared
 * manager's windows.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "OstrelKit/manager/NoteImageTestSupport.h"
#include "platform/files/NSMetadataItem.h"
#include "platform/testing/FakeUbiquityStore.h"

namespace ostrel {
namespace {

using namespace note_image_testing;
using platform::NSMetadataUbiquitousItemDownloadingStatusCurrent;
using platform::NSMetadataUbiquitousItemDownloadingStatusDownloaded;
using platform::NSMetadataUbiquitousItemDownloadingStatusNotDownloaded;
using platform::testing::FakeUbiquityStore;
using ::testing::ElementsAre;
using ::testing::IsEmpty;
using Kind = WindowFetchResult::Kind;

// A scripted container whose items point at real files of the container folder.
class NoteImageRetrievalTest : public NoteImageTest {
  public:
    // Only the interval between queries is shortened, so that repeated queries cost little time
    // while the cap keeps its default.
    NoteImageRetrievalTest() : scoped_(store_) {
        useContainer();
        setNoteImageDownloadPolicy({NoteImageDownloadPolicy::kDefaultMaximumQueries, 0.001});
    }

    // The file in the container, listed with the status (none: no status attribute).
    URL addCloudFile(const std::string& name, std::optional<std::string> status,
                     const std::optional<Data>& bytes = jpeg(5)) {
        // Without bytes the item is listed but no file lies at its URL. Without a status the
        // attribute is absent, which is not the same as a status the fetch does not know.
        const URL url = URL::fileURL(container_ / name);
        if (bytes) writeFile(url.path(), *bytes);
        std::optional<platform::NSMetadataValue> value;
        if (status) value = *status;
        store_->addItem(name, url, value);
        return url;
    }

    // An empty optional means that no answer came within answerOf's 30 seconds; it equals no
    // expected kind, so the comparison fails too.
    static std::optional<Kind> fetch(const std::string& name, bool downloadIfNeeded) {
        auto result =
            answerOf(fetchNoteImageFromICloud(std::optional<std::string>(name), downloadIfNeeded));
        if (!result) return std::nullopt;
        return result->kind();
    }

    // Declared before scoped_, which is built from it. Both outlive TearDown, so work that is
    // still running there finishes against this store.
    std::shared_ptr<FakeUbiquityStore> store_ = std::make_shared<FakeUbiquityStore>();
    platform::testing::ScopedUbiquityStore scoped_;
};

TEST_F(NoteImageRetrievalTest, AWindowWithoutANameHasNoImageAndMakesNoQuery) {
    Window window(platform::Date(0), std::nullopt);
    auto image = answerOf(noteImage(window));
    ASSERT_TRUE(image);
    EXPECT_EQ(*image, nullptr);
    EXPECT_THAT(store_->searches(), IsEmpty());
}

TEST_F(NoteImageRetrievalTest, TheLocalFileComesFirst) {
    writeFile(documents() / "a.jpg", jpeg(1));
    addCloudFile("a.jpg", NSMetadataUbiquitousItemDownloadingStatusCurrent, jpeg(2));
    auto window = namedWindow(0, "a.jpg");
    auto image = answerOf(noteImage(*window));
    ASSERT_TRUE(image && *image);
    EXPECT_EQ((*image)->rgb(), UIImage::fromData(jpeg(1))->rgb());
    EXPECT_THAT(store_->searches(), IsEmpty());
}

TEST_F(NoteImageRetrievalTest, AnUnreadableLocalFileIsReplacedByTheContainersCopy) {
    for (const char* status : {NSMetadataUbiquitousItemDownloadingStatusCurrent,
                               NSMetadataUbiquitousItemDownloadingStatusDownloaded}) {
        SCOPED_TRACE(status);
        const std::string name = std::string(status) + ".jpg";
        // The first 200 bytes of a JPEG of several kilobytes: the file exists but does not decode.
        // The container's whole bytes must take its place on disk, not only be shown.
        writeFile(documents() / name, jpeg(1).stringView().substr(0, 200));
        addCloudFile(name, status, jpeg(2));
        auto image = answerOf(noteImage(*namedWindow(0, name)));
        ASSERT_TRUE(image && *image);
        EXPECT_EQ((*image)->rgb(), UIImage::fromData(jpeg(2))->rgb());
        EXPECT_EQ(readFile(documents() / name), jpeg(2).stringView());
    }
    // With no local file at all the download lands there too.
    addCloudFile("new.jpg", NSMetadataUbiquitousItemDownloadingStatusCurrent, jpeg(3));
    ASSERT_TRUE(answerOf(noteImage(*namedWindow(0, "new.jpg"))).value_or(nullptr));
    EXPECT_EQ(readFile(documents() / "new.jpg"), jpeg(3).stringView());
}

// All cases share one store, so each gets a file name of its own and items of earlier cases cannot
// match. The first item the query returns decides the kind, and no case may request a download,
// not even those that allow it.
TEST_F(NoteImageRetrievalTest, OneQueryAnswersByTheFirstResult) {
    struct Case {
        const char* what;
        std::function<void(NoteImageRetrievalTest&, const std::string&)> script;
        bool downloadIfNeeded;
        Kind expected;
    };
    const std::vector<Case> cases = {
        {"no such file", [](auto&, auto&) {}, true, Kind::imageNotFound},
        {"readable",
         [](auto& t, auto& n) {
             t.addCloudFile(n, NSMetadataUbiquitousItemDownloadingStatusCurrent);
         },
         false, Kind::imageDownloaded},
        {"not downloaded, none asked for",
         [](auto& t, auto& n) {
             t.addCloudFile(n, NSMetadataUbiquitousItemDownloadingStatusNotDownloaded);
         },
         false, Kind::imageExistsButNotDownloaded},
        {"no status counts as not downloaded",
         [](auto& t, auto& n) { t.addCloudFile(n, std::nullopt); }, false,
         Kind::imageExistsButNotDownloaded},
        {"no URL",
         [](auto& t, auto& n) {
             t.store_->addItem(n, std::nullopt,
                               std::string(NSMetadataUbiquitousItemDownloadingStatusCurrent));
         },
         true, Kind::imageNotFound},
        {"not a file URL",
         [](auto& t, auto& n) {
             // The second item by itself would be readable. The answer is still not found, because
             // the first item decides even when its URL is of no use.
             t.store_->addItem(n, *URL::fromString("https://example.com/" + n),
                               std::string(NSMetadataUbiquitousItemDownloadingStatusCurrent));
             t.addCloudFile(n, NSMetadataUbiquitousItemDownloadingStatusCurrent);
         },
         true, Kind::imageNotFound},
        {"the URL given as text",
         [](auto& t, auto& n) { t.store_->addItem(n, std::string("/x.jpg"), std::nullopt); }, true,
         Kind::imageNotFound},
        {"only the first of several counts",
         [](auto& t, auto& n) {
             t.addCloudFile(n, NSMetadataUbiquitousItemDownloadingStatusNotDownloaded);
             t.addCloudFile(n, NSMetadataUbiquitousItemDownloadingStatusCurrent);
         },
         false, Kind::imageExistsButNotDownloaded},
        {"does not decode",
         [](auto& t, auto& n) {
             t.addCloudFile(n, NSMetadataUbiquitousItemDownloadingStatusCurrent,
                            Data::fromString("no jpeg"));
         },
         true, Kind::imageExistsButNotDownloaded},
        {"listed but missing",
         [](auto& t, auto& n) {
             // Reading fails although the status says downloaded; the answer is the same as for
             // bytes that do not decode.
             t.addCloudFile(n, NSMetadataUbiquitousItemDownloadingStatusDownloaded, std::nullopt);
         },
         true, Kind::imageExistsButNotDownloaded},
    };
    int index = 0;
    for (const auto& c : cases) {
        const std::string name = "case" + std::to_string(index++) + ".jpg";
        c.script(*this, name);
        EXPECT_EQ(fetch(name, c.downloadIfNeeded), c.expected) << c.what;
    }
    EXPECT_EQ(fetch("", true), Kind::imageNotFound);
    EXPECT_EQ(answerOf(fetchNoteImageFromICloud(std::nullopt, true))->kind(), Kind::imageNotFound);
    EXPECT_THAT(store_->downloadRequests(), IsEmpty());
}

// A stored name is a file name, not a pattern: "a?.jpg" must not fetch "a1.jpg".
TEST_F(NoteImageRetrievalTest, TheQueryMatchesTheNameExactly) {
    // Takes the place of the fixture's fake, so that names are matched against the real container
    // folder and not against a scripted list.
    platform::testing::ScopedUbiquityStore folder(
        std::make_shared<platform::FolderUbiquityStore>());
    writeFile(container_ / "a1.jpg", jpeg());
    // Each of these would find a1.jpg if the name were taken as a wildcard, compared without
    // regard to case, or matched by its beginning.
    for (const char* name : {"a?.jpg", "a*.jpg", "*", "A1.jpg", "a1.jp"}) {
        EXPECT_EQ(fetch(name, true), Kind::imageNotFound) << name;
    }
    EXPECT_EQ(fetch("a1.jpg", true), Kind::imageDownloaded);
    // A name that would leave its folder makes no query at all.
    EXPECT_EQ(fetch("../Synced/a1.jpg", true), Kind::imageNotFound);
    EXPECT_THAT(store_->searches(), IsEmpty());
}

TEST_F(NoteImageRetrievalTest, ANotDownloadedFileIsDownloadedAndQueriedAgain) {
    const URL url = addCloudFile("a.jpg", NSMetadataUbiquitousItemDownloadingStatusNotDownloaded);
    // The 1 lets one more query after the first still see the old status. Query one: not
    // downloaded, request. Query two: still not downloaded, request again. Query three:
    // downloaded, so the file is read and copied. Hence three searches but two requests.
    store_->completeDownloads("a.jpg", NSMetadataUbiquitousItemDownloadingStatusDownloaded, 1);
    auto image = answerOf(noteImage(*namedWindow(0, "a.jpg")));
    ASSERT_TRUE(image && *image);
    EXPECT_EQ((*image)->rgb(), UIImage::fromData(jpeg(5))->rgb());
    EXPECT_THAT(store_->searches(), ElementsAre("a.jpg", "a.jpg", "a.jpg"));
    EXPECT_THAT(store_->downloadRequests(), ElementsAre(url, url));
    EXPECT_EQ(readFile(documents() / "a.jpg"), jpeg(5).stringView());
}

TEST_F(NoteImageRetrievalTest, ADownloadThatCannotStartIsLoggedAndAnswered) {
    CapturedLog log;
    addCloudFile("a.jpg", NSMetadataUbiquitousItemDownloadingStatusNotDownloaded);
    // When the request itself fails there is nothing to wait for, so no second query follows: the
    // caller is answered and the error goes to the log.
    store_->failDownloads("a.jpg", "The network is gone.");
    EXPECT_EQ(fetch("a.jpg", true), Kind::imageExistsButNotDownloaded);
    EXPECT_THAT(log.lines(), ElementsAre(std::string(kDownloadFailedMessage) +
                                         "Error Domain=NSCocoaErrorDomain Code=4 "
                                         "\"The network is gone.\""));
    EXPECT_THAT(store_->searches(), ElementsAre("a.jpg"));
}

// A download that never completes once looped for ever, keeping its query, its observer
// and every promise waiting on it.
TEST_F(NoteImageRetrievalTest, TheDownloadQueriesAreCapped) {
    // Nothing completes the download here, so the status never changes. With a cap of 3 each query
    // finds the file not downloaded and requests it: three searches, three requests, then a null
    // image.
    setNoteImageDownloadPolicy({3, 0.001});
    const URL url = addCloudFile("a.jpg", NSMetadataUbiquitousItemDownloadingStatusNotDownloaded);
    auto window = namedWindow(0, "a.jpg");
    auto image = answerOf(noteImage(*window));
    ASSERT_TRUE(image);
    EXPECT_EQ(*image, nullptr);
    EXPECT_THAT(store_->searches(), ElementsAre("a.jpg", "a.jpg", "a.jpg"));
    EXPECT_THAT(store_->downloadRequests(), ElementsAre(url, url, url));
    // Reaches zero only if the capped fetch removed its observer. finishNoteImageWork in TearDown
    // waits for the same count.
    EXPECT_EQ(metadataQueryObserverCount(), 0u);

    EXPECT_EQ(NoteImageDownloadPolicy{}.maximumQueries, 120);
    EXPECT_EQ(NoteImageDownloadPolicy{}.queryInterval, 0.5);
}

// An unknown status once ended the fetch without an answer.
TEST_F(NoteImageRetrievalTest, AnUnknownStatusIsLoggedAndAnswered) {
    CapturedLog log;
    // A string outside the three statuses used above. The fetch must still answer and give up its
    // observer, and the log names the status.
    addCloudFile("a.jpg", std::string("Evicted"));
    EXPECT_EQ(fetch("a.jpg", true), Kind::imageExistsButNotDownloaded);
    EXPECT_THAT(log.lines(),
                ElementsAre(std::string(kUnhandledDownloadingStatusMessage) + "Evicted"));
    EXPECT_EQ(metadataQueryObserverCount(), 0u);
}

TEST_F(NoteImageRetrievalTest, DownloadAllWithEverythingHereIsAnsweredAtOnce) {
    writeFile(documents() / "a.jpg", jpeg());
    // Nothing is left to fetch: the first window has its file, the second no name, and the third's
    // name would lead out of the folder. So the promise is fulfilled before the main queue is
    // served at all.
    shareManager({namedWindow(0, "a.jpg"), namedWindow(86400 * 2, std::nullopt),
                  namedWindow(86400 * 4, "../escape.jpg")});
    auto promise = WindowManager::downloadAllNoteImagesInSharedManager();
    EXPECT_TRUE(promise->isFulfilled());
    EXPECT_EQ(promise->purpose(), kDownloadAllNoteImagesPurpose);
    EXPECT_THAT(store_->searches(), IsEmpty());
}

TEST_F(NoteImageRetrievalTest, DownloadAllAnswersOnceEveryFetchHasAnswered) {
    addCloudFile("a.jpg", NSMetadataUbiquitousItemDownloadingStatusCurrent, jpeg(1));
    addCloudFile("b.jpg", NSMetadataUbiquitousItemDownloadingStatusNotDownloaded, jpeg(2));
    // With 2 here, two queries after the first still see the old status, so b.jpg takes 1 + 2 + 1
    // = 4 queries.
    store_->completeDownloads("b.jpg", NSMetadataUbiquitousItemDownloadingStatusDownloaded, 2);
    writeFile(documents() / "here.jpg", jpeg(3));
    // Two windows of one name: the name is waited for once.
    shareManager({namedWindow(0, "a.jpg"), namedWindow(86400 * 2, "b.jpg"),
                  namedWindow(86400 * 4, "here.jpg"), namedWindow(86400 * 6, "missing.jpg")},
                 namedWindow(86400 * 8, "a.jpg"));
    auto promise = WindowManager::downloadAllNoteImagesInSharedManager();
    EXPECT_TRUE(promise->isPending());
    EXPECT_TRUE(answerOf(promise));
    // The second fetch of "a.jpg" may still be writing.
    finishNoteImageWork();
    EXPECT_EQ(readFile(documents() / "a.jpg"), jpeg(1).stringView());
    EXPECT_EQ(readFile(documents() / "b.jpg"), jpeg(2).stringView());
    EXPECT_THAT(entries(documents()), ElementsAre("a.jpg", "b.jpg", "here.jpg"));
    auto searches = store_->searches();
    EXPECT_EQ(std::count(searches.begin(), searches.end(), "b.jpg"), 4);
    EXPECT_EQ(std::count(searches.begin(), searches.end(), "here.jpg"), 0);
    // Not found after one query is an answer as well, so a missing image does not hold up the bulk
    // promise.
    EXPECT_EQ(std::count(searches.begin(), searches.end(), "missing.jpg"), 1);
}

// Only an image the container does not know is uploaded again.
TEST_F(NoteImageRetrievalTest, MigrationUploadsOnlyImagesTheContainerLacks) {
    for (const char* name : {"local.jpg", "pending.jpg", "there.jpg"})
        writeFile(documents() / name, jpeg(1));
    // Listed, but with no file in the container. An upload would create one, so its absence from
    // the folder at the end shows that being listed is enough to prevent an upload.
    addCloudFile("pending.jpg", NSMetadataUbiquitousItemDownloadingStatusNotDownloaded,
                 std::nullopt);
    addCloudFile("there.jpg", NSMetadataUbiquitousItemDownloadingStatusCurrent, jpeg(2));
    shareManager({namedWindow(0, "local.jpg"), namedWindow(86400 * 2, "pending.jpg")},
                 namedWindow(86400 * 4, "there.jpg"));
    WindowManager::migrateSharedManagerNoteImagesToUbiquitousStorage();
    finishNoteImageWork();
    EXPECT_THAT(entries(container_), ElementsAre("local.jpg", "there.jpg"));
    EXPECT_EQ(readFile(container_ / "local.jpg"), jpeg(1).stringView());
    // Seed 2 is the container's picture and seed 1 the local one: an image the container has is
    // not overwritten.
    EXPECT_EQ(readFile(container_ / "there.jpg"), jpeg(2).stringView());
    EXPECT_THAT(store_->downloadRequests(), IsEmpty());
}

}  // namespace
}  // namespace ostrel
