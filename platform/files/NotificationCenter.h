#pragma once

#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "platform/dispatch/DispatchQueue.h"

namespace platform {

// A posted notification: its name and the object that posted it (may be null).
struct Notification {
    std::string name;
    std::shared_ptr<void> object;
};

// Observers of named notifications, each run on a queue of its choice. Safe from any thread.
class NotificationCenter {
  public:
    using Block = std::function<void(const Notification&)>;
    class Observer;
    // Keeps nothing alive: the centre holds the observer until removeObserver.
    using ObserverToken = std::shared_ptr<Observer>;

    NotificationCenter() = default;
    NotificationCenter(const NotificationCenter&) = delete;
    NotificationCenter& operator=(const NotificationCenter&) = delete;

    static NotificationCenter& defaultCenter();

    // Runs the block for every later post of the name (any name when empty) by the object
    // (any sender when null). With a queue the block is submitted there and post does not
    // wait for it; without one it runs on the posting thread inside post.
    ObserverToken addObserver(const std::string& name, const void* object,
                              std::shared_ptr<DispatchQueue> queue, Block block);
    // Once this returns the block never starts again; when another thread is running it,
    // this waits for it to end (a block may remove its own observer). Removing twice, or a
    // null token, does nothing.
    void removeObserver(const ObserverToken& token);
    void post(const std::string& name, std::shared_ptr<void> object = nullptr);

  private:
    std::mutex mutex_;
    std::vector<ObserverToken> observers_;
};

}  // namespace platform
