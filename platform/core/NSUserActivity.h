#pragma once

#include <string>

namespace platform {

// What the user is doing, handed to the system so it can be continued elsewhere; here only
// its activity type, which names the action.
class NSUserActivity {
  public:
    explicit NSUserActivity(std::string activityType) : activityType_(std::move(activityType)) {}

    const std::string& activityType() const { return activityType_; }

  private:
    std::string activityType_;
};

}  // namespace platform
