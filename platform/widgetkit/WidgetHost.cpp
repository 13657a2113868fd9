/*
 * Runs one command line of a widget's host and turns the outcome into an exit status.
 * runWidgetHost hands a leading "load" to runLoad; anything else except help is parsed into
 * options for runRequest. A request gathers its pictures and summary in memory, then passes them
 * to replaceAnswerFolder in one go. A load reads and checks every record first, then stores them
 * in the app group's suite with a single call. Exceptions from a request become a message and
 * status 1 in runWidgetHost, while runLoad works outside that try and prints its own messages.
 */
#include "platform/widgetkit/WidgetHost.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fstream>
#include <iterator>
#include <stdexcept>
#include <system_error>

#include "platform/core/Clock.h"
#include "platform/core/Data.h"
#include "platform/defaults/UserDefaults.h"
#include "platform/widgetkit/AnswerFolder.h"
#include "platform/widgetkit/WidgetHostOptions.h"
#include "platform/widgetkit/WidgetHostRendering.h"

namespace platform {

namespace {

namespace fs = std::filesystem;
using namespace widget_host;
using Json = nlohmann::ordered_json;

constexpr const char* kSummaryFileName = "summary.json";

std::string programOf(const WidgetHostEnvironment& environment) {
    return environment.programName.empty() ? "widget" : environment.programName;
}

// What a request writes: an earlier answer may be replaced, nothing else.
bool isAnswerFile(std::string_view name) {
    // Only the name is judged. A request that starts to write another kind of file must have it
    // accepted here, or the next request into the same folder is refused.
    return name == kSummaryFileName || name.ends_with(".png") || name.ends_with(".svg");
}

// Restores the process clock however the request ends.
class ClockOverride {
  public:
    // Without a date the clock is left alone, and `active_` stays false so that the destructor
    // does not touch it either.
    explicit ClockOverride(std::optional<Date> now) {
        if (now) {
            const Date fixed = *now;
            // setSource hands back the source it replaces, which is kept for the destructor.
            previous_ = Clock::setSource([fixed] { return fixed; });
            active_ = true;
        }
    }
    ~ClockOverride() {
        if (active_) Clock::setSource(previous_);
    }
    // A copy would restore the clock a second time, possibly over a source set since.
    ClockOverride(const ClockOverride&) = delete;
    ClockOverride& operator=(const ClockOverride&) = delete;

