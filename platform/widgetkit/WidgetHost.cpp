#include "platform/widgetkit/WidgetHost.h"

#include "platform/core/CivilDate.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <ctime>
#include <fstream>
#include <iterator>
#include <random>
#include <sstream>
#include <stdexcept>
#include <system_error>

#include "platform/core/Clock.h"
#include "platform/core/Data.h"
#include "platform/defaults/UserDefaults.h"
#include "platform/i18n/Bundle.h"
#include "platform/ui/PngRenderer.h"
#include "platform/ui/SvgWriter.h"
#include "platform/uikit/UIColor.h"
#include "platform/widgetkit/WidgetFamilySizes.h"

namespace platform {

namespace {

namespace fs = std::filesystem;
using Json = nlohmann::ordered_json;

constexpr const char* kUsage =
    "usage: ostrel-widget [--request placeholder|snapshot|timeline] [--family small,medium,large]\n"
    "                     [--scheme light,dark] [--output DIR] [--now DATE] [--scale N]\n"
    "       ostrel-widget load DIR\n"
    "\n"
    "  --request  what the system asks the widget for (default: timeline)\n"
    "  --family   the families to draw, comma-separated (default: every family the widget offers)\n"
    "  --scheme   the colour schemes to draw, comma-separated (default: light,dark)\n"
    "  --output   the folder the pictures and summary.json go to (default: out/widget)\n"
    "  --now      the current time, ISO 8601 with a zone, e.g. 2024-05-06T14:30:00Z\n"
    "             (default: the system clock)\n"
    "  --scale    pixels per point of the PNG pictures (default: 3)\n"
    "  load DIR   stores each DIR/<key>.json in the app group's suite under <key>\n";

constexpr const char* kSummaryFileName = "summary.json";
constexpr const char* kDefaultOutput = "out/widget";

enum class Request { placeholder, snapshot, timeline };

struct Options {
    Request request = Request::timeline;
    std::vector<WidgetFamily> families;
    std::vector<ui::ColorScheme> schemes{ui::ColorScheme::light, ui::ColorScheme::dark};
    fs::path output = kDefaultOutput;
    std::optional<Date> now;
    double scale = kWidgetPixelScale;
};

struct UsageError : std::runtime_error {
    using std::runtime_error::runtime_error;
};

std::string_view requestName(Request request) {
    switch (request) {
        case Request::placeholder: return "placeholder";
        case Request::snapshot: return "snapshot";
        case Request::timeline: return "timeline";
    }
    return "timeline";
}

std::string_view schemeName(ui::ColorScheme scheme) {
    return scheme == ui::ColorScheme::dark ? "dark" : "light";
}

std::vector<std::string> splitList(const std::string& text) {
    std::vector<std::string> items;
    std::string item;
    std::istringstream stream(text);
    while (std::getline(stream, item, ','))
        if (!item.empty()) items.push_back(item);
    return items;
}

// "YYYY-MM-DDTHH:MM:SS[.fff](Z|+HH:MM|-HH:MM)"; none for any other text.
std::optional<Date> parseISO8601(const std::string& text) {
    int year, month, day, hour, minute, consumed = 0;
    double second;
    if (std::sscanf(text.c_str(), "%4d-%2d-%2dT%2d:%2d:%lf%n", &year, &month, &day, &hour,
                    &minute, &second, &consumed) != 6)
        return std::nullopt;
    if (month < 1 || month > 12 || day < 1 || day > 31 || hour > 23 || minute > 59 ||
        !(second >= 0 && second < 61))
        return std::nullopt;
    std::string zone = text.substr(static_cast<std::size_t>(consumed));
    int offset = 0;
    if (zone != "Z") {
        int zoneHours, zoneMinutes, zoneConsumed = 0;
        char sign;
        if (zone.size() != 6 ||
            std::sscanf(zone.c_str(), "%c%2d:%2d%n", &sign, &zoneHours, &zoneMinutes,
                        &zoneConsumed) != 3 ||
            zoneConsumed != 6 || (sign != '+' && sign != '-') || zoneHours > 23 || zoneMinutes > 59)
            return std::nullopt;
        offset = (sign == '-' ? -1 : 1) * (zoneHours * 3600 + zoneMinutes * 60);
    }
    const double unix = static_cast<double>(daysFromCivil(year, static_cast<unsigned>(month),
                                                          static_cast<unsigned>(day))) *
                            86400 +
                        hour * 3600 + minute * 60 + second - offset;
    return Date::fromTimeIntervalSince1970(unix);
}

std::string formatISO8601(Date date) {
    const double unix = date.timeIntervalSince1970();
    if (!std::isfinite(unix)) return "";
    const auto whole = static_cast<std::time_t>(std::floor(unix));
    std::tm parts{};
    if (!gmtime_r(&whole, &parts)) return "";
    char text[40];
    std::strftime(text, sizeof text, "%Y-%m-%dT%H:%M:%S", &parts);
    std::string result = text;
    const double fraction = unix - std::floor(unix);
    if (fraction >= 0.0005) {
        char digits[8];
        std::snprintf(digits, sizeof digits, "%.3f", fraction);
        result += digits + 1;
    }
    return result + "Z";
}

Options parseOptions(const HostedWidget& widget, const std::vector<std::string>& arguments) {
    Options options;
    options.families = widget.families;
    for (std::size_t i = 0; i < arguments.size(); ++i) {
        const std::string& option = arguments[i];
        auto value = [&]() -> const std::string& {
            if (i + 1 >= arguments.size()) throw UsageError("option " + option + " needs a value");
            return arguments[++i];
        };
        if (option == "--request") {
            const std::string& name = value();
            if (name == "placeholder") options.request = Request::placeholder;
            else if (name == "snapshot") options.request = Request::snapshot;
            else if (name == "timeline") options.request = Request::timeline;
            else throw UsageError("unknown request '" + name + "'");
        } else if (option == "--family") {
            options.families.clear();
            for (const auto& name : splitList(value())) {
                auto family = widgetFamilyNamed(name);
                if (!family) throw UsageError("unknown family '" + name + "'");
                if (std::find(widget.families.begin(), widget.families.end(), *family) ==
                    widget.families.end())
                    throw UsageError("the widget " + widget.kind + " does not offer the family '" +
                                     name + "'");
                if (std::find(options.families.begin(), options.families.end(), *family) ==
                    options.families.end())
                    options.families.push_back(*family);
            }
            if (options.families.empty()) throw UsageError("--family names no family");
        } else if (option == "--scheme") {
            options.schemes.clear();
            for (const auto& name : splitList(value())) {
                ui::ColorScheme scheme;
                if (name == "light") scheme = ui::ColorScheme::light;
                else if (name == "dark") scheme = ui::ColorScheme::dark;
                else throw UsageError("unknown colour scheme '" + name + "'");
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
            options.now = parseISO8601(text);
            if (!options.now)
                throw UsageError("--now '" + text + "' is not an ISO 8601 date such as 2024-05-06T14:30:00Z");
        } else if (option == "--scale") {
            const std::string& text = value();
            char* end = nullptr;
            const double scale = std::strtod(text.c_str(), &end);
            if (text.empty() || *end != '\0' || !std::isfinite(scale) || scale <= 0 || scale > 8)
                throw UsageError("--scale '" + text + "' is not a number above 0 and at most 8");
            options.scale = scale;
        } else {
            throw UsageError("unknown option '" + option + "'");
        }
    }
    if (options.families.empty()) throw UsageError("the widget " + widget.kind + " offers no family");
    return options;
}

// Restores the process clock however the request ends.
class ClockOverride {
  public:
    explicit ClockOverride(std::optional<Date> now) {
        if (now) {
            const Date fixed = *now;
            previous_ = Clock::setSource([fixed] { return fixed; });
            active_ = true;
        }
    }
    ~ClockOverride() {
        if (active_) Clock::setSource(previous_);
    }
    ClockOverride(const ClockOverride&) = delete;
    ClockOverride& operator=(const ClockOverride&) = delete;

  private:
    Clock::Source previous_;
    bool active_ = false;
};

ui::EnvironmentValues environmentFor(WidgetFamily family, ui::ColorScheme scheme) {
    ui::EnvironmentValues environment;
    environment.colorScheme = scheme;
    environment.widgetFamily = environmentWidgetFamily(family);
    environment.stringResolver = [](const std::string& key, const std::vector<std::string>& arguments) {
        return ui::formatObjectPlaceholders(Bundle::main().localizedString(key), arguments);
    };
    return environment;
}

Json rectJson(const ui::Rect& rect) {
    return Json{{"x", rect.origin().x}, {"y", rect.origin().y}, {"width", rect.size().width},
                {"height", rect.size().height}};
}

Json policyJson(const TimelineReloadPolicy& policy) {
    switch (policy.kind()) {
        case TimelineReloadPolicy::Kind::atEnd: return Json{{"kind", "atEnd"}};
        case TimelineReloadPolicy::Kind::never: return Json{{"kind", "never"}};
        case TimelineReloadPolicy::Kind::after:
            return Json{{"kind", "after"}, {"date", formatISO8601(policy.date().value_or(Date()))}};
    }
    return nullptr;
}

struct OutputFile {
    std::string name;
    std::string bytes;
};

// Draws one entry in every scheme, adding its pictures to `files`; returns its renderings.
Json renderEntry(const HostedEntry& entry, const std::string& stem, WidgetFamily family,
                 const Options& options, std::vector<OutputFile>& files) {
    const WidgetFamilySize size = widgetFamilySize(family);
    Json renderings = Json::array();
    for (ui::ColorScheme scheme : options.schemes) {
        const ui::DisplayList list =
            ui::makeDisplayList(entry.view, {size.width, size.height}, environmentFor(family, scheme));
        const RGBA background = UIColor::systemBackground().resolved(scheme == ui::ColorScheme::dark);
        const std::string name = stem + "-" + std::string(schemeName(scheme));
        auto png = ui::renderPNG(list, {options.scale, background});
        if (!png) throw std::runtime_error("could not draw " + name + ".png");
        files.push_back({name + ".png", std::string(png->stringView())});
        files.push_back({name + ".svg", ui::writeSVG(list, {background})});
        Json links = Json::array();
        for (const auto& link : list.links())
            links.push_back(Json{{"url", link.url}, {"rect", rectJson(link.frame)}});
        renderings.push_back(Json{{"scheme", schemeName(scheme)},
                                  {"png", name + ".png"},
                                  {"svg", name + ".svg"},
                                  {"widgetURL", list.widgetURL ? Json(*list.widgetURL) : Json(nullptr)},
                                  {"links", std::move(links)}});
    }
    return renderings;
}

Json entryJson(const HostedEntry& entry, std::size_t index, Json renderings) {
    Json relevance = nullptr;
    if (entry.relevance)
        relevance = Json{{"score", entry.relevance->score}, {"duration", entry.relevance->duration}};
    return Json{{"index", index},
                {"date", formatISO8601(entry.date)},
                {"relevance", std::move(relevance)},
                {"fields", entry.fields},
                {"renderings", std::move(renderings)}};
}

// Answers the request for every family, drawing into `files`; returns the summary.
Json answer(const HostedWidget& widget, const Options& options, std::vector<OutputFile>& files) {
    Json summary{{"kind", widget.kind},
                 {"displayName", widget.displayName},
                 {"description", widget.description},
                 {"request", requestName(options.request)},
                 {"now", formatISO8601(Clock::now())},
                 {"scale", options.scale}};
    Json families = Json::array();
    for (WidgetFamily family : options.families) {
        const WidgetFamilySize size = widgetFamilySize(family);
        TimelineProviderContext context;
        context.family = family;
        context.displaySize = {size.width, size.height};
        const std::string familyName(widgetFamilyName(family));
        const std::string prefix = std::string(requestName(options.request)) + "-" + familyName;
        Json result{{"family", familyName}, {"size", Json{{"width", size.width}, {"height", size.height}}}};
        Json entries = Json::array();
        if (options.request == Request::timeline) {
            HostedTimeline timeline = widget.timeline(context);
            for (std::size_t i = 0; i < timeline.entries.size(); ++i) {
                const auto& entry = timeline.entries[i];
                entries.push_back(entryJson(
                    entry, i, renderEntry(entry, prefix + "-" + std::to_string(i), family, options, files)));
            }
            result["policy"] = policyJson(timeline.policy);
        } else {
            HostedEntry entry = options.request == Request::placeholder ? widget.placeholder(context)
                                                                        : widget.snapshot(context);
            entries.push_back(entryJson(entry, 0, renderEntry(entry, prefix, family, options, files)));
        }
        result["entries"] = std::move(entries);
        families.push_back(std::move(result));
    }
    summary["families"] = std::move(families);
    return summary;
}

// Writes every file through a temporary name and a rename, so each is whole or absent.
// On failure removes what it wrote and throws.
void writeFiles(const fs::path& folder, const std::vector<OutputFile>& files) {
    std::vector<fs::path> written;
    std::random_device device;
    const std::string tag = std::to_string(device());
    auto undo = [&] {
        std::error_code ignored;
        for (const auto& path : written) fs::remove(path, ignored);
    };
    // An earlier answer's summary would vouch for pictures this one replaces or removes.
    const fs::path summary = folder / kSummaryFileName;
    std::error_code status;
    if (fs::is_regular_file(fs::symlink_status(summary, status)) && !fs::remove(summary, status))
        throw std::runtime_error("cannot replace " + summary.string() +
                                 (status ? ": " + status.message() : ""));
    for (const auto& file : files) {
        const fs::path target = folder / file.name;
        const fs::path temporary = folder / ("." + file.name + "." + tag + ".partial");
        {
            std::ofstream stream(temporary, std::ios::binary | std::ios::trunc);
            stream.write(file.bytes.data(), static_cast<std::streamsize>(file.bytes.size()));
            stream.close();
            if (!stream) {
                std::error_code ignored;
                fs::remove(temporary, ignored);
                undo();
                throw std::runtime_error("cannot write " + target.string());
            }
        }
        std::error_code error;
        fs::rename(temporary, target, error);
        if (error) {
            fs::remove(temporary, error);
            undo();
            throw std::runtime_error("cannot write " + target.string());
        }
        written.push_back(target);
    }
}

void prepareFolder(const fs::path& folder) {
    std::error_code error;
    fs::create_directories(folder, error);
    if (error || !fs::is_directory(folder))
        throw std::runtime_error("cannot use the output folder " + folder.string() +
                                 (error ? ": " + error.message() : ": not a folder"));
}

int runRequest(const HostedWidget& widget, const Options& options, std::ostream& out) {
    prepareFolder(options.output);
    std::vector<OutputFile> files;
    Json summary;
    {
        ClockOverride clock(options.now);
        summary = answer(widget, options, files);
    }
    // The summary goes last: its presence says the pictures beside it are complete.
    files.push_back({kSummaryFileName, summary.dump(2) + "\n"});
    writeFiles(options.output, files);
    out << "wrote " << files.size() << " files to " << options.output.string() << " (see "
        << (options.output / kSummaryFileName).string() << ")\n";
    return 0;
}

int runLoad(const std::vector<std::string>& arguments, const WidgetHostEnvironment& environment,
            std::ostream& out, std::ostream& err) {
    if (arguments.size() != 2) {
        err << "load needs exactly one folder of records\n" << kUsage;
        return 2;
    }
    if (environment.appGroup.empty()) {
        err << "this widget belongs to no app group to load records into\n";
        return 1;
    }
    const fs::path folder = arguments[1];
    std::error_code error;
    if (!fs::is_directory(folder, error)) {
        err << "cannot read the folder of records " << folder.string() << '\n';
        return 1;
    }
    std::vector<fs::path> paths;
    for (const auto& item : fs::directory_iterator(folder, error))
        if (item.is_regular_file() && item.path().extension() == ".json") paths.push_back(item.path());
    if (error) {
        err << "cannot read the folder of records " << folder.string() << ": " << error.message() << '\n';
        return 1;
    }
    std::sort(paths.begin(), paths.end());
    if (paths.empty()) {
        err << "no <key>.json records in " << folder.string() << '\n';
        return 1;
    }
    // Every record is read and checked before any is stored, so a bad one stores nothing.
    std::vector<std::pair<std::string, Data>> records;
    for (const auto& path : paths) {
        std::ifstream stream(path, std::ios::binary);
        std::string bytes((std::istreambuf_iterator<char>(stream)), std::istreambuf_iterator<char>());
        if (!stream.good() && !stream.eof()) {
            err << "cannot read " << path.string() << '\n';
            return 1;
        }
        if (!nlohmann::json::accept(bytes)) {
            err << path.string() << " is not JSON; nothing was stored\n";
            return 1;
        }
        records.emplace_back(path.stem().string(), Data::fromString(bytes));
    }
    auto suite = UserDefaults::suite(environment.appGroup);
    if (!suite || !suite->isUsable()) {
        err << "cannot open the app group's suite " << environment.appGroup << '\n';
        return 1;
    }
    for (const auto& [key, bytes] : records) {
        suite->set(PropertyListValue(bytes), key);
        if (suite->data(key) != bytes) {
            err << "could not store " << key << " in " << suite->path().string() << '\n';
            return 1;
        }
        out << "stored " << key << " (" << bytes.size() << " bytes) in " << suite->path().string() << '\n';
    }
    return 0;
}

}  // namespace

int runWidgetHost(const HostedWidget& widget, const std::vector<std::string>& arguments,
                  const WidgetHostEnvironment& environment, std::ostream& out, std::ostream& err) {
    if (!arguments.empty() && arguments.front() == "load") return runLoad(arguments, environment, out, err);
    if (!arguments.empty() && (arguments.front() == "--help" || arguments.front() == "-h")) {
        out << kUsage;
        return 0;
    }
    Options options;
    try {
        options = parseOptions(widget, arguments);
    } catch (const UsageError& error) {
        err << error.what() << "\n\n" << kUsage;
        return 2;
    }
    try {
        return runRequest(widget, options, out);
    } catch (const std::exception& error) {
        err << error.what() << '\n';
        return 1;
    }
}

}  // namespace platform
