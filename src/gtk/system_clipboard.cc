#include "gtk/system_clipboard.h"

#include <future>
#include <string>

namespace dovro::gtk {

std::optional<std::string> SystemClipboard::write_text(std::string_view text) {
  std::lock_guard lock(mu_);
  auto done = std::make_shared<std::promise<void>>();
  auto finished = done->get_future();
  ui_.Dispatch([this, done = std::move(done), copy = std::string(text)] {
    gtk_clipboard_set_text(clipboard_, copy.data(), static_cast<gint>(copy.size()));
    // Hands the text to a clipboard manager, if one runs, so it outlives the app.
    gtk_clipboard_store(clipboard_);
    done->set_value();
  });
  try {
    finished.get();
  } catch (const std::future_error&) {
    // The main loop dropped the task without running it: it is shutting down.
    return "the application is closing";
  }
  return std::nullopt;
}

ClipboardFacility OpenSystemClipboard(UiDispatcher& ui) {
  ::GtkClipboard* clipboard =
      gdk_display_get_default() ? gtk_clipboard_get(GDK_SELECTION_CLIPBOARD) : nullptr;
  if (!clipboard) return ClipboardFacility(std::string("no display to hold a clipboard"));
  return ClipboardFacility(std::make_unique<SystemClipboard>(ui, clipboard));
}

}  // namespace dovro::gtk
