#include "gtk/system_clipboard.h"

#include <memory>
#include <string>
#include <utility>

#include "core/wipe.h"

namespace dovro::gtk {
namespace {

std::chrono::milliseconds secret_lifetime = std::chrono::seconds(kSecretClipboardSeconds);

// What clipboard managers read to leave a copy out of their history (and what password
// managers set): the value "secret".
constexpr char kPasswordManagerHint[] = "x-kde-passwordManagerHint";
constexpr guint kTextInfo = 0;
constexpr guint kHintInfo = 1;

}  // namespace

struct SystemClipboard::Secret {
  SystemClipboard* owner;
  std::string text;
  ~Secret() { WipeString(text); }
};

void SetSecretClipboardLifetime(std::chrono::milliseconds lifetime) { secret_lifetime = lifetime; }

SystemClipboard::~SystemClipboard() {
  // Quitting takes the secret along: nothing of it is left to a clipboard manager.
  ClearSecret();
}

void SystemClipboard::WriteText(std::string text, Done done) {
  // Nothing waits here. Should the event loop end before the task runs, the task is dropped and
  // `done` with it, which the command reports as the application closing.
  ui_.Dispatch([clipboard = clipboard_, text = std::move(text), done = std::move(done)]() mutable {
    gtk_clipboard_set_text(clipboard, text.data(), static_cast<gint>(text.size()));
    WipeString(text);  // GTK holds its own copy now
    // Hands the text to a clipboard manager, if one runs, so it outlives the app.
    gtk_clipboard_store(clipboard);
    done(Ok());
  });
}

void SystemClipboard::WriteSecret(std::string text, Done done) {
  // Shared only because a dispatched task must be copyable; dropped uncalled, it still wipes.
  auto secret = std::make_shared<std::unique_ptr<Secret>>(new Secret{this, std::move(text)});
  WipeString(text);
  ui_.Dispatch([this, secret, done = std::move(done)] {
    Offer(secret->release());
    done(Ok());
  });
}

void SystemClipboard::Offer(Secret* secret) {
  GtkTargetList* list = gtk_target_list_new(nullptr, 0);
  gtk_target_list_add_text_targets(list, kTextInfo);
  gtk_target_list_add(list, gdk_atom_intern_static_string(kPasswordManagerHint), 0, kHintInfo);
  int count = 0;
  GtkTargetEntry* targets = gtk_target_table_new_from_list(list, &count);
  gtk_target_list_unref(list);
  // Replacing what the clipboard held releases it first (OnSecretReleased for an earlier
  // secret). No gtk_clipboard_set_can_store: a secret is never handed over for after the app.
  const gboolean taken = gtk_clipboard_set_with_data(
      clipboard_, targets, static_cast<guint>(count),
      [](::GtkClipboard*, GtkSelectionData* data, guint info, gpointer user) {
        const auto* held = static_cast<const Secret*>(user);
        if (info == kHintInfo) {
          gtk_selection_data_set(data, gdk_atom_intern_static_string(kPasswordManagerHint), 8,
                                 reinterpret_cast<const guchar*>("secret"), 6);
          return;
        }
        gtk_selection_data_set_text(data, held->text.data(), static_cast<gint>(held->text.size()));
      },
      &SystemClipboard::OnSecretReleased, secret);
  gtk_target_table_free(targets, count);
  if (!taken) {
    delete secret;
    return;
  }
  secret_ = secret;
  if (expiry_ != 0) g_source_remove(expiry_);
  expiry_ = g_timeout_add_full(G_PRIORITY_DEFAULT, static_cast<guint>(secret_lifetime.count()),
                               &SystemClipboard::OnSecretExpired, this, nullptr);
}

void SystemClipboard::OnSecretReleased(::GtkClipboard*, gpointer data) {
  auto* secret = static_cast<Secret*>(data);
  SystemClipboard* self = secret->owner;
  if (self->secret_ == secret) {
    self->secret_ = nullptr;
    if (self->expiry_ != 0) g_source_remove(self->expiry_);
    self->expiry_ = 0;
  }
  delete secret;
}

gboolean SystemClipboard::OnSecretExpired(gpointer data) {
  auto* self = static_cast<SystemClipboard*>(data);
  self->expiry_ = 0;
  self->ClearSecret();
  return G_SOURCE_REMOVE;
}

void SystemClipboard::ClearSecret() {
  if (expiry_ != 0) g_source_remove(expiry_);
  expiry_ = 0;
  // Still ours: had anything else been copied since, GTK would have released the secret.
  if (secret_ != nullptr) gtk_clipboard_clear(clipboard_);
}

ClipboardFacility OpenSystemClipboard(UiDispatcher& ui) {
  ::GtkClipboard* clipboard =
      gdk_display_get_default() ? gtk_clipboard_get(GDK_SELECTION_CLIPBOARD) : nullptr;
  if (!clipboard) return ClipboardFacility(std::string("no display to hold a clipboard"));
  return ClipboardFacility(std::make_unique<SystemClipboard>(ui, clipboard));
}

}  // namespace dovro::gtk
