/*
 * Drives the widget host through its command line, in process, and examines what it leaves behind:
 * the exit status, the messages, the answer folder with its summary and drawings, and the records
 * stored by load. The fixture gives each test its own home folder, and its run() passes the
 * arguments on and captures both output streams. A configurable provider sets how many entries
 * there are and when they are delivered. Status 0 means success, 1 that the work failed and 2 that
 * the arguments were refused. A few tests call the folder replacement, the family sizes or
 * widgetMain directly instead.
 */
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sqlite3.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <nlohmann/json.hpp>
#include <set>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "platform/core/Clock.h"
#include "platform/defaults/UserDefaults.h"
#include "platform/testing/FakeClock.h"
#include "platform/testing/ScopedEnvironment.h"
#include "platform/ui/Views.h"
#include "platform/widgetkit/AnswerFolder.h"
#include "platform/widgetkit/WidgetFamilySizes.h"
#include "platform/widgetkit/WidgetHost.h"

namespace platform {
namespace {

namespace fs = std::filesystem;

struct SampleEntry {
    Date date;
    std::string title;
    // What is encoded here comes back under "fields" in the summary. The title tells which
    // provider method made the entry.
    void encode(Encoder& encoder) const {
        auto container = encoder.container();
        container->encode(date, "date");
        container->encode(title, "title");
    }
};

// Says when getTimeline delivers: before it returns, from another thread after a short wait, or
// not at all, which leaves the host to give up by itself.
enum class Completion { now, later, never };

// Entries a minute apart from now, completed as asked.
class SampleProvider final : public TimelineProvider<SampleEntry> {
  public:
    SampleProvider(int count, Completion completion) : count_(count), completion_(completion) {}

    SampleEntry placeholder(const TimelineProviderContext&) const override {
        return {Clock::now(), "placeholder"};
    }
    void getSnapshot(const TimelineProviderContext&, SnapshotCompletion completion) const override {
        completion({Clock::now(), "snapshot"});
    }
    void getTimeline(const TimelineProviderContext&, TimelineCompletion completion) const override {
        std::vector<SampleEntry> entries;
        // Dates start from Clock::now(), so under --now 2024-05-06T14:30:00Z entry 1 is dated
        // 14:31:00Z. A count of 0 gives an empty timeline.
        for (int i = 0; i < count_; ++i)
            entries.push_back(
                {Clock::now().addingTimeInterval(60.0 * i), "entry " + std::to_string(i)});
        Timeline<SampleEntry> timeline(std::move(entries), TimelineReloadPolicy::atEnd());
        if (completion_ == Completion::now) completion(timeline);
        // The detached thread can outlive this call, so it holds its own copies of the completion
        // and the timeline. Its 20 ms wait is well inside the 500 ms the fixture allows.
        if (completion_ == Completion::later)
            std::thread([completion, timeline] {
                std::this_thread::sleep_for(std::chrono::milliseconds(20));
                completion(timeline);
                completion(timeline);  // a second call is ignored
            }).detach();
    }

  private:
    int count_;
    Completion completion_;
};

// Gives every drawing two tap areas: the widget URL over the whole widget and a 40 by 20 link
// inside it. The summary lists them in that order.
ui::View sampleView(const SampleEntry& entry) {
    return ui::VStack({ui::Text::verbatim(entry.title),
                       ui::Link("sample://detail", {ui::Rectangle().frame(40, 20)})})
        .widgetURL("sample://widget");
}

// Large is left out so that asking for it can be tested as a refusal. Two families, two entries,
// two schemes and two file types make 16 drawings, which with the summary gives the 17 files
// counted in several tests.
StaticConfiguration<SampleProvider> sampleConfiguration(int count, Completion completion) {
    return StaticConfiguration<SampleProvider>("Sample", SampleProvider(count, completion),
                                               sampleView)
        .configurationDisplayName("Sample widget")
        .description("For tests")
        .supportedFamilies({WidgetFamily::systemSmall, WidgetFamily::systemMedium});
}

// widgetMain is given a type and no instance, so this widget has its count and completion fixed in
// body().
struct SampleWidget {
    StaticConfiguration<SampleProvider> body() const {
        return sampleConfiguration(2, Completion::now);
    }
};

class WidgetHostTest : public ::testing::Test {
  protected:
    void SetUp() override {
        environment_ = std::make_unique<testing::ScopedEnvironment>("UTC", "en_US");
        home_ = std::make_unique<testing::ScopedDataHome>();
        // The folder is only named here, not created. Tests of refused options rely on this when
        // they check that it still does not exist.
        output_ = home_->path() / "out";
    }

