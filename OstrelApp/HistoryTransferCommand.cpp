// `ostrel history export|import`: the history as the manager's CSV text.
#include <cstddef>
#include <memory>
#include <string>

#include "OstrelApp/CommandErrors.h"
#include "OstrelApp/Commands.h"
#include "OstrelApp/Output.h"
#include "OstrelApp/StoredReads.h"
#include "OstrelApp/UserFiles.h"
#include "OstrelKit/manager/WindowCSV.h"
#include "OstrelKit/manager/WindowManager.h"

namespace ostrel::app {

namespace {

// Filled by the parser and read when the action runs. An empty file name means standard output for
// the export.
struct TransferArguments {
    std::string file;
    bool withNoteImages = false;
};

// Takes no lock, since it changes no window.
void runExport(CommandContext& context, const TransferArguments& arguments) {
    const auto manager = sharedWindowManager(context);
    const std::string text = WindowManager::generateTextRepresentation(manager->previousWindows(),
                                                                       arguments.withNoteImages);
    if (arguments.file.empty()) {
        // The newline is added for standard output only; a file gets the text exactly as
        // generated.
        context.out << text << '\n';
        return;
    }
    writeUserFile(arguments.file, platform::Data::fromString(text));
}

// "N rows read: A added, U skipped as unreadable, C dropped as conflicts with the history".
std::string rowCounts(const WindowCSV::Rows& rows, std::size_t added) {
    // Whatever was read as a window but not added counts as a conflict. With 10 rows, 2 of them
    // unreadable, 8 windows and 5 added, this gives 8 - 5 = 3. The added count must not exceed the
    // windows read, or the unsigned subtraction wraps.
    const std::size_t conflicts = rows.windows.size() - added;
    return std::to_string(rows.rowCount) + (rows.rowCount == 1 ? " row" : " rows") +
           " read: " + std::to_string(added) + " added, " +
           std::to_string(rows.unreadableRowCount) + " skipped as unreadable, " +
           std::to_string(conflicts) + " dropped as " +
           (conflicts == 1 ? "a conflict" : "conflicts") + " with the history";
}

// Works in two halves: first it reads and checks the whole text with nothing locked or changed,
// then it locks, imports and reports. A refusal in the first half therefore leaves the history as
// it was, while conflicts in the second drop single windows and let the others in.
void runImport(CommandContext& context, std::istream& in, const TransferArguments& arguments) {
    const platform::Data contents = readUserFile(arguments.file, in);
    const std::string file = userFileName(arguments.file);
    // The rows are read before the lock: they need nothing stored, and a command waiting
    // for the lock need not wait for them.
    const WindowCSV::Rows rows = WindowCSV::read(contents.stringView());
    // One unclosed quote refuses the whole file, unlike an unreadable row, which is merely skipped
    // and counted.
    if (rows.unclosedQuoteLine)
        throw CommandFailure(unclosedQuoteMessage(file, *rows.unclosedQuoteLine));
    // A window no store could hold is refused before anything changes; the text is read
    // again only then, for the row's number.
    for (const auto& window : rows.windows) {
        // One window that cannot be stored stops the import of all of them.
        if (!WindowManager::storingProblem(*window)) continue;
        if (const auto row = WindowCSV::firstUnstorableRow(contents.stringView()))
            throw CommandFailure("row " + std::to_string(row->number) + " of " + file +
                                 " (after the header) cannot be stored: " + row->reason +
                                 " Nothing was imported.");
    }
    // Brings the stored windows up to date before the import, so that conflicts are judged against
    // the revalidated history.
    context.lockForWindowChange();
    const auto added = sharedWindowManager(context)->importWindows(rows.windows);
    // Comes before either form of report, so that windows that did not reach the store are not
    // listed as imported.
    context.requireStored();
    // Adding nothing is a failure in JSON mode too, so the program exits with 1 and prints no
    // record. A file without rows ends here as well.
    if (added.empty())
        throw CommandFailure("no window of " + file + " could be imported: " + rowCounts(rows, 0));
    if (context.json) {
        nlohmann::ordered_json list = nlohmann::ordered_json::array();
        for (const auto& window : added) list.push_back(windowJSON(window));
        context.printJSON({{"imported", list},
                           {"rows", rows.rowCount},
                           {"added", added.size()},
                           {"unreadable", rows.unreadableRowCount},
                           {"conflicts", rows.windows.size() - added.size()}});
        return;
    }
    for (const auto& window : added) context.out << "Imported " << windowText(*window) << '\n';
    context.out << rowCounts(rows, added.size()) << '\n';
}

}  // namespace

void addHistoryTransferCommands(CLI::App& program, Commands& commands) {
    // CLI11 throws if there is no such subcommand, hence the need to add the window commands
    // first.
    CLI::App* history = program.get_subcommand("history");
    // The parser writes into this after the function has returned; the copies of the pointer held
    // by the two actions keep it alive until then.
    auto arguments = std::make_shared<TransferArguments>();
    CommandContext& context = commands.context;

    CLI::App* exportCommand = history->add_subcommand("export", "Write the history as CSV text");
    exportCommand->add_option("-o,--output", arguments->file,
                              "the file to write (replaced whole); default: standard output");
    exportCommand->add_flag("--note-images", arguments->withNoteImages,
                            "add the column of the windows' note image file names (the names "
                            "only: the images stay in the data folder)");
    commands.add(exportCommand, [&context, arguments] { runExport(context, *arguments); });

    CLI::App* importCommand =
        history->add_subcommand("import", "Add the windows of a CSV text to the history");
    importCommand->add_option("FILE", arguments->file, "the CSV file, or - for standard input")
        ->required();
    // Holds a reference to the commands for their input stream, so they must outlive the action.
    commands.add(importCommand,
                 [&context, &commands, arguments] { runImport(context, commands.in, *arguments); });
}

}  // namespace ostrel::app
