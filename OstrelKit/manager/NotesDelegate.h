#pragma once

#include <memory>

namespace ostrel {

class Window;

// Told when a window leaves the window manager's history, so that its note can go too.
// The manager holds its delegate weakly.
class NotesDelegate {
  public:
    virtual ~NotesDelegate() = default;
    virtual void windowDeleted(const std::shared_ptr<Window>& window) = 0;
};

}  // namespace ostrel