    // Both streams are emptied first, so out_ and err_ hold the text of the latest run alone.
    // Tests that run the host several times depend on that.
    int run(const HostedWidget& widget, std::vector<std::string> arguments) {
        out_.str("");
        err_.str("");
        WidgetHostEnvironment environment;
        environment.programName = "sample-widget";
        environment.appGroup = "group.sample";
        // As a widget would: its own record names only, and records that decode.
        environment.checkRecord = [](const std::string& key,
                                     const Data& bytes) -> std::optional<std::string> {
            // Returned text refuses the record and ends up in the host's error message; nullopt
            // accepts it.
            if (key != "first" && key != "second" && key != "third")
                return "'" + key + "' is not a record this widget reads";
            // A record "third" that contains "wrong" is refused with "third must hold a number",
            // which the load test looks for.
            if (bytes.stringView().find("wrong") != std::string_view::npos)
                return key + " must hold a number";
            return std::nullopt;
        };
        // Kept short because the test of a provider that never completes has to wait for it to run
        // out.
        environment.completionTimeout = std::chrono::milliseconds(500);
        return runWidgetHost(widget, arguments, environment, out_, err_);
    }
    HostedWidget widget(int count = 2, Completion completion = Completion::now) {
        return hostWidget(WidgetOf{count, completion}, std::chrono::milliseconds(500));
    }
    // Parsing throws when the file is missing, so call this only after a run that should have
    // written an answer.
    nlohmann::json summary() const {
        std::ifstream stream(output_ / "summary.json");
        return nlohmann::json::parse(stream);
    }
    // A folder that does not exist counts as empty. Names are sorted because directory iteration
    // has no fixed order.
    std::vector<std::string> files() const {
        std::vector<std::string> names;
        if (!fs::exists(output_)) return names;
        for (const auto& item : fs::directory_iterator(output_))
            names.push_back(item.path().filename().string());
        std::sort(names.begin(), names.end());
        return names;
    }

    // body() takes no arguments, so the entry count and the completion mode travel as members of
    // the widget.
    struct WidgetOf {
        int count = 2;
        Completion completion = Completion::now;
        WidgetOf() = default;
        WidgetOf(int c, Completion k) : count(c), completion(k) {}
        StaticConfiguration<SampleProvider> body() const {
            return sampleConfiguration(count, completion);
        }
    };

