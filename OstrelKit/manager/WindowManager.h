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
#include "OstrelKit/foundation/StoredRecordReading.h"
#include "OstrelKit/manager/NotesDelegate.h"
#include "OstrelKit/schedules/Window.h"
#include "OstrelKit/schedules/WindowSchedule.h"
#include "OstrelKit/settings/Plan.h"
#include "OstrelKit/settings/SettingOptions.h"
#include "OstrelKit/settings/WindowType.h"
#include "platform/coding/Coding.h"
#include "platform/core/Data.h"
#include "platform/core/Date.h"

namespace platform {
class NSCoder;  // the keyed-archive reader's coder
class UserDefaults;
}  // namespace platform

namespace ostrel {

class WindowManagerAction;
class WindowManagerStatus;
struct WindowManagerStatistics;
template <class T>
class Promise;

// The owner of the user's eating-window state: the current (upcoming or open) window, the
// schedule that supplies windows, and the history of finished windows, oldest first. It
// keeps at most one window per day and reports every completed change to its handlers.
// A shared object (hold it by std::shared_ptr). No lock: one thread at a time, and every
// handler runs synchronously on that thread before the operation returns.
class WindowManager : public std::enable_shared_from_this<WindowManager> {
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
    // Defined in WindowManagerStatistics.h.
    using Statistics = WindowManagerStatistics;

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

    static constexpr const char* kCodingTypeName = "WindowManager";
    static constexpr const char* kCurrentWindowKey = "currentWindow";
    static constexpr const char* kScheduleKey = "schedule";
    static constexpr const char* kPreviousWindowsKey = "previousWindows";
    static constexpr const char* kDateCreatedKey = "dateCreated";
    // Read only from old keyed archives: the upcoming window of a daily plan.
    static constexpr const char* kNextWindowKey = "nextWindow";
    static constexpr const char* kArchivingUnsupportedMessage =
        "Encoding using NSCoding is no longer supported. Use Codable instead.";

    // A new, empty state created at the date; no observer or handler runs.
    explicit WindowManager(platform::Date referenceDate);
    // The history is the windows sorted by start (stable); created at the start of the first
    // window as given, or now for none. No current window or schedule; no observer runs.
    explicit WindowManager(std::vector<std::shared_ptr<Window>> sortedWindows);
    WindowManager() = delete;
    WindowManager(const WindowManager&) = delete;
    WindowManager& operator=(const WindowManager&) = delete;

    // A new JSON coder on every call, with ISO 8601 dates and nothing else set.
    static AnyEncoder encoder();
    static AnyEncoder preferredEncoder() { return encoder(); }
    // Why the window could not be part of a stored manager (a text that is not UTF-8, a
    // date past the year 9999): the encoder's reason; none when it can.
    static std::optional<std::string> storingProblem(const Window& window);
    static AnyDecoder preferredDecoder();

    // ---- Stored form

    // Keyed: "dateCreated" always; "currentWindow", "schedule" (with its class beside it) and
    // "previousWindows" only when they hold something. Dates follow the coder's strategy.
    void encode(platform::Encoder& encoder) const;
    // Every key optional: no "dateCreated" gives the distant past. A wrong kind of value
    // under "dateCreated", "currentWindow" or "previousWindows" throws; anything under
    // "schedule" that no schedule kind reads leaves the schedule out (see
    // scheduleWasUnreadable). History kept in stored order; no observer or handler runs.
    static std::shared_ptr<WindowManager> decode(platform::Decoder& decoder);
    // The manager's JSON with ISO 8601 dates; throws the encoder's errors.
    platform::Data data() const;
    // Null for no data, else the manager decoded with ISO 8601 dates; throws DecodingError.
    static std::shared_ptr<WindowManager> from(const std::optional<platform::Data>& data);
    // True when this manager was read from a stored form whose schedule slot held a value
    // that no schedule kind reads: saving it would drop that schedule for good.
    bool scheduleWasUnreadable() const { return scheduleWasUnreadable_; }
    // A new manager created now, then given (through its observers) this current window,
    // schedule, creation date and a history of only the last window. Shares the objects.
    std::shared_ptr<WindowManager> minifiedCopy() const;

