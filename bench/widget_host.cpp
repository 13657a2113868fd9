// The widget host as the system runs it: one `ostrel-widget` process answering a timeline
// request for the small, medium and large families in light and dark, drawn to PNG (and
// SVG). Reports the wall time per process and its peak resident memory, which must stay
// under the 30 MB a widget process is allowed on the phone.
#include <benchmark/benchmark.h>

#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

constexpr double kWidgetMemoryLimitMB = 30;

// $OSTREL_WIDGET_BINARY, else the program built beside this benchmark.
fs::path widgetBinary() {
    if (const char* path = std::getenv("OSTREL_WIDGET_BINARY"); path && *path) return path;
    return fs::canonical("/proc/self/exe").parent_path().parent_path() / "OstrelWidgetExtension" /
           "ostrel-widget";
}

struct ChildResult {
    int status = -1;
    double peakMB = 0;
};

// Runs the program to its end with its output silenced; the peak is the child's own.
ChildResult runChild(const std::vector<std::string>& arguments) {
    std::vector<char*> argv;
    for (const auto& argument : arguments) argv.push_back(const_cast<char*>(argument.c_str()));
    argv.push_back(nullptr);
    const pid_t pid = fork();
    if (pid == 0) {
        if (std::freopen("/dev/null", "w", stdout) == nullptr) _exit(126);
        execv(argv[0], argv.data());
        _exit(127);
    }
    ChildResult result;
    if (pid < 0) return result;
    struct rusage usage {};
    int status = 0;
    if (wait4(pid, &status, 0, &usage) != pid) return result;
    result.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    result.peakMB = static_cast<double>(usage.ru_maxrss) / 1024.0;  // ru_maxrss is in KiB
    return result;
}

class WidgetProcess {
  public:
    WidgetProcess() {
        char pattern[] = "/tmp/ostrel-bench-XXXXXX";
        if (mkdtemp(pattern) == nullptr) return;
        root_ = pattern;
        setenv("OSTREL_HOME", (root_ / "home").c_str(), 1);
        setenv("OSTREL_RESOURCES", OSTREL_SOURCE_DIR "/resources", 1);
        setenv("TZ", "UTC", 1);
        ready_ = runChild({widgetBinary().string(), "load", OSTREL_SOURCE_DIR "/examples/fasting"}).status == 0;
    }
    ~WidgetProcess() {
        std::error_code ignored;
        if (!root_.empty()) fs::remove_all(root_, ignored);
    }
    bool ready() const { return ready_; }
    ChildResult timeline() const {
        return runChild({widgetBinary().string(), "--request", "timeline", "--family", "small,medium,large",
                         "--scheme", "light,dark", "--output", (root_ / "out").string(), "--now",
                         "2024-05-06T14:30:00Z"});
    }

  private:
    fs::path root_;
    bool ready_ = false;
};

void BM_WidgetProcessTimelineAllFamiliesBothSchemes(benchmark::State& state) {
    static const WidgetProcess process;
    if (!process.ready()) {
        state.SkipWithError("cannot run ostrel-widget (set OSTREL_WIDGET_BINARY)");
        return;
    }
    double peak = 0;
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        const ChildResult result = process.timeline();
        const std::chrono::duration<double> elapsed = std::chrono::steady_clock::now() - start;
        if (result.status != 0) {
            state.SkipWithError("ostrel-widget failed");
            return;
        }
        state.SetIterationTime(elapsed.count());
        peak = std::max(peak, result.peakMB);
    }
    state.counters["peak_MB"] = peak;
    state.counters["limit_MB"] = kWidgetMemoryLimitMB;
    std::fprintf(stderr, "ostrel-widget peak resident memory: %.1f MB (%s the %.0f MB widget limit)\n", peak,
                 peak < kWidgetMemoryLimitMB ? "under" : "OVER", kWidgetMemoryLimitMB);
}
BENCHMARK(BM_WidgetProcessTimelineAllFamiliesBothSchemes)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(3)
    ->Repetitions(5)
    ->ReportAggregatesOnly(true);

}  // namespace

BENCHMARK_MAIN();
