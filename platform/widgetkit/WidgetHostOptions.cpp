/*
 * Turns the command line into a checked Options value and supplies the words and date texts the
 * summary is written with. parseOptions starts from the widget's own families and the defaults of
 * Options, then lets each argument replace one of them, so a repeated option keeps its last value.
 * The first word or value it cannot take ends the parse with a UsageError, and the caller never
 * gets a half-filled Options. The returned families and schemes are non-empty and free of
 * duplicates that the command line itself brought in.
 */
#include "platform/widgetkit/WidgetHostOptions.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <optional>
#include <sstream>
#include <string>

#include "platform/core/Iso8601.h"
#include "platform/widgetkit/WidgetHost.h"

namespace platform::widget_host {

namespace {

// Both parseOptions and dateJson use this one format, so `--now` is read by the same rules as the
// summary's dates are written.
constexpr Iso8601Format kHostDates{true, true};

// Empty pieces are dropped, so "small,,large," gives two items and "," gives none; callers must
// handle an empty result. Spaces are kept, so "light, dark" yields " dark", which matches no
// scheme.
std::vector<std::string> splitList(const std::string& text) {
    std::vector<std::string> items;
    std::string item;
    std::istringstream stream(text);
    while (std::getline(stream, item, ','))
        if (!item.empty()) items.push_back(item);
    return items;
}

}  // namespace

std::string usage(std::string_view program) {
    const std::string name(program);
    // As many spaces as the name has characters, which lines the second row of options up under
    // the first whatever the program is called.
    const std::string indent(name.size(), ' ');
    return "usage: " + name +
           " [--request placeholder|snapshot|timeline] [--family small,medium,large]\n"
           "       " +
           indent +
           " [--scheme light,dark] [--output DIR] [--now DATE] [--scale N]\n"
           "       " +
           name +
           " load DIR\n"
           "\n"
           "  --request  what the system asks the widget for (default: timeline)\n"
           "  --family   the families to draw, comma-separated (default: every family the widget "
           "offers)\n"
           "  --scheme   the colour schemes to draw, comma-separated (default: light,dark)\n"
           "  --output   the folder the pictures and summary.json go to (default: out/widget); it\n"
           "             holds one whole answer at any time, so it must be new, empty or an "
           "answer\n"
           "  --now      the current time, ISO 8601 with a zone, e.g. 2024-05-06T14:30:00Z\n"
           "             (default: the system clock)\n"
           "  --scale    pixels per point of the PNG pictures (default: 3)\n"
           "  load DIR   stores each DIR/<key>.json in the app group's suite under <key>, all or "
           "none\n";
}

std::string_view requestName(Request request) {
    switch (request) {
        case Request::placeholder:
            return "placeholder";
        case Request::snapshot:
            return "snapshot";
        case Request::timeline:
            return "timeline";
    }
    // Reached only by a value outside the enumerators; it gives the function a result on every
    // path.
    return "timeline";
}

std::string_view schemeName(ui::ColorScheme scheme) {
    return scheme == ui::ColorScheme::dark ? "dark" : "light";
}

nlohmann::ordered_json dateJson(Date date) {
    if (auto text = writeIso8601(date, kHostDates)) return *text;
    return nullptr;
}

Options parseOptions(const HostedWidget& widget, const std::vector<std::string>& arguments) {
    Options options;
    // Without `--family` this list stands, in the widget's order.
    options.families = widget.families;
    for (std::size_t i = 0; i < arguments.size(); ++i) {
        // "--output=DIR" is "--output DIR", as the app's program takes it.
        const std::string& word = arguments[i];
        // Only a word starting with "--" is split, and only at its first '=': "--output=a=b" gives
        // the option "--output" and the value "a=b".
        const std::size_t equals = word.rfind("--", 0) == 0 ? word.find('=') : std::string::npos;
        const std::string option = word.substr(0, equals);
        std::optional<std::string> given;
        // "--output=" gives an empty value, not a missing one, so the next argument is left alone
        // and the option's own check decides.
        if (equals != std::string::npos) given = word.substr(equals + 1);
        // Call this once per option: without an inline value it moves `i` on to the next argument,
        // and a second call would swallow another one. The reference points into `given` or
        // `arguments`, which both outlive the branch using it.
        auto value = [&]() -> const std::string& {
            if (given) return *given;
            if (i + 1 >= arguments.size()) throw UsageError("option " + option + " needs a value");
            return arguments[++i];
        };
        if (option == "--request") {
            const std::string& name = value();
            if (name == "placeholder")
                options.request = Request::placeholder;
            else if (name == "snapshot")
                options.request = Request::snapshot;
            else if (name == "timeline")
                options.request = Request::timeline;
            else
                throw UsageError("unknown request '" + name + "'");
        } else if (option == "--family") {
            // The named families replace the default list instead of adding to it.
            options.families.clear();
            for (const auto& name : splitList(value())) {
                auto family = widgetFamilyNamed(name);
                if (!family) throw UsageError("unknown family '" + name + "'");
                if (std::find(widget.families.begin(), widget.families.end(), *family) ==
                    widget.families.end())
                    throw UsageError("the widget " + widget.kind + " does not offer the family '" +
                                     name + "'");
                // "small,small" is kept once, since a second pass over a family would produce the
                // same picture names again. The order is the one given.
                if (std::find(options.families.begin(), options.families.end(), *family) ==
                    options.families.end())
                    options.families.push_back(*family);
            }
            // Catches a value such as "," that holds no names at all.
            if (options.families.empty()) throw UsageError("--family names no family");
        } else if (option == "--scheme") {
            options.schemes.clear();
            for (const auto& name : splitList(value())) {
                ui::ColorScheme scheme;
                if (name == "light")
                    scheme = ui::ColorScheme::light;
                else if (name == "dark")
                    scheme = ui::ColorScheme::dark;
                else
                    throw UsageError("unknown colour scheme '" + name + "'");
                if (std::find(options.schemes.begin(), options.schemes.end(), scheme) ==
                    options.schemes.end())
                    options.schemes.push_back(scheme);
            }
            if (options.schemes.empty()) throw UsageError("--scheme names no colour scheme");
        } else if (option == "--output") {
            options.output = value();
            if (options.output.empty()) throw UsageError("--output needs a folder");
        } else if (option == "--now") {
            const std::string& text = value();
            std::string reason;
            options.now = readIso8601(text, kHostDates, &reason);
            if (!options.now)
                throw UsageError("--now '" + text + "' is not an ISO 8601 date such as " +
                                 "2024-05-06T14:30:00Z: " + reason);
        } else if (option == "--scale") {
            const std::string& text = value();
            char* end = nullptr;
            const double scale = std::strtod(text.c_str(), &end);
            // strtod stops at the first character it cannot use, so "3x" leaves `end` on the 'x'
            // and is refused. "nan" is false in both range comparisons, which is why isfinite is
            // needed.
            if (text.empty() || *end != '\0' || !std::isfinite(scale) || scale <= 0 || scale > 8)
                throw UsageError("--scale '" + text + "' is not a number above 0 and at most 8");
            options.scale = scale;
        } else {
            // A word without dashes lands here too, as `option` is then the whole word.
            throw UsageError("unknown option '" + option + "'");
        }
    }
    // Only a widget that lists no families, run without `--family`, gets this far with an empty
    // list.
    if (options.families.empty())
        throw UsageError("the widget " + widget.kind + " offers no family");
    return options;
}

}  // namespace platform::widget_host
