#pragma once

// The host that plays the system's part for a widget on this platform: it answers the
// placeholder, snapshot and timeline requests of one widget, draws every entry in the
// requested families and colour schemes to PNG and SVG, and writes a JSON summary.
//
//   <program> [--request placeholder|snapshot|timeline] [--family small,medium,large]
//             [--scheme light,dark] [--output DIR] [--now DATE] [--scale N]
//   <program> load DIR      stores every DIR/<key>.json in the app group's suite under <key>

#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <functional>
#include <future>
#include <iostream>
#include <memory>
#include <mutex>
#include <nlohmann/json.hpp>
#include <optional>
#include <ostream>
#include <string>
#include <utility>
#include <vector>

#include "platform/coding/JSONEncoder.h"
#include "platform/core/Date.h"
#include "platform/core/FileOutputBuffer.h"
#include "platform/core/FileSizeLimit.h"
#include "platform/ui/Color.h"
#include "platform/ui/View.h"
#include "platform/widgetkit/StaticConfiguration.h"
#include "platform/widgetkit/Timeline.h"
#include "platform/widgetkit/TimelineProvider.h"
#include "platform/widgetkit/TimelineReloadPolicy.h"
#include "platform/widgetkit/WidgetFamily.h"

namespace platform {

// A widget: a value whose body() is its configuration.
template <class W>
concept Widget = std::default_initializable<W> && requires(const W& widget) {
    widget.body().kind();
    widget.body().provider();
};

// One entry as the host keeps it: its date and relevance, its fields for the summary (null
// when the entry type cannot be encoded), and its view.
struct HostedEntry {
    Date date;
    std::optional<TimelineEntryRelevance> relevance;
    nlohmann::ordered_json fields;
    ui::View view;
};

struct HostedTimeline {
    std::vector<HostedEntry> entries;
    TimelineReloadPolicy policy = TimelineReloadPolicy::atEnd();
};

// A widget with its entry type erased. Each request returns once the provider has called
// its completion; a provider that never does makes the request throw std::runtime_error.
struct HostedWidget {
    std::string kind;
    std::string displayName;
    std::string description;
    std::vector<WidgetFamily> families;
    std::function<HostedEntry(const TimelineProviderContext&)> placeholder;
    std::function<HostedEntry(const TimelineProviderContext&)> snapshot;
    std::function<HostedTimeline(const TimelineProviderContext&)> timeline;
};

// What the system knows of the process beyond its widget.
struct WidgetHostEnvironment {
    // The program's name in its usage and messages; empty: the name it was started by.
    std::string programName;
    // The app group's suite the `load` command writes into; empty refuses the command.
    std::string appGroup;
    // Whether `load` may store the bytes of DIR/<key>.json under <key>: none when it may,
    // else what is wrong (a name the widget does not read, a record that does not decode).
    // Unset: any JSON under any name.
    std::function<std::optional<std::string>(const std::string& key, const Data& bytes)>
        checkRecord;
    // How long a request may wait for its provider's completion.
    std::chrono::milliseconds completionTimeout{30000};
};

// Runs one command (the program's arguments without its name). Returns the exit status:
// 0 when done, 2 for bad options (with the usage on `err`), 1 when the request, the
// drawing or the writing failed. A request's answer replaces the output folder whole, and
// a failed one leaves it as it was; `load` stores every record or none.
int runWidgetHost(const HostedWidget& widget, const std::vector<std::string>& arguments,
                  const WidgetHostEnvironment& environment, std::ostream& out, std::ostream& err);

namespace widget_host_detail {

// The entry's fields as JSON, dates in ISO 8601; null when its type cannot be encoded or
// encoding fails.
template <class EntryType>
nlohmann::ordered_json entryFields(const EntryType& entry) {
    if constexpr (Encodable<EntryType>) {
        try {
            JSONEncoder encoder;
            encoder.dateEncodingStrategy = JSONEncoder::DateEncodingStrategy::iso8601;
            const Data bytes = encoder.encode(entry);
            return nlohmann::ordered_json::parse(bytes.stringView());
        } catch (const std::exception&) {
            return nullptr;
        }
    } else {
        return nullptr;
    }
}

template <class Configuration>
HostedEntry hostedEntry(const std::shared_ptr<const Configuration>& configuration,
                        const typename Configuration::Entry& entry) {
    return HostedEntry{entry.date, relevanceOf(entry), entryFields(entry),
                       configuration->content(entry)};
}

// Waits for a completion that may come on another thread, or never.
template <class Value>
class CompletionWaiter {
  public:
    std::function<void(Value)> completion() {
        auto state = state_;
        return [state](Value value) {
            std::lock_guard lock(state->mutex);
            if (state->called) return;
            state->called = true;
            state->promise.set_value(std::move(value));
        };
    }
    Value wait(std::chrono::milliseconds timeout) {
        auto future = state_->promise.get_future();
        if (future.wait_for(timeout) != std::future_status::ready)
            throw std::runtime_error("the widget's provider did not call its completion");
        return future.get();
    }

