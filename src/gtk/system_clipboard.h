#pragma once

#include <gtk/gtk.h>

#include <chrono>
#include <cstdint>
#include <string>

#include "core/clipboard.h"
#include "core/ui_dispatcher.h"

namespace dovro::gtk {

// The desktop clipboard. Writes come from worker threads and are carried out on the main thread,
// the only one GTK may be called from; its event loop runs them one after another, in the order
// they were started, which serialises them without a lock.
class SystemClipboard final : public Clipboard {
 public:
  SystemClipboard(UiDispatcher& ui, ::GtkClipboard* clipboard) : ui_(ui), clipboard_(clipboard) {}
  ~SystemClipboard() override;
  SystemClipboard(const SystemClipboard&) = delete;
  SystemClipboard& operator=(const SystemClipboard&) = delete;

  void WriteText(std::string text, Done done) override;
  void WriteSecret(std::string text, Done done) override;

 private:
  struct Secret;
  // Main thread only. Offers `secret` as the clipboard's content from now on.
  void Offer(Secret* secret);
  // Called by GTK when the clipboard lets go of a secret: another program or copy took over, or
  // it was cleared.
  static void OnSecretReleased(::GtkClipboard*, gpointer data);
  static gboolean OnSecretExpired(gpointer data);
  // Clears the clipboard if it still holds the secret DOVRO put there, and nothing else.
  void ClearSecret();

  UiDispatcher& ui_;
  ::GtkClipboard* clipboard_;
  Secret* secret_ = nullptr;  // what the clipboard holds, while that is a secret of ours
  guint expiry_ = 0;
};

// How long a secret copy stays on the clipboard: kSecretClipboardSeconds, unless a test build
// shortens it so its tests need not wait half a minute.
void SetSecretClipboardLifetime(std::chrono::milliseconds lifetime);

// Opens the clipboard once, at start-up; a failure is kept and reported by every write.
ClipboardFacility OpenSystemClipboard(UiDispatcher& ui);

}  // namespace dovro::gtk
