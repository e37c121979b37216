#include "gtk/file_dialogs.h"

#include <memory>
#include <string>
#include <utility>

#include "gtk/lent_data.h"
#include "gtk/screen_fit.h"

namespace dovro::gtk {
namespace {

struct Pending {
  FileDialogs::Done done;
};

// The pending answer goes with the handler: a dialog that ends without a response destroys
// `done` uncalled.
void OnResponse(GtkNativeDialog* dialog, gint response, gpointer data) {
  // The reference gtk_file_chooser_native_new gave, released when the answer is on its way.
  g_autoptr(GObject) owned = G_OBJECT(dialog);
  auto* pending = static_cast<Pending*>(data);
  DialogAnswer answer;
  if (response == GTK_RESPONSE_ACCEPT) {
    Location location;
    if (g_autoptr(GFile) file = gtk_file_chooser_get_file(GTK_FILE_CHOOSER(dialog))) {
      if (g_autofree char* path = g_file_get_path(file)) {
        location.path = path;
      } else {
        g_autofree char* uri = g_file_get_uri(file);
        location.url = uri ? uri : "";
      }
    }
    answer = std::move(location);
  }
  if (pending->done) std::exchange(pending->done, nullptr)(std::move(answer));
}

// Without a desktop portal the native chooser is a dialog of the toolkit's, made with it and not
// handed out: the one top-level window that is new since `before` (which this frees).
void FitNewDialog(GList* before) {
  GList* after = gtk_window_list_toplevels();
  for (GList* item = after; item != nullptr; item = item->next) {
    if (GTK_IS_FILE_CHOOSER_DIALOG(item->data) && g_list_find(before, item->data) == nullptr) {
      KeepDialogOnScreen(GTK_WINDOW(item->data));
    }
  }
  g_list_free(after);
  g_list_free(before);
}

// Scanners and cameras name their files in capitals (SCAN0001.PDF, IMG_0001.JPG): a filter's
// pattern matches an extension in either case.
std::string AnyCasePattern(const std::string& extension) {
  std::string pattern = "*.";
  for (const char c : extension) {
    if (g_ascii_isalpha(c)) {
      pattern += {'[', g_ascii_tolower(c), g_ascii_toupper(c), ']'};
    } else {
      pattern += c;
    }
  }
  return pattern;
}

}  // namespace

void NativeFileDialogs::PickFile(DialogOptions options, Done done) {
  Present(GTK_FILE_CHOOSER_ACTION_OPEN, std::move(options), std::move(done));
}

void NativeFileDialogs::SaveFile(DialogOptions options, Done done) {
  Present(GTK_FILE_CHOOSER_ACTION_SAVE, std::move(options), std::move(done));
}

void NativeFileDialogs::Present(GtkFileChooserAction action, DialogOptions options, Done done) {
  // Should the main loop be gone, the task and with it `done` are dropped uncalled, which the
  // waiting command sees as a closed channel.
  ui_.Dispatch([this, action, options = std::move(options), done = std::move(done)]() mutable {
    GList* before = gtk_window_list_toplevels();
    GtkFileChooserNative* native = gtk_file_chooser_native_new(
        options.title.c_str(), parent_ ? parent_() : nullptr, action, nullptr, nullptr);
    FitNewDialog(before);
    GtkFileChooser* chooser = GTK_FILE_CHOOSER(native);
    for (const FileFilter& f : options.filters) {
      GtkFileFilter* filter = gtk_file_filter_new();
      gtk_file_filter_set_name(filter, f.name.c_str());
      for (const std::string& ext : f.extensions) {
        gtk_file_filter_add_pattern(filter, AnyCasePattern(ext).c_str());
      }
      gtk_file_chooser_add_filter(chooser, filter);  // takes the floating reference
    }
    if (options.start_dir) gtk_file_chooser_set_current_folder(chooser, options.start_dir->c_str());
    if (action == GTK_FILE_CHOOSER_ACTION_SAVE) {
      gtk_file_chooser_set_do_overwrite_confirmation(chooser, TRUE);
      if (options.default_name)
        gtk_file_chooser_set_current_name(chooser, options.default_name->c_str());
    }
    gtk_native_dialog_set_modal(GTK_NATIVE_DIALOG(native), TRUE);
    g_signal_connect_data(native, "response", G_CALLBACK(OnResponse),
                          Lend(std::make_unique<Pending>(Pending{std::move(done)})),
                          &DestroyLentClosureData<Pending>, GConnectFlags(0));
    gtk_native_dialog_show(GTK_NATIVE_DIALOG(native));
  });
}

}  // namespace dovro::gtk
