// Opens a drawn SVG in headless Chromium and taps the middle of every link the summary
// lists: each must land on an <a> with that link's URL. Skipped where Chromium is absent.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <nlohmann/json.hpp>
#include <sstream>
#include <string>

#include "platform/core/DataFolder.h"
#include "platform/testing/ScopedEnvironment.h"
#include "platform/ui/SampleView.h"
#include "platform/ui/SvgWriter.h"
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

// Offers two links side by side, one around padded text and one around a bare 60 by 60 rectangle,
// so that a text area and a plain shape are both tapped. The view ignores its entry, which is why
// the provider can hand out default ones.
struct LinkedWidget {
    StaticConfiguration<LinkedProvider> body() const {
        return StaticConfiguration<LinkedProvider>(
                   "Linked", LinkedProvider(),
                   [](const LinkedEntry&) {
                       return ui::View(ui::HStack(
                           {ui::Link("sample://left", {ui::Text::verbatim("Left").padding()}),
                            ui::Link("sample://right", {ui::Rectangle().frame(60, 60)})}));
                   })
            .supportedFamilies({WidgetFamily::systemMedium});
    }
};

// A file that cannot be opened reads as an empty string, which the JSON parser then rejects with
// an exception.
std::string readFile(const fs::path& path) {
    std::ifstream stream(path);
    return {std::istreambuf_iterator<char>(stream), std::istreambuf_iterator<char>()};
}

// Collects what a shell command prints on standard output. The exit status is dropped, so callers
// judge by the text alone, and a pipe that cannot be opened gives an empty string.
std::string run(const std::string& command) {
    std::string output;
    if (FILE* pipe = popen(command.c_str(), "r")) {
        char buffer[4096];
        while (std::size_t n = std::fread(buffer, 1, sizeof buffer, pipe)) output.append(buffer, n);
        pclose(pipe);
    }
    return output;
}

// Puts the SVG inline in a page that taps the middle of each link; returns one
// "HIT url" or "MISS url" per link, in order, or the whole page when the script never ran.
std::string tapLinks(const fs::path& folder, std::string svg, const nlohmann::json& links) {
    // Anything ahead of the root element, such as an XML declaration, has no place inside an HTML
    // body. Text without "<svg" makes substr throw.
    svg = svg.substr(svg.find("<svg"));
    const fs::path page = folder / "check.html";
    // The stream is a temporary, so the page is flushed and closed at the end of this statement,
    // before Chromium opens it. The zero margin puts the drawing's origin at the page's origin, so
    // link rects serve directly as page coordinates: a rect of 4 by 4 at (0, 0) is tapped at (2,
    // 2).
    std::ofstream(page)
        << "<!doctype html><html><body style=\"margin:0\">" << svg
        << "<pre id=\"result\"></pre><script>"
        << "const links=" << links.dump() << ";const out=[];"
        << "for(const l of links){const el=document.elementFromPoint(l.rect.x+l.rect.width/2,"
           "l.rect.y+l.rect.height/2);const a=el&&el.closest('a');"
           "out.push((a&&a.getAttribute('href')===l.url?'HIT ':'MISS ')+l.url);}"
        << "document.getElementById('result').textContent=out.join(' ');</script></body></html>";
    // --dump-dom prints the page as it stands after its script has run, so the result can be cut
    // from the text. The time limit ends a browser that hangs, and whatever it printed is then all
    // there is to search.
    const std::string dom =
        run("timeout 60 chromium --headless --no-sandbox --disable-gpu --dump-dom file://" +
            page.string() + " 2>/dev/null");
    const std::string open = "<pre id=\"result\">";
    const auto start = dom.find(open);
    if (start == std::string::npos) return dom;
    // With the tag found at 100, its 17 characters put the text at 117; a closing tag at 150
    // leaves 150 - 100 - 17 = 33 characters.
    return dom.substr(start + open.size(), dom.find("</pre>", start) - start - open.size());
}

// Builds the text tapLinks returns when every tap lands, with the same order and single spaces
// between links.
std::string hitsFor(const nlohmann::json& links) {
    std::string expected;
    for (const auto& link : links)
        expected += (expected.empty() ? "HIT " : " HIT ") + link["url"].get<std::string>();
    return expected;
}

// "command -v" prints where the program is found and prints nothing when it is not.
bool hasChromium() { return !run("command -v chromium").empty(); }

TEST(WidgetHostBrowserTest, SvgLinksAreClickableInChromium) {
    if (!hasChromium()) GTEST_SKIP() << "chromium is not installed";
    testing::ScopedEnvironment environment("UTC", "en_US");
    testing::ScopedDataHome home;
    const fs::path output = home.path() / "out";
    std::ostringstream out, err;
    ASSERT_EQ(runWidgetHost(hostWidget(LinkedWidget(), std::chrono::seconds(5)),
                            {"--output", output.string(), "--scheme", "light"}, {}, out, err),
              0)
        << err.str();
    const auto summary = nlohmann::json::parse(readFile(output / "summary.json"));
    // One family, one entry and one scheme leave a single rendering, so each index is 0.
    const auto& rendering = summary["families"][0]["entries"][0]["renderings"][0];
    EXPECT_EQ(tapLinks(output, readFile(output / rendering["svg"].get<std::string>()),
                       rendering["links"]),
              "HIT sample://left HIT sample://right");
}

