// End-to-end runs of the built `ostrel` given bad input and hostile files: each is refused
// with its reason, and nothing outside the program's folders is touched.
#include <fcntl.h>
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "OstrelApp/ProgramRunner.h"
#include "OstrelKit/manager/WindowNoteImage.h"
#include "platform/testing/ScopedEnvironment.h"
#include "platform/uikit/UIImage.h"

namespace ostrel::app {
namespace {

namespace fs = std::filesystem;
using ::testing::HasSubstr;
using ::testing::Not;
using testing::ProgramRunner;
using testing::RunResult;
using ::testing::StartsWith;

constexpr const char* kNow = "--now=2024-05-06T14:30:00Z";

std::string fileText(const fs::path& path) {
    std::ifstream stream(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(stream), std::istreambuf_iterator<char>()};
}

void writeFile(const fs::path& path, const std::string& bytes) {
    std::ofstream(path, std::ios::binary) << bytes;
}

std::string jpeg(std::size_t width, std::size_t height) {
    std::vector<std::uint8_t> rgb(width * height * 3, 120);
    const auto data = platform::UIImage::fromPixels(width, height, rgb)->jpegData(0.9);
    return std::string(data->stringView());
}

// A sound JPEG whose frame header claims the size: decoders refuse it before any pixel.
std::string jpegClaiming(std::uint16_t width, std::uint16_t height) {
    std::string bytes = jpeg(16, 8);
    for (std::size_t i = 0; i + 9 < bytes.size(); ++i)
        if (static_cast<unsigned char>(bytes[i]) == 0xFF &&
            static_cast<unsigned char>(bytes[i + 1]) == 0xC0) {
            bytes[i + 5] = static_cast<char>(height >> 8);
            bytes[i + 6] = static_cast<char>(height & 0xFF);
            bytes[i + 7] = static_cast<char>(width >> 8);
            bytes[i + 8] = static_cast<char>(width & 0xFF);
            break;
        }
    return bytes;
}

mode_t modeOf(const fs::path& path) {
    struct stat info {};
    EXPECT_EQ(::lstat(path.c_str(), &info), 0) << path;
    return info.st_mode;
}

// The process's umask for a scope.
class ScopedUmask {
  public:
    explicit ScopedUmask(mode_t mask) : previous_(::umask(mask)) {}
    ~ScopedUmask() { ::umask(previous_); }
    ScopedUmask(const ScopedUmask&) = delete;
    ScopedUmask& operator=(const ScopedUmask&) = delete;

  private:
    mode_t previous_;
};

class HostileInputTest : public ::testing::Test {
  protected:
    platform::testing::ScopedEnvironment environment{"America/New_York", "en_US"};
    platform::testing::ScopedDataHome home;
    fs::path files = home.path().parent_path() / (home.path().filename().string() + "-files");
    ProgramRunner runner{(fs::create_directories(files), files)};

    ~HostileInputTest() override { fs::remove_all(files); }

