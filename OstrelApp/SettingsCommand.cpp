// `ostrel settings list|get|set|unset`: the settings registry in the app group.
#include <memory>
#include <string>

#include "OstrelApp/CommandErrors.h"
#include "OstrelApp/Commands.h"
#include "OstrelApp/SettingsTable.h"

namespace ostrel::app {

namespace {

// Filled by `get`, `set` and `unset`, of which only `set` binds value. The handlers share
// ownership, which keeps the fields alive for the options that write into them.
struct SettingArguments {
    std::string key;
    std::string value;
};

// Turns a null result into a usage error, so callers can use the row unchecked. The reference
// points into the static settings table and stays valid.
const SettingRow& lookUp(const std::string& nameOrKey) {
    const SettingRow* row = findSetting(nameOrKey);
    if (!row)
        throw UsageError("no setting is named '" + nameOrKey + "' (see ostrel settings list)");
    return *row;
}

// The value is read through the row at this moment, so after `set` or `unset` it shows what the
// setting now gives, not the text that was typed.
void print(CommandContext& context, const SettingRow& row) {
    if (context.json) {
        context.printJSON({{"name", row.name}, {"key", row.key}, {"value", row.json()}});
        return;
    }
    context.out << row.name << " = " << row.text() << '\n';
}

}  // namespace

void addSettingsCommand(CLI::App& program, Commands& commands) {
    CLI::App* settings = program.add_subcommand("settings", "The settings in the app group");
    settings->require_subcommand(1);
    auto arguments = std::make_shared<SettingArguments>();
    CommandContext& context = commands.context;

    CLI::App* list = settings->add_subcommand("list", "Every setting with its key and value");
    commands.add(list, [&context] {
        if (context.json) {
            nlohmann::ordered_json rows = nlohmann::ordered_json::array();
            // json() keeps numbers and booleans as such, where text() would make strings of them.
            for (const SettingRow& row : settingsTable())
                rows.push_back({{"name", row.name}, {"key", row.key}, {"value", row.json()}});
            context.printJSON(rows);
            return;
        }
        for (const SettingRow& row : settingsTable())
            context.out << row.name << " (" << row.key << ") = " << row.text() << '\n';
    });

    CLI::App* get = settings->add_subcommand("get", "One setting's value");
    get->add_option("KEY", arguments->key, "the setting's name or key")->required();
    commands.add(get, [&context, arguments] { print(context, lookUp(arguments->key)); });

    CLI::App* set = settings->add_subcommand(
        "set", "Store a setting: a number, true or false, an ISO 8601 date, or a raw value");
    set->add_option("KEY", arguments->key, "the setting's name or key")->required();
    set->add_option("VALUE", arguments->value, "its new value")->required();
    commands.add(set, [&context, arguments] {
        const SettingRow& row = lookUp(arguments->key);
        // An empty `set` marks a row that is read-only here, such as currentPlan. It is tested
        // before the lock is taken, and calling it empty would throw std::bad_function_call.
        if (!row.set) throw UsageError(row.name + " is not set from the terminal");
        context.lockDataFolder();
        row.set(arguments->value);
        context.requireStored();
        print(context, row);
    });

    CLI::App* unset = settings->add_subcommand("unset", "Put a setting back to its default");
    unset->add_option("KEY", arguments->key, "the setting's name or key")->required();
    commands.add(unset, [&context, arguments] {
        const SettingRow& row = lookUp(arguments->key);
        context.lockDataFolder();
        // For currentPlan this throws a UsageError, so nothing is printed.
        row.reset();
        context.requireStored();
        print(context, row);
    });
}

}  // namespace ostrel::app
