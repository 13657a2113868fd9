/*
 * Follows note image files through naming, the local write, the copy into the container, deletion
 * and the removal of orphans. The fixture supplies a documents folder and a container folder, and
 * a test calls useContainer when uploads should have somewhere to go. Updates and clean-ups leave
 * work to a background job, so finishNoteImageWork has to run before a test looks at what that job
 * does. The clean-up also relies on two pieces of shared state: the shared manager, whose windows
 * say which names are in use, and the answer on whether that manager was loaded cleanly.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <sys/resource.h>

#include <csignal>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "OstrelKit/foundation/BuildConstants.h"
#include "OstrelKit/foundation/SharedDefaults.h"
#include "OstrelKit/manager/NoteImageTestSupport.h"
#include "platform/coding/PropertyList.h"
#include "platform/core/DataFolder.h"
#include "platform/testing/FakeUbiquityStore.h"
#include "platform/testing/UtcDate.h"

namespace ostrel {
namespace {

using namespace note_image_testing;
using ::testing::ElementsAre;
using ::testing::IsEmpty;
using ::testing::MatchesRegex;

// A file name of the form the system gives note images, distinct for each stem.
std::string systemName(const std::string& stem, const char* suffix = ".jpg") {
    // The UUID is fixed, so two names differ only if their stems or suffixes do. With
    // "-temp-staging.jpg" as suffix the result is the staging name that belongs to the image of
    // the same stem.
    return stem + "-0123ABCD-4567-89EF-ABCD-0123456789AB" + suffix;
}

class NoteImageFilesTest : public NoteImageTest {
  protected:
    // 5 January 2024, 08:00 UTC.
    const double kJanuaryFifth =
        platform::testing::utcDate(2024, 1, 5, 8).timeIntervalSinceReferenceDate();

    // Starts the clean-up and waits for it, so the folder can be inspected on return. A test that
    // has to act between the two steps calls them itself.
    void cleanUp() {
        WindowManager::cleanSharedManagerOrphanedNoteImages();
        finishNoteImageWork();
    }
};

TEST_F(NoteImageFilesTest, NewNamesCarryTheStartDateAndAFreshUUID) {
    auto window = namedWindow(kJanuaryFifth, std::nullopt);
    shareManager({}, window);
    updateNoteImage(*window, *noisyImage());
    // The name is set by the time updateNoteImage returns; only the later work needs waiting for.
    const std::string first = window->noteImageName().value_or("");
    EXPECT_THAT(first, MatchesRegex("2024Jan05-[0-9A-F]{8}(-[0-9A-F]{4}){3}-[0-9A-F]{12}\\.jpg"));
    updateNoteImage(*window, *noisyImage(96, 64, 2));
    const std::string second = window->noteImageName().value_or("");
    EXPECT_NE(first, second);
    // Ten characters cover "2024Jan05-", so the date part is the same while the UUID differs.
    EXPECT_EQ(first.substr(0, 10), second.substr(0, 10));

    // The first file is now an orphan.
    EXPECT_THAT(entries(documents()), ::testing::UnorderedElementsAre(first, second));
    // Without a positive answer the clean-up removes nothing, and the first file would stay.
    setSharedStateLoadedCleanly([] { return true; });
    cleanUp();
    EXPECT_THAT(entries(documents()), ElementsAre(second));
    // The file holds the image encoded as JPEG at quality 0.8, so encoding the same image again
    // gives the bytes to compare with.
    EXPECT_EQ(readFile(documents() / second), noisyImage(96, 64, 2)->jpegData(0.8)->stringView());

    // The month abbreviation follows the current locale. German adds a dot, so the date part has
    // no fixed length.
    platform::testing::ScopedEnvironment german("UTC", "de_DE");
    EXPECT_THAT(makeNoteImageName(platform::Date(kJanuaryFifth)),
                ::testing::StartsWith("2024Jan.05-"));
}

TEST_F(NoteImageFilesTest, WithoutAContainerTheImageStaysLocal) {
    CapturedLog log;
    Window window(platform::Date(kJanuaryFifth), std::nullopt);
    updateNoteImage(window, *noisyImage());
    finishNoteImageWork();
    ASSERT_TRUE(window.noteImageName());
    EXPECT_THAT(entries(documents()), ElementsAre(*window.noteImageName()));
    auto decoded = UIImage::fromData(platform::contentsOfFile(*localNoteImageURL(window)));
    ASSERT_NE(decoded, nullptr);
    EXPECT_EQ(decoded->width(), 96u);
    EXPECT_EQ(ubiquitousNoteImageURL(window), std::nullopt);
    EXPECT_THAT(entries(container_), IsEmpty());
    // Having no container is a normal state, so the skipped upload is not logged as a failure.
    EXPECT_THAT(log.lines(), IsEmpty());
}

TEST_F(NoteImageFilesTest, TheUploadCopiesIntoTheContainerRootAndKeepsTheLocalFile) {
    useContainer();
    Window window(platform::Date(kJanuaryFifth), std::nullopt);
    updateNoteImage(window, *noisyImage());
    finishNoteImageWork();
    const std::string name = *window.noteImageName();
    EXPECT_EQ(ubiquitousNoteImageURL(window)->path(), container_ / name);
    EXPECT_THAT(entries(container_), ElementsAre(name));
    // The staging file the upload works through sits in this folder as well, and must be gone once
    // the upload is over.
    EXPECT_THAT(entries(documents()), ElementsAre(name));
    EXPECT_EQ(readFile(container_ / name), readFile(documents() / name));
}

// A write that fails half-way (the file-size limit plays a full disk) must lose nothing:
// the window keeps its name and the old image, and no part of the new one is left.
TEST_F(NoteImageFilesTest, AFailedReplacementKeepsTheOldNameAndImage) {
    Window window(platform::Date(kJanuaryFifth), std::nullopt);
    updateNoteImage(window, *noisyImage(16, 16));
    finishNoteImageWork();
    const auto oldName = window.noteImageName();
    ASSERT_TRUE(oldName);
    const std::string oldBytes = readFile(documents() / *oldName);

    rlimit saved{};
    ASSERT_EQ(::getrlimit(RLIMIT_FSIZE, &saved), 0);
    // Going over the file-size limit raises SIGXFSZ, which ends the process by default. With the
    // signal ignored, the write returns an error instead.
    auto previousHandler = std::signal(SIGXFSZ, SIG_IGN);
    rlimit limited = saved;
    // Only the soft limit is lowered, so it can be raised again without privileges. The old 16 by
    // 16 image is already on disk, while the noisy 256 by 256 one does not fit into 4096 bytes.
    limited.rlim_cur = 4096;
    ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &limited), 0);
    updateNoteImage(window, *noisyImage(256, 256));
    ::setrlimit(RLIMIT_FSIZE, &saved);
    // The handler comes back after the limit, so no write can meet the low limit with the default
    // action in force. Both are restored before the expectations, because the limit holds for the
    // whole process.
    std::signal(SIGXFSZ, previousHandler);

    EXPECT_EQ(window.noteImageName(), oldName);
    EXPECT_THAT(entries(documents()), ElementsAre(*oldName));
    EXPECT_EQ(readFile(documents() / *oldName), oldBytes);

    // No documents folder at all: nothing changes either.
    std::filesystem::remove_all(documents());
    // A plain file at this path keeps the folder from simply being created again.
    writeFile(home_.path() / platform::FileManager::kDocumentsFolderName, "not a folder");
    updateNoteImage(window, *noisyImage());
    EXPECT_EQ(window.noteImageName(), oldName);
}

TEST_F(NoteImageFilesTest, TheStagingFileReplacesOnlyTheFileNamesSuffix) {
    struct Case {
        const char* local;
        const char* staging;
    };
    // Only a final, lower-case ".jpg" is replaced: "a.jpg.jpg" becomes "a.jpg-temp-staging.jpg",
    // and a ".jpg" in a folder name is left alone. A path without that ending comes back
    // unchanged, so its staging path equals the file itself.
    for (const Case& c : {
             Case{"/data/x.jpg/Documents/a.jpg", "/data/x.jpg/Documents/a-temp-staging.jpg"},
             Case{"/d/a.jpg.jpg", "/d/a.jpg-temp-staging.jpg"},
             Case{"/d/.jpg", "/d/-temp-staging.jpg"},
             Case{"/d/a.JPG", "/d/a.JPG"},
             Case{"/d.jpg/a.png", "/d.jpg/a.png"},
         }) {
        EXPECT_EQ(noteImageStagingURL(URL::fileURL(c.local)).path(), c.staging) << c.local;
    }

    // A data folder under a folder named like an image: the upload stays beside the file.
    const auto odd = home_.path() / "photos.jpg" / "data";
    std::filesystem::create_directories(odd);
    // The data folder has to move before the container is set up and the window's image is
    // written, so that both use the new location.
    env_.set("OSTREL_HOME", odd.string());
    useContainer();
    Window window(platform::Date(kJanuaryFifth), std::nullopt);
    updateNoteImage(window, *noisyImage());
    finishNoteImageWork();
    EXPECT_THAT(entries(container_), ElementsAre(*window.noteImageName()));
    // Replacing the first ".jpg" in the path would have pointed the staging file into a folder
    // named "photos-temp-staging.jpg" next to this one.
    EXPECT_THAT(entries(home_.path()), ElementsAre("Synced", "photos.jpg"));
    EXPECT_THAT(entries(home_.path() / "photos.jpg"), ElementsAre("data"));
    EXPECT_THAT(entries(odd / "Documents"), ElementsAre(*window.noteImageName()));
}

TEST_F(NoteImageFilesTest, ALeftoverStagingFileFailsTheUploadUntilTheCleanUpRemovesIt) {
    CapturedLog log;
    useContainer();
    const std::string a = systemName("a");
    auto window = namedWindow(kJanuaryFifth, a);
    writeFile(documents() / a, jpeg());
    // The staging name is derived from the image name alone, so each upload of this image meets
    // the same leftover file.
    writeFile(documents() / systemName("a", "-temp-staging.jpg"), "half");

    // Called directly, the upload runs to its end before returning, so there is nothing to wait
    // for.
    uploadNoteImageToUbiquitousStorage(*window);
    EXPECT_THAT(entries(container_), IsEmpty());
    ASSERT_EQ(log.lines().size(), 1u);
    EXPECT_THAT(log.lines()[0], ::testing::StartsWith(std::string(kUploadFailedMessage) +
                                                      "Error Domain=NSCocoaErrorDomain Code=516 "));

    // The shared manager must name the image, or the clean-up would take it along with the staging
    // file.
    shareManager({window});
    setSharedStateLoadedCleanly([] { return true; });
    cleanUp();
    EXPECT_THAT(entries(documents()), ElementsAre(a));
    uploadNoteImageToUbiquitousStorage(*window);
    EXPECT_THAT(entries(container_), ElementsAre(a));
    EXPECT_EQ(readFile(container_ / a), jpeg().stringView());
    // The container's old copy is replaced.
    writeFile(documents() / a, jpeg(3));
    uploadNoteImageToUbiquitousStorage(*window);
    EXPECT_EQ(readFile(container_ / a), jpeg(3).stringView());
    EXPECT_EQ(log.lines().size(), 2u);  // the one failure, and the clean-up's line
}

TEST_F(NoteImageFilesTest, DeleteRemovesBothFilesAndTheName) {
    useContainer();
    Window window(platform::Date(kJanuaryFifth), std::nullopt);
    updateNoteImage(window, *noisyImage());
    finishNoteImageWork();
    ASSERT_THAT(entries(container_), ::testing::SizeIs(1));
    // Both files are gone when this returns, without waiting for background work.
    deleteNoteImage(window);
    EXPECT_EQ(window.noteImageName(), std::nullopt);
    EXPECT_THAT(entries(documents()), IsEmpty());
    EXPECT_THAT(entries(container_), IsEmpty());

    // Nothing to remove, or the files already gone: only the name goes.
    deleteNoteImage(window);
    // A name whose file does not exist in either place.
    window.setNoteImageName("gone.jpg");
    deleteNoteImage(window);
    EXPECT_EQ(window.noteImageName(), std::nullopt);
}

// Names come from stored data, which anyone can edit: only a bare file name has a place.
TEST_F(NoteImageFilesTest, NamesThatAreNotBareFileNamesHaveNoLocation) {
    useContainer();
    // This file lies one level above the documents folder, so "../outside.jpg" would reach it if
    // the name were just appended to the folder's path. The next one shows that a path into a
    // subfolder does not fall back to its last part.
    writeFile(home_.path() / "outside.jpg", "keep");
    writeFile(documents() / "inner.jpg", "keep");
    for (const char* name : {"../outside.jpg", "Documents/../../outside.jpg", "/etc/passwd", "",
                             ".", "..", "sub/inner.jpg"}) {
        EXPECT_EQ(localNoteImageURL(std::optional<std::string>(name)), std::nullopt) << name;
        EXPECT_EQ(ubiquitousNoteImageURL(std::optional<std::string>(name)), std::nullopt) << name;
        Window window(platform::Date(kJanuaryFifth), std::nullopt);
        window.setNoteImageName(name);
        deleteNoteImage(window);
        // The name is dropped even though it leads to no file, so a bad name does not stay with
        // the window.
        EXPECT_EQ(window.noteImageName(), std::nullopt);
    }
    EXPECT_EQ(readFile(home_.path() / "outside.jpg"), "keep");
    EXPECT_EQ(readFile(documents() / "inner.jpg"), "keep");
    // Spaces and wildcard characters are ordinary in a file name and reach the path unchanged.
    EXPECT_EQ(localNoteImageURL(std::optional<std::string>("a b*?.jpg"))->path(),
              documents() / "a b*?.jpg");
}

TEST_F(NoteImageFilesTest, TheCleanUpRemovesOnlyUnnamedNoteImageFilesOfTheDocumentsFolder) {
    CapturedLog log;
    useContainer();
    const std::string history = systemName("2024Jan02"), current = systemName("2024Jan05"),
                      orphan = systemName("2024Jan01"), other = systemName("b-orphan"),
                      staging = systemName("2024Jan05", "-temp-staging.jpg");
    // The user's own files, which a data folder may hold beside the note images: only the
    // exact form of a note image name counts.
    const std::vector<std::string> kept = {
        "my-wedding.jpg",
        "photo-0123ABCD-4567-89EF-ABCD-0123456789AB.JPG",
        "photo-0123abcd-4567-89ef-abcd-0123456789ab.jpg",
        "photo-0123ABCD-4567-89EF-ABCD-0123456789A.jpg",
        "photo-0123ABCD_4567-89EF-ABCD-0123456789AB.jpg",
        "-0123ABCD-4567-89EF-ABCD-0123456789AB.jpg",
        "photo.png",
        "jpg",
    };
    // The near misses each break one rule of the form: the suffix in capitals, lower-case hex
    // digits, a last group of 11 digits instead of 12, an underscore for a hyphen, and an empty
    // stem.
    for (const auto& name : kept) writeFile(documents() / name, "x");
    for (const auto& name : {history, current, orphan, other, staging})
        writeFile(documents() / name, "x");
    std::filesystem::create_directories(documents() / "folder");
    // The same orphan name one level down and in the container: the clean-up neither descends into
    // folders nor touches the container.
    writeFile(documents() / "folder" / orphan, "x");
    writeFile(container_ / orphan, "x");
    // Names count from the previous windows as well as from the current one, and a window without
    // an image adds none. Three days before 5 January is 2 January, which fits the stem of the
    // history image.
    shareManager({namedWindow(kJanuaryFifth - 86400 * 3, history),
                  namedWindow(kJanuaryFifth - 86400 * 2, std::nullopt)},
                 namedWindow(kJanuaryFifth, current));
    setSharedStateLoadedCleanly([] { return true; });
    cleanUp();

    std::vector<std::string> expected = kept;
    // The staging file is not among the expected ones, although the image it belongs to is in use.
    expected.insert(expected.end(), {history, current, "folder"});
    EXPECT_THAT(entries(documents()), ::testing::UnorderedElementsAreArray(expected));
    EXPECT_THAT(entries(documents() / "folder"), ElementsAre(orphan));
    EXPECT_THAT(entries(container_), ElementsAre(orphan));
    EXPECT_THAT(log.lines(), ::testing::UnorderedElementsAre(
                                 std::string(kCleaningOrphanedNoteImageMessage) + orphan,
                                 std::string(kCleaningOrphanedNoteImageMessage) + other,
                                 std::string(kCleaningOrphanedNoteImageMessage) + staging));
}

// A state that failed to load names no image: cleaning after it would delete them all.
TEST_F(NoteImageFilesTest, TheCleanUpRunsOnlyAfterACleanLoad) {
    const std::string a = systemName("a");
    writeFile(documents() / a, "x");
    // A manager without windows makes the file an orphan, so only the answer about the load
    // decides whether it survives.
    shareManager({});
    cleanUp();  // no answer installed yet
    EXPECT_THAT(entries(documents()), ElementsAre(a));
    setSharedStateLoadedCleanly([] { return false; });
    cleanUp();
    EXPECT_THAT(entries(documents()), ElementsAre(a));
    setSharedStateLoadedCleanly([] { return true; });
    cleanUp();
    EXPECT_THAT(entries(documents()), IsEmpty());
}

TEST_F(NoteImageFilesTest, TheSharedManagersLoadTellsTheCleanUp) {
    CapturedLog log;
    const std::string a = systemName("a");
    writeFile(documents() / a, "x");
    // JSON cut off after the key: a record is there but cannot be parsed.
    sharedUserDefaults()->set(
        platform::PropertyListValue(Data::fromString("{\"previousWindows\":")),
        WindowManager::kWindowManagerKey);
    // With no shared manager set, the clean-up has to load one from the defaults, and that load
    // supplies the answer this test never installs itself.
    WindowManager::setShared(nullptr);
    cleanUp();
    EXPECT_THAT(entries(documents()), ElementsAre(a));

    // Nothing stored names no image either: a suite that was moved away or replaced looks
    // just so.
    sharedUserDefaults()->removeObject(WindowManager::kWindowManagerKey);
    WindowManager::setShared(nullptr);
    cleanUp();
    EXPECT_THAT(entries(documents()), ElementsAre(a));

    // An empty manager that was really stored is a clean load. It names no images, so now the file
    // may go.
    sharedUserDefaults()->set(platform::PropertyListValue(WindowManager(platform::Date(0)).data()),
                              WindowManager::kWindowManagerKey);
    WindowManager::setShared(nullptr);
    cleanUp();
    EXPECT_THAT(entries(documents()), IsEmpty());
}

// A suite that cannot be read at all loads as an empty state: nothing may be removed on it.
TEST_F(NoteImageFilesTest, ASuiteThatCannotBeReadRemovesNothing) {
    const std::string a = systemName("a");
    writeFile(documents() / a, "x");
    // Somebody else's bytes where the suite belongs, as a cut-off copy would leave.
    const auto damaged = *platform::UserDefaults::pathForSuite(std::string(kAppGroupIdentifier));
    std::filesystem::create_directories(damaged.parent_path());
    writeFile(damaged, std::string(3000, 'x'));
    // Forces a new load, which then meets the damaged file.
    WindowManager::setShared(nullptr);
    cleanUp();
    EXPECT_THAT(entries(documents()), ElementsAre(a));
    const auto reading = WindowManager::lastStoredStateReading();
    ASSERT_TRUE(reading);
    EXPECT_EQ(reading->kind, StoredRecordReading::Kind::storeUnreadable);
    // The detail carries the path of the file, so a report can say which one could not be read.
    EXPECT_NE(reading->detail.find(damaged.string()), std::string::npos) << reading->detail;
    // The unreadable file keeps its bytes too; loading an empty state does not write over it.
    EXPECT_EQ(readFile(damaged), std::string(3000, 'x'));
}

// The manager has no lock: the names are taken on the caller's thread, so a change of the
// manager right after the call (here: a new, empty one) cannot reach the background job.
TEST_F(NoteImageFilesTest, TheCleanUpTakesTheNamesOnTheCallersThread) {
    const std::string keptName = systemName("kept"), orphan = systemName("orphan");
    writeFile(documents() / keptName, "x");
    writeFile(documents() / orphan, "x");
    auto window = namedWindow(kJanuaryFifth, keptName);
    shareManager({window});
    setSharedStateLoadedCleanly([] { return true; });
    // Not the cleanUp helper, which would wait for the job before the manager could be changed.
    WindowManager::cleanSharedManagerOrphanedNoteImages();
    // If the job read the names itself, it could find neither this one nor the old manager, and
    // would delete the kept file as well.
    window->setNoteImageName(std::nullopt);
    WindowManager::setShared(std::make_shared<WindowManager>(platform::Date(0)));
    finishNoteImageWork();
    EXPECT_THAT(entries(documents()), ElementsAre(keptName));
}

// The demo names stand for stock images of the bundle, which nothing may change.
TEST_F(NoteImageFilesTest, DemoNamesUseTheStockImages) {
    // Set before the first stock image is asked for, since their location comes from this
    // variable.
    env_.set(platform::appNames().resourcesVariable, stockBundle().string());
    useContainer();
    auto store = std::make_shared<platform::testing::FakeUbiquityStore>();
    platform::testing::ScopedUbiquityStore scoped(store);
    CapturedLog log;
    Window window(platform::Date(kJanuaryFifth), std::nullopt);
    window.setNoteImageName(StubbedNoteImages::primaryStubbedNoteImageName);
    EXPECT_EQ(localNoteImageURL(window), StubbedNoteImages::primaryStubbedNoteImageUrl());
    EXPECT_EQ(localNoteImageURL(
                  std::optional<std::string>(StubbedNoteImages::secondaryStubbedNoteImageName)),
              StubbedNoteImages::secondaryStubbedNoteImageUrl());
    // Only the local place is special: in the container a demo name gets a path like any other
    // name.
    EXPECT_EQ(ubiquitousNoteImageURL(window)->path(),
              container_ / StubbedNoteImages::primaryStubbedNoteImageName);
    const auto stock = StubbedNoteImages::primaryStubbedNoteImageUrl().path();
    const std::string stockBytes = readFile(stock);

    auto image = answerOf(noteImage(window));
    // The outer check is for an answer at all, the inner one for an image in it.
    ASSERT_TRUE(image && *image);
    EXPECT_EQ((*image)->width(), 96u);
    // The image was found locally, so the ubiquity store was never searched.
    EXPECT_THAT(store->searches(), IsEmpty());

    uploadNoteImageToUbiquitousStorage(window);
    deleteNoteImage(window);
    EXPECT_EQ(window.noteImageName(), std::nullopt);
    EXPECT_EQ(readFile(stock), stockBytes);
    // The failed upload left no staging file beside the stock images either.
    EXPECT_THAT(entries(stock.parent_path()),
                ElementsAre("secondary stock note image.jpg", "stock note image.jpg"));
    EXPECT_THAT(entries(documents()), IsEmpty());
    EXPECT_THAT(entries(container_), IsEmpty());
    // The one line comes from the upload; deleting under a demo name only clears the name and logs
    // nothing.
    ASSERT_EQ(log.lines().size(), 1u);
    EXPECT_THAT(log.lines()[0], ::testing::StartsWith(kUploadFailedMessage));
}

}  // namespace
}  // namespace ostrel
