// The process-wide manager, its storage in the app group, and re-planning.

#include <condition_variable>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "OstrelKit/foundation/DateHelpers.h"
#include "OstrelKit/foundation/LoggingManager.h"
#include "OstrelKit/foundation/SharedDefaults.h"
#include "OstrelKit/manager/NoteImageJobs.h"
#include "OstrelKit/manager/WindowManager.h"
#include "platform/coding/JSONEncoder.h"
#include "platform/core/WriteFailures.h"
#include "platform/defaults/UserDefaults.h"

namespace ostrel {

namespace {

using platform::Data;
using platform::Date;
using platform::PropertyListValue;

constexpr const char* kCurrentWindowLogPrefix = "\u2728 WindowManager.shared.currentWindow = ";
constexpr const char* kScheduleLogPrefix = "\u2728 WindowManager.shared.schedule = ";
constexpr const char* kNil = "nil";

// What the process knows about the shared manager, guarded by the mutex. The hook and the
// scheduler are copied out under the lock and called after it is released, so they may themselves
// come back to functions that take it.
struct SharedState {
    std::mutex mutex;
    std::shared_ptr<WindowManager> manager;
    // What this process last saw under the key: loaded or saved. A save writes only over it.
    std::optional<Data> knownBytes;
    // Stored bytes that no form reads and that could not be backed up: never saved over.
    bool saveBlocked = false;
    std::function<void()> remoteHook;
    WindowManager::LocalNotificationScheduler scheduler;
};

// Never destroyed, as the re-planning state below: work on queues may still reach the shared
// manager while the process exits.
SharedState& state() {
    static auto& holder = *new SharedState;
    return holder;
}

struct Loaded {
    std::shared_ptr<WindowManager> manager;
    bool fromOldestForm = false;
};

// Keeps an unset key apart from an empty record: the first gives no value, the second a value with
// no bytes. The conditional write in saveSharedWindowManager depends on that difference.
std::optional<PropertyListValue> asValue(const std::optional<Data>& bytes) {
    if (!bytes) return std::nullopt;
    return PropertyListValue(*bytes);
}

// The handlers capture nothing, so they do not keep the manager alive.
void installLogHandlers(WindowManager& manager) {
    manager.loggingHandler = [](const std::string& message) {
        LoggingManager::shared()->log(message);
    };
    manager.currentWindowUpdateHandler = [](const std::shared_ptr<Window>& window) {
        LoggingManager::shared()->log(kCurrentWindowLogPrefix +
                                      (window ? window->description() : std::string(kNil)));
    };
    manager.windowScheduleUpdateHandler = [](const std::shared_ptr<WindowSchedule>& schedule) {
        LoggingManager::shared()->log(kScheduleLogPrefix +
                                      (schedule ? schedule->description() : std::string(kNil)));
    };
}

// Null for absent bytes, empty bytes and bytes that fail to decode, so the caller can go on to the
// next stored form.
std::shared_ptr<WindowManager> decodeJSON(const std::optional<Data>& bytes) {
    if (!bytes || bytes->empty()) return nullptr;
    try {
        return WindowManager::from(bytes);
    } catch (const std::exception&) {
        return nullptr;
    }
}

LastStoredRecordReading& lastReading() {
    // Never destroyed: work on queues may still load while the process exits.
    static auto& holder = *new LastStoredRecordReading;
    return holder;
}

// Tries JSON, then a keyed archive under the same key, then the archive in the standard defaults,
// and ends with a new manager, so the result is never null. Unless readOnly is set, it also backs
// up bytes it could not read, remembers what was stored and connects the manager to saving.
Loaded load(bool readOnly) {
    auto defaults = sharedUserDefaults();
    const std::optional<Data> stored = defaults->data(WindowManager::kWindowManagerKey);
    Loaded loaded;
    loaded.manager = decodeJSON(stored);
    if (!loaded.manager && stored && !stored->empty())
        loaded.manager =
            WindowManager::unarchiveWindowManager(WindowManager::kWindowManagerKey, *defaults);
    // A manager that decoded while its schedule did not also counts as unreadable: saving it would
    // overwrite the stored schedule with less than was there.
    const bool unreadable =
        stored && !stored->empty() && (!loaded.manager || loaded.manager->scheduleWasUnreadable());
    // Asked after the reads: a suite that failed them may hold a state that was not seen.
    const std::optional<std::string> storeProblem = defaults->readProblem();
    if (!loaded.manager) {
        loaded.manager =
            WindowManager::decodeWindowManager(WindowManager::DecodingStrategy::nsCoding_1_0);
        // Remembered so that the caller can plan notifications for the migrated state once the
        // manager is published.
        loaded.fromOldestForm = loaded.manager != nullptr;
    }
    if (!loaded.manager) loaded.manager = std::make_shared<WindowManager>(now());

    using Kind = StoredRecordReading::Kind;
    StoredRecordReading reading;
    // A problem with the store itself comes first, because the bytes then do not tell what is
    // really stored. Unreadable bytes come before the oldest form, so finding an old archive does
    // not hide them.
    if (storeProblem) {
        reading = {Kind::storeUnreadable, *storeProblem};
    } else if (unreadable) {
        reading = {Kind::partlyUnreadable, WindowManager::kWindowManagerKey};
    } else if (stored && !stored->empty()) {
        reading = {Kind::read, {}};
    } else {
        reading = {loaded.fromOldestForm ? Kind::read : Kind::nothingStored, {}};
    }

    if (!readOnly) {
        // After a failed store read there may be a state nobody saw, so saving is blocked and no
        // backup is tried. For bytes that were read but not understood, a successful backup leaves
        // saving open.
        bool blocked = storeProblem.has_value();
        if (unreadable && !storeProblem) {
            const auto key = backUpUnreadableValue(*defaults, WindowManager::kUnreadableBackupKey,
                                                   WindowManager::kUnreadableBackupSlots,
                                                   PropertyListValue(*stored))
                                 .key;
            blocked = !key;
            // The reading now names the place where the bytes are kept instead of the original
            // key.
            if (key) reading.detail = *key;
            LoggingManager::shared()->debugFatalError(
                "The stored window manager could not be read in full; " +
                (key ? "its bytes are kept under " + *key + "."
                     : std::string("they could not be backed up, so it will not be saved.")));
        }
        // A state not read in full, or not read at all, may lack names of images that exist.
        setSharedStateLoadedCleanly([clean = reading.kind == Kind::read] { return clean; });
        auto& shared = state();
        std::lock_guard lock(shared.mutex);
        // These are the bytes read at the start, not a fresh read. If another process writes in
        // the meantime, the next save finds a difference and does not overwrite that state.
        shared.knownBytes = stored;
        shared.saveBlocked = blocked;
        // Connected only for a writable load; a read-only manager gets no saving handler here.
        loaded.manager->updateHandler = &WindowManager::sharedWindowManagerDidUpdate;
    }
    lastReading().set(reading);
    installLogHandlers(*loaded.manager);
    return loaded;
}

// Re-planning in progress, for nested and concurrent calls.
struct Replanning {
    std::mutex mutex;
    std::condition_variable idle;
    std::optional<std::thread::id> owner;
    struct Pending {
        // A manager held by shared_ptr may go before the plan runs; any other is the
        // caller's, alive for the outer call.
        std::weak_ptr<WindowManager> held;
        bool heldByShared;
        WindowManager* manager;
        Date date;
    };
    std::optional<Pending> pending;
};

Replanning& replanning() {
    static auto& holder = *new Replanning;
    return holder;
}

}  // namespace

std::shared_ptr<WindowManager> WindowManager::shared() {
    auto& holder = state();
    Loaded loaded;
    {
        std::lock_guard lock(holder.mutex);
        if (holder.manager) return holder.manager;
    }
    // One load at a time, so that two threads never make two managers.
    static auto& loading = *new std::mutex;
    // A separate mutex is needed because load takes the state's mutex itself and would deadlock if
    // it were already held. This one is not recursive either, so nothing inside load may call
    // shared() on the same thread during the first load.
    std::lock_guard loadLock(loading);
    {
        // Another thread may have finished loading while this one waited for the load lock.
        std::lock_guard lock(holder.mutex);
        if (holder.manager) return holder.manager;
    }
    loaded = load(false);
    {
        std::lock_guard lock(holder.mutex);
        holder.manager = loaded.manager;
    }
    // Must come after the manager is published: the load lock is still held, and a scheduler that
    // asks for shared() now returns at the first check instead of waiting for that lock.
    if (loaded.fromOldestForm) loaded.manager->scheduleLocalNotifications(now());
    return loaded.manager;
}

std::optional<StoredRecordReading> WindowManager::lastStoredStateReading() {
    return lastReading().get();
}

void WindowManager::setShared(std::shared_ptr<WindowManager> manager) {
    auto& holder = state();
    std::lock_guard lock(holder.mutex);
    // Clearing the manager also forgets the remembered bytes and the block, so the next shared()
    // starts from a new load. Installing another manager keeps both, and its saves are still
    // compared with what this process last saw.
    if (!manager) {
        holder.knownBytes.reset();
        holder.saveBlocked = false;
    }
    holder.manager = std::move(manager);
}

std::shared_ptr<WindowManager> WindowManager::sharedReadOnly() {
    // Each call loads a manager of its own, apart from the shared one. Revalidating then brings
    // the schedule up to the current date on that copy.
    auto manager = loadSharedWindowManager(true);
    manager->revalidateEatingWindowSchedule(now());
    return manager;
}

void WindowManager::reloadSharedWindowManager() {
    (void)shared();
    Loaded loaded = load(false);
    {
        auto& holder = state();
        std::lock_guard lock(holder.mutex);
        // Replaces the pointer, not the contents: whoever kept the earlier manager goes on seeing
        // the old state and has to ask shared() again.
        holder.manager = loaded.manager;
    }
    if (loaded.fromOldestForm) loaded.manager->scheduleLocalNotifications(now());
}

std::shared_ptr<WindowManager> WindowManager::decodeWindowManager(DecodingStrategy strategy) {
    // Each strategy reads exactly one form and does not fall back to another. The key is the same
    // for all three; the oldest form alone comes from the standard defaults instead of the shared
    // suite.
    switch (strategy) {
        case DecodingStrategy::codable_4_0:
            return decodeJSON(sharedUserDefaults()->data(kWindowManagerKey));
        case DecodingStrategy::nsCoding_3_0:
            return unarchiveWindowManager(kWindowManagerKey, *sharedUserDefaults());
        case DecodingStrategy::nsCoding_1_0:
            return unarchiveWindowManager(kWindowManagerKey, *platform::UserDefaults::standard());
    }
    return nullptr;
}

std::shared_ptr<WindowManager> WindowManager::loadSharedWindowManager(bool readOnly) {
    auto manager = load(readOnly).manager;
    manager->readOnly_ = readOnly;
    return manager;
}

void WindowManager::sharedWindowManagerDidUpdate(const Domain& domain, Date date) {
    using Kind = Domain::Kind;
    // Saving comes first because it may find another process's state and replace the shared
    // manager. The next line asks shared() again for that reason, so notifications are planned for
    // the manager that is now current.
    saveSharedWindowManager();
    if (domain.kind() != Kind::forceCurrentWindowUpdate) shared()->scheduleLocalNotifications(date);
    // A server or device synchronisation both plans notifications and calls the hook, a forced
    // update of the current window only calls the hook, and other changes only plan.
    const bool remote = domain.kind() == Kind::forceCurrentWindowUpdate ||
                        domain.kind() == Kind::synchronizedWithServer ||
                        domain.kind() == Kind::synchronizedWithConnectedDevice;
    if (remote) {
        if (auto hook = sharedWindowManagerUpdatedByRemoteSource()) hook();
    }
}

// True only when the bytes were written. On every failure the remembered bytes are not advanced to
// this manager's encoding, so a later save is not compared with something that was never stored.
bool WindowManager::saveSharedWindowManager() {
    const auto manager = shared();
    Data bytes;
    try {
        bytes = manager->data();
    } catch (const std::exception& error) {
        const std::string message =
            std::string("The shared window manager could not be encoded and was not saved: ") +
            error.what();
        LoggingManager::shared()->debugFatalError(message);
        platform::WriteFailures::record(message);
        return false;
    }
    auto& holder = state();
    std::optional<Data> expected;
    {
        std::lock_guard lock(holder.mutex);
        if (holder.saveBlocked) {
            const std::string message =
                "The shared window manager was not saved over stored bytes that could not be "
                "read or backed up.";
            LoggingManager::shared()->debugFatalError(message);
            platform::WriteFailures::record(message);
            return false;
        }
        // Copied so that the lock is not held during the write and the reload, which takes the
        // same mutex.
        expected = holder.knownBytes;
    }
    auto defaults = sharedUserDefaults();
    // Writes only if the key still holds what this process last saw. If this process loaded X and
    // another has since stored Y, the comparison with X fails, Y stays, and the branch below
    // reloads it.
    if (!defaults->setIfUnchanged(PropertyListValue(bytes), kWindowManagerKey, asValue(expected))) {
        // The stored bytes still match, so no other process caused the refusal: the write itself
        // failed. Reloading here would throw away the change in memory for no gain.
        if (defaults->data(kWindowManagerKey) == expected) {
            const std::string message =
                "The shared window manager could not be written; the stored one is kept.";
            LoggingManager::shared()->debugFatalError(message);
            platform::WriteFailures::record(message);
            return false;
        }
        LoggingManager::shared()->log(
            "The shared window manager was saved by another process; reloading it.");
        // This change is not in what the other process stored.
        platform::WriteFailures::record(
            "another process saved the window manager meanwhile; this change was not saved");
        // The reload also remembers the other process's bytes, so the next save is compared with
        // those and can succeed.
        reloadSharedWindowManager();
        if (auto hook = sharedWindowManagerUpdatedByRemoteSource()) hook();
        return false;
    }
    {
        std::lock_guard lock(holder.mutex);
        // Without this the next save would take this process's own bytes for another writer's and
        // reload instead of saving.
        holder.knownBytes = std::move(bytes);
    }
    platform::JSONEncoder dateEncoder;
    // The date is stored as a JSON array with one element, so a reader must decode an array. It is
    // set only after a successful save and marks when that happened.
    sharedUserDefaults()->set(PropertyListValue(dateEncoder.encode(std::vector<Date>{now()})),
                              kLastModificationDateKey);
    return true;
}

void WindowManager::setSharedWindowManagerUpdatedByRemoteSource(std::function<void()> hook) {
    auto& holder = state();
    std::lock_guard lock(holder.mutex);
    holder.remoteHook = std::move(hook);
}

std::function<void()> WindowManager::sharedWindowManagerUpdatedByRemoteSource() {
    auto& holder = state();
    std::lock_guard lock(holder.mutex);
    // Returns a copy, so the caller runs the hook outside the lock and a hook may install its
    // successor.
    return holder.remoteHook;
}

void WindowManager::uploadSharedWindowManagerSnapshotToServer(bool /*force*/) {}

void WindowManager::downloadLatestSnapshot(const std::function<void()>& /*conflictResolver*/) {}

void WindowManager::setLocalNotificationScheduler(LocalNotificationScheduler scheduler) {
    auto& holder = state();
    std::lock_guard lock(holder.mutex);
    holder.scheduler = std::move(scheduler);
}

WindowManager::LocalNotificationScheduler WindowManager::localNotificationScheduler() {
    auto& holder = state();
    std::lock_guard lock(holder.mutex);
    return holder.scheduler;
}

// Runs the installed scheduler, one plan at a time across threads. A call from another thread
// waits for the running plan, while a call from within the plan is only noted and handled by the
// outer loop.
void WindowManager::scheduleLocalNotifications(Date referenceDate) {
    auto& plan = replanning();
    std::unique_lock lock(plan.mutex);
    const auto self = std::this_thread::get_id();
    // Without this check a scheduler that changes the manager would wait here for itself to
    // finish.
    if (plan.owner == self) {
        // Planning reported a change: plan again once the outer plan is complete.
        auto held = weak_from_this();
        const bool heldByShared = !held.expired();
        // Overwrites an earlier request, so several changes during one pass lead to a single
        // further pass with the last manager and date.
        plan.pending = Replanning::Pending{std::move(held), heldByShared, this, referenceDate};
        return;
    }
    plan.idle.wait(lock, [&] { return !plan.owner; });
    plan.owner = self;
    struct Release {
        Replanning& plan;
        std::unique_lock<std::mutex>& lock;
        // Runs on a normal return and also when the scheduler throws, in which case the lock is
        // not held and must be taken again. Leaving the owner set would make every other thread
        // wait forever.
        ~Release() {
            if (!lock.owns_lock()) lock.lock();
            plan.owner.reset();
            plan.pending.reset();
            lock.unlock();
            plan.idle.notify_all();
        }
    } release{plan, lock};

    // Keeps a manager held by shared_ptr alive while its plan runs, even if the scheduler causes
    // the last other reference to go.
    std::shared_ptr<WindowManager> keep = weak_from_this().lock();
    WindowManager* manager = this;
    Date date = referenceDate;
    for (;;) {
        // The scheduler must run without this lock, since a nested call takes it to leave its
        // request.
        lock.unlock();
        LocalNotificationScheduler scheduler;
        {
            auto& holder = state();
            std::lock_guard stateLock(holder.mutex);
            // Read anew on each pass, so a scheduler installed during one pass is used from the
            // next.
            scheduler = holder.scheduler;
        }
        if (scheduler) scheduler(*manager, date);
        lock.lock();
        if (!plan.pending) return;
        // Taken and cleared in one step, so that a change reported during the next pass counts as
        // a new request. If the first pass notes dates t2 and then t3, the second plans for t3
        // alone.
        auto next = *std::exchange(plan.pending, std::nullopt);
        keep = next.held.lock();
        // The manager was destroyed between the request and now, so there is nothing left to plan
        // and its raw pointer must not be used.
        if (next.heldByShared && !keep) return;
        manager = next.manager;
        date = next.date;
    }
}

}  // namespace ostrel