    // Members are destroyed in reverse order, so the home folder's scope ends before the
    // environment's, mirroring the order in SetUp.
    std::unique_ptr<testing::ScopedEnvironment> environment_;
    std::unique_ptr<testing::ScopedDataHome> home_;
    fs::path output_;
    std::ostringstream out_, err_;
};

TEST_F(WidgetHostTest, TimelineIsDrawnInEveryFamilyAndSchemeWithItsSummary) {
    ASSERT_EQ(run(widget(), {"--output", output_.string(), "--now", "2024-05-06T14:30:00Z"}), 0)
        << err_.str();
    std::vector<std::string> expected{"summary.json"};
    for (std::string family : {"medium", "small"})
        for (std::string index : {"0", "1"})
            for (std::string scheme : {"dark", "light"})
                for (std::string ext : {".png", ".svg"})
                    expected.push_back("timeline-" + family + "-" + index + "-" + scheme + ext);
    // files() returns sorted names, so the list built by the loops must be sorted the same way
    // before the two are compared.
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(files(), expected);

    const auto json = summary();
    EXPECT_EQ(json["kind"], "Sample");
    EXPECT_EQ(json["request"], "timeline");
    EXPECT_EQ(json["now"], "2024-05-06T14:30:00Z");
    ASSERT_EQ(json["families"].size(), 2u);
    // Families appear in the order the configuration offers them, small before medium.
    const auto& small = json["families"][0];
    EXPECT_EQ(small["family"], "small");
    EXPECT_EQ(small["size"]["width"], 170);
    EXPECT_EQ(small["policy"]["kind"], "atEnd");
    ASSERT_EQ(small["entries"].size(), 2u);
    EXPECT_EQ(small["entries"][1]["date"], "2024-05-06T14:31:00Z");
    EXPECT_EQ(small["entries"][1]["fields"]["title"], "entry 1");
    // With no --scheme given, light is drawn before dark, so index 1 is the dark rendering.
    const auto& rendering = small["entries"][0]["renderings"][1];
    EXPECT_EQ(rendering["scheme"], "dark");
    EXPECT_EQ(rendering["widgetURL"], "sample://widget");
    ASSERT_EQ(rendering["links"].size(), 2u);
    // The widget URL's area spans the full 170 points of the small family; the inner link keeps
    // its own 40.
    EXPECT_EQ(rendering["links"][0]["rect"]["width"], 170);
    EXPECT_EQ(rendering["links"][1]["url"], "sample://detail");
    EXPECT_EQ(rendering["links"][1]["rect"]["width"], 40);

    // PNGs are 3 pixels per point; SVGs carry the links.
    std::ifstream png(output_ / "timeline-small-0-light.png", std::ios::binary);
    std::string bytes((std::istreambuf_iterator<char>(png)), std::istreambuf_iterator<char>());
    // The first 24 bytes of a PNG hold the 8-byte signature, the header chunk's length and type,
    // and the image's width and height.
    ASSERT_GT(bytes.size(), 24u);
    EXPECT_EQ(bytes.substr(1, 3), "PNG");
    // The width is a big-endian 32-bit number in bytes 16 to 19, and its low two bytes are enough
    // here: 1 * 256 + 254 = 510, which is 170 points at 3 pixels each. The casts matter because
    // char may be signed, and 254 would then turn negative.
    const auto width =
        (static_cast<unsigned char>(bytes[18]) << 8) | static_cast<unsigned char>(bytes[19]);
    EXPECT_EQ(width, 510);
    std::ifstream svg(output_ / "timeline-medium-1-dark.svg");
    std::string text((std::istreambuf_iterator<char>(svg)), std::istreambuf_iterator<char>());
    EXPECT_NE(text.find("href=\"sample://detail\""), std::string::npos);
}

TEST_F(WidgetHostTest, NowIsFixedForTheRequestOnlyAndTheClockIsRestored) {
    testing::FakeClock clock(Date(1000));
    // One o'clock at an offset of +01:00 is midnight in UTC, the form the summary uses.
    ASSERT_EQ(run(widget(1), {"--output", output_.string(), "--now", "2001-01-01T01:00:00+01:00",
                              "--family", "small", "--scheme", "light"}),
              0)
        << err_.str();
    EXPECT_EQ(summary()["families"][0]["entries"][0]["date"], "2001-01-01T00:00:00Z");
    // The host must put back the clock that was in place before the request, here the fake one,
    // and not simply return to the system's.
    EXPECT_EQ(Clock::now(), Date(1000));
}

TEST_F(WidgetHostTest, PlaceholderAndSnapshotDrawOneEntryPerFamilyAndScheme) {
    for (std::string request : {"placeholder", "snapshot"}) {
        fs::remove_all(output_);
        ASSERT_EQ(run(widget(), {"--request", request, "--output", output_.string(), "--family",
                                 "medium", "--scheme", "dark"}),
                  0);
        EXPECT_EQ(files(),
                  (std::vector<std::string>{request + "-medium-dark.png",
                                            request + "-medium-dark.svg", "summary.json"}));
        const auto json = summary();
        // The provider titles these entries with the very word of the request, which shows that
        // the matching method was called.
        EXPECT_EQ(json["families"][0]["entries"][0]["fields"]["title"], request);
        // A reload policy belongs to a timeline, so the other two requests leave the key out
        // altogether.
        EXPECT_FALSE(json["families"][0].contains("policy"));
    }
}

TEST_F(WidgetHostTest, EmptyTimelineStillWritesItsSummary) {
    // No entries is a valid answer and no failure: nothing is drawn, but the family is still
    // listed with its policy.
    ASSERT_EQ(run(widget(0), {"--output", output_.string()}), 0);
    EXPECT_EQ(files(), std::vector<std::string>{"summary.json"});
    EXPECT_TRUE(summary()["families"][0]["entries"].empty());
    EXPECT_EQ(summary()["families"][0]["policy"]["kind"], "atEnd");
}

TEST_F(WidgetHostTest, ProviderMayCompleteLaterButNotNever) {
    ASSERT_EQ(
        run(widget(1, Completion::later), {"--output", output_.string(), "--family", "small"}), 0)
        << err_.str();
    EXPECT_EQ(summary()["families"][0]["entries"].size(), 1u);

    // The earlier answer is removed so that an empty folder below proves the failed run wrote
    // nothing.
    fs::remove_all(output_);
    EXPECT_EQ(run(widget(1, Completion::never), {"--output", output_.string()}), 1);
    EXPECT_NE(err_.str().find("did not call its completion"), std::string::npos);
    EXPECT_TRUE(files().empty());
}

TEST_F(WidgetHostTest, BadOptionsAreRefusedWithAMessageAndNothingWritten) {
    const std::vector<std::vector<std::string>> cases{
        {"--request", "reload"},
        {"--family", "huge"},
        {"--family", "large"},  // not offered
        {"--family", ","},
        {"--scheme", "sepia"},
        {"--now", "yesterday"},
        {"--now", "2024-13-01T00:00:00Z"},
        {"--now", "2024-05-06T14:30:00"},  // no zone
        {"--scale", "0"},
        {"--scale", "3x"},
        {"--output"},
        {"--colour"},
    };
    // Each case is copied, since the output option is inserted into it below.
    for (auto arguments : cases) {
        // The trace is built before that insertion, so it names the bad option and not --output.
        SCOPED_TRACE(arguments.front() + (arguments.size() > 1 ? " " + arguments[1] : ""));
        // A valid output folder goes in front, so the option under test is the only thing wrong.
        // For the lone "--output" the arguments then end in a second one that lacks its value.
        arguments.insert(arguments.begin(), {"--output", output_.string()});
        EXPECT_EQ(run(widget(), arguments), 2);
        EXPECT_NE(err_.str().find("usage:"), std::string::npos);
        EXPECT_FALSE(fs::exists(output_));
    }
}

// As the app's program takes them: "--option=value", help after a command, and every error
// line led by the program's name.
TEST_F(WidgetHostTest, OptionsWithEqualsHelpOfLoadAndErrorsNamedByTheProgram) {
    ASSERT_EQ(run(widget(), {"--output=" + output_.string(), "--family=small", "--scheme=dark",
                             "--now=2024-05-06T14:30:00Z"}),
              0)
        << err_.str();
    EXPECT_EQ(summary()["now"], "2024-05-06T14:30:00Z");
    EXPECT_TRUE(fs::exists(output_ / "timeline-small-0-dark.png"));
    EXPECT_FALSE(fs::exists(output_ / "timeline-small-0-light.png"));

    for (const char* help : {"--help", "-h"}) {
        SCOPED_TRACE(help);
        // Asking for help succeeds even though load has no folder here, and the text goes to
        // standard output with nothing on the error stream.
        EXPECT_EQ(run(widget(), {"load", help}), 0);
        EXPECT_NE(out_.str().find("usage: sample-widget"), std::string::npos) << out_.str();
        EXPECT_EQ(err_.str(), "");
    }

    const fs::path records = home_->path() / "records";
    fs::create_directories(records);
    { std::ofstream(records / "third.json") << "{"; }
    struct Case {
        std::vector<std::string> arguments;
        int exitCode;
    };
    // Arguments that cannot be understood, including an empty value after "=", give 2. A
    // well-formed load whose folder is missing or whose record is not JSON gives 1.
    const std::vector<Case> cases = {
        {{"--colour"}, 2},
        {{"--scale=0"}, 2},
        {{"--output="}, 2},
        {{"load"}, 2},
        {{"load", (home_->path() / "missing").string()}, 1},
        {{"load", records.string()}, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.arguments.back());
        EXPECT_EQ(run(widget(), c.arguments), c.exitCode);
        // rfind with position 0 can match only at the very start, so this tests that the message
        // begins with the program's name.
        EXPECT_EQ(err_.str().rfind("sample-widget: ", 0), 0u) << err_.str();
    }
}

TEST_F(WidgetHostTest, AnswerReplacesTheFolderWholeAndKeepsNothingOfEarlierRuns) {
    ASSERT_EQ(run(widget(), {"--output", output_.string()}), 0) << err_.str();
    ASSERT_EQ(files().size(), 17u);
    // The second answer has no drawings at all. Had the host merely written over the folder, the
    // 16 drawings of the first run would still be there.
    ASSERT_EQ(run(widget(0), {"--output", output_.string(), "--family", "small"}), 0) << err_.str();
    EXPECT_EQ(files(), std::vector<std::string>{"summary.json"});
    EXPECT_NE(out_.str().find("wrote 1 file to"), std::string::npos) << out_.str();
    // No temporary sibling is left beside the folder.
    for (const auto& item : fs::directory_iterator(output_.parent_path()))
        EXPECT_EQ(item.path().filename().string().find(".partial"), std::string::npos)
            << item.path();
}

TEST_F(WidgetHostTest, AFolderThatIsNotAnAnswerIsNeverReplaced) {
    // A file where the folder should be.
    { std::ofstream(home_->path() / "taken") << "x"; }
    // The path is taken by a plain file, so the run fails with 1: the option is well formed but
    // its folder cannot be used.
    EXPECT_EQ(run(widget(), {"--output", (home_->path() / "taken").string()}), 1);
    EXPECT_NE(err_.str().find("cannot use the output folder"), std::string::npos);
    EXPECT_NE(err_.str().find("not a folder"), std::string::npos);

    // A folder of other things: replacing it whole would lose them.
    for (const char* foreign : {"notes.txt", "summary.json/inside"}) {
        SCOPED_TRACE(foreign);
        fs::remove_all(output_);
        // For "notes.txt" this creates the output folder itself. For "summary.json/inside" it
        // creates a folder named like an answer's own file, so going by the name alone would not
        // be enough to recognise an answer.
        fs::create_directories((output_ / foreign).parent_path());
        { std::ofstream(output_ / foreign) << "keep"; }
        EXPECT_EQ(run(widget(), {"--output", output_.string()}), 1);
        EXPECT_NE(err_.str().find("which is not part of an answer"), std::string::npos)
            << err_.str();
        EXPECT_TRUE(fs::exists(output_ / foreign));
    }
}

TEST_F(WidgetHostTest, FailedWriteGivesTheSystemsReasonAndLeavesTheEarlierAnswer) {
    ASSERT_EQ(run(widget(), {"--output", output_.string(), "--now", "2024-05-06T14:30:00Z"}), 0);
    const auto before = summary();
    // Files over 1 KB cannot be written, as on a full disk.
    struct rlimit previous {};
    ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &previous), 0);
    // Crossing the size limit raises SIGXFSZ, which by default ends the process. Ignored, it lets
    // the write fail with EFBIG instead, whose text is the "File too large" expected below.
    auto* previousHandler = std::signal(SIGXFSZ, SIG_IGN);
    struct rlimit tiny = previous;
    // Only the soft limit is lowered. The hard limit stays as it was, so the old value can be set
    // again without privileges.
    tiny.rlim_cur = 1024;
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &tiny), 0);
    // A different --now makes the two answers distinguishable: if anything of the new summary had
    // landed, the comparison with the earlier one would fail.
    const int status =
        run(widget(), {"--output", output_.string(), "--now", "2024-05-07T14:30:00Z"});
    // Limit and handler are restored before the checks, so a failing check cannot leave them in
    // force for later tests.
    setrlimit(RLIMIT_FSIZE, &previous);
    std::signal(SIGXFSZ, previousHandler);
    EXPECT_EQ(status, 1);
    // The message names the file under the folder the user asked for, not under the temporary
    // sibling.
    EXPECT_NE(err_.str().find("cannot write " + (output_ / "timeline-").string()),
              std::string::npos)
        << err_.str();
    EXPECT_NE(err_.str().find(": File too large"), std::string::npos) << err_.str();
    EXPECT_EQ(summary(), before);
    EXPECT_EQ(files().size(), 17u);
    for (const auto& item : fs::directory_iterator(output_.parent_path()))
        EXPECT_EQ(item.path().filename().string().find(".partial"), std::string::npos)
            << item.path();
}

