#pragma once

#include <memory>
#include <string>
#include <vector>

#include "OstrelKit/manager/WindowManagerTestSupport.h"

namespace ostrel::manager_testing {

// Records the manager's re-planning into an event list ("cancel all", "plan <start>").
class RecordingPlanner : public WindowManager::NotificationPlanner {
  public:
    explicit RecordingPlanner(std::vector<std::string>& events) : events_(events) {}
    void cancelAllNotifications() override { events_.push_back("cancel all"); }
    void scheduleNotifications(const Window& window) override {
        events_.push_back("plan " + iso(window.startDate()));
    }

  private:
    std::vector<std::string>& events_;
};

// Installs a recording planner for a scope, writing into the given event list.
class ScopedRecordingPlanner {
  public:
    explicit ScopedRecordingPlanner(std::vector<std::string>& events) {
        WindowManager::setNotificationPlanner(std::make_shared<RecordingPlanner>(events));
    }
    ~ScopedRecordingPlanner() { WindowManager::setNotificationPlanner(nullptr); }
};

// Records the windows it is told of.
class RecordingNotesDelegate : public NotesDelegate {
  public:
    void windowDeleted(const std::shared_ptr<Window>& window) override {
        deleted.push_back(window);
    }
    std::vector<std::shared_ptr<Window>> deleted;
};

inline std::shared_ptr<Window> withNote(std::shared_ptr<Window> window, const std::string& text) {
    window->setNoteText(text);
    window->setNoteId("id-" + text);
    return window;
}

}  // namespace ostrel::manager_testing
