// Feeds arbitrary bytes as the three app-group records to a timeline request. Input: the
// period, water and weight records separated by 0x1E. Stops the process when a request
// overwrites a period record it could not decode, or builds a timeline of the wrong length.
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "OstrelKit/foundation/BuildConstants.h"
#include "OstrelKit/foundation/LocalizedString.h"
#include "OstrelKit/foundation/PlatformNames.h"
#include "OstrelWidgetExtension/Provider.h"
#include "platform/coding/JSONDecoder.h"
#include "platform/core/DataFolder.h"
#include "platform/defaults/UserDefaults.h"

namespace {

using ostrel::widget::AppGroupCoreDictionary;
using ostrel::widget::Entry;
using ostrel::widget::Provider;

// JSON does not allow a raw control character inside its text, so cutting here cannot split a
// well-formed record.
constexpr char kSeparator = '\x1e';
constexpr const char* kCoreKey = "AppGroupCore";
constexpr const char* kWaterKey = "appGroupTodayLog";
constexpr const char* kWeightKey = "appGroupWeight";
// 2024-03-05 21:00 in New York.
constexpr double kNow = 731383200;

// Opened once in LLVMFuzzerInitialize and shared by all runs, so each run has to clear what the
// last one stored.
std::shared_ptr<platform::UserDefaults> gSuite;

// Gives one to three parts, to match the three keys. Only the first two separators cut: a, b, c
// and d with separators between them give a, b and a third part holding c, the separator and d.
// Empty input gives one empty part, so parts[0] exists. The views point into the caller's buffer
// and must not outlive it.
std::vector<std::string_view> split(std::string_view input) {
    std::vector<std::string_view> parts;
    while (parts.size() < 2) {
        const auto at = input.find(kSeparator);
        if (at == std::string_view::npos) break;
        parts.push_back(input.substr(0, at));
        input.remove_prefix(at + 1);
    }
    parts.push_back(input);
    return parts;
}

// Any standard exception counts as a refusal; the decoded value itself is dropped.
bool decodes(const platform::Data& bytes) {
    try {
        platform::JSONDecoder().decode<AppGroupCoreDictionary>(bytes);
        return true;
    } catch (const std::exception&) {
        return false;
    }
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    // The process id keeps fuzzers running side by side out of each other's folder.
    const auto home =
        std::filesystem::temp_directory_path() / ("ostrel-fuzz-" + std::to_string(::getpid()));
    std::filesystem::create_directories(home);
    const platform::AppNames names = ostrel::platformNames();
    platform::setAppNames(names);
    ::setenv(names.variable.c_str(), home.c_str(), 1);
    ::setenv("TZ", "America/New_York", 1);
    ::setenv("LC_ALL", "en_US", 1);
    // Opened last, once the app names, the home variable and the time zone are set.
    gSuite = platform::UserDefaults::suite("group.fuzz.widget");
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view input(reinterpret_cast<const char*>(data), size);
    const auto parts = split(input);
    const char* keys[] = {kCoreKey, kWaterKey, kWeightKey};
    // All three keys are cleared, even those this input does not fill. An input without a
    // separator then leaves water and weight absent instead of holding the previous run's records.
    for (const char* key : keys) gSuite->removeObject(key);
    for (std::size_t i = 0; i < parts.size(); ++i) {
        gSuite->set(platform::PropertyListValue(platform::Data::fromString(parts[i])), keys[i]);
    }
    const platform::Data core = platform::Data::fromString(parts[0]);

    Provider::SharedObjects shared = Provider::SharedObjects::process();
    shared.suite = [] { return gSuite; };
    // The mode follows the input's length, so a saved input replays the same way: 5 bytes give
    // auto_, 4 give manual. The fixed clock below serves the same end.
    shared.planControlMode = [size] {
        return size % 2 ? ostrel::PlanControlMode::auto_ : ostrel::PlanControlMode::manual;
    };
    shared.now = [] { return platform::Date(kNow); };
    shared.localizedString = [](const std::string& key) { return key; };
    const Provider provider(std::move(shared));

    // Stays 0 if the callback has not run when getTimeline returns, or if it delivers no entries;
    // both are accepted.
    std::size_t count = 0;
    provider.getTimeline(
        {}, [&](platform::Timeline<Entry> timeline) { count = timeline.entries.size(); });
    if (count != 0 && count != 2) std::abort();
    // The comparison is byte for byte, and only for a record that does not decode; one that does
    // decode may be rewritten by the request.
    if (!decodes(core) && gSuite->data(kCoreKey) != core) {
        std::fprintf(stderr, "an undecodable period record was overwritten\n");
        std::abort();
    }
    return 0;
}
