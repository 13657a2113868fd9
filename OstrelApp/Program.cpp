#include "OstrelApp/Program.h"

#include <CLI/CLI.hpp>
#include <algorithm>
#include <exception>
#include <memory>
#include <optional>

#include "OstrelApp/AppConstants.h"
#include "OstrelApp/Arguments.h"
#include "OstrelApp/CommandErrors.h"
#include "OstrelApp/Commands.h"
#include "OstrelApp/SharedManagerWindowSource.h"
#include "OstrelKit/foundation/ErrorDescriptions.h"
#include "OstrelKit/notifications/NotificationWindowSource.h"
#include "platform/core/Clock.h"
#include "platform/core/Error.h"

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

void printError(std::ostream& err, const std::string& message) {
    err << kProgramName << ": " << message << '\n';
}

// The first word that names no command where a command is required, with the commands
// before it ("schedule frob"); empty when every command word is known. CLI11 itself would
// only say that a command is missing.
std::string unknownCommand(CLI::App& program, const std::vector<std::string>& arguments) {
    CLI::App* current = &program;
    std::string path;
    for (std::size_t index = 0; index < arguments.size(); ++index) {
        const std::string& word = arguments[index];
        if (word == "--now") {
            ++index;
            continue;
        }
        if (!word.empty() && word.front() == '-') continue;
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

}  // namespace

int runProgram(const std::vector<std::string>& arguments, std::istream& in, std::ostream& out,
               std::ostream& err) {
    // The notification planners read the shared manager through this source.
    NotificationWindowSource::setShared(std::make_shared<SharedManagerWindowSource>());
    CommandContext context(out, err);
    Commands commands(context, in);

    CLI::App program(
        "The app's part on a terminal: eating windows, schedules, notifications, "
        "settings and weights in the data folder ($OSTREL_HOME).",
        std::string(kProgramName));
    // Options of the program may follow the command too.
    program.fallthrough();
    program.require_subcommand(1);
    std::string nowText;
    program.add_option("--now", nowText,
                       "the current time, ISO 8601 with a zone, e.g. 2024-05-06T14:30:00Z");
    program.add_flag("--json", context.json, "write records as JSON");

    addStatusCommand(program, commands);
    addLinkCommand(program, commands);
    addScheduleCommand(program, commands);
    addTimelineCommand(program, commands);
    addNotificationsCommand(program, commands);
    addSettingsCommand(program, commands);
    addWeightCommand(program, commands);

    if (const std::string unknown = unknownCommand(program, arguments); !unknown.empty()) {
        printError(err, "unknown command '" + unknown + "' (see " + std::string(kProgramName) +
                            " --help)");
        return 2;
    }
    try {
        std::vector<std::string> reversed(arguments.rbegin(), arguments.rend());
        program.parse(reversed);
    } catch (const CLI::CallForHelp&) {
        out << program.help();
        return 0;
    } catch (const CLI::CallForAllHelp&) {
        out << program.help("", CLI::AppFormatMode::All);
        return 0;
    } catch (const CLI::ParseError& error) {
        std::string message = error.what();
        std::replace(message.begin(), message.end(), '\n', ' ');
        printError(err, message + " (see " + std::string(kProgramName) + " --help)");
        return 2;
    }

    try {
        std::optional<platform::Date> now;
        if (!nowText.empty()) now = parseDate(nowText, "--now");
        ClockOverride clock(now);
        const Commands::Action action = commands.chosen();
        if (!action) throw UsageError("no command given");
        action();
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