TEST_F(WidgetHostTest, SiblingsOfKilledRunsAreRemovedAndOnlyThose) {
    // The child ends at once and is waited for, which yields a process number that no longer
    // belongs to a running process. _exit keeps the child from running this process's exit
    // handlers or flushing its buffers.
    const pid_t ended = fork();
    if (ended == 0) _exit(0);
    ASSERT_GT(ended, 0);
    ASSERT_EQ(waitpid(ended, nullptr, 0), ended);
    const fs::path parent = output_.parent_path();
    // Siblings are hidden folders that carry their writer's process number: for "out", writer 1234
    // has ".out.partial-1234-a1b2c3".
    const std::string prefix = "." + output_.filename().string() + ".partial-";
    const fs::path stale = parent / (prefix + std::to_string(ended) + "-a1b2c3");
    // This process is running, so the folder counts as one still being written and must stay.
    const fs::path live = parent / (prefix + std::to_string(getpid()) + "-a1b2c3");
    // Without a process number there is no writer to look up, so this folder must be left alone as
    // well.
    const fs::path other = parent / (prefix + "notours");
    for (const auto& folder : {stale, live, other}) {
        fs::create_directories(folder);
        std::ofstream(folder / "timeline-small-0-light.png") << "partial";
    }
    ASSERT_EQ(run(widget(), {"--output", output_.string()}), 0) << err_.str();
    EXPECT_FALSE(fs::exists(stale));
    EXPECT_TRUE(fs::exists(live / "timeline-small-0-light.png"));
    EXPECT_TRUE(fs::exists(other / "timeline-small-0-light.png"));
}

