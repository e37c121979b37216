#include "gtk/file_drop.h"

#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "gtk/file_delivery.h"
#include "gtk/lent_data.h"
#include "gtk/window.h"

namespace dovro::gtk {
namespace {

// One dropped item that names a file: its local path, or the name of a file the shell will not
// read because its address names another machine.
struct DroppedItem {
  std::string path;
  bool foreign = false;
};

// The URIs of the drag in progress: the web view asks for the data while the drag moves over
// it, and not again at the drop.
struct DropState {
  GdkDragContext* context = nullptr;  // compared only, never dereferenced
  std::vector<DroppedItem> items;
};

// A file:// address naming a host other than this one would be read here as the local file of
// the same path, which it is not.
bool NamesThisMachine(const char* host) {
  return host == nullptr || *host == '\0' || std::strcmp(host, "localhost") == 0;
}

std::vector<DroppedItem> FileItems(GtkSelectionData* data) {
  std::vector<DroppedItem> items;
  g_auto(GStrv) uris = gtk_selection_data_get_uris(data);
  for (char** uri = uris; uri != nullptr && *uri != nullptr; ++uri) {
    g_autofree char* host = nullptr;
    // Links to other places are not files; the page sees them as the web view shows them.
    g_autofree char* path = g_filename_from_uri(*uri, &host, nullptr);
    if (path != nullptr) items.push_back({path, !NamesThisMachine(host)});
  }
  return items;
}

void OnDataReceived(GtkWidget*, GdkDragContext* context, int, int, GtkSelectionData* data, guint,
                    guint, gpointer user) {
  auto* state = static_cast<DropState*>(user);
  g_autofree char* target = gdk_atom_name(gtk_selection_data_get_target(data));
  if (target == nullptr || std::string_view(target) != "text/uri-list") return;
  state->context = context;
  state->items = FileItems(data);
}

gboolean OnDrop(GtkWidget* widget, GdkDragContext* context, int, int, guint time, gpointer user) {
  auto* state = static_cast<DropState*>(user);
  const bool files = state->context == context && !state->items.empty();
  if (files) {
    // The page takes the first file of a drop, like a browser's drop handling does.
    const DroppedItem& first = state->items.front();
    if (first.foreign) {
      g_autofree char* name = g_filename_display_basename(first.path.c_str());
      DeliverUnreadable(WEBKIT_WEB_VIEW(widget), name);
    } else {
      DeliverFile(WEBKIT_WEB_VIEW(widget), first.path);
    }
  }
  state->context = nullptr;
  state->items.clear();
  if (!files) return FALSE;  // links and text: the web view's own drop
  // The web view never sees this drop: on a text box it would write the file's address into the
  // text. It has had its leave already, which ends the page's highlight. The other program
  // keeps its file: this is a copy, never a move.
  gtk_drag_finish(context, TRUE, FALSE, time);
  return TRUE;
}

class FileDrop final : public WebViewExtension {
 public:
  void ConfigureWebView(App&, Window& window, WebKitUserContentManager*) override {
    GtkWidget* view = GTK_WIDGET(window.WebView());
    auto* state = static_cast<DropState*>(Lend(std::make_unique<DropState>()));
    g_object_set_data_full(G_OBJECT(view), "dovro-file-drop", state, DestroyLent<DropState>);
    g_signal_connect(view, "drag-data-received", G_CALLBACK(OnDataReceived), state);
    g_signal_connect(view, "drag-drop", G_CALLBACK(OnDrop), state);
  }
};

}  // namespace

std::unique_ptr<WebViewExtension> MakeFileDrop() { return std::make_unique<FileDrop>(); }

}  // namespace dovro::gtk
