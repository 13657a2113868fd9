#include "platform/dispatch/DispatchQueue.h"

#include <unistd.h>

#include <array>
#include <condition_variable>
#include <deque>
#include <exception>
#include <map>
#include <mutex>
#include <system_error>
#include <thread>
#include <vector>

#include "platform/core/FatalError.h"
#include "platform/dispatch/DispatchGroup.h"

namespace platform {

namespace {

// A sync caller waiting its turn on a serial queue. When the queue reaches it, the
// worker hands the queue over and stops; the caller runs its work on its own thread and
// then releases the queue.
struct SyncTurn {
    std::mutex mutex;
    std::condition_variable granted;
    bool isGranted = false;
};

}  // namespace

struct DispatchQueue::Core {
    enum class Kind { serial, concurrent, main };

    struct Item {
        Work work;
        std::shared_ptr<SyncTurn> turn;  // serial queues: set for a waiting sync
    };

    Core(std::string label, DispatchQoS qos, Kind kind)
        : label(std::move(label)), qos(qos), kind(kind) {}

    const std::string label;
    const DispatchQoS qos;
    const Kind kind;

    std::mutex mutex;
    std::condition_variable arrived;  // main queue: an item was added
    std::deque<Item> items;           // serial and main queues
    bool running = false;             // serial queue: a thread owns the queue
};

namespace {

using Core = DispatchQueue::Core;

// Enough for every blocked sync and group wait a program makes to still leave threads
// free for the work they wait for, without letting a runaway loop exhaust the system.
constexpr std::size_t kMaxWorkerThreads = 512;
constexpr auto kIdleWorkerLifetime = std::chrono::seconds(5);

// The queues the calling thread is running an item of, innermost last; finds a sync
// that would wait for itself.
thread_local std::vector<const Core*> activeQueues;

class ActiveQueueScope {
  public:
    explicit ActiveQueueScope(const Core* core) { activeQueues.push_back(core); }
    ~ActiveQueueScope() { activeQueues.pop_back(); }
    ActiveQueueScope(const ActiveQueueScope&) = delete;
    ActiveQueueScope& operator=(const ActiveQueueScope&) = delete;
};

bool isActiveOnThisThread(const Core* core) {
    for (const Core* active : activeQueues) {
        if (active == core) return true;
    }
    return false;
}

// Threads shared by every queue. A new thread starts whenever more jobs wait than idle
// threads can take, so work that blocks (sync, group waits) never starves the jobs it
// waits for.
class WorkerPool {
  public:
    // Never destroyed: detached workers may still be running when the process exits.
    static WorkerPool& shared() {
        static WorkerPool* pool = new WorkerPool;
        return *pool;
    }

    void submit(std::function<void()> job) {
        std::unique_lock lock(mutex_);
        jobs_.push_back(std::move(job));
        if (jobs_.size() > idle_ && threads_ < kMaxWorkerThreads) {
            ++threads_;
            try {
                std::thread([this] { run(); }).detach();
            } catch (const std::system_error&) {
                --threads_;
                if (threads_ == 0)
                    fatalError("Could not start a worker thread for dispatched work");
            }
        }
        lock.unlock();
        wakeup_.notify_one();
    }

  private:
    void run() {
        std::unique_lock lock(mutex_);
        for (;;) {
            if (jobs_.empty()) {
                ++idle_;
                const bool gotWork =
                    wakeup_.wait_for(lock, kIdleWorkerLifetime, [this] { return !jobs_.empty(); });
                --idle_;
                if (!gotWork) {
                    --threads_;
                    return;
                }
            }
            std::function<void()> job = std::move(jobs_.front());
            jobs_.pop_front();
            lock.unlock();
            job();
            job = nullptr;  // release what the job captured before taking the lock again
            lock.lock();
        }
    }