    // ---- Old keyed archives (read only)

    // Reads an archived manager; fields of the wrong kind fall back, never fail. Registered
    // with the unarchiver by registerLegacyArchiveClassNames().
    static std::shared_ptr<WindowManager> decodeLegacyArchive(platform::NSCoder& coder);
    // Keyed archiving is no longer written: ends the process.
    [[noreturn]] void encodeWithCoder(platform::NSCoder& coder) const;
    // The manager archived under the key; null when it holds no data, the data is no
    // keyed archive, or its root is no manager.
    static std::shared_ptr<WindowManager> unarchiveWindowManager(const std::string& forKey,
                                                                 const platform::UserDefaults& in);

    // ---- The shared manager and its storage in the app group

    static constexpr const char* kWindowManagerKey = "OLWindowManagerKey";
    static constexpr const char* kLastModificationDateKey =
        "OLWindowManagerLastModificationDateKey";
    // Stored bytes that no form reads are copied here (then under ".2", ".3"... for other
    // bytes) before anything may save over them.
    static constexpr const char* kUnreadableBackupKey = "OLWindowManagerUnreadableBackupKey";
    static constexpr int kUnreadableBackupSlots = 16;
    // How the last load of the stored state (shared(), sharedReadOnly(), a reload) read it:
    // none before the first. The state loaded is empty both when nothing is stored and when
    // nothing could be read; this tells them apart.
    static std::optional<StoredRecordReading> lastStoredStateReading();

    // The stored forms, newest first: the order of trying them.
    enum class DecodingStrategy { codable_4_0, nsCoding_3_0, nsCoding_1_0 };
    static constexpr DecodingStrategy kAllDecodingStrategies[] = {DecodingStrategy::codable_4_0,
                                                                  DecodingStrategy::nsCoding_3_0,
                                                                  DecodingStrategy::nsCoding_1_0};

    // The process-wide manager, loaded on first use (once, also when threads race to it)
    // with the save handler. Loaded from the oldest form, it plans notifications once it is
    // shared, outside the one-time initialisation.
    static std::shared_ptr<WindowManager> shared();
    // Replaces the shared manager (tests); null makes the next shared() load again, and
    // forgets what this process knew of the stored bytes.
    static void setShared(std::shared_ptr<WindowManager> manager);
    // A new manager loaded without the save handler and revalidated up to now, on every
    // call. It writes nothing: no save, no setting, no re-plan, no backup.
    static std::shared_ptr<WindowManager> sharedReadOnly();
    // Makes sure shared() exists, then replaces it by a fresh load.
    static void reloadSharedWindowManager();
    // The manager stored in one form; null when that form is absent or unreadable. Plans
    // nothing (the callers that share it do, after sharing it).
    static std::shared_ptr<WindowManager> decodeWindowManager(DecodingStrategy strategy);
    // The first stored form that reads, else an empty manager created now; not revalidated.
    // Writable (readOnly false): installs the save handler, and when stored bytes exist that
    // no form reads (or whose schedule no kind reads) copies them to the backup key and
    // logs a critical issue; until that copy exists no save writes over them. The three
    // log handlers are installed either way. Plans nothing.
    static std::shared_ptr<WindowManager> loadSharedWindowManager(bool readOnly);
    // The save handler: saves, re-plans (every domain but forceCurrentWindowUpdate) and
    // calls the remote-update hook (forceCurrentWindowUpdate and the two synchronised ones).
    static void sharedWindowManagerDidUpdate(const Domain& domain, platform::Date date);
    // Stores shared() as JSON and the time of the save. Only over the bytes this process
    // loaded or last saved: when another process saved since, nothing is written, the
    // shared manager is reloaded (so it holds the other's change) and the remote-update hook
    // is told. False when nothing was written (that, an encoding or write failure, or
    // unreadable stored bytes not yet backed up); the stored bytes are then unchanged.
    static bool saveSharedWindowManager();
    // The remote-update hook; none at first. Any thread.
    static void setSharedWindowManagerUpdatedByRemoteSource(std::function<void()> hook);
    static std::function<void()> sharedWindowManagerUpdatedByRemoteSource();
    // Synchronisation with a server is not offered: both do nothing.
    static void uploadSharedWindowManagerSnapshotToServer(bool force);
    static void downloadLatestSnapshot(const std::function<void()>& conflictResolver);

