#pragma once

#include <CLI/CLI.hpp>
#include <functional>
#include <istream>
#include <utility>
#include <vector>

#include "OstrelApp/CommandContext.h"

namespace ostrel::app {

// The commands a parse may end in, each with what it runs; exactly one is chosen.
class Commands {
  public:
    using Action = std::function<void()>;

    Commands(CommandContext& context, std::istream& in) : context(context), in(in) {}

    CommandContext& context;
    // Answers to the consent prompts.
    std::istream& in;

    void add(CLI::App* command, Action action) { leaves_.emplace_back(command, std::move(action)); }
    // The action of the innermost parsed command (`history add`, not `history`); empty
    // when none was parsed.
    Action chosen() const {
        for (const auto& [command, action] : leaves_)
            if (command->parsed() && command->get_subcommands().empty()) return action;
        return {};
    }

  private:
    std::vector<std::pair<CLI::App*, Action>> leaves_;
};

// Each adds its command (and subcommands) to the program.
void addStatusCommand(CLI::App& program, Commands& commands);
void addWindowCommands(CLI::App& program, Commands& commands);
void addLinkCommand(CLI::App& program, Commands& commands);
void addScheduleCommand(CLI::App& program, Commands& commands);
void addTimelineCommand(CLI::App& program, Commands& commands);
void addNotificationsCommand(CLI::App& program, Commands& commands);
void addSettingsCommand(CLI::App& program, Commands& commands);
void addWeightCommand(CLI::App& program, Commands& commands);
// After addWindowCommands: these go under `history`.
void addHistoryTransferCommands(CLI::App& program, Commands& commands);
void addDemoCommand(CLI::App& program, Commands& commands);
// After addWeightCommand: it goes under `weight`.
void addWeightChartCommand(CLI::App& program, Commands& commands);
// After addWeightCommand: these go under `weight`.
void addWeightTransferCommands(CLI::App& program, Commands& commands);
void addNoteCommand(CLI::App& program, Commands& commands);

}  // namespace ostrel::app
