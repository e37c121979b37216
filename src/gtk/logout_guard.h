#pragma once

#include <gtk/gtk.h>

#include <string>

namespace dovro::gtk {

// Holds a desktop logout back while work would be lost, naming what, through the session's
// inhibit call (the session manager, or the desktop portal), where the session offers one.
// Main thread only. Nothing talks to the session until there is something to hold it for.
class LogoutGuard {
 public:
  LogoutGuard() = default;
  ~LogoutGuard();
  LogoutGuard(const LogoutGuard&) = delete;
  LogoutGuard& operator=(const LogoutGuard&) = delete;

  // `reason` empty: nothing to lose, so a held logout is let go.
  void Hold(GtkWindow* window, const std::string& reason);

 private:
  bool Register();

  GtkApplication* app_ = nullptr;
  bool registered_ = false;
  guint cookie_ = 0;
  std::string reason_;
};

// What a logout would lose now, as the session shows it; empty when nothing.
std::string LogoutReason(bool unkept_vault, bool typed_message);

}  // namespace dovro::gtk
