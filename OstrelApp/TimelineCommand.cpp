// `ostrel timeline`: the complication timeline of the shared manager, as an agenda.
#include <memory>
#include <string>

#include "OstrelApp/Arguments.h"
#include "OstrelApp/Commands.h"
#include "OstrelApp/Output.h"
#include "OstrelApp/StoredReads.h"
#include "OstrelKit/manager/ComplicationTimeline.h"
#include "OstrelKit/manager/WindowManager.h"

namespace ostrel::app {

namespace {

// The help text of `--limit` repeats this number, so the two change together.
constexpr int kDefaultLimit = 20;

// Names for the JSON records. They are kept apart from `kindText`, so that the wording for people
// can change without changing what programs read.
const char* kindName(ComplicationTimelineEntry::Kind kind) {
    switch (kind) {
        case ComplicationTimelineEntry::Kind::placeholder:
            return "placeholder";
        case ComplicationTimelineEntry::Kind::eatingWindow:
            return "eatingWindow";
        case ComplicationTimelineEntry::Kind::fasting:
            return "fasting";
    }
    // Reached only by a value outside the enumerators, which is then shown as a placeholder.
    return "placeholder";
}

const char* kindText(ComplicationTimelineEntry::Kind kind) {
    switch (kind) {
        case ComplicationTimelineEntry::Kind::placeholder:
            return "nothing planned";
        case ComplicationTimelineEntry::Kind::eatingWindow:
            return "eating window";
        case ComplicationTimelineEntry::Kind::fasting:
            return "fasting";
    }
    return "nothing planned";
}

void runTimeline(CommandContext& context, const std::string& limitText) {
    // An empty text means the option was not given, or was given empty; both take the default. The
    // limit is parsed before the windows are loaded, so a bad number fails first.
    const int limit =
        limitText.empty()
            ? kDefaultLimit
            : parseInteger(limitText, "--limit", 1, ComplicationTimelineGenerator::kMaximumEntries);
    const auto manager = sharedWindowManager(context);
    const auto entries =
        ComplicationTimelineGenerator::generateTimeline(limit, context.now(), *manager);
    // With no entries this prints an empty array, where the text form prints nothing.
    if (context.json) {
        nlohmann::ordered_json list = nlohmann::ordered_json::array();
        for (const auto& entry : entries) {
            const auto dates = entry.relevantDates();
            list.push_back({{"kind", kindName(entry.kind())},
                            {"start", isoDate(dates.start)},
                            {"recommendedEndDate", isoDate(dates.recommendedEndDate)},
                            {"latestPossibleEndDate", isoDate(dates.latestPossibleEndDate)}});
        }
        context.printJSON(list);
        return;
    }
    for (const auto& entry : entries) {
        const auto dates = entry.relevantDates();
        context.out << formatDate(dates.start);
        if (dates.recommendedEndDate) context.out << " – " << formatDate(*dates.recommendedEndDate);
        context.out << "  " << kindText(entry.kind());
        // The latest end is told only when it adds something: with both ends equal it is left out,
        // and with no recommended end but a latest one, the optionals differ and it is shown.
        if (dates.latestPossibleEndDate && dates.latestPossibleEndDate != dates.recommendedEndDate)
            context.out << " (at the latest " << formatDate(*dates.latestPossibleEndDate) << ")";
        context.out << '\n';
    }
}

}  // namespace

void addTimelineCommand(CLI::App& program, Commands& commands) {
    CLI::App* timeline = program.add_subcommand(
        "timeline", "The watch complication's timeline: windows and fasts ahead");
    // Shared with the callback, because the parser fills the string and the command reads it after
    // this function has returned. `commands` is held by reference and must outlive the callback.
    auto limit = std::make_shared<std::string>();
    timeline->add_option("--limit", *limit, "the most entries (default 20)");
    commands.add(timeline, [&commands, limit] { runTimeline(commands.context, *limit); });
}

}  // namespace ostrel::app
