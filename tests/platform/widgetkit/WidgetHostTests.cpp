#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include <nlohmann/json.hpp>

#include "platform/core/Clock.h"
#include "platform/defaults/UserDefaults.h"
#include "platform/testing/FakeClock.h"
#include "platform/testing/ScopedEnvironment.h"
#include "platform/ui/Views.h"
#include "platform/widgetkit/WidgetFamilySizes.h"
#include "platform/widgetkit/WidgetHost.h"

namespace platform {
namespace {

namespace fs = std::filesystem;

struct SampleEntry {
    Date date;
    std::string title;
    void encode(Encoder& encoder) const {
        auto container = encoder.container();
        container->encode(date, "date");
        container->encode(title, "title");
    }
};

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
        for (int i = 0; i < count_; ++i)
            entries.push_back({Clock::now().addingTimeInterval(60.0 * i), "entry " + std::to_string(i)});
        Timeline<SampleEntry> timeline(std::move(entries), TimelineReloadPolicy::atEnd());
        if (completion_ == Completion::now) completion(timeline);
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

ui::View sampleView(const SampleEntry& entry) {
    return ui::VStack({ui::Text::verbatim(entry.title),
                       ui::Link("sample://detail", {ui::Rectangle().frame(40, 20)})})
        .widgetURL("sample://widget");
}

StaticConfiguration<SampleProvider> sampleConfiguration(int count, Completion completion) {
    return StaticConfiguration<SampleProvider>("Sample", SampleProvider(count, completion), sampleView)
        .configurationDisplayName("Sample widget")
        .description("For tests")
        .supportedFamilies({WidgetFamily::systemSmall, WidgetFamily::systemMedium});
}

struct SampleWidget {
    StaticConfiguration<SampleProvider> body() const { return sampleConfiguration(2, Completion::now); }
};

class WidgetHostTest : public ::testing::Test {
  protected:
    void SetUp() override {
        environment_ = std::make_unique<testing::ScopedEnvironment>("UTC", "en_US");
        home_ = std::make_unique<testing::ScopedDataHome>();
        output_ = home_->path() / "out";
    }

    int run(const HostedWidget& widget, std::vector<std::string> arguments) {
        out_.str("");
        err_.str("");
        WidgetHostEnvironment environment;
        environment.appGroup = "group.sample";
        environment.completionTimeout = std::chrono::milliseconds(500);
        return runWidgetHost(widget, arguments, environment, out_, err_);
    }
    HostedWidget widget(int count = 2, Completion completion = Completion::now) {
        return hostWidget(WidgetOf{count, completion}, std::chrono::milliseconds(500));
    }
    nlohmann::json summary() const {
        std::ifstream stream(output_ / "summary.json");
        return nlohmann::json::parse(stream);
    }
    std::vector<std::string> files() const {
        std::vector<std::string> names;
        if (!fs::exists(output_)) return names;
        for (const auto& item : fs::directory_iterator(output_)) names.push_back(item.path().filename().string());
        std::sort(names.begin(), names.end());
        return names;
    }

    struct WidgetOf {
        int count = 2;
        Completion completion = Completion::now;
        WidgetOf() = default;
        WidgetOf(int c, Completion k) : count(c), completion(k) {}
        StaticConfiguration<SampleProvider> body() const { return sampleConfiguration(count, completion); }
    };