    // ---- Re-planning the local notifications

    // What re-planning does for a manager and a reference date; none plans nothing.
    using LocalNotificationScheduler = std::function<void(WindowManager&, platform::Date)>;
    static void setLocalNotificationScheduler(LocalNotificationScheduler scheduler);
    static LocalNotificationScheduler localNotificationScheduler();
    // Removes and plans afresh every local notification through the scheduler. A call made
    // while a re-plan runs on this thread (planning that reports a change) runs after the
    // outer one ends, once, with the latest date; one on another thread waits for it.
    void scheduleLocalNotifications(platform::Date referenceDate);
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

    // Removes, in the background, the documents folder's note image files (see
    // isNoteImageFileName) that no window of the shared manager names. The names are taken here, on
    // the manager's thread, and nothing is removed unless the shared state was read in full from a
    // stored record (see NoteImageJobs.h and lastStoredStateReading()). Returns at once.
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

    // ---- Current window, history and notification planning

    // The outcome of the import test: success, or a failure naming the window in the way.
    class ImportResult {
      public:
        enum class Kind { failure, success };

        static ImportResult failure(std::shared_ptr<Window> dueToConflictWith) {
            return ImportResult(Kind::failure, std::move(dueToConflictWith));
        }
        static ImportResult success() { return ImportResult(Kind::success, nullptr); }

        Kind kind() const { return kind_; }
        bool isSuccess() const { return kind_ == Kind::success; }
        // The history window (or current window) that conflicts; null for success.
        const std::shared_ptr<Window>& conflictingWindow() const { return conflict_; }
        // "success", or "failure(dueToConflictWith: " and the window's description and ")".
        std::string description() const;

      private:
        ImportResult(Kind kind, std::shared_ptr<Window> conflict)
            : kind_(kind), conflict_(std::move(conflict)) {}

        Kind kind_;
        std::shared_ptr<Window> conflict_;
    };

    // How the manager re-plans the notifications of a window it starts without a schedule
    // (or one that was edited): every pending request removed, then that window's planned.
    // The notifications install theirs; without one nothing is planned.
    class NotificationPlanner {
      public:
        virtual ~NotificationPlanner() = default;
        virtual void cancelAllNotifications() = 0;
        virtual void scheduleNotifications(const Window& window) = 0;
    };
    // Any thread; null removes the planner.
    static void setNotificationPlanner(std::shared_ptr<NotificationPlanner> planner);
    static std::shared_ptr<NotificationPlanner> notificationPlanner();
    // This manager's own planner in place of the process-wide one (a demo's plans nothing);
    // null goes back to the process-wide one.
    void setNotificationPlannerOverride(std::shared_ptr<NotificationPlanner> planner) {
        plannerOverride_ = std::move(planner);
    }
    // Whether removing the schedule also clears the plan settings; on unless switched off
    // (a manager that is only shown must not change the user's settings).
    bool writesSettings() const { return writesSettings_; }
    void setWritesSettings(bool flag) { writesSettings_ = flag; }

    static constexpr const char* kUpcomingWindowUpdatedMessage = "Upcoming window updated to ";
    static constexpr const char* kIndividualWindowOpenedMessage =
        "Individual eating window opened now.";
    static constexpr const char* kUpcomingWindowOpenedMessage = "Upcoming window (";
    static constexpr const char* kOpenedNowSuffix = ") opened now.";
    static constexpr const char* kCurrentWindowClosedMessage = "Current window (";
    static constexpr const char* kClosedNowSuffix = ") closed now.";
    static constexpr const char* kCurrentWindowDiscardedMessage = "Current window discarded.";
    static constexpr const char* kAddedHistoricalWindowMessage = "Added historical eating window: ";
    static constexpr const char* kDeletedHistoricalWindowMessage = "Deleted historical window: ";
    static constexpr const char* kDroppedWindowMessage =
        "An ended window conflicts with the history and was not archived: ";

