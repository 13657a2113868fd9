// `ostrel weight export|import`: every logged weight as the weight manager's CSV text.
#include <cstddef>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "OstrelApp/CommandErrors.h"
#include "OstrelApp/Commands.h"
#include "OstrelApp/Lookups.h"
#include "OstrelApp/MainQueueWait.h"
#include "OstrelApp/Output.h"
#include "OstrelApp/StoredReads.h"
#include "OstrelApp/UserFiles.h"
#include "OstrelKit/weight/WeightCSV.h"
#include "OstrelKit/weight/WeightManager.h"

namespace ostrel::app {

namespace {

using Weights = std::vector<std::shared_ptr<LoggedWeight>>;

// One struct serves both subcommands. For the export an empty `file` means standard output; the
// import makes the argument required, and there "-" stands for standard input.
struct TransferArguments {
    std::string file;
};

void runExport(CommandContext& context, const TransferArguments& arguments) {
    checkWeightsReadable(context);
    // The optional tells "not answered yet" from an answer that is an empty text. It is held by
    // shared pointer so that the callback and the wait below refer to the same slot, and the slot
    // lives as long as either lambda does.
    auto text = std::make_shared<std::optional<std::string>>();
    WeightManager::shared()->exportToTextRepresentation(
        [text](std::string answer) { *text = std::move(answer); });
    // The export answers through its callback, so **text may be read only after this wait has seen
    // a value.
    serveMainQueueUntil([text] { return text->has_value(); }, "the weight export");
    if (arguments.file.empty()) {
        // The final newline is added for standard output only; a file receives exactly the
        // manager's text.
        context.out << **text << '\n';
        return;
    }
    writeUserFile(arguments.file, platform::Data::fromString(**text));
}

// "N rows read: A added, U skipped as unreadable, L dropped as logged already".
std::string rowCounts(const WeightCSVRows& rows, std::size_t added) {
    // One row that was added gives "1 row read: 1 added, 0 skipped as unreadable, 0 dropped as
    // logged already"; a count of 0 takes the plural.
    return std::to_string(rows.rowCount) + (rows.rowCount == 1 ? " row" : " rows") +
           " read: " + std::to_string(added) + " added, " +
           std::to_string(rows.unreadableRowCount) + " skipped as unreadable, " +
           std::to_string(rows.loggedRowCount) + " dropped as logged already";
}

void runImport(CommandContext& context, std::istream& in, const TransferArguments& arguments) {
    // The input is read in full before the lock is taken, so waiting on standard input does not
    // hold the data folder.
    const platform::Data contents = readUserFile(arguments.file, in);
    const std::string file = userFileName(arguments.file);
    context.lockDataFolder();
    checkWeightsReadable(context);
    // The import marks the user as one who logged weights even when it adds none, so a file
    // that would add nothing is refused before the manager sees it.
    const std::string text(contents.stringView());
    // A trial reading against the weights already stored. It decides whether to refuse the file
    // and supplies the counts for the report; the manager is later given the same text, not these
    // rows.
    const WeightCSVRows rows =
        readWeightCSV(text, loadAllWeights(WeightUnit::kilograms, context.now()));
    // Tested ahead of the empty result, so a file with an unclosed quote is reported by the line
    // of the quote and not by its row counts.
    if (rows.unclosedQuoteLine)
        throw CommandFailure(unclosedQuoteMessage(file, *rows.unclosedQuoteLine));
    if (rows.weights.empty())
        throw CommandFailure("no weight of " + file + " could be imported: " + rowCounts(rows, 0));
    // An empty list is a real answer here, namely a failed store, so the optional is needed to
    // mark that an answer has come.
    auto added = std::make_shared<std::optional<Weights>>();
    WeightManager::shared()->importData(text,
                                        [added](Weights answer) { *added = std::move(answer); });
    serveMainQueueUntil([added] { return added->has_value(); }, "the weight import");
    // The manager answers no weights when the store failed to add them.
    if ((*added)->empty()) throw CommandFailure("the weights of " + file + " could not be stored");
    if (context.json) {
        nlohmann::ordered_json list = nlohmann::ordered_json::array();
        for (const auto& weight : **added)
            list.push_back(weightJSON(*weight, WeightUnit::kilograms));
        // "added" counts what the manager returned, while the other three counts come from the
        // trial reading above.
        context.printJSON({{"imported", list},
                           {"rows", rows.rowCount},
                           {"added", (*added)->size()},
                           {"unreadable", rows.unreadableRowCount},
                           {"logged", rows.loggedRowCount}});
        return;
    }
    for (const auto& weight : **added)
        context.out << "Imported " << weightText(weight->weight(), WeightUnit::kilograms) << " at "
                    << formatDate(weight->date()) << '\n';
    context.out << rowCounts(rows, (*added)->size()) << '\n';
}

}  // namespace

void addWeightTransferCommands(CLI::App& program, Commands& commands) {
    // The "weight" subcommand must be registered before this runs, since get_subcommand() throws
    // when it finds none.
    CLI::App* weight = program.get_subcommand("weight");
    // The parser writes into this struct and the handlers read it after this function has
    // returned, so the handlers share ownership of it.
    auto arguments = std::make_shared<TransferArguments>();
    CommandContext& context = commands.context;

    CLI::App* exportCommand =
        weight->add_subcommand("export", "Write every logged weight as CSV text");
    exportCommand->add_option("-o,--output", arguments->file,
                              "the file to write (replaced whole); default: standard output");
    commands.add(exportCommand, [&context, arguments] { runExport(context, *arguments); });

    CLI::App* importCommand = weight->add_subcommand(
        "import", "Log the weights of a CSV text whose times are not logged yet");
    importCommand->add_option("FILE", arguments->file, "the CSV file, or - for standard input")
        ->required();
    // Input comes from commands.in through a captured reference, so `commands` has to outlive the
    // parsed program.
    commands.add(importCommand,
                 [&context, &commands, arguments] { runImport(context, commands.in, *arguments); });
}

}  // namespace ostrel::app
