#pragma once

#include <functional>

namespace dovro {

// The one way for work on another thread to reach the window shell: the task runs later on the
// thread that owns every window, web view and dialog.
class UiDispatcher {
 public:
  virtual ~UiDispatcher() = default;
  virtual void Dispatch(std::function<void()> task) = 0;
};

}  // namespace dovro