    // Installs a window at w's time of day with w's length (seconds kept only when asked) on
    // the first day from the reference date's on without history, carrying w's notes: a
    // started one without a schedule is planned at once, a later one gets a schedule of its
    // own, and with a schedule it becomes the schedule's next window. A current window that
    // has already ended is archived first, as closing does; returns that archiving's outcome
    // (none when there was no such window).
    std::optional<ImportResult> updateCurrentEatingWindow(const std::shared_ptr<Window>& to,
                                                          platform::Date referenceDate,
                                                          bool includeSecondsComponent);
    // Makes a copy of the window the schedule's next one (a new single-window schedule when
    // there is none), then revalidates up to the date.
    void updateUpcomingWindow(const std::shared_ptr<Window>& to, platform::Date referenceDate);
    // A window of the type starting at the date, with the note id.
    void openIndividualEatingWindow(platform::Date startDate, const WindowType& type,
                                    std::optional<std::string> noteId);
    // Moves an upcoming window's start to the date, keeping its length and notes. Nothing
    // without a schedule or when the current window has started.
    void openUpcomingEatingWindowNow(platform::Date referenceDate);
    // Makes the window current without any check (a daily or plan schedule loses its
    // one-off window) and reports forceCurrentWindowUpdate.
    void forceUpdateCurrentEatingWindow(const std::shared_ptr<Window>& to);
    // Archives the current window and ends it at the date, or at its start + 20 hours when
    // that came first; the schedule's next window follows. None, changing nothing, when there
    // is no current window or it starts at the date or later; otherwise the archiving's outcome. A
    // window that conflicts with the history is ended but not archived, logged as a critical issue,
    // and never kept by the schedule as the day's window.
    std::optional<ImportResult> closeCurrentEatingWindowNow(platform::Date referenceDate);
    // Ends the current window at the date without archiving it. One that has not started yet
    // is removed with its day: the schedule continues from the following day.
    void discardCurrentEatingWindow(platform::Date referenceDate);
    // Ends the current window at the date, clears it and installs the schedule's next window.
    void endCurrentWindow(platform::Date referenceDate);
    // For schedules that depend on past windows: replaces a not-yet-started or ended current
    // window by the schedule's, carrying its notes. Nothing while revalidation is off.
    void recalculateUpcomingWindow(platform::Date referenceDate);

    // Whether the window may enter the history: not on a day with a window, not starting
    // before the end of the previous day's window, not ending after the start of the window
    // on its end's day. With a replaced window the current window counts too and the
    // replaced one does not. Changes nothing.
    ImportResult canImportWindow(const std::shared_ptr<Window>& window,
                                 const std::shared_ptr<Window>& replacedWindow) const;
    // Adds the window to the history when the test allows it and no current window of its
    // day has begun by the reference date (that one is the conflict); an upcoming current
    // window of its day gives way to the schedule's next on a free day. Outside a batch it
    // reports and, for the newest window, tells the schedule and recalculates.
    ImportResult addWindow(const std::shared_ptr<Window>& window, bool partOfBatchUpdate,
                           platform::Date referenceDate);
    // Removes the first equal window from the history and tells the notes delegate; outside
    // a batch it reports and tells the schedule. Nothing for null or an unknown window.
    void deleteWindow(const std::shared_ptr<Window>& window, bool partOfBatchUpdate,
                      platform::Date referenceDate);
    // Makes a finished window current again before its end (20 hours after its start when
    // open); nothing from then on.
    void reopenWindow(const std::shared_ptr<Window>& window, platform::Date referenceDate);
    // Told after the app edited the window in place: reports, plans its notifications and,
    // for the newest history window, tells the schedule and recalculates.
    void eatingWindowUpdated(const std::shared_ptr<Window>& window, platform::Date referenceDate);

    // Runs a deep-link or notification action at the current time: opening needs no open
    // window, closing and discarding need one, editing does nothing. An open window 20 hours
    // or more after its start closed itself at that mark: opening or closing archives it so
    // ended, and discarding does not count it as open. Throws Action::Error
    // (windowAlreadyOpen, windowNotOpen) before changing anything. Returns the archiving
    // outcome of a close (or of an ended window an open replaces); none otherwise.
    std::optional<ImportResult> perform(const Action& action);

