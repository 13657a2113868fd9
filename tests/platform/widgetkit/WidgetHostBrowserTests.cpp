// Opens a drawn SVG in headless Chromium and taps the middle of every link the summary
// lists: each must land on an <a> with that link's URL. Skipped where Chromium is absent.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>

#include <nlohmann/json.hpp>

#include "platform/testing/ScopedEnvironment.h"
#include "platform/ui/Views.h"
#include "platform/widgetkit/WidgetHost.h"

namespace platform {
namespace {

namespace fs = std::filesystem;

struct LinkedEntry {
    Date date;
};

class LinkedProvider final : public TimelineProvider<LinkedEntry> {
  public:
    LinkedEntry placeholder(const TimelineProviderContext&) const override { return {}; }
    void getSnapshot(const TimelineProviderContext&, SnapshotCompletion completion) const override {
        completion({});
    }
    void getTimeline(const TimelineProviderContext&, TimelineCompletion completion) const override {
        completion(Timeline<LinkedEntry>({LinkedEntry{}}, TimelineReloadPolicy::atEnd()));
    }
};

struct LinkedWidget {
    StaticConfiguration<LinkedProvider> body() const {
        return StaticConfiguration<LinkedProvider>("Linked", LinkedProvider(), [](const LinkedEntry&) {
                   return ui::View(ui::HStack(
                       {ui::Link("sample://left", {ui::Text::verbatim("Left").padding()}),
                        ui::Link("sample://right", {ui::Rectangle().frame(60, 60)})}));
               })
            .supportedFamilies({WidgetFamily::systemMedium});
    }
};

std::string readFile(const fs::path& path) {
    std::ifstream stream(path);
    return {std::istreambuf_iterator<char>(stream), std::istreambuf_iterator<char>()};
}

std::string run(const std::string& command) {
    std::string output;
    if (FILE* pipe = popen(command.c_str(), "r")) {
        char buffer[4096];
        while (std::size_t n = std::fread(buffer, 1, sizeof buffer, pipe)) output.append(buffer, n);
        pclose(pipe);
    }
    return output;
}

TEST(WidgetHostBrowserTest, SvgLinksAreClickableInChromium) {
    if (run("command -v chromium").empty()) GTEST_SKIP() << "chromium is not installed";
    testing::ScopedEnvironment environment("UTC", "en_US");
    testing::ScopedDataHome home;
    const fs::path output = home.path() / "out";
    std::ostringstream out, err;
    ASSERT_EQ(runWidgetHost(hostWidget(LinkedWidget(), std::chrono::seconds(5)),
                            {"--output", output.string(), "--scheme", "light"}, {}, out, err),
              0)
        << err.str();
    const auto summary = nlohmann::json::parse(readFile(output / "summary.json"));
    const auto& rendering = summary["families"][0]["entries"][0]["renderings"][0];
    std::string svg = readFile(output / rendering["svg"].get<std::string>());
    svg = svg.substr(svg.find("<svg"));

    std::ofstream(output / "check.html")
        << "<!doctype html><html><body style=\"margin:0\">" << svg << "<pre id=\"result\"></pre><script>"
        << "const links=" << rendering["links"].dump() << ";const out=[];"
        << "for(const l of links){const el=document.elementFromPoint(l.rect.x+l.rect.width/2,"
           "l.rect.y+l.rect.height/2);const a=el&&el.closest('a');"
           "out.push((a&&a.getAttribute('href')===l.url?'HIT ':'MISS ')+l.url);}"
        << "document.getElementById('result').textContent=out.join(' ');</script></body></html>";
    const std::string dom = run("timeout 60 chromium --headless --no-sandbox --disable-gpu --dump-dom file://" +
                                (output / "check.html").string() + " 2>/dev/null");
    const std::string open = "<pre id=\"result\">";
    const auto start = dom.find(open);
    ASSERT_NE(start, std::string::npos) << dom;
    const std::string result = dom.substr(start + open.size(), dom.find("</pre>", start) - start - open.size());
    EXPECT_EQ(result, "HIT sample://left HIT sample://right");
}

}  // namespace
}  // namespace platform
