// `ostrel schedule ...`: installs a schedule in the shared manager, or removes it.
#include <memory>
#include <string>
#include <vector>

#include "OstrelApp/Arguments.h"
#include "OstrelApp/CommandErrors.h"
#include "OstrelApp/Commands.h"
#include "OstrelApp/CurrentPlan.h"
#include "OstrelApp/Output.h"
#include "OstrelApp/StoredReads.h"
#include "OstrelApp/WindowActions.h"
#include "OstrelKit/foundation/DayOfWeek.h"
#include "OstrelKit/manager/WindowManager.h"
#include "OstrelKit/schedules/FastingGoalSchedule.h"
#include "OstrelKit/schedules/RepeatingWindowSchedule.h"
#include "OstrelKit/schedules/SingleWindowSchedule.h"
#include "OstrelKit/settings/Settings.h"
#include "platform/i18n/Calendar.h"

namespace ostrel::app {

namespace {

// One instance serves the subcommands: `single` fills start, `daily` time, `weekly` days, and
// `goal` fastHours and once, while type is bound by `single`, `daily` and `goal`. The words are
// kept as typed and are parsed only in the handlers, so a message can quote them. A field that the
// chosen subcommand does not bind keeps its empty or false default.
struct ScheduleArguments {
    std::string start;
    std::string time;
    std::string type;
    std::vector<std::string> days;
    std::string fastHours;
    bool once = false;
};

// An empty text stands for a TYPE that was left out. The setting is read when the handler runs,
// not when the command is registered, so the default is the one stored at that moment.
WindowType typeOrSetting(const std::string& text) {
    return text.empty() ? Setting::windowType() : parseWindowType(text);
}

// A template window: today at the time of day, of the type.
std::shared_ptr<Window> templateWindow(platform::Date now, const TimeOfDay& time,
                                       const WindowType& type, const std::string& what) {
    // The search begins at midnight of today rather than at `now`, so a time already past still
    // gives today's date: at 15:00 the text 09:00 gives 09:00 this morning. The policies settle
    // the days when clocks change: a skipped time moves to the next one that exists, and a
    // repeated time takes its first occurrence.
    const platform::Calendar calendar = platform::Calendar::current();
    const auto start = calendar.dateBySettingHour(
        time.hour, time.minute, 0, calendar.startOfDay(now),
        platform::Calendar::MatchingPolicy::nextTime, platform::Calendar::RepeatedTimePolicy::first,
        platform::Calendar::SearchDirection::forward);
    // `what` is the argument as the user typed it and serves this message only.
    if (!start) throw UsageError(what + " gives no time today");
    return std::make_shared<Window>(*start, type);
}

// The plan is stored first, as the app stores the plan the user picks: it decides whether
// revalidation moves the new schedule on in manual plan control.
void install(CommandContext& context, const std::shared_ptr<WindowSchedule>& schedule, Plan plan) {
    // Each handler calls lockDataFolder right before coming here and after its checks of the
    // arguments, so a usage error leaves both plan and schedule as they were. A new subcommand has
    // to keep that order.
    CurrentPlan::store(plan);
    const auto manager = sharedWindowManager(context);
    manager->setWindowSchedule(schedule, context.now(), true);
    // Comes before both forms of output, so that a throw here prevents printing a schedule as
    // installed when it was not stored.
    context.requireStored();
    if (context.json) {
        // Both forms read the result back from the manager instead of echoing the argument, so
        // they show what it really holds. After `none` the schedule is JSON null, or the word
        // "none" in text.
        context.printJSON(
            {{"schedule", manager->schedule()
                              ? nlohmann::ordered_json(scheduleKindText(*manager->schedule()))
                              : nlohmann::ordered_json(nullptr)},
             {"currentWindow", windowJSON(manager->currentWindow())}});
        return;
    }
    const auto& installed = manager->schedule();
    context.out << "Schedule: " << (installed ? scheduleKindText(*installed) : "none") << '\n';
    const auto& current = manager->currentWindow();
    context.out << "Current window: " << (current ? windowText(*current) : "none") << '\n';
}

}  // namespace

void addScheduleCommand(CLI::App& program, Commands& commands) {
    CLI::App* schedule = program.add_subcommand("schedule", "Install or remove the schedule");
    // Exactly one subcommand has to follow; a bare `ostrel schedule` is a usage error.
    schedule->require_subcommand(1);
    // The options write into these fields through references, and each handler that reads them
    // holds a copy of the pointer. That keeps the fields alive after this function returns.
    auto arguments = std::make_shared<ScheduleArguments>();
    const std::string typeHelp =
        "flexible, or the window's hours (one minute, 1/60, to 20); "
        "default: the window type setting";
    // Handlers capture this reference, so `commands` must outlive them.
    CommandContext& context = commands.context;

    CLI::App* single = schedule->add_subcommand("single", "One window starting at a date");
    single->add_option("START", arguments->start, "its start, ISO 8601")->required();
    single->add_option("TYPE", arguments->type, typeHelp);
    commands.add(single, [&context, arguments] {
        const platform::Date start = parseDate(arguments->start, "the start");
        const WindowType type = typeOrSetting(arguments->type);
        auto window = std::make_shared<Window>(start, type);
        // Checked while the START text is at hand, before any schedule is built around the window.
        requireStorable(*window, "the start '" + arguments->start + "'");
        auto schedule = std::make_shared<SingleWindowSchedule>(window);
        // The manager would drop a schedule with no window to come, and the old one with it.
        if (!schedule->nextEatingWindow(context.now()))
            throw UsageError("the start '" + arguments->start + "' lies in the past (now is " +
                             formatDate(context.now()) + "): the window of a single schedule " +
                             "starts at or after now");
        context.lockDataFolder();
        install(context, schedule, Plan::manual);
    });

    CLI::App* daily = schedule->add_subcommand("daily", "A window every day at a time of day");
    daily->add_option("TIME", arguments->time, "the time of day it opens, HH:MM")->required();
    daily->add_option("TYPE", arguments->type, typeHelp);
    commands.add(daily, [&context, arguments] {
        // One reading of the clock gives both the template's day and the schedule's reference
        // date, so the two cannot fall on either side of midnight.
        const platform::Date now = context.now();
        const TimeOfDay time = parseTimeOfDay(arguments->time, "the time");
        // Unlike `single`, a time that has already passed today is accepted, because the window
        // only serves as a template.
        auto window = templateWindow(now, time, typeOrSetting(arguments->type), arguments->time);
        context.lockDataFolder();
        install(context, std::make_shared<RepeatingWindowSchedule>(window, now), Plan::daily);
    });

    CLI::App* weekly = schedule->add_subcommand(
        "weekly", "Windows on chosen weekdays, e.g. monday=09:00,8 friday=12:00,flexible");
    weekly->add_option("DAYS", arguments->days, "DAY=HH:MM[,TYPE] for each day with a window")
        ->required();
    commands.add(weekly, [&context, arguments] {
        const platform::Date now = context.now();
        // Each template is dated today whatever its weekday; the map's key alone says which day it
        // belongs to. With monday=09:00,8 friday=12:00 both windows carry today's date, and friday
        // takes its type from the setting.
        WeekdayTemplates templates;
        for (const std::string& text : arguments->days) {
            const WeekdayWindow weekday = parseWeekdayWindow(text);
            auto window = templateWindow(
                now, weekday.time, weekday.type ? *weekday.type : Setting::windowType(), text);
            // emplace keeps the first entry and reports false for a second one on the same day, so
            // monday=09:00 monday=12:00 fails on the second text instead of dropping it silently.
            if (!templates.emplace(weekday.day, window).second)
                throw UsageError("the day of '" + text + "' is given twice");
        }
        context.lockDataFolder();
        install(context, std::make_shared<RepeatingWindowSchedule>(templates, now), Plan::weekly);
    });

    CLI::App* goal =
        schedule->add_subcommand("goal", "Fasts of a target length, each followed by a window");
    goal->add_option("FAST_HOURS", arguments->fastHours, "the fast's hours (at most 168)")
        ->required();
    goal->add_option("TYPE", arguments->type, typeHelp);
    goal->add_flag("--once", arguments->once, "one fast only, from now");
    commands.add(goal, [&context, arguments] {
        const platform::Date now = context.now();
        const double hours = parseNumber(arguments->fastHours, "the fast's hours");
        const double seconds = hours * 3600;
        // The schedule counts in seconds: 16 hours become 57600, and 168 become 604800. The
        // condition is written as a negated range so that NaN, which fails every comparison, is
        // refused too.
        if (!(seconds > 0 && seconds <= FastingGoalSchedule::kMaximumFastingDuration))
            throw UsageError("the fast's hours '" + arguments->fastHours +
                             "' are not more than 0 and at most 168");
        const WindowType type = typeOrSetting(arguments->type);
        // A single fast is anchored at `now`; the repeating mode takes no date of its own, but the
        // schedule below receives `now` in either case.
        const auto mode = arguments->once ? FastingGoalSchedule::Mode::singleFast(now)
                                          : FastingGoalSchedule::Mode::repeating();
        context.lockDataFolder();
        install(context, std::make_shared<FastingGoalSchedule>(mode, seconds, type, now),
                Plan::fastingGoal);
    });

    CLI::App* none = schedule->add_subcommand("none", "Remove the schedule and its window");
    // A null schedule is how install removes one. The plan goes to manual, the same as for
    // `single`.
    commands.add(none, [&context] {
        context.lockDataFolder();
        install(context, nullptr, Plan::manual);
    });
}

}  // namespace ostrel::app