  private:
    struct State {
        std::mutex mutex;
        bool called = false;
        std::promise<Value> promise;
    };
    std::shared_ptr<State> state_ = std::make_shared<State>();
};

}  // namespace widget_host_detail

// The widget's configuration with its entry type erased.
template <Widget W>
HostedWidget hostWidget(const W& widget, std::chrono::milliseconds completionTimeout) {
    using Configuration = std::remove_cvref_t<decltype(widget.body())>;
    using EntryType = typename Configuration::Entry;
    using namespace widget_host_detail;
    auto configuration = std::make_shared<const Configuration>(widget.body());
    HostedWidget hosted;
    hosted.kind = configuration->kind();
    hosted.displayName = configuration->displayName();
    hosted.description = configuration->descriptionText();
    hosted.families = configuration->families();
    hosted.placeholder = [configuration](const TimelineProviderContext& context) {
        return hostedEntry(configuration, configuration->provider().placeholder(context));
    };
    hosted.snapshot = [configuration, completionTimeout](const TimelineProviderContext& context) {
        CompletionWaiter<EntryType> waiter;
        configuration->provider().getSnapshot(context, waiter.completion());
        return hostedEntry(configuration, waiter.wait(completionTimeout));
    };
    hosted.timeline = [configuration, completionTimeout](const TimelineProviderContext& context) {
        CompletionWaiter<Timeline<EntryType>> waiter;
        configuration->provider().getTimeline(context, waiter.completion());
        Timeline<EntryType> timeline = waiter.wait(completionTimeout);
        HostedTimeline result;
        result.policy = timeline.policy;
        for (const auto& entry : timeline.entries)
            result.entries.push_back(hostedEntry(configuration, entry));
        return result;
    };
    return hosted;
}

// The program entry of a widget extension: hosts W with the process's arguments.
template <Widget W>
int widgetMain(int argc, char** argv, WidgetHostEnvironment environment = {}) {
    std::vector<std::string> arguments;
    for (int i = 1; i < argc; ++i) arguments.emplace_back(argv[i]);
    if (environment.programName.empty())
        environment.programName =
            std::filesystem::path(argc > 0 ? argv[0] : "widget").filename().string();
    catchFileSizeLimit();
    // An answer cut short by a full disk or a closed pipe is a failure, not a success.
    FileOutputBuffer buffer(STDOUT_FILENO);
    std::ostream out(&buffer);
    int code = 1;
    try {
        code = runWidgetHost(hostWidget(W(), environment.completionTimeout), arguments, environment,
                             out, std::cerr);
    } catch (const std::exception& error) {
        std::cerr << environment.programName << ": " << error.what() << '\n';
    }
    if (const auto failure = buffer.finish()) {
        std::cerr << environment.programName << ": cannot write the output: " << *failure << '\n';
        if (code == 0) code = 1;
    }
    return code;
}

}  // namespace platform
