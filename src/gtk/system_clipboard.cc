#include "gtk/system_clipboard.h"

#include <memory>
#include <string>
#include <utility>

namespace dovro::gtk {

void SystemClipboard::WriteText(std::string text, Done done) {
  // Nothing waits here. Should the event loop end before the task runs, the task is dropped and
  // `done` with it, which the command reports as the application closing.
  ui_.Dispatch([clipboard = clipboard_, text = std::move(text), done = std::move(done)] {
    gtk_clipboard_set_text(clipboard, text.data(), static_cast<gint>(text.size()));
    // Hands the text to a clipboard manager, if one runs, so it outlives the app.
    gtk_clipboard_store(clipboard);
    done(Ok());
  });
}

ClipboardFacility OpenSystemClipboard(UiDispatcher& ui) {
  ::GtkClipboard* clipboard =
      gdk_display_get_default() ? gtk_clipboard_get(GDK_SELECTION_CLIPBOARD) : nullptr;
  if (!clipboard) return ClipboardFacility(std::string("no display to hold a clipboard"));
  return ClipboardFacility(std::make_unique<SystemClipboard>(ui, clipboard));
}

}  // namespace dovro::gtk
