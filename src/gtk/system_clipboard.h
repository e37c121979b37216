#pragma once

#include <gtk/gtk.h>

#include <memory>
#include <mutex>

#include "core/clipboard.h"
#include "core/ui_dispatcher.h"

namespace dovro::gtk {

// The desktop clipboard. Writes come from worker threads; each is serialised by a lock and
// carried out on the main thread, the only one GTK may be called from.
class SystemClipboard final : public Clipboard {
 public:
  SystemClipboard(UiDispatcher& ui, ::GtkClipboard* clipboard) : ui_(ui), clipboard_(clipboard) {}
  std::optional<std::string> write_text(std::string_view text) override;

 private:
  UiDispatcher& ui_;
  ::GtkClipboard* clipboard_;
  std::mutex mu_;
};

// Opens the clipboard once, at start-up; a failure is kept and reported by every write.
ClipboardFacility OpenSystemClipboard(UiDispatcher& ui);

}  // namespace dovro::gtk
