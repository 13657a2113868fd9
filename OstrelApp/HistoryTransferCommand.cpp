// `ostrel history export|import`: the history as the manager's CSV text.
#include <memory>
#include <string>

#include "OstrelApp/CommandErrors.h"
#include "OstrelApp/Commands.h"
#include "OstrelApp/Output.h"
#include "OstrelApp/UserFiles.h"
#include "OstrelKit/manager/WindowManager.h"

namespace ostrel::app {

namespace {

struct TransferArguments {
    std::string file;
};

void runExport(CommandContext& context, const TransferArguments& arguments) {
    const auto manager = WindowManager::shared();
    const std::string text =
        WindowManager::generateTextRepresentation(manager->previousWindows(), false);
    if (arguments.file.empty()) {
        context.out << text << '\n';
        return;
    }
    writeUserFile(arguments.file, platform::Data::fromString(text));
}

void runImport(CommandContext& context, const TransferArguments& arguments) {
    const platform::Data contents = readUserFile(arguments.file);
    context.lockForWindowChange();
    const auto added = WindowManager::shared()->importData(contents.stringView());
    if (added.empty())
        throw CommandFailure("no window of " + arguments.file +
                             " could be imported (unreadable rows, or conflicts with the history)");
    if (context.json) {
        nlohmann::ordered_json list = nlohmann::ordered_json::array();
        for (const auto& window : added) list.push_back(windowJSON(window));
        context.printJSON({{"imported", list}});
        return;
    }
    for (const auto& window : added) context.out << "Imported " << windowText(*window) << '\n';
}

}  // namespace

void addHistoryTransferCommands(CLI::App& program, Commands& commands) {
    CLI::App* history = program.get_subcommand("history");
    auto arguments = std::make_shared<TransferArguments>();
    CommandContext& context = commands.context;

    CLI::App* exportCommand = history->add_subcommand("export", "Write the history as CSV text");
    exportCommand->add_option("-o,--output", arguments->file,
                              "the file to write (replaced whole); default: standard output");
    commands.add(exportCommand, [&context, arguments] { runExport(context, *arguments); });

    CLI::App* importCommand =
        history->add_subcommand("import", "Add the windows of a CSV text to the history");
    importCommand->add_option("FILE", arguments->file, "the CSV file")->required();
    commands.add(importCommand, [&context, arguments] { runImport(context, *arguments); });
}

}  // namespace ostrel::app