    std::unique_ptr<testing::ScopedEnvironment> environment_;
    std::unique_ptr<testing::ScopedDataHome> home_;
    fs::path output_;
    std::ostringstream out_, err_;
};

TEST_F(WidgetHostTest, TimelineIsDrawnInEveryFamilyAndSchemeWithItsSummary) {
    ASSERT_EQ(run(widget(), {"--output", output_.string(), "--now", "2024-05-06T14:30:00Z"}), 0) << err_.str();
    std::vector<std::string> expected{"summary.json"};
    for (std::string family : {"medium", "small"})
        for (std::string index : {"0", "1"})
            for (std::string scheme : {"dark", "light"})
                for (std::string ext : {".png", ".svg"})
                    expected.push_back("timeline-" + family + "-" + index + "-" + scheme + ext);
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(files(), expected);

    const auto json = summary();
    EXPECT_EQ(json["kind"], "Sample");
    EXPECT_EQ(json["request"], "timeline");
    EXPECT_EQ(json["now"], "2024-05-06T14:30:00Z");
    ASSERT_EQ(json["families"].size(), 2u);
    const auto& small = json["families"][0];
    EXPECT_EQ(small["family"], "small");
    EXPECT_EQ(small["size"]["width"], 170);
    EXPECT_EQ(small["policy"]["kind"], "atEnd");
    ASSERT_EQ(small["entries"].size(), 2u);
    EXPECT_EQ(small["entries"][1]["date"], "2024-05-06T14:31:00Z");
    EXPECT_EQ(small["entries"][1]["fields"]["title"], "entry 1");
    const auto& rendering = small["entries"][0]["renderings"][1];
    EXPECT_EQ(rendering["scheme"], "dark");
    EXPECT_EQ(rendering["widgetURL"], "sample://widget");
    ASSERT_EQ(rendering["links"].size(), 2u);
    EXPECT_EQ(rendering["links"][0]["rect"]["width"], 170);
    EXPECT_EQ(rendering["links"][1]["url"], "sample://detail");
    EXPECT_EQ(rendering["links"][1]["rect"]["width"], 40);

    // PNGs are 3 pixels per point; SVGs carry the links.
    std::ifstream png(output_ / "timeline-small-0-light.png", std::ios::binary);
    std::string bytes((std::istreambuf_iterator<char>(png)), std::istreambuf_iterator<char>());
    ASSERT_GT(bytes.size(), 24u);
    EXPECT_EQ(bytes.substr(1, 3), "PNG");
    const auto width = (static_cast<unsigned char>(bytes[18]) << 8) | static_cast<unsigned char>(bytes[19]);
    EXPECT_EQ(width, 510);
    std::ifstream svg(output_ / "timeline-medium-1-dark.svg");
    std::string text((std::istreambuf_iterator<char>(svg)), std::istreambuf_iterator<char>());
    EXPECT_NE(text.find("href=\"sample://detail\""), std::string::npos);
}

TEST_F(WidgetHostTest, NowIsFixedForTheRequestOnlyAndTheClockIsRestored) {
    testing::FakeClock clock(Date(1000));
    ASSERT_EQ(run(widget(1), {"--output", output_.string(), "--now", "2001-01-01T01:00:00+01:00",
                              "--family", "small", "--scheme", "light"}),
              0)
        << err_.str();
    EXPECT_EQ(summary()["families"][0]["entries"][0]["date"], "2001-01-01T00:00:00Z");
    EXPECT_EQ(Clock::now(), Date(1000));
}

TEST_F(WidgetHostTest, PlaceholderAndSnapshotDrawOneEntryPerFamilyAndScheme) {
    for (std::string request : {"placeholder", "snapshot"}) {
        fs::remove_all(output_);
        ASSERT_EQ(run(widget(), {"--request", request, "--output", output_.string(), "--family", "medium",
                                 "--scheme", "dark"}),
                  0);
        EXPECT_EQ(files(), (std::vector<std::string>{request + "-medium-dark.png", request + "-medium-dark.svg",
                                                     "summary.json"}));
        const auto json = summary();
        EXPECT_EQ(json["families"][0]["entries"][0]["fields"]["title"], request);
        EXPECT_FALSE(json["families"][0].contains("policy"));
    }
}

TEST_F(WidgetHostTest, EmptyTimelineStillWritesItsSummary) {
    ASSERT_EQ(run(widget(0), {"--output", output_.string()}), 0);
    EXPECT_EQ(files(), std::vector<std::string>{"summary.json"});
    EXPECT_TRUE(summary()["families"][0]["entries"].empty());
    EXPECT_EQ(summary()["families"][0]["policy"]["kind"], "atEnd");
}

TEST_F(WidgetHostTest, ProviderMayCompleteLaterButNotNever) {
    ASSERT_EQ(run(widget(1, Completion::later), {"--output", output_.string(), "--family", "small"}), 0)
        << err_.str();
    EXPECT_EQ(summary()["families"][0]["entries"].size(), 1u);

    fs::remove_all(output_);
    EXPECT_EQ(run(widget(1, Completion::never), {"--output", output_.string()}), 1);
    EXPECT_NE(err_.str().find("did not call its completion"), std::string::npos);
    EXPECT_TRUE(files().empty());
}

TEST_F(WidgetHostTest, BadOptionsAreRefusedWithAMessageAndNothingWritten) {
    const std::vector<std::vector<std::string>> cases{
        {"--request", "reload"},   {"--family", "huge"},       {"--family", "large"},  // not offered
        {"--family", ","},         {"--scheme", "sepia"},      {"--now", "yesterday"},
        {"--now", "2024-13-01T00:00:00Z"}, {"--now", "2024-05-06T14:30:00"},  // no zone
        {"--scale", "0"},          {"--scale", "3x"},          {"--output"},
        {"--colour"},
    };
    for (auto arguments : cases) {
        SCOPED_TRACE(arguments.front() + (arguments.size() > 1 ? " " + arguments[1] : ""));
        arguments.insert(arguments.begin(), {"--output", output_.string()});
        EXPECT_EQ(run(widget(), arguments), 2);
        EXPECT_NE(err_.str().find("usage:"), std::string::npos);
        EXPECT_FALSE(fs::exists(output_));
    }
}

TEST_F(WidgetHostTest, UnusableOutputFolderFailsWithoutPartialFiles) {
    // A file where the folder should be.
    { std::ofstream(home_->path() / "taken") << "x"; }
    EXPECT_EQ(run(widget(), {"--output", (home_->path() / "taken").string()}), 1);
    EXPECT_NE(err_.str().find("cannot use the output folder"), std::string::npos);

    // The summary cannot take its place (a folder holds its name): the pictures already
    // written are removed again and no temporary is left, so nothing looks complete.
    fs::create_directories(output_ / "summary.json" / "inside");
    EXPECT_EQ(run(widget(), {"--output", output_.string()}), 1);
    EXPECT_NE(err_.str().find("cannot write"), std::string::npos);
    EXPECT_EQ(files(), std::vector<std::string>{"summary.json"});
}

TEST_F(WidgetHostTest, FailedAnswerLeavesNoEarlierSummaryBesideItsPictures) {
    ASSERT_EQ(run(widget(), {"--output", output_.string()}), 0) << err_.str();
    ASSERT_TRUE(fs::is_regular_file(output_ / "summary.json"));
    // A later picture cannot take its place: the earlier ones of this answer have already
    // replaced the old files and are removed again, so the old summary must go too.
    fs::remove(output_ / "timeline-medium-1-light.svg");
    fs::create_directories(output_ / "timeline-medium-1-light.svg" / "inside");
    EXPECT_EQ(run(widget(), {"--output", output_.string()}), 1);
    EXPECT_NE(err_.str().find("cannot write"), std::string::npos);
    EXPECT_FALSE(fs::exists(output_ / "summary.json"));
    EXPECT_FALSE(fs::exists(output_ / "timeline-small-0-light.png"));
    for (const auto& name : files()) EXPECT_EQ(name.find(".partial"), std::string::npos) << name;
}

TEST_F(WidgetHostTest, LoadStoresEveryRecordOrNone) {
    const fs::path records = home_->path() / "records";
    fs::create_directories(records);
    { std::ofstream(records / "first.json") << R"([1, {"a": 2}])"; }
    { std::ofstream(records / "second.json") << R"({"b": true})"; }
    { std::ofstream(records / "notes.txt") << "ignored"; }
    ASSERT_EQ(run(widget(), {"load", records.string()}), 0) << err_.str();
    auto suite = UserDefaults::suite("group.sample");
    ASSERT_TRUE(suite);
    EXPECT_EQ(suite->data("first"), Data::fromString(R"([1, {"a": 2}])"));
    EXPECT_EQ(suite->data("second"), Data::fromString(R"({"b": true})"));
    EXPECT_FALSE(suite->object("notes"));

    { std::ofstream(records / "first.json") << R"([1, 2, 3])"; }
    { std::ofstream(records / "third.json") << R"({"c": )"; }
    EXPECT_EQ(run(widget(), {"load", records.string()}), 1);
    EXPECT_NE(err_.str().find("third.json is not JSON"), std::string::npos);
    EXPECT_EQ(suite->data("first"), Data::fromString(R"([1, {"a": 2}])"));
    EXPECT_FALSE(suite->object("third"));

    EXPECT_EQ(run(widget(), {"load"}), 2);
    EXPECT_EQ(run(widget(), {"load", (home_->path() / "missing").string()}), 1);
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
        EXPECT_EQ(widgetFamilyName(c.family), c.name);
        EXPECT_EQ(widgetFamilyNamed(c.name), c.family);
        EXPECT_EQ(widgetFamilySize(c.family).width, c.width);
        EXPECT_EQ(widgetFamilySize(c.family).height, c.height);
    }
    EXPECT_FALSE(widgetFamilyNamed("Small"));
}

TEST_F(WidgetHostTest, WidgetMainRunsTheWidgetsDefaultFamilies) {
    std::string program = "sample", option = "--output", folder = output_.string();
    char* argv[] = {program.data(), option.data(), folder.data(), nullptr};
    EXPECT_EQ(widgetMain<SampleWidget>(3, argv), 0);
    EXPECT_EQ(summary()["families"].size(), 2u);
}

}  // namespace
}  // namespace platform