TEST_F(WidgetHostTest, ConcurrentAnswersIntoOneFolderEachLandWhole) {
    // Each answer's files all carry its writer's tag; a reader must never see two tags at once.
    constexpr int kWriters = 6, kRounds = 15;
    // Odd writers add a fourth file, so answers differ in their names as well as their tags, and a
    // leftover extra.png beside an even writer's files would show up as a second tag.
    auto answerOf = [](int writer, int round) {
        std::vector<widget_host::OutputFile> files;
        const std::string tag = std::to_string(writer) + "/" + std::to_string(round);
        for (const char* name : {"a.png", "b.svg", "summary.json"}) files.push_back({name, tag});
        if (writer % 2) files.push_back({"extra.png", tag});
        return files;
    };
    std::atomic<int> failures{0};
    std::atomic<bool> done{false};
    std::vector<std::thread> writers;
    for (int writer = 0; writer < kWriters; ++writer)
        writers.emplace_back([&, writer] {
            for (int round = 0; round < kRounds; ++round) {
                // An exception that leaves a thread's function ends the whole program, so it is
                // caught here and recorded as a failure.
                try {
                    widget_host::replaceAnswerFolder(output_, answerOf(writer, round),
                                                     [](std::string_view) { return true; });
                } catch (const std::exception& error) {
                    ADD_FAILURE() << error.what();
                    ++failures;
                }
            }
        });
    int mixed = 0, seen = 0;
    std::thread reader([&] {
        while (!done) {
            // Opening the folder itself and reading through openat ties all the reads to one
            // folder, even when the path is switched to another in the meantime.
            const int fd = open(output_.c_str(), O_RDONLY | O_DIRECTORY);
            // Until the first answer lands there is no folder to open, so the reader simply tries
            // again.
            if (fd < 0) continue;
            std::set<std::string> tags;
            std::size_t count = 0;
            for (const char* name : {"a.png", "b.svg", "summary.json", "extra.png"}) {
                const int file = openat(fd, name, O_RDONLY);
                // extra.png is missing from the answers of even writers, so an absent file is no
                // error by itself; the count below decides.
                if (file < 0) continue;
                char buffer[32];
                const auto length = read(file, buffer, sizeof buffer);
                close(file);
                if (length > 0) tags.insert(std::string(buffer, static_cast<std::size_t>(length)));
                ++count;
            }
            // A folder swapped out during the read is being removed: only a folder still at
            // the path when the read ends was there throughout, since none ever comes back.
            // The path is looked at first and the folder read after: a removed folder's
            // number may already be a new folder's, but a folder that still has its link
            // kept its number throughout.
            struct stat read {
            }, current{};
            const bool atPath = stat(output_.c_str(), &current) == 0;
            fstat(fd, &read);
            close(fd);
            if (!atPath || current.st_ino != read.st_ino || read.st_nlink == 0) continue;
            ++seen;
            // Two tags mean files from two answers, and fewer than three files mean an incomplete
            // one, since every answer has at least a.png, b.svg and summary.json.
            if (tags.size() > 1 || count < 3) ++mixed;
        }
    });
    // The order matters: the reader keeps looking until all writers have finished, and it is
    // joined before seen and mixed are read, because those are plain integers that its thread
    // changes.
    for (auto& thread : writers) thread.join();
    done = true;
    reader.join();
    EXPECT_EQ(failures, 0);
    EXPECT_EQ(mixed, 0) << "of " << seen;
    const auto left = files();
    // The last answer to land came from either an even writer, with 3 files, or an odd one, with
    // 4.
    EXPECT_TRUE(left.size() == 3u || left.size() == 4u);
    for (const auto& item : fs::directory_iterator(output_.parent_path()))
        EXPECT_EQ(item.path().filename().string().find(".partial"), std::string::npos)
            << item.path();
}

