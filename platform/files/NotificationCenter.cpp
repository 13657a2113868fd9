/*
 * Delivers notifications to registered observers. post() picks the matching ones under the
 * centre's lock, then runs each block without it, on the observer's queue or, lacking one, on the
 * posting thread. Each observer tracks the threads running its block, so that removeObserver can
 * wait for them.
 */
#include "platform/files/NotificationCenter.h"

#include <algorithm>
#include <condition_variable>
#include <thread>

namespace platform {

class NotificationCenter::Observer {
  public:
    Observer(std::string name, const void* object, std::shared_ptr<DispatchQueue> queue,
             Block block)
        : name_(std::move(name)),
          object_(object),
          queue_(std::move(queue)),
          block_(std::move(block)) {}

    // An empty name matches every name and a null object every object, so an observer with both
    // receives all posts.
    bool matches(const std::string& name, const void* object) const {
        return (name_.empty() || name_ == name) && (object_ == nullptr || object_ == object);
    }
    const std::shared_ptr<DispatchQueue>& queue() const { return queue_; }

    void run(const Notification& notification) {
        {
            std::lock_guard lock(mutex_);
            if (removed_) return;
            // Recorded under the same lock as the removed_ check, so remove() either prevents this
            // run or sees it. The block itself runs unlocked and may post or remove observers.
            running_.push_back(std::this_thread::get_id());
        }
        block_(notification);
        std::lock_guard lock(mutex_);
        // Erases one entry only, since a nested post can list the same thread twice.
        running_.erase(std::find(running_.begin(), running_.end(), std::this_thread::get_id()));
        ended_.notify_all();
    }

    void remove() {
        std::unique_lock lock(mutex_);
        removed_ = true;
        const auto self = std::this_thread::get_id();
        // Waits for other threads only, so a block can remove its own observer: on thread A, a
        // list of A, A returns at once, while A, B waits for B.
        ended_.wait(lock, [&] {
            return std::all_of(running_.begin(), running_.end(),
                               [&](std::thread::id id) { return id == self; });
        });
    }

  private:
    const std::string name_;
    const void* const object_;
    const std::shared_ptr<DispatchQueue> queue_;
    const Block block_;

    std::mutex mutex_;
    std::condition_variable ended_;
    bool removed_ = false;
    std::vector<std::thread::id> running_;
};

NotificationCenter& NotificationCenter::defaultCenter() {
    // Never destroyed: work on queues may still post while the process exits.
    static auto& center = *new NotificationCenter;
    return center;
}

NotificationCenter::ObserverToken NotificationCenter::addObserver(
    const std::string& name, const void* object, std::shared_ptr<DispatchQueue> queue,
    Block block) {
    auto observer = std::make_shared<Observer>(name, object, std::move(queue), std::move(block));
    std::lock_guard lock(mutex_);
    observers_.push_back(observer);
    return observer;
}

void NotificationCenter::removeObserver(const ObserverToken& token) {
    if (!token) return;
    {
        std::lock_guard lock(mutex_);
        std::erase(observers_, token);
    }
    // Stops runs already picked by a post. The centre's lock is free by now, so a block being
    // waited for can still post.
    token->remove();
}

void NotificationCenter::post(const std::string& name, std::shared_ptr<void> object) {
    // A snapshot, so blocks may add or remove observers; one added meanwhile misses this
    // notification.
    std::vector<ObserverToken> matching;
    {
        std::lock_guard lock(mutex_);
        for (const auto& observer : observers_) {
            if (observer->matches(name, object.get())) matching.push_back(observer);
        }
    }
    const Notification notification{name, std::move(object)};
    for (const auto& observer : matching) {
        if (observer->queue()) {
            observer->queue()->async([observer, notification] { observer->run(notification); });
        } else {
            observer->run(notification);
        }
    }
}

}  // namespace platform
