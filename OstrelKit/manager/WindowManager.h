#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "OstrelKit/foundation/AnyCoders.h"
#include "OstrelKit/foundation/DayOfWeek.h"
#include "OstrelKit/manager/NotesDelegate.h"
#include "OstrelKit/schedules/Plan.h"
#include "OstrelKit/schedules/Window.h"
#include "OstrelKit/schedules/WindowSchedule.h"
#include "OstrelKit/schedules/WindowType.h"
#include "platform/core/Date.h"

namespace ostrel {

class WindowManagerAction;
class WindowManagerStatus;
template <class T>
class Promise;

// The owner of the user's eating-window state: the current (upcoming or open) window, the
// schedule that supplies windows, and the history of finished windows, oldest first. It
// keeps at most one window per day and reports every completed change to its handlers.
// A shared object (hold it by std::shared_ptr). No lock: one thread at a time, and every
// handler runs synchronously on that thread before the operation returns.
class WindowManager {
  public:
    // What a reported change concerned.
    class Domain {
      public:
        enum class Kind {
            historicalData,
            eatingWindowSchedule,
            scheduleRevalidated,
            forceCurrentWindowUpdate,
            synchronizedWithServer,
            synchronizedWithConnectedDevice
        };

        // A change of the history window that starts at the date.
        static Domain historicalData(platform::Date date) {
            return Domain(Kind::historicalData, date);
        }
        static Domain eatingWindowSchedule() { return Domain(Kind::eatingWindowSchedule); }
        static Domain scheduleRevalidated() { return Domain(Kind::scheduleRevalidated); }
        static Domain forceCurrentWindowUpdate() { return Domain(Kind::forceCurrentWindowUpdate); }
        static Domain synchronizedWithServer() { return Domain(Kind::synchronizedWithServer); }
        static Domain synchronizedWithConnectedDevice() {
            return Domain(Kind::synchronizedWithConnectedDevice);
        }

        Kind kind() const { return kind_; }
        // The history window's start for historicalData; none for the others.
        std::optional<platform::Date> date() const { return date_; }
        bool operator==(const Domain&) const = default;

      private:
        explicit Domain(Kind kind, std::optional<platform::Date> date = std::nullopt)
            : kind_(kind), date_(date) {}

        Kind kind_;
        std::optional<platform::Date> date_;
    };

    // Defined in WindowManagerAction.h and WindowManagerStatus.h.
    using Action = WindowManagerAction;
    using Status = WindowManagerStatus;

    using UpdateHandler = std::function<void(const Domain&, platform::Date)>;
    using CurrentWindowUpdateHandler = std::function<void(const std::shared_ptr<Window>&)>;
    using WindowScheduleUpdateHandler = std::function<void(const std::shared_ptr<WindowSchedule>&)>;
    using LoggingHandler = std::function<void(const std::string&)>;
    using LogStackTrace = std::function<void(const std::vector<std::string>&)>;

    static constexpr const char* kPushingNextFromScheduleMessage = "Pushing next from schedule:";
    static constexpr const char* kSettingWindowScheduleMessage = "Setting window schedule to ";
    static constexpr const char* kConflictFreeWindowMessage =
        "Current window updated to next conflict-free window in schedule.";
    // Appended to the capitalised bundle identifier: the app's integer key of its plan.
    static constexpr const char* kCurrentPlanKeySuffix = ".user_defaults.key.Vantrel.current_plan";
    // The shortest fast allowed after the last window.
    static constexpr double kMinimumFastDuration = 14400;
    static constexpr const char* kDescription = "Deprecated";

    // A new, empty state created at the date; no observer or handler runs.
    explicit WindowManager(platform::Date referenceDate);
    WindowManager() = delete;
    WindowManager(const WindowManager&) = delete;
    WindowManager& operator=(const WindowManager&) = delete;

    // A new JSON coder on every call, with ISO 8601 dates and nothing else set.
    static AnyEncoder encoder();

    // The process-wide manager, made by the loader on first use (once, also when threads
    // race to it). Until the manager's storage exists the loader makes an empty manager.
    static std::shared_ptr<WindowManager> shared();
    // Replaces the shared manager (tests); null makes the next shared() load again.
    static void setShared(std::shared_ptr<WindowManager> manager);
    // Makes the settings measure fasts with the shared manager's fastDuration. Done when
    // the framework is loaded; call again only after something else replaced the provider.
    static void installFastDurationProvider();

