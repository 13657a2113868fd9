// The widget host answering a timeline request for the small, medium and large families in
// light and dark: 12 pictures, each drawn to PNG and SVG, and the summary.
//
// BM_TimelineRequestTwelvePictures: the whole request in this process, written to its
// folder, beside its floor, drawing the same display lists to cairo bitmaps and nothing
// else; prints the figure, the floor and the ratio (the target is at most 1.5).
// BM_WidgetProcess: one `ostrel-widget` process as the system runs it, its wall time and its
// peak resident and private dirty memory, sampled from /proc/PID/smaps_rollup; a phone
// counts private dirty memory against a widget's 30 MB (the target here is under 15 MB).
#include <benchmark/benchmark.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "OstrelKit/foundation/BuildConstants.h"
#include "OstrelWidgetExtension/OstrelWidget.h"
#include "platform/core/Iso8601.h"
#include "platform/i18n/Bundle.h"
#include "platform/testing/FakeClock.h"
#include "platform/testing/ScopedEnvironment.h"
#include "platform/ui/PngRenderer.h"
#include "platform/ui/SvgWriter.h"
#include "platform/uikit/UIColor.h"
#include "platform/widgetkit/WidgetFamilySizes.h"
#include "platform/widgetkit/WidgetHost.h"

namespace {

namespace fs = std::filesystem;

// These targets appear only in the printed lines; missing one does not fail the run.
constexpr double kPrivateDirtyTargetMB = 15;
constexpr double kResidentTargetMB = 30;
constexpr double kRatioTarget = 1.5;
// Both benchmarks pass this as the present time, and the clock in InProcess is set to it too, so
// the timeline does not depend on when the benchmark runs.
constexpr const char* kNow = "2024-05-06T14:30:00Z";

// Takes a copy because it sorts. An even count gives the upper of the two middle values, and an
// empty list gives 0.
double median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    return values.empty() ? 0 : values[values.size() / 2];
}

