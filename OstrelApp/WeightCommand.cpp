// `ostrel weight add|delete|list|authorize`: logged weights through the weight manager.
#include <algorithm>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "OstrelApp/Arguments.h"
#include "OstrelApp/CommandErrors.h"
#include "OstrelApp/Commands.h"
#include "OstrelApp/Lookups.h"
#include "OstrelApp/MainQueueWait.h"
#include "OstrelApp/Output.h"
#include "OstrelApp/StoredReads.h"
#include "OstrelApp/TerminalPrompt.h"
#include "OstrelKit/foundation/BuildConstants.h"
#include "OstrelKit/settings/Settings.h"
#include "OstrelKit/weight/WeightManager.h"
#include "OstrelKit/weight/WeightManagerMultiStore.h"
#include "platform/health/HKHealthStore.h"

namespace ostrel::app {

namespace {

// One set of texts for the subcommands that take arguments; what a subcommand does not offer stays
// empty.
struct WeightArguments {
    std::string value;
    std::string unit;
    std::string date;
};

// A failure says why when a store recorded the reason.
void expectSuccess(const CommandContext& context,
                   const std::function<void(WeightManager::SuccessCompletion)>& operation,
                   const std::string& what) {
    // Stays empty until the completion is called, whether that happens at once or while the queue
    // is served. The callback holds its own share, so a late call still has somewhere to write.
    auto result = std::make_shared<std::optional<Success>>();
    operation([result](Success success) { *result = success; });
    serveMainQueueUntil([result] { return result->has_value(); }, what);
    if (**result != Success::success) {
        context.requireStored();
        throw CommandFailure(what + " failed");
    }
}

// The heaviest body the widget shows a weight of; past it a number is a slip.
constexpr double kHeaviestKilograms = 1000;
// The least weight the program shows as more than nothing (it shows tenths).
constexpr double kLightestShown = 0.1;

void runAdd(CommandContext& context, const WeightArguments& arguments) {
    const WeightUnit unit = weightUnitOrSetting(arguments.unit);
    // The upper limit is fixed in kilograms and converted to the unit typed, about 2,204.6 for
    // pounds. The lower one is 0.1 of whichever unit is used.
    const double heaviest = convertWeightFromKilograms(unit, kHeaviestKilograms);
    const auto refuse = [&] {
        return UsageError("the weight '" + arguments.value + "' is not from " +
                          weightText(kLightestShown, unit) + " to " + weightText(heaviest, unit) +
                          (unit == WeightUnit::kilograms ? "" : " (1,000 kilograms)"));
    };
    double value = 0;
    try {
        value = parseNumber(arguments.value, "the weight");
    } catch (const UsageError&) {
        // A text that starts with a digit was meant as a number, so if it cannot be parsed the
        // range is named. Others, such as "abc" or "-x", keep the parser's own message.
        if (!arguments.value.empty() && arguments.value.find_first_of("0123456789") == 0)
            throw refuse();
        throw;
    }
    // Written as a negated "in range" so that a NaN, which fails both comparisons, is refused too.
    if (!(value >= kLightestShown && value <= heaviest)) throw refuse();
    const platform::Date date =
        arguments.date.empty() ? context.now() : parseDate(arguments.date, "--date");
    // Both arguments are parsed by now, so a mistyped one fails without taking the lock. The
    // stores are checked under the lock, just before the change.
    context.lockDataFolder();
    checkWeightsReadable(context);
    // The value is still in the unit typed, which is why the unit goes along to `addWeight`.
    const auto weight = std::make_shared<LoggedWeight>(date, value, DataSource::currentApp());
    expectSuccess(
        context,
        [&](auto completion) { WeightManager::shared()->addWeight(weight, unit, completion); },
        "adding the weight");
    if (context.json)
        context.printJSON(weightJSON(*weight, unit));
    else
        context.out << "Added " << weightText(value, unit) << " at " << formatDate(date) << '\n';
}

// Finds the weights logged at that second, asks the manager to delete one, then looks again and
// reports the difference.
void runDelete(CommandContext& context, const WeightArguments& arguments) {
    const platform::Date date = parseDate(arguments.date, "the date");
    // This subcommand has no `--unit`, so the setting decides how the deleted weights are shown.
    const WeightUnit unit = Setting::weightUnit().value();
    // Taken before the first look, so that both looks and the deletion between them run under it.
    context.lockDataFolder();
    checkWeightsReadable(context);
    // Dates are given to the second.
    const auto loggedThen = [&] {
        std::vector<std::shared_ptr<LoggedWeight>> found;
        // Loads the weights anew at each call; the second call has to see the store as the
        // deletion left it.
        for (const auto& weight : loadAllWeights(unit, context.now()))
            if (sameSecond(weight->date(), date)) found.push_back(weight);
        return found;
    };
    const auto before = loggedThen();
    if (before.empty()) throw CommandFailure("no weight is logged at " + arguments.date);
    // A reference into `before`, which must stay unchanged while the deletion uses it. The check
    // for an empty list has to come first, as `back` needs an element.
    const std::shared_ptr<LoggedWeight>& found = before.back();
    expectSuccess(
        context, [&](auto completion) { WeightManager::shared()->deleteWeight(found, completion); },
        "deleting the weight");
    // The store deletes what it takes for the same weight, which may be more than one: what
    // is told is what went.
    const auto after = loggedThen();
    std::vector<std::shared_ptr<LoggedWeight>> deleted;
    for (const auto& weight : before) {
        // Equality alone does not settle it, so the numbers are compared as well. With 80 and 81
        // logged at one second and 81 found afterwards, only 80 counts as deleted.
        const bool kept = std::any_of(after.begin(), after.end(), [&](const auto& other) {
            return *other == *weight && other->weight() == weight->weight();
        });
        if (!kept) deleted.push_back(weight);
    }
    // The manager reported success, yet each weight found before is still found.
    if (deleted.empty())
        throw CommandFailure("the weight logged at " + arguments.date + " is still there");
    // The JSON form is a list even for a single weight, so its shape does not depend on the count.
    if (context.json) {
        nlohmann::ordered_json list = nlohmann::ordered_json::array();
        for (const auto& weight : deleted) list.push_back(weightJSON(*weight, unit));
        context.printJSON({{"deleted", list}});
        return;
    }
    if (deleted.size() == 1) {
        context.out << "Deleted " << weightText(deleted.front()->weight(), unit) << " at "
                    << formatDate(deleted.front()->date()) << '\n';
        return;
    }
    context.out << "Deleted " << deleted.size() << " weights logged at " << formatDate(date);
    std::string separator = ": ";
    for (const auto& weight : deleted) {
        context.out << separator << weightText(weight->weight(), unit);
        separator = ", ";
    }
    context.out << '\n';
}

// The weight history list: every weight, newest first, the newest of each day with the
// seven-day moving average of the daily means.
std::vector<std::shared_ptr<LoggedWeightWithMovingAverage>> tableRows(WeightUnit unit,
                                                                      platform::Date now) {
    using Rows = std::vector<std::shared_ptr<LoggedWeightWithMovingAverage>>;
    // Unset until the manager answers, so a history without weights, an empty list, still ends the
    // wait.
    auto rows = std::make_shared<std::optional<Rows>>();
    WeightManager::shared()->generateTableData(unit, now,
                                               [rows](Rows answer) { *rows = std::move(answer); });
    serveMainQueueUntil([rows] { return rows->has_value(); }, "the weight list");
    return std::move(**rows);
}

void runList(CommandContext& context, const WeightArguments& arguments) {
    const WeightUnit unit = weightUnitOrSetting(arguments.unit);
    // Done before the rows are made, so that a store that cannot be read is a failure and not an
    // empty list.
    checkWeightsReadable(context);
    const auto rows = tableRows(unit, context.now());
    if (context.json) {
        nlohmann::ordered_json list = nlohmann::ordered_json::array();
        for (const auto& row : rows) {
            nlohmann::ordered_json record = weightJSON(*row, unit);
            // Both branches need one type, hence the explicit JSON value; a row without an average
            // gets null.
            record["average"] = row->average() ? nlohmann::ordered_json(*row->average()) : nullptr;
            list.push_back(std::move(record));
        }
        context.printJSON(list);
        return;
    }
    // Said in the text form alone; the JSON form of no weights is an empty array.
    if (rows.empty()) context.out << "No weights logged.\n";
    for (const auto& row : rows) {
        context.out << formatDate(row->date()) << "  " << weightText(row->weight(), unit) << "  "
                    << row->source().name;
        if (row->average()) context.out << "  7-day average " << weightText(*row->average(), unit);
        context.out << '\n';
    }
}

const char* statusText(HKAuthorizationStatus status) {
    switch (status) {
        case HKAuthorizationStatus::notDetermined:
            return "not determined";
        case HKAuthorizationStatus::sharingDenied:
            return "denied";
        case HKAuthorizationStatus::sharingAuthorized:
            return "authorized";
    }
    // Reached only by a value outside the enumerators.
    return "not determined";
}

// Authorisation starts moving the weights kept in the app group into the health store in the
// background; the program waits for it rather than ending it halfway.
void finishWeightSynchronisation(CommandContext& context) {
    const auto manager = WeightManager::shared();
    // Null when the manager works on another kind of store, which has no such move to wait for.
    const auto store = std::dynamic_pointer_cast<WeightManagerMultiStore>(manager->dataStore());
    // With nothing kept in the app group there is nothing to move.
    if (!store || store->udStore()->weights().empty()) return;
    // Starts one when none runs yet, so that the wait below cannot end before it began.
    manager->processSessionStart();
    // The move may already be over, and then there is nothing to announce. The message goes to
    // standard error so that standard output holds just the result.
    if (!store->isSynchronizing()) return;
    context.err << kAppProgramName << ": moving the logged weights to the health store\n"
                << std::flush;
    serveMainQueueUntil([store] { return !store->isSynchronizing(); },
                        "moving the weights to the health store");
}

void runAuthorize(CommandContext& context, std::istream& in) {
    // Asked before the lock, so that other commands go on while the user thinks; an input
    // that ends before an answer stores nothing.
    std::optional<bool> answer;
    // The question is put only while the status is undetermined. Otherwise `answer` stays empty,
    // and the prompt set below would answer no if it were called.
    if (platform::HKHealthStore::isHealthDataAvailable() &&
        WeightManager::shared()->authorizationStatus() == HKAuthorizationStatus::notDetermined) {
        answer = readYesNo(in, context.err,
                           "\"Ostrel\" would like to read and write your weight in Health. Allow?");
        // A typed "no" is an answer and goes on to the request; only the end of the input stops
        // here.
        if (!answer) throw CommandFailure("the question was not answered; nothing was stored");
    }
    context.lockDataFolder();
    // The answer is already known, so the prompt just repeats it. It must be in place before the
    // request is made.
    const auto previous = platform::HKHealthStore::setAuthorizationPrompt(
        [answer](const auto&, const auto&) { return answer.value_or(false); });
    auto status = std::make_shared<std::optional<HKAuthorizationStatus>>();
    WeightManager::shared()->requestAuthorization(
        [status](HKAuthorizationStatus answer) { *status = answer; });
    serveMainQueueUntil([status] { return status->has_value(); }, "the health authorisation");
    // The earlier prompt comes back after the wait, so the request has the given answer for as
    // long as it runs.
    platform::HKHealthStore::setAuthorizationPrompt(previous);
    // Runs before the result is printed, so the status is told after the wait for the move.
    if (**status == HKAuthorizationStatus::sharingAuthorized) finishWeightSynchronisation(context);
    if (context.json)
        context.printJSON({{"authorization", statusText(**status)}});
    else
        context.out << "Health: " << statusText(**status) << '\n';
}

}  // namespace

void addWeightCommand(CLI::App& program, Commands& commands) {
    CLI::App* weight = program.add_subcommand("weight", "Logged weights");
    // Exactly one subcommand must follow, so "weight" alone is a usage error.
    weight->require_subcommand(1);
    // Sharing one object is possible because a run takes a single subcommand. The callbacks hold
    // it by shared pointer, since the parser writes into its strings after this function has
    // returned.
    auto arguments = std::make_shared<WeightArguments>();
    CommandContext& context = commands.context;
    const std::string unitHelp = "kilograms, pounds or stone (default: the weightUnit setting)";

    CLI::App* add = weight->add_subcommand("add", "Log a weight");
    add->add_option("VALUE", arguments->value, "the weight")->required();
    add->add_option("--unit", arguments->unit, unitHelp);
    add->add_option("--date", arguments->date, "when it was weighed, ISO 8601 (default: now)");
    commands.add(add, [&context, arguments] { runAdd(context, *arguments); });

    CLI::App* remove = weight->add_subcommand("delete", "Delete the weight logged at a date");
    // Fills the same field as `--date` of "add", but is required, so `runDelete` has no default
    // date.
    remove->add_option("DATE", arguments->date, "its date, ISO 8601, to the second")->required();
    commands.add(remove, [&context, arguments] { runDelete(context, *arguments); });

    CLI::App* list = weight->add_subcommand(
        "list", "Every logged weight, newest first, each day's newest with its 7-day average");
    list->add_option("--unit", arguments->unit, unitHelp);
    commands.add(list, [&context, arguments] { runList(context, *arguments); });

    CLI::App* authorize =
        weight->add_subcommand("authorize", "Ask for access to the weights in the health store");
    // Holds `commands` itself, because this callback also needs the input stream for the question.
    commands.add(authorize, [&commands] { runAuthorize(commands.context, commands.in); });
}

}  // namespace ostrel::app
