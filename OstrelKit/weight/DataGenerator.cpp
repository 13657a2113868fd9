/*
 * Builds sample weights and eating windows, and a window manager filled with them. Dates are
 * counted back from the current time or from today's midnight, so the data looks recent whenever
 * it is made. The weights come from a fixed table and are converted to the requested unit; the
 * long window history is drawn at random, while the weight screen's windows follow a fixed
 * pattern. The manager is silenced first, then given the history, then the current window and its
 * note.
 */
#include "OstrelKit/weight/DataGenerator.h"

#include <cstdint>
#include <string>
#include <utility>

#include "OstrelKit/foundation/DateHelpers.h"
#include "OstrelKit/foundation/LocalizedString.h"
#include "platform/core/FatalError.h"
#include "platform/core/RandomSource.h"
#include "platform/i18n/Bundle.h"
#include "platform/i18n/Calendar.h"

namespace ostrel {

namespace {

constexpr const char* kPrimaryNote =
    "For dinner, I had BBQ chicken with pasta in a creamy mushroom sauce and salad with Italian "
    "dressing. For dessert I had one perfect scoop of ice cream.";
constexpr const char* kPrimaryNoteComment = "A sample eating window note";
constexpr const char* kSecondaryNote =
    "I went to a cafe with my friends. I tried avocado toast for the first time, and it was "
    "really good! I rounded off my meal with two eggs (sunny-side up) and a small salad.";
constexpr const char* kSecondaryNoteComment = "Another sample eating window note";
constexpr const char* kMissingResourceMessage = "Missing bundle resource: ";

// (pounds, days before today), newest first.
constexpr std::pair<double, int> kDemoWeights[] = {
    {177.2, 0},  {177.15, 4}, {177.5, 5},  {177.1, 6},  {177.4, 7},  {177.1, 9},  {177.7, 11},
    {177.6, 12}, {178, 14},   {178.3, 15}, {178.5, 16}, {178.4, 17}, {178.1, 18}, {178, 19},
    {178.2, 20}, {178.2, 21}, {178.4, 22}, {178.7, 23}, {178.6, 24}, {179, 25},   {178.9, 26},
    {179.3, 27}, {180, 28},   {180.3, 29}, {180.5, 30}};
// The newest table weight, used as the fixed point when the kilogram figures are spread out.
constexpr double kFirstDemoPounds = 177.2;

constexpr int kHistoryDays = 401;
constexpr double kHistoryBaseOffset = 122400;  // 34 hours before now
constexpr int kWeightScreenDays = 36;
constexpr int kWeightScreenLongWindows = 23;
constexpr double kSixteenHundred = 57600;
constexpr int kCurrentWindowHour = 16;
constexpr double kCurrentWindowLength = 18000;

// A no-op planner: a manager that is only shown never reaches the user's notifications.
class SilentNotificationPlanner : public WindowManager::NotificationPlanner {
  public:
    void cancelAllNotifications() override {}
    void scheduleNotifications(const Window&) override {}
};

// The cast keeps the low 32 bits as an unsigned number, so the masks and remainders taken from it
// below are never negative.
std::uint32_t draw() { return static_cast<std::uint32_t>(platform::RandomSource::next()); }

std::filesystem::path resource(const char* name) {
    auto url = platform::Bundle::main().url(name, DataGenerator::kStockImageExtension);
    // Ends the process when the image is absent, so the dereference below has a value.
    if (!url) platform::fatalError(std::string(kMissingResourceMessage) + name);
    return *url;
}

std::shared_ptr<LoggedWeight> makeGeneratedWeight(WeightUnit unit, double pounds, int days) {
    const Date date = todayAtMidnight().addingTimeInterval(-86400.0 * days);
    double number = pounds;
    switch (unit) {
        case WeightUnit::pounds:
            break;
        case WeightUnit::stone:
            // Uses the app's general conversion, while the kilogram case below multiplies by this
            // class's own shorter factor.
            number = convert(WeightUnit::stone, pounds, WeightUnit::pounds);
            break;
        case WeightUnit::kilograms:
            // Stretches each distance from the newest weight to 2.5 times before converting, so
            // the kilogram series varies more than the pound one. 177.2 lb stays put and gives
            // about 80.38; 180.5 lb becomes 3.3 × 1.5 + 180.5 = 185.45 lb, about 84.12.
            number =
                ((pounds - kFirstDemoPounds) * 1.5 + pounds) * DataGenerator::kKilogramsPerPound;
            break;
    }
    return std::make_shared<LoggedWeight>(date, number, DataSource::currentApp());
}

void applySampleNote(Window& window, bool primary) {
    window.setNoteText(primary ? LocalizedString(kPrimaryNote, kPrimaryNoteComment)
                               : LocalizedString(kSecondaryNote, kSecondaryNoteComment));
    window.setNoteImageName(primary ? DataGenerator::primaryStubbedNoteImageName
                                    : DataGenerator::secondaryStubbedNoteImageName);
}

// Walks back one day at a time from 34 hours before now. Starts are 24 hours apart and a window
// lasts at most 6 hours, so no two overlap, and the newest ends at least 28 hours ago, clear of
// the present.
std::vector<std::shared_ptr<Window>> generateWindowHistoryData() {
    const Date base = now().addingTimeInterval(-kHistoryBaseOffset);
    std::vector<std::shared_ptr<Window>> windows;
    for (int i = 0; i < kHistoryDays; ++i) {
        // Leaves out about one day in eight, which keeps about 351 of 401. Day 1 is never left
        // out, though it still uses up a draw.
        if ((draw() & 7) == 0 && i != 1) continue;
        const Date start = base.addingTimeInterval(-86400.0 * i);
        // The remainder is 0 to 3, so a window lasts 3, 4, 5 or 6 whole hours.
        const double hours = draw() % 4 + 3;
        auto window = std::make_shared<Window>(start, start.addingTimeInterval(hours * 3600));
        // About one window in five gets the secondary note; the one for day 0 gets it whenever
        // that day was not skipped.
        if (draw() % 5 == 0 || i == 0) applySampleNote(*window, false);
        // The loop runs from newest to oldest, so inserting at the front leaves the list oldest
        // first, the order in which generatedWindowManager adds them.
        windows.insert(windows.begin(), std::move(window));
    }
    return windows;
}

std::vector<std::shared_ptr<Window>> generateWeightHistoryWindowData() {
    const Date base = todayAtMidnight().addingTimeInterval(kSixteenHundred);
    std::vector<std::shared_ptr<Window>> windows;
    // Runs from the oldest day to today and inserts at the front, so this list ends up newest
    // first, the reverse of the history above.
    for (int k = kWeightScreenDays - 1; k >= 0; --k) {
        const Date start = base.addingTimeInterval(-86400.0 * k);
        // True for k from 35 down to 13: the 23 oldest windows last 5 hours, the 13 newest 4
        // hours.
        const bool early = kWeightScreenDays - 1 - k < kWeightScreenLongWindows;
        auto window =
            std::make_shared<Window>(start, start.addingTimeInterval(early ? 18000 : 14400));
        applySampleNote(*window, true);
        windows.insert(windows.begin(), std::move(window));
    }
    return windows;
}

std::shared_ptr<Window> generateGeneratedCurrentWindow() {
    using Calendar = platform::Calendar;
    // Asks the calendar for 16:00 by the clock instead of adding 16 hours to midnight, which would
    // miss it on a day when the clocks change in between.
    const auto start = Calendar::current().dateBySettingHour(
        kCurrentWindowHour, 0, 0, todayAtMidnight(), Calendar::MatchingPolicy::nextTime,
        Calendar::RepeatedTimePolicy::first, Calendar::SearchDirection::forward);
    if (!start) platform::fatalError("Could not make today's demo window");
    return std::make_shared<Window>(*start, start->addingTimeInterval(kCurrentWindowLength));
}

}  // namespace

const std::filesystem::path& DataGenerator::primaryStubbedNoteImageUrl() {
    // The static puts the lookup off until the first call, and C++ runs it once even if several
    // threads arrive together.
    static const std::filesystem::path url = resource(kPrimaryStockImageResource);
    return url;
}

const std::filesystem::path& DataGenerator::secondaryStubbedNoteImageUrl() {
    static const std::filesystem::path url = resource(kSecondaryStockImageResource);
    return url;
}

std::vector<std::shared_ptr<LoggedWeight>> DataGenerator::generateLoggedWeights(WeightUnit in) {
    std::vector<std::shared_ptr<LoggedWeight>> weights;
    for (const auto& [pounds, days] : kDemoWeights)
        weights.push_back(makeGeneratedWeight(in, pounds, days));
    return weights;
}

std::shared_ptr<WindowManager> DataGenerator::generatedWindowManager() {
    auto manager = std::make_shared<WindowManager>(now());
    // The silent planner and the disabled setting writes are in place before the first window goes
    // in, so they already hold while the manager is being filled.
    manager->setNotificationPlannerOverride(std::make_shared<SilentNotificationPlanner>());
    manager->setWritesSettings(false);
    // In day order each window follows the last: the history takes them as they are.
    for (const auto& window : generateWindowHistoryData()) manager->addWindow(window, true, now());
    manager->updateCurrentEatingWindow(generateGeneratedCurrentWindow(), now(), false);
    // The note goes on the window the manager reports as current, and is skipped if it reports
    // none.
    if (const auto& current = manager->currentWindow()) applySampleNote(*current, true);
    return manager;
}

std::vector<std::shared_ptr<Window>> DataGenerator::generateWindowData(WindowDataKind kind) {
    return kind == WindowDataKind::windowHistoryScreen ? generateWindowHistoryData()
                                                       : generateWeightHistoryWindowData();
}

std::shared_ptr<Window> DataGenerator::generateCurrentWindow() {
    return generateGeneratedCurrentWindow();
}

}  // namespace ostrel