// Whatever the work returns is dropped, so callers that need a result store it through a captured
// reference.
template <class Work>
double secondsOf(Work&& work) {
    const auto start = std::chrono::steady_clock::now();
    work();
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

// The request and its floor over the fasting example, in this process.
class InProcess {
  public:
    // The example has to be loaded before the loop below, since the timeline is built from the
    // stored data. Failure leaves ready_ false, and the benchmark then skips itself.
    InProcess() : environment_("UTC", "en_US"), clock_(*platform::readIso8601(kNow)) {
        widget_ = platform::hostWidget(ostrel::widget::OstrelWidget(), std::chrono::seconds(30));
        ready_ = run({"load", OSTREL_SOURCE_DIR "/examples/fasting"}) == 0;
        // The same display lists the request draws.
        for (platform::WidgetFamily family :
             {platform::WidgetFamily::systemSmall, platform::WidgetFamily::systemMedium,
              platform::WidgetFamily::systemLarge}) {
            const platform::WidgetFamilySize size = platform::widgetFamilySize(family);
            platform::TimelineProviderContext context;
            context.family = family;
            context.displaySize = {size.width, size.height};
            for (const auto& entry : widget_.timeline(context).entries)
                for (bool dark : {false, true}) {
                    platform::ui::EnvironmentValues values;
                    values.colorScheme =
                        dark ? platform::ui::ColorScheme::dark : platform::ui::ColorScheme::light;
                    values.widgetFamily = platform::environmentWidgetFamily(family);
                    // Looks the key up in the main bundle and only then fills in the arguments, so
                    // the placeholders are those of the localised text.
                    values.stringResolver = [](const std::string& key,
                                               const std::vector<std::string>& arguments) {
                        return platform::ui::formatObjectPlaceholders(
                            platform::Bundle::main().localizedString(key), arguments);
                    };
                    // The background is resolved for its scheme here and kept beside the list, so
                    // drawFloor spends no time on layout or colours.
                    lists_.push_back({platform::ui::makeDisplayList(
                                          entry.view, {size.width, size.height}, values),
                                      platform::UIColor::systemBackground().resolved(dark)});
                }
        }
    }
    // Three families in two schemes make six pictures per entry, so twelve means two entries for
    // each family. Any other number would make the floor draw different work from the request.
    bool ready() const { return ready_ && lists_.size() == 12; }
    // Takes the same arguments as the real program, and writes to one folder inside the scoped
    // home, which later requests reuse.
    int request() {
        return run({"--request", "timeline", "--family", "small,medium,large", "--scheme",
                    "light,dark", "--output", (home_.path() / "out").string(), "--now", kNow});
    }
    // Draws bitmaps and nothing more: no timeline, layout, encoding or files.
    void drawFloor() const {
        for (const auto& [list, background] : lists_)
            benchmark::DoNotOptimize(
                platform::ui::renderBitmap(list, {platform::kWidgetPixelScale, background}));
    }
    // Where the rest of the request goes: encoding the drawn pictures, and writing the SVGs.
    std::pair<double, double> encodingAndSvgSeconds() const {
        // The bitmap is drawn outside the timed part, so the first sum is encoding alone. A
        // picture that cannot be drawn adds nothing to it.
        double encoding = 0, svg = 0;
        for (const auto& [list, background] : lists_) {
            const auto bitmap =
                platform::ui::renderBitmap(list, {platform::kWidgetPixelScale, background});
            if (bitmap)
                encoding +=
                    secondsOf([&] { benchmark::DoNotOptimize(platform::ui::encodePNG(*bitmap)); });
            svg += secondsOf(
                [&] { benchmark::DoNotOptimize(platform::ui::writeSVG(list, {background})); });
        }
        return {encoding, svg};
    }

  private:
    // Does its work by being constructed: as the first member it sets the variable before any
    // later member, or the constructor body, can look for resources.
    struct Resources {
        Resources() { setenv("OSTREL_RESOURCES", OSTREL_SOURCE_DIR "/resources", 1); }
    };
    // Calls the host as the command line would. Its normal output is caught and dropped, and its
    // errors are printed only when the status is not zero.
    int run(const std::vector<std::string>& arguments) {
        platform::WidgetHostEnvironment environment;
        environment.programName = std::string(ostrel::kWidgetProgramName);
        environment.appGroup = std::string(ostrel::kAppGroupIdentifier);
        std::ostringstream out, err;
        const int status = platform::runWidgetHost(widget_, arguments, environment, out, err);
        if (status != 0) std::fprintf(stderr, "%s", err.str().c_str());
        return status;
    }

    // Members are built in this order, which the constructor relies on: resources, data home and
    // environment come first, then the clock, then the widget. They are destroyed in reverse.
    Resources resources_;
    platform::testing::ScopedDataHome home_;
    platform::testing::ScopedEnvironment environment_;
    platform::testing::FakeClock clock_;
    platform::HostedWidget widget_;
    std::vector<std::pair<platform::ui::DisplayList, platform::RGBA>> lists_;
    bool ready_ = false;
};

void BM_TimelineRequestTwelvePictures(benchmark::State& state) {
    // Static, so the three repetitions share one loaded example and one set of display lists.
    static InProcess process;
    if (!process.ready()) {
        state.SkipWithError("cannot answer the request over the fasting example");
        return;
    }
    // Warm: fonts, pictures and the suite are opened on first use.
    process.request();
    // The floor is warmed as well, so neither side of the ratio pays for a first use.
    process.drawFloor();
    std::vector<double> figures, floors, encodings, svgs;
    for (auto _ : state) {
        // Request and floor alternate, so both see the same machine.
        int status = 0;
        const double figure = secondsOf([&] { status = process.request(); });
        if (status != 0) {
            state.SkipWithError("the request failed");
            return;
        }
        const double floor = secondsOf([&] { process.drawFloor(); });
        // With manual time this is all the library counts, so the floor and the breakdown can run
        // inside the loop without entering the reported time.
        state.SetIterationTime(figure);
        figures.push_back(figure);
        floors.push_back(floor);
        const auto [encoding, svg] = process.encodingAndSvgSeconds();
        encodings.push_back(encoding);
        svgs.push_back(svg);
    }
    // Medians over the iterations of this repetition, in milliseconds. The ratio divides two
    // medians: 150 ms over a floor of 100 ms is 1.5, just at the target. A floor of 0 gives 0 and
    // not a division by zero.
    const double figure = median(figures) * 1000, floor = median(floors) * 1000;
    state.counters["figure_ms"] = figure;
    state.counters["floor_ms"] = floor;
    state.counters["ratio"] = floor > 0 ? figure / floor : 0;
    // Encoding and SVG are part of the request but not of the floor, so they account for some of
    // the gap between the two.
    state.counters["encode_ms"] = median(encodings) * 1000;
    state.counters["svg_ms"] = median(svgs) * 1000;
    // Goes to stderr, apart from the library's report on stdout, and is printed once per
    // repetition even though the report shows aggregates only.
    std::fprintf(stderr,
                 "timeline request, 12 pictures: %.1f ms; floor (drawing only): %.1f ms; "
                 "ratio %.2f (target at most %.1f); of it, PNG encoding %.1f ms, SVG %.1f ms\n",
                 figure, floor, floor > 0 ? figure / floor : 0, kRatioTarget,
                 median(encodings) * 1000, median(svgs) * 1000);
}
BENCHMARK(BM_TimelineRequestTwelvePictures)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(5)
    ->Repetitions(3)
    ->ReportAggregatesOnly(true);

// $OSTREL_WIDGET_BINARY, else the program built beside this benchmark.
fs::path widgetBinary() {
    // An empty variable counts as unset.
    if (const char* path = std::getenv("OSTREL_WIDGET_BINARY"); path && *path) return path;
    // The link resolves to this benchmark's real path, and two steps up lead to the build folder:
    // /b/bench/x gives /b/OstrelWidgetExtension/ostrel-widget.
    return fs::canonical("/proc/self/exe").parent_path().parent_path() / "OstrelWidgetExtension" /
           "ostrel-widget";
}

// A status of -1 stands for a child that was never started or did not exit normally. The sizes are
// the highest samples seen, in units of 1024 KB.
struct ChildResult {
    int status = -1;
    double residentMB = 0;
    double privateDirtyMB = 0;
};

// Kilobytes of one field of smaps_rollup ("Rss:", "Private_Dirty:"); 0 when absent.
double rollupKB(const std::string& rollup, const std::string& field) {
    // The newline ties the match to the start of a line, so a field name inside a longer one is
    // not taken. The number is read after the name and strtod stops at the unit: "Private_Dirty:
    // 5120 kB" gives 5120.
    const auto at = rollup.find("\n" + field);
    if (at == std::string::npos) return 0;
    return std::strtod(rollup.c_str() + at + 1 + field.size(), nullptr);
}

// Runs the program to its end with its output silenced, sampling its memory as it runs.
ChildResult runChild(const std::vector<std::string>& arguments) {
    // The pointers borrow the strings in arguments, which outlive the exec. execv needs the
    // closing null, and building the list before the fork leaves less to do in the child.
    std::vector<char*> argv;
    for (const auto& argument : arguments) argv.push_back(const_cast<char*>(argument.c_str()));
    argv.push_back(nullptr);
    const pid_t pid = fork();
    if (pid == 0) {
        // Only stdout is silenced, so the program's errors still show. The child leaves through
        // _exit, which skips the parent's exit handlers and does not write out its copied buffers;
        // 126 means no redirection and 127 no exec.
        if (std::freopen("/dev/null", "w", stdout) == nullptr) _exit(126);
        // As a user runs it: the program finds its resources itself.
        unsetenv("OSTREL_RESOURCES");
        execv(argv[0], argv.data());
        _exit(127);
    }
    ChildResult result;
    if (pid < 0) return result;
    const std::string rollupPath = "/proc/" + std::to_string(pid) + "/smaps_rollup";
    int status = 0;
    // WNOHANG makes waitpid return 0 while the child runs, so each turn takes one sample, and the
    // call that sees the end also reaps the child.
    while (waitpid(pid, &status, WNOHANG) == 0) {
        std::ifstream stream(rollupPath);
        std::string rollup((std::istreambuf_iterator<char>(stream)),
                           std::istreambuf_iterator<char>());
        // Keeping the maximum also covers a child that has just ended: its file yields no fields,
        // rollupKB gives 0 and the peak stands.
        result.residentMB = std::max(result.residentMB, rollupKB(rollup, "Rss:") / 1024);
        result.privateDirtyMB =
            std::max(result.privateDirtyMB, rollupKB(rollup, "Private_Dirty:") / 1024);
        // Limits what sampling costs the child; a peak shorter than this pause can go unseen.
        std::this_thread::sleep_for(std::chrono::microseconds(500));
    }
    // A child killed by a signal has no exit code and is reported as -1, which callers treat as
    // failure.
    result.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return result;
}

// Owns a temporary folder with the data home the child processes use. The example is loaded into
// it once by a first child, and later timeline runs read it from there.
class WidgetProcess {
  public:
    WidgetProcess() {
        // An array and not a pointer to a literal, because mkdtemp writes the chosen name over the
        // X characters.
        char pattern[] = "/tmp/ostrel-bench-XXXXXX";
        if (mkdtemp(pattern) == nullptr) return;
        root_ = pattern;
        // Set in this process, because children inherit its environment through fork and execv.
        setenv(std::string(ostrel::kDataHomeVariable).c_str(), (root_ / "home").c_str(), 1);
        setenv("TZ", "UTC", 1);
        ready_ = runChild({widgetBinary().string(), "load", OSTREL_SOURCE_DIR "/examples/fasting"})
                     .status == 0;
    }
    ~WidgetProcess() {
        std::error_code ignored;
        // The error code form does not throw on a failed removal, as a destructor must not, and an
        // empty root means no folder was ever made.
        if (!root_.empty()) fs::remove_all(root_, ignored);
    }
    bool ready() const { return ready_; }
    // Asks for the same pictures as InProcess::request, so the two benchmarks can be set side by
    // side.
    ChildResult timeline() const {
        return runChild({widgetBinary().string(), "--request", "timeline", "--family",
                         "small,medium,large", "--scheme", "light,dark", "--output",
                         (root_ / "out").string(), "--now", kNow});
    }

  private:
    fs::path root_;
    bool ready_ = false;
};

void BM_WidgetProcess(benchmark::State& state) {
    // Shared by all repetitions, so the load runs once and stays out of the figures.
    static const WidgetProcess process;
    if (!process.ready()) {
        state.SkipWithError("cannot run ostrel-widget (set OSTREL_WIDGET_BINARY)");
        return;
    }
    double resident = 0, privateDirty = 0;
    for (auto _ : state) {
        ChildResult result;
        // Wall time from fork to reaping, so process start and the last sampling pause are part of
        // it.
        const double seconds = secondsOf([&] { result = process.timeline(); });
        if (result.status != 0) {
            state.SkipWithError("ostrel-widget failed");
            return;
        }
        state.SetIterationTime(seconds);
        // Memory is the highest value of any run in the repetition, while the time is averaged by
        // the library.
        resident = std::max(resident, result.residentMB);
        privateDirty = std::max(privateDirty, result.privateDirtyMB);
    }
    state.counters["resident_MB"] = resident;
    state.counters["private_dirty_MB"] = privateDirty;
    std::fprintf(stderr,
                 "ostrel-widget peak private dirty memory: %.1f MB (target under %.0f MB: %s); "
                 "peak resident: %.1f MB (target under %.0f MB: %s)\n",
                 privateDirty, kPrivateDirtyTargetMB,
                 privateDirty < kPrivateDirtyTargetMB ? "met" : "MISSED", resident,
                 kResidentTargetMB, resident < kResidentTargetMB ? "met" : "missed");
}
// Three repetitions of three make nine timed processes, after the one that loads the example.
BENCHMARK(BM_WidgetProcess)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(3)
    ->Repetitions(3)
    ->ReportAggregatesOnly(true);

}  // namespace

BENCHMARK_MAIN();
