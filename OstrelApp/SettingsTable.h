#pragma once

#include <functional>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

namespace ostrel::app {

// One setting of the registry as the terminal shows it: its name in the registry, its key in
// the app group, its value as text and as JSON, and how a text becomes its new value.
struct SettingRow {
    std::string name;
    std::string key;
    // The stored value, or the default; "none" for no value.
    std::function<std::string()> text;
    std::function<nlohmann::ordered_json()> json;
    // Stores the value the text names; throws UsageError for a text that names none. Empty
    // for a setting that is not set from a terminal (lists, archived units).
    std::function<void(const std::string&)> set;
    // Goes back to the default (removing the key where the default is none).
    std::function<void()> reset;
};

// Every setting of the registry, in its order.
const std::vector<SettingRow>& settingsTable();
// The row whose name or key is the text; null for none.
const SettingRow* findSetting(const std::string& nameOrKey);

}  // namespace ostrel::app