  private:
    Clock::Source previous_;
    bool active_ = false;
};

int runRequest(const HostedWidget& widget, const Options& options, std::ostream& out) {
    std::vector<OutputFile> files;
    Json summary;
    {
        // The inner block ends the override as soon as the answer is built, so the files are
        // written under the restored clock.
        ClockOverride clock(options.now);
        summary = answer(widget, options, files);
    }
    // Added last, once answer has filled both the list and the summary. dump throws on text that
    // is not valid UTF-8, which happens here before the output folder is touched.
    files.push_back({kSummaryFileName, summary.dump(2) + "\n"});
    replaceAnswerFolder(options.output, files, isAnswerFile);
    // The count includes the summary: two pictures are reported as "wrote 3 files".
    out << "wrote " << files.size() << (files.size() == 1 ? " file" : " files") << " to "
        << options.output.string() << " (see " << (options.output / kSummaryFileName).string()
        << ")\n";
    return 0;
}

// Accepts any JSON text, keeping why it is not one.
class JsonChecker final : public nlohmann::json::json_sax_t {
  public:
    // The value handlers drop what they get and return true to keep the parser going, so no
    // document is built in memory.
    bool null() override { return true; }
    bool boolean(bool) override { return true; }
    bool number_integer(number_integer_t) override { return true; }
    bool number_unsigned(number_unsigned_t) override { return true; }
    bool number_float(number_float_t, const string_t&) override { return true; }
    bool string(string_t&) override { return true; }
    bool binary(binary_t&) override { return true; }
    bool start_object(std::size_t) override { return true; }
    bool key(string_t&) override { return true; }
    bool end_object() override { return true; }
    bool start_array(std::size_t) override { return true; }
    bool end_array() override { return true; }
    bool parse_error(std::size_t position, const std::string& token,
                     const nlohmann::json::exception& error) override {
        // Out of range (406): a number no double holds, such as 1e400.
        problem = error.id == 406 ? "holds the number " + token +
                                        ", which is out of range (beyond about 1.8e308)"
                                  : "is not JSON (at byte " + std::to_string(position) + ")";
        // Returning false makes sax_parse return false, which is how jsonProblem learns that there
        // is a problem.
        return false;
    }
    std::string problem;
};

// Returns none for valid JSON. Otherwise the text continues a sentence begun with the file's path,
// as in "<path> is not JSON (at byte 5); nothing was stored".
std::optional<std::string> jsonProblem(const std::string& bytes) {
    JsonChecker checker;
    if (nlohmann::json::sax_parse(bytes, &checker)) return std::nullopt;
    return checker.problem.empty() ? "is not JSON" : checker.problem;
}

std::string systemReason() { return std::error_code(errno, std::generic_category()).message(); }

// Works in stages: arguments, folder, records, suite, read-back. Each failure prints a message and
// returns at once, with 2 for wrong arguments and 1 for the rest.
int runLoad(const std::vector<std::string>& arguments, const WidgetHostEnvironment& environment,
            std::ostream& out, std::ostream& err) {
    const std::string program = programOf(environment);
    // arguments[0] is "load" itself, so a size of 2 means one argument after it. A folder really
    // called "--help" has to be given as "./--help".
    if (arguments.size() == 2 && (arguments[1] == "--help" || arguments[1] == "-h")) {
        out << usage(program);
        return 0;
    }
    if (arguments.size() != 2) {
        err << program << ": "
            << "load needs exactly one folder of records\n"
            << usage(programOf(environment));
        return 2;
    }
    if (environment.appGroup.empty()) {
        err << program << ": "
            << "this widget belongs to no app group to load records into\n";
        return 1;
    }
    const fs::path folder = arguments[1];
    std::error_code error;
    if (!fs::is_directory(folder, error)) {
        err << program << ": "
            << "cannot read the folder of records " << folder.string() << ": "
            << (error ? error.message() : "not a folder") << '\n';
        return 1;
    }
    std::vector<fs::path> paths;
    for (const auto& item : fs::directory_iterator(folder, error))
        if (item.is_regular_file() && item.path().extension() == ".json")
            paths.push_back(item.path());
    // Checked after the loop because opening the folder may fail there; the loop then runs zero
    // times, and without this test the failure would read as a folder with no records.
    if (error) {
        err << program << ": "
            << "cannot read the folder of records " << folder.string() << ": " << error.message()
            << '\n';
        return 1;
    }
    // Directory order is unspecified. Sorting makes the first record reported as bad, and the
    // order of the "stored" lines, the same for the same folder.
    std::sort(paths.begin(), paths.end());
    if (paths.empty()) {
        err << program << ": "
            << "no <key>.json records in " << folder.string() << '\n';
        return 1;
    }
    // Every record is read and checked before any is stored, and all are stored in one
    // transaction, so a bad record or a failed write stores nothing.
    std::vector<std::pair<std::string, std::optional<PropertyListValue>>> values;
    // A second copy of what `values` holds, kept to compare with what the suite returns after
    // storing.
    std::vector<std::pair<std::string, Data>> records;
    for (const auto& path : paths) {
        std::ifstream stream(path, std::ios::binary);
        if (!stream) {
            err << program << ": "
                << "cannot read " << path.string() << ": " << systemReason() << '\n';
            return 1;
        }
        std::string bytes((std::istreambuf_iterator<char>(stream)),
                          std::istreambuf_iterator<char>());
        if (stream.bad()) {
            err << program << ": "
                << "cannot read " << path.string() << ": " << systemReason() << '\n';
            return 1;
        }
        if (auto problem = jsonProblem(bytes)) {
            err << program << ": " << path.string() << ' ' << *problem << "; nothing was stored\n";
            return 1;
        }
        // Only the last extension is dropped: "a.b.json" is stored under "a.b".
        const std::string key = path.stem().string();
        Data data = Data::fromString(bytes);
        // Runs after the JSON check, so a checkRecord function only sees bytes that parse as JSON.
        // When it is unset, this step is skipped.
        if (environment.checkRecord) {
            if (auto problem = environment.checkRecord(key, data)) {
                err << program << ": " << path.string() << ": " << *problem
                    << "; nothing was stored\n";
                return 1;
            }
        }
        // `data` is copied here and moved on the next line; the other way round, the stored value
        // would come from a moved-from object.
        values.emplace_back(key, PropertyListValue(data));
        records.emplace_back(key, std::move(data));
    }
    // Opened only once all records have passed, so a bad record ends the command before the suite
    // is involved.
    auto suite = UserDefaults::suite(environment.appGroup);
    if (!suite || !suite->isUsable()) {
        err << program << ": "
            << "cannot open the app group's suite " << environment.appGroup
            << "; nothing was stored\n";
        return 1;
    }
    if (!suite->setValues(values)) {
        err << program << ": "
            << "could not store the records in " << suite->path().string()
            << "; nothing was stored\n";
        return 1;
    }
    // Reads each record back and compares it byte for byte before reporting it. A mismatch comes
    // after the store succeeded, so unlike the messages above this one does not say that nothing
    // was stored.
    for (const auto& [key, bytes] : records) {
        if (suite->data(key) != bytes) {
            err << program << ": "
                << "could not read " << key << " back from " << suite->path().string() << '\n';
            return 1;
        }
        out << "stored " << key << " (" << bytes.size() << (bytes.size() == 1 ? " byte" : " bytes")
            << ") in " << suite->path().string() << '\n';
    }
    return 0;
}

}  // namespace

int runWidgetHost(const HostedWidget& widget, const std::vector<std::string>& arguments,
                  const WidgetHostEnvironment& environment, std::ostream& out, std::ostream& err) {
    const std::string program = programOf(environment);
    // Tested before the options are parsed, and only in first place: "load" later in the line goes
    // to parseOptions like any other argument.
    if (!arguments.empty() && arguments.front() == "load")
        return runLoad(arguments, environment, out, err);
    if (!arguments.empty() && (arguments.front() == "--help" || arguments.front() == "-h")) {
        out << usage(programOf(environment));
        return 0;
    }
    // Declared outside the try because parsing and running have separate handlers: a UsageError
    // prints the usage and gives 2, while a failed request gives 1 without it. Any other exception
    // from parseOptions passes on to the caller.
    Options options;
    try {
        options = parseOptions(widget, arguments);
    } catch (const UsageError& error) {
        err << program << ": " << error.what() << "\n\n" << usage(programOf(environment));
        return 2;
    }
    try {
        return runRequest(widget, options, out);
    } catch (const std::exception& error) {
        err << program << ": " << error.what() << '\n';
        return 1;
    }
}

}  // namespace platform
