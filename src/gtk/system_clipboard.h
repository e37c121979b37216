#pragma once

#include <gtk/gtk.h>

#include "core/clipboard.h"
#include "core/ui_dispatcher.h"

namespace dovro::gtk {

// The desktop clipboard. Writes come from worker threads and are carried out on the main thread,
// the only one GTK may be called from; its event loop runs them one after another, in the order
// they were started, which serialises them without a lock.
class SystemClipboard final : public Clipboard {
 public:
  SystemClipboard(UiDispatcher& ui, ::GtkClipboard* clipboard) : ui_(ui), clipboard_(clipboard) {}
  void WriteText(std::string text, Done done) override;

 private:
  UiDispatcher& ui_;
  ::GtkClipboard* clipboard_;
};

// Opens the clipboard once, at start-up; a failure is kept and reported by every write.
ClipboardFacility OpenSystemClipboard(UiDispatcher& ui);

}  // namespace dovro::gtk