    // ---- State

    std::shared_ptr<NotesDelegate> notesDelegate() const { return notesDelegate_.lock(); }
    void setNotesDelegate(const std::shared_ptr<NotesDelegate>& delegate) {
        notesDelegate_ = delegate;
    }
    const std::shared_ptr<Window>& currentWindow() const { return currentWindow_; }
    const std::shared_ptr<WindowSchedule>& schedule() const { return schedule_; }
    // Ascending by start; windows with equal starts in the order they arrived.
    const std::vector<std::shared_ptr<Window>>& previousWindows() const { return previousWindows_; }
    platform::Date dateCreated() const { return dateCreated_; }

    UpdateHandler updateHandler;
    CurrentWindowUpdateHandler currentWindowUpdateHandler;
    WindowScheduleUpdateHandler windowScheduleUpdateHandler;
    LoggingHandler loggingHandler;
    LogStackTrace logStackTrace;

    // The history, then the current window when there is one.
    std::vector<std::shared_ptr<Window>> allWindows() const;
    // No current window, no schedule and no history.
    bool isEmpty() const;

    // Whether two dates fall on the same local date in the current calendar. The one test
    // of "one window per day" throughout the manager.
    static bool isOnSameDay(platform::Date lhs, platform::Date rhs);
    // The first window of the list, in list order, starting on the same day as the date;
    // null for no date or no match.
    static std::shared_ptr<Window> windowWithSameDateAs(
        std::optional<platform::Date> date, const std::vector<std::shared_ptr<Window>>& inArray);
    // The same over allWindows().
    std::shared_ptr<Window> windowWithSameDateAs(std::optional<platform::Date> date) const;
    // The first of allWindows() on today's date.
    std::shared_ptr<Window> todayWindow() const;

    // The app's plan stored in the app group; none when the key is missing or names none.
    std::optional<Plan> getCurrentPlan() const;

    // Makes the window current (through the current window's observer).
    void updateActiveWindow(const std::shared_ptr<Window>& window);

    // Same current window and creation date, equal histories in order, and schedules both
    // absent or of one family and equal. Handlers and the delegate are not compared.
    bool isEqual(const WindowManager& other) const;
    std::string description() const { return kDescription; }

    // ---- Revalidation

    // Brings the state up to the date: closes an open window at its 20-hour cap, archives
    // every window that has ended by then (pulling the schedule's next one each time),
    // removes a schedule that offers nothing more, and reports scheduleRevalidated with the
    // date when anything changed. Does nothing in manual plan control with a ready-made or
    // no plan.
    void revalidateEatingWindowSchedule(platform::Date upTo);

    // ---- Status

    // Eating or fasting at the date, after revalidating up to it (which may archive
    // windows and report the change); none when neither the windows nor the active plan's
    // dates tell. Defined in WindowManagerStatus.cpp.
    std::optional<Status> currentStatus(platform::Date referenceDate);

    // ---- Note images (defined in NoteImageJobs.cpp)

    // Removes, in the background, the documents folder's ".jpg" files that no window of the
    // shared manager names. The names are taken here, on the manager's thread, and nothing
    // is removed unless the shared state loaded cleanly (see NoteImageJobs.h). Returns at once.
    static void cleanSharedManagerOrphanedNoteImages();
    // Uploads every note image of the shared manager that the ubiquity container lacks.
    // Manager's thread; returns at once.
    static void migrateSharedManagerNoteImagesToUbiquitousStorage();
    // Downloads every note image of the shared manager that this device lacks; the promise
    // is fulfilled, on the main queue, once every download started has answered (at once
    // when there is none). Never rejected. Manager's thread.
    static std::shared_ptr<Promise<std::monostate>> downloadAllNoteImagesInSharedManager();

    // ---- Schedule installation

    // Installs the schedule and its first window on a day without history (telling a new
    // schedule it became active at the date first), or, with null, clears the plan
    // settings and removes schedule and current window.
    void setWindowSchedule(const std::shared_ptr<WindowSchedule>& schedule,
                           platform::Date referenceDate, bool isNewSchedule);
    // Makes the schedule's next window that falls on a day without history current, and
    // reports it; a schedule with none left is removed.
    void updateCurrentWindowToNextConflictFreeWindowInSchedule(platform::Date referenceDate);