    std::mutex mutex_;
    std::condition_variable wakeup_;
    std::deque<std::function<void()>> jobs_;
    std::size_t idle_ = 0;
    std::size_t threads_ = 0;
};

void runItem(const Core& core, const DispatchQueue::Work& work) {
    ActiveQueueScope scope(&core);
    try {
        work();
    } catch (const std::exception& error) {
        fatalError("Uncaught exception in work on queue \"" + core.label + "\": " + error.what());
    } catch (...) {
        fatalError("Uncaught exception in work on queue \"" + core.label + "\"");
    }
}

// Serial queues: whoever owns the queue (running == true) calls this when done with
// it; it either marks the queue idle or passes ownership to a worker for what waits.
void drainSerial(const std::shared_ptr<Core>& core);

void releaseSerial(const std::shared_ptr<Core>& core) {
    {
        std::lock_guard lock(core->mutex);
        if (core->items.empty()) {
            core->running = false;
            return;
        }
    }
    WorkerPool::shared().submit([core] { drainSerial(core); });
}

void drainSerial(const std::shared_ptr<Core>& core) {
    for (;;) {
        Core::Item item;
        {
            std::lock_guard lock(core->mutex);
            if (core->items.empty()) {
                core->running = false;
                return;
            }
            item = std::move(core->items.front());
            core->items.pop_front();
        }
        if (item.turn) {
            // The queue now belongs to the waiting sync caller, which releases it.
            std::lock_guard lock(item.turn->mutex);
            item.turn->isGranted = true;
            item.turn->granted.notify_one();
            return;
        }
        runItem(*core, item.work);
    }
}

void enqueue(const std::shared_ptr<Core>& core, DispatchQueue::Work work) {
    switch (core->kind) {
        case Core::Kind::concurrent:
            WorkerPool::shared().submit([core, work = std::move(work)] { runItem(*core, work); });
            return;
        case Core::Kind::serial: {
            {
                std::lock_guard lock(core->mutex);
                core->items.push_back({std::move(work), nullptr});
                if (core->running) return;
                core->running = true;
            }
            WorkerPool::shared().submit([core] { drainSerial(core); });
            return;
        }
        case Core::Kind::main: {
            {
                std::lock_guard lock(core->mutex);
                core->items.push_back({std::move(work), nullptr});
            }
            core->arrived.notify_all();
            return;
        }
    }
}

// One thread that holds delayed work until it is due, then submits it.
class DelayedWork {
  public:
    static DelayedWork& shared() {
        static DelayedWork* timer = new DelayedWork;
        return *timer;
    }

    void schedule(DispatchTime deadline, std::shared_ptr<Core> core, DispatchQueue::Work work) {
        {
            std::lock_guard lock(mutex_);
            entries_.emplace(deadline, Entry{std::move(core), std::move(work)});
            if (!started_) {
                std::thread([this] { run(); }).detach();
                started_ = true;
            }
        }
        changed_.notify_one();
    }

  private:
    struct Entry {
        std::shared_ptr<Core> core;
        DispatchQueue::Work work;
    };

    void run() {
        std::unique_lock lock(mutex_);
        for (;;) {
            if (entries_.empty() || entries_.begin()->first == DispatchTime::distantFuture()) {
                changed_.wait(lock);
                continue;
            }
            auto first = entries_.begin();
            if (first->first > DispatchTime::now()) {
                changed_.wait_until(lock, first->first.timePoint());
                continue;
            }
            Entry entry = std::move(first->second);
            entries_.erase(first);
            lock.unlock();
            enqueue(entry.core, std::move(entry.work));
            entry = Entry{};
            lock.lock();
        }
    }

