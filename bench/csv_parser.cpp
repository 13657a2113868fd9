// CSV parsing of eating windows, about 10 MB: well formed, and with a quote opened on the
// first line and never closed (every later line holds its quotes in pairs, so everything
// joins the header line: the worst case for the joining of pieces). Each parse reports its
// throughput and how many times slower it is than a bare pass that only counts separators and line
// feeds over the same bytes.

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstddef>
#include <string>

#include "BestTime.h"
#include "OstrelKit/foundation/CSVParser.h"

namespace {

constexpr std::size_t kTargetBytes = 10 * 1024 * 1024;

std::string eatingWindows(bool openQuoteOnFirstLine) {
    static const char* const kMonths[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                          "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
    static const char* const kNotes[] = {"n/a", "\"Lunch, then dinner\"",
                                         "\"Felt \"\"great\"\" today\"", "Salad",
                                         "\"Soup; bread\""};
    std::string text = openQuoteOnFirstLine ? "\"" : "";
    text += "Day,Start Time,End Time,Note Text,Note Image ID\r\n";
    for (std::size_t i = 0; text.size() < kTargetBytes; ++i) {
        text += "\"";
        text += kMonths[i % 12];
        text += " " + std::to_string(i % 28 + 1) + ", " + std::to_string(2000 + i % 25) + "\",";
        text +=
            std::to_string(i % 12 + 1) + ":00 PM," + std::to_string((i + 8) % 12 + 1) + ":30 PM,";
        text += kNotes[i % 5];
        text += i % 3 == 0 ? ",n/a\r\n" : ",\"note-" + std::to_string(i) + ".jpg\"\r\n";
    }
    return text;
}

std::size_t countSeparators(const std::string& text) {
    return static_cast<std::size_t>(
        std::count_if(text.begin(), text.end(), [](char c) { return c == ',' || c == '\n'; }));
}

void BM_BareSeparatorCount(benchmark::State& state) {
    const std::string text = eatingWindows(false);
    for (auto _ : state) benchmark::DoNotOptimize(countSeparators(text));
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * text.size()));
}

void parse(benchmark::State& state, bool openQuote) {
    const std::string text = eatingWindows(openQuote);
    const double bare =
        bench_support::bestSeconds([&] { benchmark::DoNotOptimize(countSeparators(text)); });
    std::size_t rows = 0;
    const auto start = std::chrono::steady_clock::now();
    for (auto _ : state) {
        ostrel::CSVParser parser(text);
        rows = parser.rows().size();
        benchmark::DoNotOptimize(rows);
    }
    const double perParse =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count() /
        static_cast<double>(state.iterations());
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * text.size()));
    state.counters["rows"] = static_cast<double>(rows);
    state.counters["x_bare_pass"] = perParse / bare;
}

void BM_ParseWellFormed(benchmark::State& state) { parse(state, false); }
void BM_ParseQuoteNeverClosed(benchmark::State& state) { parse(state, true); }

}  // namespace

BENCHMARK(BM_BareSeparatorCount)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ParseWellFormed)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ParseQuoteNeverClosed)->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
