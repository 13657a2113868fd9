/*
 * Gives UI tests a base fixture that creates a scoped environment from "UTC" and "en_US" before
 * each test, points the resources variable at the fixture folder and drops the environment
 * afterwards.
 */
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "platform/core/DataFolder.h"
#include "platform/testing/ScopedEnvironment.h"

namespace platform::ui::testing {

inline const char* kFixtureResources = OSTREL_SOURCE_DIR "/tests/platform/ui/fixtures";

// Points the bundle's resources at the test pictures and colours.
class UiTest : public ::testing::Test {
  protected:
    // A subclass with its own SetUp must call this one first.
    void SetUp() override {
        environment_ = std::make_unique<platform::testing::ScopedEnvironment>("UTC", "en_US");
        environment_->set(appNames().resourcesVariable, std::string(kFixtureResources));
    }
    void TearDown() override { environment_.reset(); }

  private:
    std::unique_ptr<platform::testing::ScopedEnvironment> environment_;
};

}  // namespace platform::ui::testing