// The view layer's sample: a link inside a view that carries a widget URL. Tapping the
// link lands on it, tapping elsewhere on the widget URL.
TEST(WidgetHostBrowserTest, SampleViewLinkIsInPlaceInChromium) {
    if (!hasChromium()) GTEST_SKIP() << "chromium is not installed";
    testing::ScopedEnvironment environment("UTC", "en_US");
    environment.set(appNames().resourcesVariable, OSTREL_SOURCE_DIR "/tests/platform/ui/fixtures");
    testing::ScopedDataHome home;
    const auto list = ui::makeDisplayList(ui::testing::sampleView(), {170, 170});
    // The widget URL comes first and the inner link second; the replacement of links[0] below
    // relies on that order.
    ASSERT_EQ(list.links().size(), 2u);
    // No host summary exists here, so the list is built by hand in the shape tapLinks reads: a url
    // and a rect with x, y, width and height.
    nlohmann::json links = nlohmann::json::array();
    for (const auto& link : list.links())
        links.push_back({{"url", link.url},
                         {"rect",
                          {{"x", link.frame.x},
                           {"y", link.frame.y},
                           {"width", link.frame.width},
                           {"height", link.frame.height}}}});
    // The widget URL's own point: the top leading corner, away from the inner link.
    links[0]["rect"] = {{"x", 0}, {"y", 0}, {"width", 4}, {"height", 4}};
    EXPECT_EQ(tapLinks(home.path(), ui::writeSVG(list), links),
              "HIT ostrel://sampleStatus HIT ostrel://sampleLink");
}

// The real widget program, run as the system would, on the fasting example: every tap
// area of every family, light and dark, opens its own deep link in the browser.
TEST(WidgetHostBrowserTest, WidgetProgramSvgsOpenTheirDeepLinksInChromium) {
    if (!hasChromium()) GTEST_SKIP() << "chromium is not installed";
    std::error_code error;
    // The link leads to the running test binary, and the widget program is looked for in a folder
    // beside the binary's own: build/tests/run leads to build/OstrelWidgetExtension/ostrel-widget.
    // A link that cannot be read sets error, and the test is skipped.
    const fs::path self = fs::read_symlink("/proc/self/exe", error);
    const fs::path program =
        self.parent_path().parent_path() / "OstrelWidgetExtension" / "ostrel-widget";
    if (error || !fs::exists(program))
        GTEST_SKIP() << "ostrel-widget is not built beside the tests";
    testing::ScopedDataHome home;
    const fs::path output = home.path() / "out";
    // Assignments ahead of a shell command hold for that command only, so this process keeps its
    // own environment. Both commands below use this prefix and so share one home folder, which
    // lets the second find what the first loaded. The single quotes keep paths with spaces in one
    // piece.
    const std::string prefix = "OSTREL_HOME='" + home.path().string() +
                               "' TZ=UTC LANG=en_US.UTF-8 OSTREL_RESOURCES='" +
                               OSTREL_SOURCE_DIR "/resources' '" + program.string() + "' ";
    ASSERT_EQ(
        std::system((prefix + "load '" OSTREL_SOURCE_DIR "/examples/fasting' >/dev/null").c_str()),
        0);
    ASSERT_EQ(std::system(
                  (prefix +
                   "--request timeline --family small,medium,large --scheme light,dark --output '" +
                   output.string() + "' --now 2024-05-06T14:30:00Z >/dev/null")
                      .c_str()),
              0);
    const auto summary = nlohmann::json::parse(readFile(output / "summary.json"));
    ASSERT_EQ(summary["families"].size(), 3u);
    // One row per family in the order asked for with --family. The large family lists its weight
    // link twice because two tap areas open it; duplicates count in the comparison.
    const std::vector<std::vector<std::string>> expected{
        {"ostrel://smallWidgetFPStatus"},
        {"ostrel://mediumWidgetFPStatus", "ostrel://mediumWidgetWater"},
        {"ostrel://largeWidgetFPStatus", "ostrel://largeWidgetWater",
         "ostrel://largeWidgetBodyStatus", "ostrel://largeWidgetWeight",
         "ostrel://largeWidgetWeight"},
    };
    // The index picks both the family in the summary and its row above, so the two orders must
    // stay the same.
    for (std::size_t f = 0; f < 3; ++f) {
        const auto& family = summary["families"][f];
        ASSERT_FALSE(family["entries"].empty());
        for (const auto& rendering : family["entries"][0]["renderings"]) {
            SCOPED_TRACE(family["family"].get<std::string>() + " " +
                         rendering["scheme"].get<std::string>());
            std::vector<std::string> urls;
            for (const auto& link : rendering["links"]) urls.push_back(link["url"]);
            // This must be checked apart from the taps: hitsFor builds its expectation from the
            // summary's own links, so a missing link would go unnoticed there, and an empty list
            // would match an empty result.
            EXPECT_EQ(urls, expected[f]);
            EXPECT_EQ(tapLinks(output, readFile(output / rendering["svg"].get<std::string>()),
                               rendering["links"]),
                      hitsFor(rendering["links"]));
        }
    }
}

}  // namespace
}  // namespace platform
