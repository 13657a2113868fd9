#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>

#include "OstrelKit/settings/Settings.h"
#include "platform/defaults/UserDefaults.h"
#include "platform/testing/ScopedEnvironment.h"

namespace ostrel::testing {

// A fresh data folder, and settings that open the app group's suite inside it at first use.
class SettingsTest : public ::testing::Test {
  protected:
    SettingsTest() { Setting::resetForTesting(); }
    ~SettingsTest() override { Setting::resetForTesting(); }

    platform::UserDefaults& store() { return *Setting::keyValueStore(); }
    std::optional<platform::PropertyListValue> stored(const std::string& key) {
        return store().object(key);
    }
    void put(const platform::PropertyListValue& value, const std::string& key) {
        store().set(value, key);
    }

    platform::testing::ScopedDataHome home_;
};

}  // namespace ostrel::testing