TEST_F(WidgetHostTest, LoadStoresEveryRecordOrNone) {
    const fs::path records = home_->path() / "records";
    fs::create_directories(records);
    { std::ofstream(records / "first.json") << R"([1, {"a": 2}])"; }
    { std::ofstream(records / "second.json") << R"({"b": true})"; }
    { std::ofstream(records / "notes.txt") << "ignored"; }
    // A record's key is its file name without ".json", and files with another ending, such as
    // notes.txt, are passed over.
    ASSERT_EQ(run(widget(), {"load", records.string()}), 0) << err_.str();
    auto suite = UserDefaults::suite("group.sample");
    ASSERT_TRUE(suite);
    // The stored bytes are exactly those of the file, spacing included; the JSON is checked but
    // not rewritten.
    EXPECT_EQ(suite->data("first"), Data::fromString(R"([1, {"a": 2}])"));
    EXPECT_EQ(suite->data("second"), Data::fromString(R"({"b": true})"));
    EXPECT_FALSE(suite->object("notes"));

    struct Case {
        const char* file;
        const char* bytes;
        const char* message;
    };
    for (const auto& c : {
             // Text cut off after the colon fails as JSON. The next case is well formed, but 1e400
             // lies beyond the largest double, about 1.8e308. The last two pass as JSON and are
             // turned down by checkRecord, one for its key and one for its content.
             Case{"third.json", R"({"c": )", "third.json is not JSON"},
             Case{"third.json", R"({"c": 1e400})",
                  "third.json holds the number 1e400, which is out of range"},
             Case{"unknown.json", R"({})", "unknown.json: 'unknown' is not a record"},
             Case{"third.json", R"({"c": "wrong"})", "third.json: third must hold a number"},
         }) {
        SCOPED_TRACE(c.bytes);
        { std::ofstream(records / "first.json") << R"([1, 2, 3])"; }
        { std::ofstream(records / c.file) << c.bytes; }
        EXPECT_EQ(run(widget(), {"load", records.string()}), 1);
        EXPECT_NE(err_.str().find(c.message), std::string::npos) << err_.str();
        EXPECT_NE(err_.str().find("nothing was stored"), std::string::npos) << err_.str();
        // first.json was rewritten with valid new content for this run, so finding the old value
        // shows that a good record is held back when another one is bad.
        EXPECT_EQ(suite->data("first"), Data::fromString(R"([1, {"a": 2}])"));
        EXPECT_FALSE(suite->object("third"));
        // Removed so that the next case has just one bad file and its message is not hidden by
        // this one's.
        fs::remove(records / c.file);
    }

    EXPECT_EQ(run(widget(), {"load"}), 2);
    EXPECT_EQ(run(widget(), {"load", (home_->path() / "missing").string()}), 1);
    EXPECT_NE(err_.str().find("No such file or directory"), std::string::npos) << err_.str();
}

