#include "OstrelApp/Program.h"

#include <CLI/CLI.hpp>
#include <algorithm>
#include <exception>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

#include "OstrelApp/AppConstants.h"
#include "OstrelApp/Arguments.h"
#include "OstrelApp/CommandErrors.h"
#include "OstrelApp/Commands.h"
#include "OstrelApp/MainQueueWait.h"
#include "OstrelApp/TerminalText.h"
#include "OstrelApp/WidgetRecords.h"
#include "OstrelKit/foundation/BuildConstants.h"
#include "OstrelKit/foundation/ErrorDescriptions.h"
#include "OstrelKit/notifications/NotificationCategory.h"
#include "OstrelKit/notifications/ScheduleRegistrations.h"
#include "OstrelKit/weight/WeightManager.h"
#include "OstrelKit/weight/WeightManagerMultiStore.h"
#include "platform/core/Clock.h"
#include "platform/core/Error.h"
#include "platform/core/SystemLog.h"

namespace ostrel::app {

namespace {

// Fixes the clock for the run, and gives it back afterwards.
class ClockOverride {
  public:
    explicit ClockOverride(std::optional<platform::Date> now) : active_(now.has_value()) {
        if (active_) {
            const platform::Date fixed = *now;
            previous_ = platform::Clock::setSource([fixed] { return fixed; });
        }
    }
    ~ClockOverride() {
        if (active_) platform::Clock::setSource(previous_);
    }
    ClockOverride(const ClockOverride&) = delete;
    ClockOverride& operator=(const ClockOverride&) = delete;

  private:
    bool active_;
    platform::Clock::Source previous_;
};

// Puts a sink in place of the system log's for the run.
class SystemLogOverride {
  public:
    explicit SystemLogOverride(platform::SystemLog::Sink sink) : active_(static_cast<bool>(sink)) {
        if (active_) previous_ = platform::SystemLog::setSink(std::move(sink));
    }
    ~SystemLogOverride() {
        if (active_) platform::SystemLog::setSink(previous_);
    }
    SystemLogOverride(const SystemLogOverride&) = delete;
    SystemLogOverride& operator=(const SystemLogOverride&) = delete;

  private:
    bool active_;
    platform::SystemLog::Sink previous_;
};

// Hands a failure of the escaping stream on to the stream it writes to, where the caller
// looks for it.
class StreamStateCarry {
  public:
    StreamStateCarry(const std::ostream& from, std::ostream& to) : from_(from), to_(to) {}
    ~StreamStateCarry() {
        if (from_.bad()) to_.setstate(std::ios::badbit);
    }
    StreamStateCarry(const StreamStateCarry&) = delete;
    StreamStateCarry& operator=(const StreamStateCarry&) = delete;

