// JSON coders against bare nlohmann-json on a ten-year history of windows.
//
// Coders: a record of 3,650 windows through JSONEncoder / JSONDecoder.
// Bare:   the same document built as nlohmann::ordered_json and dumped, and parsed and
//         read back into the same structs; also dump and parse alone.
// After the runs it prints the ratios coders/bare for encode and decode.

#include <benchmark/benchmark.h>

#include <cstdio>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <vector>

#include "BenchSupport.h"
#include "platform/coding/JSONDecoder.h"
#include "platform/coding/JSONEncoder.h"
#include "platform/core/Date.h"

namespace {

using platform::Date;
using Json = nlohmann::ordered_json;

// The structs' coders and the bare functions below share these four keys, so both sides write and
// look up the same member names. A key spelled out separately on one side would make the two
// documents differ and the ratios compare unequal work.
constexpr const char* kStartDate = "startDate";
constexpr const char* kEndDate = "endDate";
constexpr const char* kNote = "note";
constexpr const char* kWindows = "windows";

struct Window {
    Date startDate;
    std::optional<Date> endDate;
    std::string note;

    void encode(platform::Encoder& encoder) const {
        auto c = encoder.container();
        c->encode(startDate, kStartDate);
        c->encodeIfPresent(endDate, kEndDate);
        c->encode(note, kNote);
    }
    // A braced list is evaluated left to right, so the fields are read in the order startDate,
    // endDate, note. That is also the order of the members they initialize, so a reordered member
    // needs its read moved with it.
    static Window decode(platform::Decoder& decoder) {
        auto c = decoder.container();
        return {c->decode<Date>(kStartDate), c->decodeIfPresent<Date>(kEndDate),
                c->decode<std::string>(kNote)};
    }
};

struct History {
    std::vector<Window> windows;

    void encode(platform::Encoder& encoder) const {
        encoder.container()->encode(windows, kWindows);
    }
    static History decode(platform::Decoder& decoder) {
        return {decoder.container()->decode<std::vector<Window>>(kWindows)};
    }
};

const History& history() {
    // The lambda runs on the first call and the static keeps its result, so later calls return a
    // reference to the same 3,650 windows.
    static const History h = [] {
        History result;
        for (int day = 0; day < 3650; ++day) {
            // Day 0 starts at 700043200.25 and day 1 exactly 86,400 seconds later. The quarter
            // second gives each number a fractional part to print and parse.
            const double start = 700000000.0 + day * 86400.0 + 43200.25;
            std::optional<Date> end;
            // Days 0, 10, 20 and so on get no end, which leaves 365 of the 3,650 windows open; the
            // others end 28,800 seconds after their start.
            if (day % 10 != 0) end = Date(start + 8 * 3600);
            result.windows.push_back(
                {Date(start), end, day % 3 == 0 ? "Lunch with friends at the caf\u00e9" : ""});
        }
        return result;
    }();
    return h;
}

// An ordered_json object keeps its insertion order, so each row lists startDate, endDate and note
// in the order that Window::encode writes them.
Json bareDocument(const History& h) {
    Json windows = Json::array();
    for (const Window& w : h.windows) {
        Json row = Json::object();
        row[kStartDate] = w.startDate.timeIntervalSinceReferenceDate();
        // An open window gets no endDate member at all, not a null one; bareRead accepts either
        // form.
        if (w.endDate) row[kEndDate] = w.endDate->timeIntervalSinceReferenceDate();
        row[kNote] = w.note;
        windows.push_back(std::move(row));
    }
    Json document = Json::object();
    document[kWindows] = std::move(windows);
    return document;
}

// Reads with at(), which throws when the key is absent, so a document without windows, or a row
// without a start or note, ends in an exception and not in default values.
History bareRead(const Json& document) {
    History h;
    const Json& windows = document.at(kWindows);
    h.windows.reserve(windows.size());
    for (const Json& row : windows) {
        std::optional<Date> end;
        // The end may be missing, so it is looked up with find(). The null test must come before
        // get<double>(), which throws on a null.
        if (auto it = row.find(kEndDate); it != row.end() && !it->is_null())
            end = Date(it->get<double>());
        h.windows.push_back(
            {Date(row.at(kStartDate).get<double>()), end, row.at(kNote).get<std::string>()});
    }
    return h;
}

void BM_CodersEncode(benchmark::State& state) {
    const platform::JSONEncoder encoder;
    for (auto _ : state) benchmark::DoNotOptimize(encoder.encode(history()));
}
BENCHMARK(BM_CodersEncode)->Unit(benchmark::kMicrosecond);

void BM_BareEncode(benchmark::State& state) {
    for (auto _ : state) benchmark::DoNotOptimize(bareDocument(history()).dump());
}
BENCHMARK(BM_BareEncode)->Unit(benchmark::kMicrosecond);

// The document is built before the loop, so the time covers the dump alone; BM_BareEncode also
// pays for building it on each iteration.
void BM_BareDump(benchmark::State& state) {
    const Json document = bareDocument(history());
    for (auto _ : state) benchmark::DoNotOptimize(document.dump());
}
BENCHMARK(BM_BareDump)->Unit(benchmark::kMicrosecond);

void BM_CodersDecode(benchmark::State& state) {
    const platform::Data data = platform::JSONEncoder().encode(history());
    const platform::JSONDecoder decoder;
    for (auto _ : state) benchmark::DoNotOptimize(decoder.decode<History>(data));
}
BENCHMARK(BM_CodersDecode)->Unit(benchmark::kMicrosecond);

// Parsing and filling the structs are both timed, which matches what the coders deliver;
// BM_BareParse stops at the parsed document.
void BM_BareDecode(benchmark::State& state) {
    const std::string text = bareDocument(history()).dump();
    for (auto _ : state) benchmark::DoNotOptimize(bareRead(Json::parse(text)));
}
BENCHMARK(BM_BareDecode)->Unit(benchmark::kMicrosecond);

void BM_BareParse(benchmark::State& state) {
    const std::string text = bareDocument(history()).dump();
    for (auto _ : state) benchmark::DoNotOptimize(Json::parse(text));
}
BENCHMARK(BM_BareParse)->Unit(benchmark::kMicrosecond);

}  // namespace

int main(int argc, char** argv) {
    bench_support::RecordingReporter reporter;
    if (!bench_support::runBenchmarks(argc, argv, reporter)) return 1;
    const auto ratio = [&](const char* coders, const char* bare) {
        const auto times = bench_support::figureAndFloor(reporter.realSeconds, coders, bare);
        // Without both times, or with a floor that is not above zero, no line is printed.
        if (!times || times->floor <= 0) return;
        std::printf("%-16s / %-14s = %.2f\n", coders, bare, times->ratio());
    };
    ratio("BM_CodersEncode", "BM_BareEncode");
    ratio("BM_CodersEncode", "BM_BareDump");
    ratio("BM_CodersDecode", "BM_BareDecode");
    ratio("BM_CodersDecode", "BM_BareParse");
    return 0;
}