TEST_F(WidgetHostTest, LoadThatFailsToWriteChangesNothing) {
    const fs::path records = home_->path() / "records";
    fs::create_directories(records);
    { std::ofstream(records / "first.json") << R"([1])"; }
    { std::ofstream(records / "second.json") << R"([2])"; }
    // This load has to come first so that both rows exist: the trigger below fires on updates, and
    // the second load then updates rows instead of inserting them.
    ASSERT_EQ(run(widget(), {"load", records.string()}), 0) << err_.str();
    auto suite = UserDefaults::suite("group.sample");
    // The second row's write fails, as on a full disk, after the first has been written.
    {
        sqlite3* db = nullptr;
        ASSERT_EQ(sqlite3_open(suite->path().c_str(), &db), SQLITE_OK);
        // The trigger lets "first" through and refuses "second". ABORT undoes only the failing
        // statement and leaves an open transaction as it is, so the old value of "first" comes
        // back only if the host rolls the whole load back.
        ASSERT_EQ(
            sqlite3_exec(db,
                         "CREATE TRIGGER refuse BEFORE UPDATE ON defaults WHEN NEW.key = 'second' "
                         "BEGIN SELECT RAISE(ABORT, 'database or disk is full'); END",
                         nullptr, nullptr, nullptr),
            SQLITE_OK);
        // The trigger is stored in the database's schema, so it stays in force after this
        // connection is closed.
        sqlite3_close(db);
    }
    { std::ofstream(records / "first.json") << R"([10])"; }
    { std::ofstream(records / "second.json") << R"([20])"; }
    EXPECT_EQ(run(widget(), {"load", records.string()}), 1);
    EXPECT_NE(err_.str().find("nothing was stored"), std::string::npos) << err_.str();
    EXPECT_EQ(suite->data("first"), Data::fromString("[1]"));
    EXPECT_EQ(suite->data("second"), Data::fromString("[2]"));
}

