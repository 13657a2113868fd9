#pragma once

#include <filesystem>
#include <memory>
#include <vector>

#include "OstrelKit/manager/StubbedNoteImages.h"
#include "OstrelKit/manager/WindowManager.h"
#include "OstrelKit/schedules/Window.h"
#include "OstrelKit/settings/WeightUnit.h"
#include "OstrelKit/weight/LoggedWeight.h"

namespace ostrel {

// Believable demonstration data for the app's screens: a month of weights, eating-window
// histories with random gaps, lengths and notes, today's window, and a whole window manager
// made of them. Nothing is stored or planned by it; every call makes new data (the random
// choices are unseeded). Any thread, except generatedWindowManager (the caller's manager
// thread, like any manager).
class DataGenerator {
  public:
    enum class WindowDataKind { windowHistoryScreen, weightHistoryScreen };

    // Nothing here reads it.
    static constexpr bool useGeneratedData = false;
    // The same as the note-image files use, which sit below this folder.
    static constexpr const char* primaryStubbedNoteImageName =
        StubbedNoteImages::primaryStubbedNoteImageName;
    static constexpr const char* secondaryStubbedNoteImageName =
        StubbedNoteImages::secondaryStubbedNoteImageName;
    static constexpr double kKilogramsPerPound = 0.453592;

    DataGenerator() = delete;

    // The bundle's two stock note images, looked up once; a missing one ends the process.
    static const std::filesystem::path& primaryStubbedNoteImageUrl();
    static const std::filesystem::path& secondaryStubbedNoteImageUrl();

    // The 25 demo weights of the last 30 days in the unit, newest first.
    static std::vector<std::shared_ptr<LoggedWeight>> generateLoggedWeights(WeightUnit in);
    // A new manager of demo windows on every call: never the shared one, without handlers,
    // with a notification planner that plans and cancels nothing and its setting writes off.
    static std::shared_ptr<WindowManager> generatedWindowManager();
    // About 350 windows of the last 401 days, oldest first; or 36 days of 16:00 windows,
    // newest first, for the weight screen.
    static std::vector<std::shared_ptr<Window>> generateWindowData(WindowDataKind kind);
    // Today 16:00 to 21:00, without a note.
    static std::shared_ptr<Window> generateCurrentWindow();
};

}  // namespace ostrel