    // ---- Search

    // The first window of allWindows() on the day of the date, else of the days before
    // (up to ten) or after; the Before/After forms skip the date's own day.
    std::shared_ptr<Window> windowOnOrBeforeDate(platform::Date date) const;
    std::shared_ptr<Window> windowOnOrAfterDate(platform::Date date) const;
    std::shared_ptr<Window> windowBeforeDate(platform::Date date) const;
    std::shared_ptr<Window> windowAfterDate(platform::Date date) const;
    // The neighbour of the window in allWindows(), passing over windows of its own
    // calendar day; null for null, a window not in the list, or no neighbour.
    std::shared_ptr<Window> nextWindow(const std::shared_ptr<Window>& following) const;
    std::shared_ptr<Window> prevWindow(const std::shared_ptr<Window>& following) const;
    // The first window starting after the date; the last one starting before it.
    std::shared_ptr<Window> nextWindow(platform::Date closingDate) const;
    std::shared_ptr<Window> prevWindow(platform::Date closingDate) const;
    // Seconds from the window's end to the next window's start (or the reference date);
    // none without an end or for seven days or more.
    std::optional<double> fastDuration(const Window& window, platform::Date referenceDate) const;
    // The gap from the last window's (latest possible) end to the midnight ending its day,
    // at least four hours.
    double minimumAllowedFastDuration() const;

    // ---- Builders (none of them changes the manager; the calendar's failures end the process)

    // A window of the length at the template's time of day on the weekday's next occurrence
    // not before the earliest date, moved on day by day past days with history.
    std::shared_ptr<Window> buildUpcomingWindow(platform::Date eatingStart, double eatingLenH,
                                                DayOfWeek weekday,
                                                platform::Date atTheEarliest) const;
    // A window of the type at the template's time of day (its seconds only when asked) on
    // the first day not before the earliest date without history.
    std::shared_ptr<Window> buildUpcomingWindowOnOrAfter(platform::Date with,
                                                         const WindowType& type,
                                                         platform::Date atTheEarliest,
                                                         bool includeSecondsComponent) const;
    // As above, never before the current window's day.
    std::shared_ptr<Window> buildUpcomingWindowOnOrAfterSameDayAsCurrentWindow(
        platform::Date with, const WindowType& type, platform::Date atTheEarliest,
        bool includeSecondsComponent) const;
    // Today at the template's hour and minute, whatever the history holds.
    std::shared_ptr<Window> buildOverlapWindow(platform::Date startTimeTemplate,
                                               const WindowType& type) const;

  private:
    friend class WindowManagerTestPeer;

    // Assignments through the observers.
    void setCurrentWindow(std::shared_ptr<Window> window);
    void setSchedule(std::shared_ptr<WindowSchedule> schedule);
    void setPreviousWindows(std::vector<std::shared_ptr<Window>> windows);
    // Puts an ended window into the history after every window that starts no later.
    void insertIntoHistory(const std::shared_ptr<Window>& window);

    void currentWindowDidChange(const std::shared_ptr<Window>& previous);
    // Revalidation whose first pull from the schedule starts at searchFrom rather than at
    // upTo (so that a window of a day already in the history isn't offered again).
    void revalidate(platform::Date upTo, std::optional<platform::Date> searchFrom);
    bool planControlAllowsRevalidation() const;

    void report(const Domain& domain, platform::Date date) const;
    void log(const std::string& message) const;

    // The day-by-day search: the first window of allWindows() on the day of the date moved
    // by each offset in turn, in calendar days.
    std::shared_ptr<Window> windowOnDayNear(platform::Date date, int firstOffset, int step) const;
    std::shared_ptr<Window> neighbour(const Window* following, int step) const;
    // The history window on c's day, or c before the earliest date: c moves on a day.
    platform::Date firstFreeDay(platform::Date candidate, platform::Date atTheEarliest) const;

    std::weak_ptr<NotesDelegate> notesDelegate_;
    std::shared_ptr<Window> currentWindow_;
    std::shared_ptr<WindowSchedule> schedule_;
    std::vector<std::shared_ptr<Window>> previousWindows_;
    platform::Date dateCreated_;
    // Passes of the chain of dropping a window on a history day and searching again.
    int observerChainPasses_ = 0;
};

}  // namespace ostrel