  private:
    const std::ostream& from_;
    std::ostream& to_;
};

// One write of the whole line, so the log lines of other threads never split it.
void printError(std::ostream& err, const std::string& message) {
    err << (std::string(kAppProgramName) + ": " + message + '\n') << std::flush;
}

// Whether the option, of the command or of a command around it, takes a value.
bool takesValue(const CLI::App& command, const std::string& name) {
    for (const CLI::App* app = &command; app; app = app->get_parent())
        if (const CLI::Option* option = app->get_option_no_throw(name))
            return option->get_items_expected_max() > 0;
    return false;
}

// The first word that names no command where a command is required, with the commands
// before it ("schedule frob"); empty when every command word is known. CLI11 itself would
// only say that a command is missing.
std::string unknownCommand(CLI::App& program, const std::vector<std::string>& arguments) {
    CLI::App* current = &program;
    std::string path;
    for (std::size_t index = 0; index < arguments.size(); ++index) {
        const std::string& word = arguments[index];
        if (!word.empty() && word.front() == '-') {
            // An option given apart from its value takes the next word with it.
            if (word.find('=') == std::string::npos && takesValue(*current, word)) ++index;
            continue;
        }
        if (current->get_subcommands({}).empty()) return {};
        path += (path.empty() ? "" : " ") + word;
        CLI::App* next = nullptr;
        for (CLI::App* command : current->get_subcommands({}))
            if (command->get_name() == word) next = command;
        if (!next) return path;
        current = next;
    }
    return {};
}

// What the app does at each launch: it declares its notification categories, and the weight
// manager moves the weights kept in the shared defaults into the health store when it may.
// That move writes, so it holds the data folder, and the run waits for it to end.
void startSession(CommandContext& context) {
    NotificationCategory::registerCategories();
    const auto weights = WeightManager::shared();
    const auto multi = std::dynamic_pointer_cast<WeightManagerMultiStore>(weights->dataStore());
    if (multi && multi->authorizationStatus() == HKAuthorizationStatus::sharingAuthorized)
        context.lockDataFolder();
    weights->processSessionStart();
    if (multi)
        serveMainQueueUntil([&multi] { return !multi->isSynchronizing(); },
                            "the weight synchronisation");
}

}  // namespace

int runProgram(const std::vector<std::string>& arguments, std::istream& in, std::ostream& rawOut,
               std::ostream& rawErr) {
    // The manager re-plans the notifications through the schedules' registrations.
    ScheduleRegistrations::install();
    // Text for people shows the control characters of data and arguments escaped; JSON
    // records go out exact.
    TerminalText outText(rawOut.rdbuf());
    TerminalText errText(rawErr.rdbuf());
    std::ostream out(&outText);
    std::ostream err(&errText);
    const StreamStateCarry outState(out, rawOut), errState(err, rawErr);
    CommandContext context(out, err);
    outText.setActive([&context] { return !context.json; });
    Commands commands(context, in);

    CLI::App program(
        "The app's part on a terminal: eating windows, schedules, notifications, "
        "settings and weights in the data folder ($" +
            std::string(kDataHomeVariable) + ").",
        std::string(kAppProgramName));
    // Options of the program may follow the command too.
    program.fallthrough();
    program.require_subcommand(1);
    std::string nowText;
    CLI::Option* nowOption = program.add_option(
        "--now", nowText, "the current time, ISO 8601 with a zone, e.g. 2024-05-06T14:30:00Z");
    program.set_version_flag("--version", std::string(kAppProgramName) + " " + OSTREL_VERSION);
    program.add_flag("--json", context.json, "write records as JSON");
    bool verbose = false;
    program.add_flag("--verbose", verbose, "show the system log on standard error");

    addStatusCommand(program, commands);
    addWindowCommands(program, commands);
    addLinkCommand(program, commands);
    addScheduleCommand(program, commands);
    addTimelineCommand(program, commands);
    addNotificationsCommand(program, commands);
    addSettingsCommand(program, commands);
    addWeightCommand(program, commands);
    addHistoryTransferCommands(program, commands);
    addDemoCommand(program, commands);
    addWeightChartCommand(program, commands);
    addWeightTransferCommands(program, commands);
    addNoteCommand(program, commands);

    if (const std::string unknown = unknownCommand(program, arguments); !unknown.empty()) {
        printError(err, "unknown command '" + unknown + "' (see " + std::string(kAppProgramName) +
                            " --help)");
        return 2;
    }
    // The parser takes "--now=" for an option without its value; apart, the empty value is
    // kept, and refused below.
    std::vector<std::string> words;
    for (const std::string& word : arguments) {
        if (word == "--now=") {
            words.insert(words.end(), {"--now", ""});
            continue;
        }
        words.push_back(word);
    }
    try {
        std::vector<std::string> reversed(words.rbegin(), words.rend());
        program.parse(reversed);
    } catch (const CLI::CallForHelp&) {
        out << program.help();
        return 0;
    } catch (const CLI::CallForAllHelp&) {
        out << program.help("", CLI::AppFormatMode::All);
        return 0;
    } catch (const CLI::CallForVersion& version) {
        out << version.what() << '\n';
        return 0;
    } catch (const CLI::ParseError& error) {
        std::string message = error.what();
        std::replace(message.begin(), message.end(), '\n', ' ');
        printError(err, message + " (see " + std::string(kAppProgramName) + " --help)");
        return 2;
    }

    try {
        std::optional<platform::Date> now;
        // An empty --now is a slip (an unset shell variable), not a wish for the system clock.
        if (nowOption->count() > 0 && nowText.empty())
            throw UsageError(
                "--now is empty: give a date such as 2024-05-06T14:30:00Z, or "
                "leave it out for the system clock");
        if (nowOption->count() > 0) now = parseDate(nowText, "--now");
        ClockOverride clock(now);
        // The system log is the framework's diary, not a message to the user: it would bury
        // the one line a failure writes.
        const SystemLogOverride log(verbose ? platform::SystemLog::Sink{}
                                            : [](std::string_view) {});
        const Commands::Action action = commands.chosen();
        if (!action) throw UsageError("no command given");
        startSession(context);
        action();
        // What the widget shows follows every change, as the app keeps it.
        if (context.holdsLock()) WidgetRecords::write(context.now());
        return 0;
    } catch (const UsageError& error) {
        printError(err, error.what());
        return 2;
    } catch (const CommandFailure& error) {
        printError(err, error.what());
        return 1;
    } catch (const platform::Error& error) {
        printError(err, legibleLocalizedDescription(error));
        return 1;
    } catch (const std::exception& error) {
        printError(err, error.what());
        return 1;
    }
}

}  // namespace ostrel::app
