/*
 * Builds the whole answer in memory: pictures are appended to `files`, and the returned JSON
 * refers to them by name. answer() asks the widget once per family, renderEntry() draws every
 * entry it gets in each chosen scheme, and entryJson() wraps those renderings with the entry's own
 * data. Nothing is written to disk here. If a drawing fails, the exception leaves the pictures
 * made so far in `files`, so the list is complete only after a normal return.
 */
#include "platform/widgetkit/WidgetHostRendering.h"

#include <stdexcept>
#include <utility>

#include "platform/core/Clock.h"
#include "platform/i18n/Bundle.h"
#include "platform/ui/PngRenderer.h"
#include "platform/ui/SvgWriter.h"
#include "platform/uikit/UIColor.h"
#include "platform/widgetkit/WidgetFamilySizes.h"
#include "platform/widgetkit/WidgetHost.h"

namespace platform::widget_host {

namespace {

using Json = nlohmann::ordered_json;

ui::EnvironmentValues environmentFor(WidgetFamily family, ui::ColorScheme scheme) {
    ui::EnvironmentValues environment;
    environment.colorScheme = scheme;
    environment.widgetFamily = environmentWidgetFamily(family);
    // Texts are looked up in the main bundle each time the resolver is called, and the arguments
    // are put into the localized string, not into the key.
    environment.stringResolver = [](const std::string& key,
                                    const std::vector<std::string>& arguments) {
        return ui::formatObjectPlaceholders(Bundle::main().localizedString(key), arguments);
    };
    return environment;
}

Json rectJson(const ui::Rect& rect) {
    return Json{{"x", rect.origin().x},
                {"y", rect.origin().y},
                {"width", rect.size().width},
                {"height", rect.size().height}};
}

// An `after` policy without a date is written with a default Date; a kind outside the three gives
// null.
Json policyJson(const TimelineReloadPolicy& policy) {
    switch (policy.kind()) {
        case TimelineReloadPolicy::Kind::atEnd:
            return Json{{"kind", "atEnd"}};
        case TimelineReloadPolicy::Kind::never:
            return Json{{"kind", "never"}};
        case TimelineReloadPolicy::Kind::after:
            return Json{{"kind", "after"}, {"date", dateJson(policy.date().value_or(Date()))}};
    }
    return nullptr;
}

// Draws one entry in every scheme, adding its pictures to `files`; returns its renderings.
Json renderEntry(const HostedEntry& entry, const std::string& stem, WidgetFamily family,
                 const Options& options, std::vector<OutputFile>& files) {
    // The same size is given to the provider in answer(), so an entry is drawn at the size it was
    // asked for.
    const WidgetFamilySize size = widgetFamilySize(family);
    Json renderings = Json::array();
    for (ui::ColorScheme scheme : options.schemes) {
        // One display list feeds the PNG, the SVG and the links, so all three describe the same
        // layout. It is made anew for each scheme because the environment carries the scheme.
        const ui::DisplayList list = ui::makeDisplayList(entry.view, {size.width, size.height},
                                                         environmentFor(family, scheme));
        const RGBA background =
            UIColor::systemBackground().resolved(scheme == ui::ColorScheme::dark);
        // The stem "timeline-small-0" in the dark scheme gives "timeline-small-0-dark", shared by
        // both pictures.
        const std::string name = stem + "-" + std::string(schemeName(scheme));
        auto png = ui::renderPNG(list, {options.scale, background});
        if (!png) throw std::runtime_error("could not draw " + name + ".png");
        // The bytes are copied into a string of their own, as `png` ends with this turn of the
        // loop.
        files.push_back({name + ".png", std::string(png->stringView())});
        files.push_back({name + ".svg", ui::writeSVG(list, {background})});
        Json links = Json::array();
        for (const auto& link : list.links())
            links.push_back(Json{{"url", link.url}, {"rect", rectJson(link.frame)}});
        // `widgetURL` and `links` are always present: null and an empty array when the view has
        // none.
        renderings.push_back(
            Json{{"scheme", schemeName(scheme)},
                 {"png", name + ".png"},
                 {"svg", name + ".svg"},
                 {"widgetURL", list.widgetURL ? Json(*list.widgetURL) : Json(nullptr)},
                 {"links", std::move(links)}});
    }
    return renderings;
}

// `renderings` is taken by value so that the caller's temporary can be moved into the result. An
// entry without relevance gets an explicit null.
Json entryJson(const HostedEntry& entry, std::size_t index, Json renderings) {
    Json relevance = nullptr;
    if (entry.relevance)
        relevance =
            Json{{"score", entry.relevance->score}, {"duration", entry.relevance->duration}};
    return Json{{"index", index},
                {"date", dateJson(entry.date)},
                {"relevance", std::move(relevance)},
                {"fields", entry.fields},
                {"renderings", std::move(renderings)}};
}

}  // namespace

Json answer(const HostedWidget& widget, const Options& options, std::vector<OutputFile>& files) {
    // "now" is read from Clock, not from `options.now`, so a time given with `--now` appears here
    // only if the clock was set to it beforehand.
    Json summary{{"kind", widget.kind},
                 {"displayName", widget.displayName},
                 {"description", widget.description},
                 {"request", requestName(options.request)},
                 {"now", dateJson(Clock::now())},
                 {"scale", options.scale}};
    Json families = Json::array();
    for (WidgetFamily family : options.families) {
        const WidgetFamilySize size = widgetFamilySize(family);
        TimelineProviderContext context;
        context.family = family;
        context.displaySize = {size.width, size.height};
        const std::string familyName(widgetFamilyName(family));
        const std::string prefix = std::string(requestName(options.request)) + "-" + familyName;
        Json result{{"family", familyName},
                    {"size", Json{{"width", size.width}, {"height", size.height}}}};
        // Starts as an array because a default Json is null; a timeline without entries is thus
        // written as [].
        Json entries = Json::array();
        if (options.request == Request::timeline) {
            HostedTimeline timeline = widget.timeline(context);
            for (std::size_t i = 0; i < timeline.entries.size(); ++i) {
                const auto& entry = timeline.entries[i];
                // The index in the stem keeps the entries' pictures apart: "timeline-small-0",
                // then "timeline-small-1".
                entries.push_back(entryJson(
                    entry, i,
                    renderEntry(entry, prefix + "-" + std::to_string(i), family, options, files)));
            }
            // Ordered JSON keeps insertion order, so the policy is written ahead of the entries.
            result["policy"] = policyJson(timeline.policy);
        } else {
            // These two requests give exactly one entry, so its stem has no index
            // ("snapshot-small") and the result has no policy.
            HostedEntry entry = options.request == Request::placeholder
                                    ? widget.placeholder(context)
                                    : widget.snapshot(context);
            entries.push_back(
                entryJson(entry, 0, renderEntry(entry, prefix, family, options, files)));
        }
        result["entries"] = std::move(entries);
        families.push_back(std::move(result));
    }
    summary["families"] = std::move(families);
    return summary;
}

}  // namespace platform::widget_host