    // ---- Statistics, CSV and removal

    // The windows of the days from `from` on (as many days on as `to` lies away, in either
    // direction) and their figures; the display mode defaults to the stored setting. Fasts
    // are measured in this manager at the current date. Reads only.
    Statistics statisticsForDatesFrom(platform::Date from, platform::Date to,
                                      std::optional<WindowHistoryDisplayMode> type) const;
    // The CSV text of the windows in the order given: a header line in the user's language,
    // then one line per window in en-US formats, fields quoted as RFC 4180 writes them. No
    // line feed after the last line. Touches no manager.
    static std::string generateTextRepresentation(
        const std::vector<std::shared_ptr<Window>>& windows, bool withNoteImages);
    // Adds the readable rows of such a text to the history (rows it cannot read or that
    // conflict are left out) and reports once, for the latest start, when any was added.
    // Returns the added windows in row order.
    std::vector<std::shared_ptr<Window>> importData(std::string_view fromTextRepresentation);
    // What importData does with the windows it read (WindowCSV::read): each added in order
    // as addWindow adds it in a batch, conflicting ones left out, then one report. Each test
    // looks among the history's few windows near the date, not through all of it. Returns
    // the added windows in the order given.
    std::vector<std::shared_ptr<Window>> importWindows(
        const std::vector<std::shared_ptr<Window>>& windows);
    // No current window, no schedule, no history, created now; reports eatingWindowSchedule.
    // Settings, note images and notifications are left to the update handler.
    void deleteAllData();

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

    // Archives a window that has ended, by the rules of closing: a conflicting one stays out
    // of the history and is logged as a critical issue.
    ImportResult archiveEndedWindow(const std::shared_ptr<Window>& window, platform::Date endDate);
    // endCurrentWindow with the end apart from the date the schedule continues from; a
    // dropped window is not handed to the schedule as its window of the day.
    void endCurrentWindow(platform::Date endDate, platform::Date referenceDate, bool dropped);
    // The conflict-free step with its first search from searchFrom rather than the date.
    void installNextConflictFreeWindow(platform::Date referenceDate, platform::Date searchFrom);
    // Forgets a repeating schedule's one-off window when it lies on the day of the date.
    void clearOverrideOnDayOf(platform::Date date);
    void tellSchedulePreviousWindow();
    // The override when set, else the process-wide planner; may be null.
    std::shared_ptr<NotificationPlanner> planner() const {
        return plannerOverride_ ? plannerOverride_ : notificationPlanner();
    }
    // The first window of allWindows() on each date's day, days without one skipped.
    std::vector<std::shared_ptr<Window>> windowsForDates(
        const std::vector<platform::Date>& dates) const;

    void report(const Domain& domain, platform::Date date) const;
    void log(const std::string& message) const;

    // The day-by-day search: the first window of allWindows() on the day of the date moved
    // by each offset in turn, in calendar days.
    std::shared_ptr<Window> windowOnDayNear(platform::Date date, int firstOffset, int step) const;
    std::shared_ptr<Window> neighbour(const Window* following, int step) const;
    // The history window on c's day, or c before the earliest date: c moves on a day.
    platform::Date firstFreeDay(platform::Date candidate, platform::Date atTheEarliest) const;

    std::weak_ptr<NotesDelegate> notesDelegate_;
    bool scheduleWasUnreadable_ = false;
    // Loaded for reading only: writes no setting.
    bool readOnly_ = false;
    std::shared_ptr<Window> currentWindow_;
    std::shared_ptr<WindowSchedule> schedule_;
    std::vector<std::shared_ptr<Window>> previousWindows_;
    platform::Date dateCreated_;
    // Passes of the chain of dropping a window on a history day and searching again.
    int observerChainPasses_ = 0;
    // While an operation installs a window for another one, the notes every window made
    // current receives before any handler sees it.
    std::shared_ptr<const Window> carriedNotes_;
    std::shared_ptr<NotificationPlanner> plannerOverride_;
    bool writesSettings_ = true;
};

}  // namespace ostrel