    RunResult run(std::vector<std::string> arguments, const std::string& input = "") {
        arguments.insert(arguments.begin(), kNow);
        return runner.run(arguments, input);
    }
    std::string ok(const std::vector<std::string>& arguments, const std::string& input = "") {
        const RunResult result = run(arguments, input);
        EXPECT_EQ(result.exitCode, 0) << result.err;
        EXPECT_EQ(result.err, "");
        return result.out;
    }
    nlohmann::ordered_json okJSON(std::vector<std::string> arguments) {
        arguments.push_back("--json");
        return nlohmann::ordered_json::parse(ok(arguments));
    }
    // A refusal: its exit code, one line on standard error with the message, nothing written.
    void expectRefused(const RunResult& result, int exitCode, const std::string& message,
                       const std::string& name) {
        EXPECT_EQ(result.exitCode, exitCode) << name << ": " << result.err;
        ASSERT_EQ(result.errLines().size(), 1u) << name << ": " << result.err;
        EXPECT_THAT(result.err, StartsWith("ostrel: ")) << name;
        EXPECT_THAT(result.err, HasSubstr(message)) << name;
        EXPECT_EQ(result.out, "") << name;
    }
    nlohmann::ordered_json data() {
        return {{"settings", okJSON({"settings", "list"})},
                {"weights", okJSON({"weight", "list", "--unit", "kilograms"})},
                {"history", okJSON({"history"})},
                {"status", okJSON({"status"})}};
    }
};

// What -o names decides how it is written: a regular file or a new name is replaced
// atomically, keeping its mode; a FIFO or a device takes the bytes as they are; anything
// else is refused by its kind, and neither it nor what it points at changes.
TEST_F(HostileInputTest, OutputFilesAreWrittenAsTheirKindAllows) {
    ok({"history", "add", "2024-05-04T13:00:00Z", "2024-05-04T21:00:00Z"});
    ok({"weight", "add", "80", "--unit", "kilograms", "--date", "2024-05-04T12:00:00Z"});
    writeFile(files / "photo.jpg", jpeg(16, 8));
    ok({"note", "set", "2024-05-04T13:00:00Z", (files / "photo.jpg").string()});
    std::string csv = ok({"history", "export"});
    csv.pop_back();
    const ScopedUmask umask(022);

    const fs::path target = files / "target.csv", link = files / "link.csv",
                   folder = files / "folder";
    writeFile(target, "old");
    fs::create_symlink(target, link);
    fs::create_directories(folder);
    struct Refusal {
        std::vector<std::string> arguments;
        std::string message;
    };
    const std::vector<Refusal> refusals = {
        {{"history", "export", "-o", link.string()}, "it is a symbolic link, not a regular file"},
        {{"weight", "export", "--output", link.string()}, "it is a symbolic link"},
        {{"note", "get", "2024-05-04T13:00:00Z", "-o", link.string()}, "it is a symbolic link"},
        {{"history", "export", "-o", folder.string()}, "it is a folder, not a regular file"},
    };
    for (const Refusal& refusal : refusals) {
        const RunResult result = run(refusal.arguments);
        expectRefused(result, 1, refusal.message, refusal.arguments.front());
        EXPECT_TRUE(fs::is_symlink(link));
        EXPECT_EQ(fileText(target), "old");
        EXPECT_TRUE(fs::is_directory(folder));
        EXPECT_TRUE(fs::is_empty(folder));
    }

    // A device is written to, and stays a device.
    EXPECT_EQ(ok({"history", "export", "-o", "/dev/null"}), "");
    EXPECT_TRUE(S_ISCHR(modeOf("/dev/null")));
    if (fs::exists("/dev/full")) {
        expectRefused(run({"history", "export", "-o", "/dev/full"}), 1,
                      "cannot write /dev/full: No space left on device", "/dev/full");
        EXPECT_TRUE(S_ISCHR(modeOf("/dev/full")));
    }

    // A FIFO's reader gets the text and the end of it.
    const fs::path fifo = files / "fifo";
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    std::string received;
    std::thread reader([&] {
        const int fd = ::open(fifo.c_str(), O_RDONLY | O_CLOEXEC);
        char buffer[4096];
        for (ssize_t count; fd >= 0 && (count = ::read(fd, buffer, sizeof buffer)) > 0;)
            received.append(buffer, static_cast<std::size_t>(count));
        if (fd >= 0) ::close(fd);
    });
    const RunResult written = runner.wait(runner.start({kNow, "history", "export", "-o", fifo}));
    reader.join();
    EXPECT_EQ(written.exitCode, 0) << written.err;
    EXPECT_EQ(received, csv);
    EXPECT_TRUE(S_ISFIFO(modeOf(fifo)));

    // A regular file keeps its mode; a new one is the user's alone.
    const fs::path shared = files / "shared.csv", fresh = files / "fresh.csv";
    writeFile(shared, "old");
    fs::permissions(shared, fs::perms(0640));
    ok({"history", "export", "-o", shared.string()});
    EXPECT_EQ(fileText(shared), csv);
    EXPECT_EQ(modeOf(shared) & 07777, 0640u);
    ok({"history", "export", "-o", fresh.string()});
    EXPECT_EQ(fileText(fresh), csv);
    EXPECT_EQ(modeOf(fresh) & 07777, 0600u);
}

// Windows no one eats in, or that have not happened, are kept out of the history, where they
// would steer every schedule's planning; reopening says what keeps a window from it.
TEST_F(HostileInputTest, HistoryTakesOnlyWindowsThatCanHaveHappened) {
    struct Case {
        std::string start, end;
        std::string reason;
    };
    const std::vector<Case> refused = {
        {"2020-01-01T00:00:00Z", "2024-01-01T00:00:00Z", "it is longer than 20 hours"},
        {"2024-05-04T10:00:00Z", "2024-05-05T06:00:01Z", "it is longer than 20 hours"},
        {"2030-01-01T13:00:00Z", "2030-01-01T21:00:00Z", "it ends after now"},
        {"2024-05-06T10:00:00Z", "2024-05-06T14:30:01Z", "it ends after now"},
    };
    for (const Case& test : refused)
        expectRefused(run({"history", "add", test.start, test.end}), 2,
                      "cannot be added to the history: " + test.reason, test.start);
    EXPECT_EQ(okJSON({"history"}), nlohmann::ordered_json::array());

    // Twenty hours exactly, and a window that ends now, are windows.
    ok({"history", "add", "2024-05-04T10:00:00Z", "2024-05-05T06:00:00Z"});
    ok({"history", "add", "2024-05-06T10:00:00Z", "2024-05-06T14:30:00Z"});
    EXPECT_EQ(okJSON({"history"}).size(), 2u);
    // The plan starts from the last real window, not from one years ahead.
    const auto goal = okJSON({"schedule", "goal", "16", "8"});
    EXPECT_THAT(goal["currentWindow"]["startDate"].get<std::string>(), StartsWith("2024-05-0"));

    const RunResult reopened = run({"history", "reopen", "2024-05-06T10:00:00Z"});
    expectRefused(reopened, 1, "ostrel: Your eating window cannot be reopened. It ended on May 6",
                  "reopen");
    EXPECT_THAT(reopened.err, HasSubstr("only a window that has not ended yet can be reopened"));
    EXPECT_THAT(reopened.err, Not(HasSubstr("20 hours")));
}

// Numbers no body weighs, and settings values that everything would pass over for the
// default, are refused with the range they must lie in, and nothing is stored.
TEST_F(HostileInputTest, WeightsAndSettingsOutsideWhatTheyCanHoldAreRefused) {
    ok({"weight", "add", "80", "--unit", "kilograms", "--date", "2024-05-04T12:00:00Z"});
    ok({"settings", "set", "basicWindowLength", "8"});
    const auto before = data();
    const std::string pounds = "is not from 0.1 pounds to 2,204.6 pounds (1,000 kilograms)";
    const std::string hours = "is not at least one minute (1/60 hour) and at most 20 hours";
    struct Case {
        std::vector<std::string> arguments;
        std::string message;
    };
    const std::vector<Case> cases = {
        {{"weight", "add", "1e308", "--unit", "kilograms"},
         "the weight '1e308' is not from 0.1 kilograms to 1,000 kilograms"},
        {{"weight", "add", "99999", "--unit", "kilograms"}, "is not from 0.1 kilograms"},
        {{"weight", "add", "1000.01", "--unit", "kilograms"}, "is not from 0.1 kilograms"},
        {{"weight", "add", "1e-320"}, "the weight '1e-320' " + pounds},
        {{"weight", "add", "0.09"}, pounds},
        {{"weight", "add", "1e999"}, pounds},
        {{"weight", "add", "160", "--unit", "stone"}, "to 157.5 stone (1,000 kilograms)"},
        {{"weight", "add", "inf"}, "the weight 'inf' is not a number"},
        {{"settings", "set", "basicWindowLength", "-5"}, "basicWindowLength '-5' " + hours},
        {{"settings", "set", "basicWindowLength", "25"}, hours},
        {{"settings", "set", "basicWindowLength", "1e308"}, hours},
        {{"settings", "set", "basicWindowLength", "0.0001"}, hours},
        {{"settings", "set", "fastingGoalTargetDuration", "1e308"},
         "is not from 60 to 604800 seconds"},
        {{"settings", "set", "socialUserId",
          "a\xff"
          "b"},
         "the value of socialUserId is not UTF-8 text"},
        {{"open", "1e-300"}, "the window length '1e-300' " + hours},
        {{"open", "0.0001"}, hours},
        {{"schedule", "daily", "09:00", "0.001"}, hours},
    };
    for (const Case& test : cases)
        expectRefused(run(test.arguments), 2, test.message,
                      test.arguments[0] + " " + test.arguments[2 % test.arguments.size()]);
    EXPECT_EQ(data(), before);

    // The bounds themselves are taken.
    ok({"weight", "add", "1000", "--unit", "kilograms", "--date", "2024-05-05T12:00:00Z"});
    ok({"weight", "add", "0.1", "--unit", "pounds", "--date", "2024-05-03T12:00:00Z"});
    EXPECT_EQ(ok({"settings", "set", "basicWindowLength", "20"}), "basicWindowLength = 20.0\n");
    EXPECT_EQ(okJSON({"weight", "list", "--unit", "kilograms"}).size(), 3u);
}

// The store deletes every weight of that second that it takes for the same: the program says
// how many went, in the user's unit.
TEST_F(HostileInputTest, WeightDeleteTellsEveryWeightItDeletedInTheUsersUnit) {
    ok({"weight", "add", "80", "--unit", "kilograms", "--date", "2024-05-06T07:00:00Z"});
    ok({"weight", "add", "82", "--unit", "kilograms", "--date", "2024-05-06T07:00:00Z"});
    ok({"weight", "add", "81", "--unit", "kilograms", "--date", "2024-05-06T07:00:01Z"});
    ok({"weight", "add", "70", "--unit", "kilograms", "--date", "2024-05-05T07:00:00Z"});
    const std::string deleted = ok({"weight", "delete", "2024-05-06T07:00:00Z"});
    EXPECT_THAT(deleted, StartsWith("Deleted 2 weights logged at May 6, 2024, 3:00\u202fAM: "));
    EXPECT_THAT(deleted, HasSubstr("176.4 pounds"));
    EXPECT_THAT(deleted, HasSubstr("180.8 pounds"));
    EXPECT_THAT(deleted, Not(HasSubstr("kilograms")));
    const auto left = okJSON({"weight", "list", "--unit", "kilograms"});
    ASSERT_EQ(left.size(), 2u);

    ok({"settings", "set", "weightUnit", "stone"});
    const auto one = okJSON({"weight", "delete", "2024-05-05T07:00:00Z"});
    ASSERT_EQ(one["deleted"].size(), 1u) << one.dump();
    EXPECT_EQ(one["deleted"][0]["unit"], "stone");
    EXPECT_NEAR(one["deleted"][0]["weight"].get<double>(), 11.02, 0.01);
    EXPECT_EQ(ok({"weight", "delete", "2024-05-06T07:00:01Z"}),
              "Deleted 12.8 stone at May 6, 2024, 3:00\u202fAM\n");
}

// Whatever the umask, the data folder and everything made in it are the user's alone, and
// so is a new export; an export over a file keeps that file's mode.
TEST_F(HostileInputTest, TheDataFolderAndNewExportsArePrivateWhateverTheUmask) {
    const std::string photo = jpeg(16, 8);
    writeFile(files / "photo.jpg", photo);
    for (const mode_t mask : {mode_t{022}, mode_t{0}}) {
        SCOPED_TRACE(mask);
        // A data folder the program makes itself.
        const platform::testing::ScopedDataHome fresh;
        const fs::path folder = fresh.path();
        fs::remove_all(folder);
        const fs::path sync = files / ("sync" + std::to_string(mask));
        fs::create_directories(sync);
        environment.set("OSTREL_UBIQUITY_DIR", sync.string());
        const ScopedUmask umask(mask);
        ok({"history", "add", "2024-05-04T13:00:00Z", "2024-05-04T21:00:00Z"});
        ok({"weight", "add", "80", "--unit", "kilograms"});
        ok({"settings", "set", "basicWindowLength", "8"});
        ok({"notifications", "plan"});
        ok({"note", "set", "2024-05-04T13:00:00Z", (files / "photo.jpg").string()});
        const fs::path exported = files / ("export" + std::to_string(mask) + ".csv");
        ok({"weight", "export", "-o", exported.string()});
        EXPECT_EQ(modeOf(exported) & 07777, 0600u);

        std::size_t checked = 0;
        EXPECT_EQ(modeOf(folder) & 07777, 0700u);
        for (const auto& entry : fs::recursive_directory_iterator(folder)) {
            const mode_t mode = modeOf(entry.path());
            EXPECT_EQ(mode & 07777, S_ISDIR(mode) ? 0700u : 0600u) << entry.path();
            ++checked;
        }
        // Health, app group, standard defaults, notifications, Documents with the photo.
        EXPECT_GE(checked, 8u);
        for (const auto& entry : fs::directory_iterator(sync))
            EXPECT_EQ(modeOf(entry.path()) & 07777, 0600u) << entry.path();

        fs::permissions(exported, fs::perms(0644));
        ok({"weight", "export", "-o", exported.string()});
        EXPECT_EQ(modeOf(exported) & 07777, 0644u);
    }
}

// A link in the synced folder named like a window's image leads outside both folders: it is
// never read, and nothing of what it points at reaches the documents folder.
TEST_F(HostileInputTest, ALinkInTheSyncedFolderIsNeverFollowed) {
    const fs::path sync = files / "sync", secret = files / "secret.jpg", got = files / "got.jpg";
    fs::create_directories(sync);
    environment.set("OSTREL_UBIQUITY_DIR", sync.string());
    writeFile(files / "photo.jpg", jpeg(16, 8));
    writeFile(secret, jpeg(4, 4));
    const std::string start = "2024-05-04T13:00:00Z";
    ok({"history", "add", start, "2024-05-04T21:00:00Z"});
    const std::string name =
        okJSON({"note", "set", start, (files / "photo.jpg").string()})["noteImageName"];
    ASSERT_TRUE(fs::is_regular_file(sync / name));
    const auto documents = noteImageDocumentsFolder();
    ASSERT_TRUE(documents);
    fs::remove(documents->path() / name);
    fs::remove(sync / name);
    fs::create_symlink(secret, sync / name);

    expectRefused(run({"note", "get", start, "-o", got.string()}), 1,
                  "ostrel: the window's note image file " + name +
                      " is missing: the synced folder holds that name only as a link",
                  "note get");
    EXPECT_FALSE(fs::exists(got));
    EXPECT_FALSE(fs::exists(fs::symlink_status(documents->path() / name)));
    EXPECT_TRUE(fs::is_symlink(sync / name));

    // With no file at all, the message says so.
    fs::remove(sync / name);
    expectRefused(run({"note", "get", start, "-o", got.string()}), 1,
                  "is missing: neither the documents folder nor the synced folder holds it",
                  "missing");
}

// Text for a person never carries the terminal's control characters raw, whether they come
// from stored data or from arguments; JSON keeps them exact.
TEST_F(HostileInputTest, ControlCharactersReachTheTerminalEscaped) {
    EXPECT_EQ(ok({"settings", "set", "socialUserId",
                  "x\x1b[31m\r\x7f\xc2\x9b"
                  "2J\tok"}),
              "socialUserId = x\\x1b[31m\\x0d\\x7f\\u009b2J\tok\n");
    EXPECT_EQ(okJSON({"settings", "get", "socialUserId"})["value"],
              "x\x1b[31m\r\x7f\xc2\x9b"
              "2J\tok");
    EXPECT_THAT(ok({"settings", "list"}), HasSubstr("= x\\x1b[31m\\x0d\\x7f\\u009b2J\tok\n"));
    // Other text with the lead byte of a C1 control stays as it is: "é" is 0xC3 0xA9, "¢" 0xC2
    // 0xA2.
    EXPECT_EQ(ok({"settings", "set", "socialUserId", "caf\xc3\xa9 \xc2\xa2"}),
              "socialUserId = caf\xc3\xa9 \xc2\xa2\n");

    const RunResult link = run({"link", "ostrel://\x1b]0;owned\x07"});
    expectRefused(link, 1, "ostrel: the link ostrel://\\x1b]0;owned\\x07 names no action\n",
                  "link");
    const RunResult now = runner.run({"--now=\x1b[2J", "status"});
    expectRefused(now, 2, "ostrel: --now '\\x1b[2J' is not an ISO 8601 date", "--now");
}

// Each says what is wrong, where a message said something else or nothing.
TEST_F(HostileInputTest, MessagesSayWhatIsWrong) {
    const std::string start = "2024-05-04T13:00:00Z";
    ok({"history", "add", start, "2024-05-04T21:00:00Z"});
    ok({"schedule", "daily", "09:00", "8"});
    writeFile(files / "huge.jpg", jpegClaiming(10000, 10000));
    const auto before = data();
    struct Case {
        std::vector<std::string> arguments;  // with --now, unless the first is --now itself
        int exitCode;
        std::string message;
    };
    const std::vector<Case> cases = {
        {{"note", "set", start, (files / "huge.jpg").string()},
         1,
         "huge.jpg is a JPEG image of 10000 x 10000 pixels, too large: a note image may have at "
         "most 67,108,864 pixels (64 megapixels)"},
        {{"history", "--from", "2024-05-05T00:00:00Z", "--to", "2024-05-04T00:00:00Z"},
         2,
         "ostrel: --to '2024-05-04T00:00:00Z' comes before --from '2024-05-05T00:00:00Z'"},
        {{"schedule", "single", "2024-05-06T14:29:59Z", "8"},
         2,
         "ostrel: the start '2024-05-06T14:29:59Z' lies in the past"},
        {{"--now", "", "status"}, 2, "ostrel: --now is empty"},
        {{"--now=", "status"}, 2, "ostrel: --now is empty"},
        {{"--now=", "weight", "add", "80"}, 2, "ostrel: --now is empty"},
    };
    for (const Case& test : cases) {
        const bool ownNow = test.arguments.front().rfind("--now", 0) == 0;
        const RunResult result = ownNow ? runner.run(test.arguments) : run(test.arguments);
        expectRefused(result, test.exitCode, test.message, test.arguments.front());
    }
    EXPECT_EQ(data(), before);

    EXPECT_EQ(okJSON({"link", "ostrel://largeWidgetWeight"}),
              nlohmann::ordered_json::parse(
                  R"({"link": "ostrel://largeWidgetWeight", "screen": "largeWidgetWeight",
                      "opened": false})"));
    const RunResult version = runner.run({"--version"});
    EXPECT_EQ(version.exitCode, 0) << version.err;
    EXPECT_THAT(version.out, ::testing::MatchesRegex("ostrel [0-9]+\\.[0-9]+\\.[0-9]+\n"));
    EXPECT_EQ(version.err, "");
}

// "-" reads an import from standard input; the export can carry the note images' names.
TEST_F(HostileInputTest, ImportsReadStandardInputAndTheExportCarriesNoteImageNames) {
    const std::string start = "2024-05-04T13:00:00Z";
    ok({"history", "add", start, "2024-05-04T21:00:00Z"});
    ok({"history", "add", "2024-05-05T13:00:00Z", "2024-05-05T20:00:00Z"});
    ok({"weight", "add", "80.5", "--unit", "kilograms", "--date", "2024-05-04T12:00:00Z"});
    writeFile(files / "photo.jpg", jpeg(16, 8));
    const std::string name =
        okJSON({"note", "set", start, (files / "photo.jpg").string()})["noteImageName"];

    const std::string plain = ok({"history", "export"});
    const std::string withImages = ok({"history", "export", "--note-images"});
    EXPECT_THAT(withImages, HasSubstr(name));
    EXPECT_THAT(plain, Not(HasSubstr(name)));
    const auto firstLine = [](const std::string& text) { return text.substr(0, text.find('\n')); };
    EXPECT_GT(firstLine(withImages).size(), firstLine(plain).size());
    const std::string weights = ok({"weight", "export"});
    const auto history = okJSON({"history"});

    const platform::testing::ScopedDataHome fresh;
    expectRefused(run({"history", "import", "-"}), 1, "no window of standard input", "empty");
    const RunResult windows = run({"history", "import", "-", "--json"}, plain);
    ASSERT_EQ(windows.exitCode, 0) << windows.err;
    EXPECT_EQ(windows.json()["imported"].size(), 2u);
    EXPECT_EQ(okJSON({"history"}).size(), history.size());
    const RunResult logged = run({"weight", "import", "-"}, weights);
    ASSERT_EQ(logged.exitCode, 0) << logged.err;
    EXPECT_THAT(logged.out, HasSubstr("Imported 80.5 kilograms"));
    // What cannot be imported names the standard input.
    expectRefused(run({"weight", "import", "-"}, weights), 1, "no weight of standard input",
                  "again");
}

}  // namespace
}  // namespace ostrel::app