TEST_F(WidgetHostTest, NowMustBeARealInstant) {
    struct Case {
        const char* text;
        const char* reason;
    };
    // February 2024 has 29 days, so day 31 is no date. The other texts are ones a lenient number
    // parser would accept: "-1" as a negative hour, a leading space before the year, and "1e1" as
    // ten seconds.
    for (const auto& c : {Case{"2024-02-31T10:00:00Z", "2024-02 has no day 31"},
                          Case{"2024-05-06T-1:-5:00Z", "the hour must be 2 digits"},
                          Case{" 2024-05-06T10:00:00Z", "the year must be 4 digits"},
                          Case{"2024-05-06T10:00:1e1Z", "the second must be 2 digits"}}) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(run(widget(), {"--output", output_.string(), "--now", c.text}), 2);
        EXPECT_NE(err_.str().find(std::string("--now '") + c.text + "' is not an ISO 8601 date"),
                  std::string::npos)
            << err_.str();
        EXPECT_NE(err_.str().find(c.reason), std::string::npos) << err_.str();
        EXPECT_FALSE(fs::exists(output_));
    }
    // Year 0 and a fraction of a second are both accepted. The summary writes fractions with three
    // digits, so .25 comes back as .250.
    ASSERT_EQ(run(widget(1), {"--output", output_.string(), "--now", "0000-01-01T00:00:00.25Z",
                              "--family", "small", "--scheme", "light"}),
              0)
        << err_.str();
    EXPECT_EQ(summary()["now"], "0000-01-01T00:00:00.250Z");
}

TEST_F(WidgetHostTest, FamilySizesComeFromOnePhone) {
    struct Case {
        WidgetFamily family;
        const char* name;
        double width, height;
    };
    for (const auto& c : {Case{WidgetFamily::systemSmall, "small", 170, 170},
                          Case{WidgetFamily::systemMedium, "medium", 364, 170},
                          Case{WidgetFamily::systemLarge, "large", 364, 382}}) {
        // Name and family are looked up in both directions, so the two functions must agree for
        // each family.
        EXPECT_EQ(widgetFamilyName(c.family), c.name);
        EXPECT_EQ(widgetFamilyNamed(c.name), c.family);
        EXPECT_EQ(widgetFamilySize(c.family).width, c.width);
        EXPECT_EQ(widgetFamilySize(c.family).height, c.height);
    }
    // Names match only in lower case, and an unknown one gives an empty result.
    EXPECT_FALSE(widgetFamilyNamed("Small"));
}

TEST_F(WidgetHostTest, WidgetMainRunsTheWidgetsDefaultFamilies) {
    // argv holds pointers to writable characters, so the arguments live in named strings that
    // outlast the call. As in a real main, the count is 3 and a null pointer ends the list.
    std::string program = "sample", option = "--output", folder = output_.string();
    char* argv[] = {program.data(), option.data(), folder.data(), nullptr};
    EXPECT_EQ(widgetMain<SampleWidget>(3, argv), 0);
    // With no --family given, the families the configuration offers are drawn, small and medium.
    EXPECT_EQ(summary()["families"].size(), 2u);
}

}  // namespace
}  // namespace platform