    std::mutex mutex_;
    std::condition_variable changed_;
    // Equal deadlines keep their submission order (multimap inserts after equal keys).
    std::multimap<DispatchTime, Entry> entries_;
    bool started_ = false;
};

std::string globalLabel(DispatchQoS qos) {
    switch (qos) {
        case DispatchQoS::background:
            return "global.background";
        case DispatchQoS::utility:
            return "global.utility";
        case DispatchQoS::default_:
            return "global.default";
        case DispatchQoS::userInitiated:
            return "global.user-initiated";
        case DispatchQoS::userInteractive:
            return "global.user-interactive";
        case DispatchQoS::unspecified:
            break;
    }
    return "global.unspecified";
}

}  // namespace

DispatchQueue::DispatchQueue(std::string label, DispatchQoS qos)
    : core_(std::make_shared<Core>(std::move(label), qos, Core::Kind::serial)) {}

DispatchQueue::DispatchQueue(std::string label, DispatchQoS qos, bool concurrent)
    : core_(std::make_shared<Core>(std::move(label), qos,
                                   concurrent ? Core::Kind::concurrent : Core::Kind::serial)) {}

DispatchQueue::DispatchQueue(MainTag, std::string label)
    : core_(std::make_shared<Core>(std::move(label), DispatchQoS::userInteractive,
                                   Core::Kind::main)) {}

DispatchQueue::~DispatchQueue() = default;

const std::shared_ptr<DispatchQueue>& DispatchQueue::main() {
    // Never destroyed, so late work at exit still finds it.
    static const auto* queue =
        new std::shared_ptr<DispatchQueue>(new DispatchQueue(MainTag{}, "main"));
    return *queue;
}

const std::shared_ptr<DispatchQueue>& DispatchQueue::global(DispatchQoS qos) {
    static const auto* queues = [] {
        auto* made = new std::array<std::shared_ptr<DispatchQueue>, 6>;
        for (auto q :
             {DispatchQoS::unspecified, DispatchQoS::background, DispatchQoS::utility,
              DispatchQoS::default_, DispatchQoS::userInitiated, DispatchQoS::userInteractive}) {
            (*made)[static_cast<std::size_t>(q)] =
                std::shared_ptr<DispatchQueue>(new DispatchQueue(globalLabel(q), q, true));
        }
        return made;
    }();
    return (*queues)[static_cast<std::size_t>(qos)];
}

const std::string& DispatchQueue::label() const { return core_->label; }

DispatchQoS DispatchQueue::qos() const { return core_->qos; }

void DispatchQueue::async(Work work) { enqueue(core_, std::move(work)); }

void DispatchQueue::async(const std::shared_ptr<DispatchGroup>& group, Work work) {
    group->enter();
    enqueue(core_, [group, work = std::move(work)] {
        work();
        group->leave();
    });
}

void DispatchQueue::asyncAfter(DispatchTime deadline, Work work) {
    DelayedWork::shared().schedule(deadline, core_, std::move(work));
}

void DispatchQueue::sync(const Work& work) {
    Core& core = *core_;
    if (core.kind == Core::Kind::concurrent) {
        ActiveQueueScope scope(&core);
        work();
        return;
    }
    if (core.kind == Core::Kind::main && isMainThread()) {
        fatalError("DispatchQueue.sync on the main queue from the main thread never returns");
    }
    if (isActiveOnThisThread(&core)) {
        fatalError("DispatchQueue.sync on queue \"" + core.label +
                   "\" from work running on it never returns");
    }

    if (core.kind == Core::Kind::serial) {
        // The caller takes the queue over, at once when idle or else when its turn comes,
        // and runs the work on its own thread. It gives the queue back before returning,
        // so when sync returns the queue holds only what was submitted since.
        std::shared_ptr<SyncTurn> turn;
        {
            std::lock_guard lock(core.mutex);
            if (core.running) {
                turn = std::make_shared<SyncTurn>();
                core.items.push_back({Work(), turn});
            } else {
                core.running = true;
            }
        }
        if (turn) {
            std::unique_lock lock(turn->mutex);
            turn->granted.wait(lock, [&] { return turn->isGranted; });
        }
        std::exception_ptr failure;
        {
            ActiveQueueScope scope(&core);
            try {
                work();
            } catch (...) {
                failure = std::current_exception();
            }
        }
        releaseSerial(core_);
        if (failure) std::rethrow_exception(failure);
        return;
    }

    // The main queue runs the work on the main thread while this thread waits for it.
    struct Handoff {
        std::mutex mutex;
        std::condition_variable finished;
        bool done = false;
        std::exception_ptr failure;
    };
    auto handoff = std::make_shared<Handoff>();
    enqueue(core_, [handoff, &work] {
        std::exception_ptr failure;
        try {
            work();
        } catch (...) {
            failure = std::current_exception();
        }
        std::lock_guard lock(handoff->mutex);
        handoff->failure = failure;
        handoff->done = true;
        handoff->finished.notify_one();
    });
    std::unique_lock lock(handoff->mutex);
    handoff->finished.wait(lock, [&] { return handoff->done; });
    if (handoff->failure) std::rethrow_exception(handoff->failure);
}

bool DispatchQueue::drainOne(std::chrono::nanoseconds wait) {
    Core& core = *core_;
    if (core.kind != Core::Kind::main) {
        fatalError("Only the main queue is drained by hand; queue \"" + core.label +
                   "\" runs on its own");
    }
    if (!isMainThread()) fatalError("The main queue is drained on the main thread only");
    Work work;
    {
        std::unique_lock lock(core.mutex);
        if (core.items.empty() && wait > std::chrono::nanoseconds::zero()) {
            core.arrived.wait_for(lock, wait, [&] { return !core.items.empty(); });
        }
        if (core.items.empty()) return false;
        work = std::move(core.items.front().work);
        core.items.pop_front();
    }
    runItem(core, work);
    return true;
}

std::size_t DispatchQueue::drainAll() {
    std::size_t count = 0;
    while (drainOne()) ++count;
    return count;
}

void DispatchQueue::dispatchMain() {
    for (;;) main()->drainOne(std::chrono::hours(1));
}

bool DispatchQueue::isMainThread() { return ::gettid() == ::getpid(); }

}  // namespace platform
