#include "gtk/file_drop.h"

#include <memory>
#include <string>
#include <vector>

#include "core/dropped_file.h"
#include "gtk/lent_data.h"
#include "gtk/window.h"

namespace dovro::gtk {
namespace {

// Defines fileFromArguments(), which rebuilds the file that AddFileArguments handed over. The
// Base64 text is decoded a slice at a time, yielding between slices, so the window keeps painting
// while a file of megabytes is rebuilt (decoded at once, and with a callback per byte, it held the
// page for over a second).
constexpr char kFileFromArguments[] = R"js(
const fileFromArguments = async () => {
  const SLICE = 1 << 18;  // Base64 characters: a multiple of 4, so every slice decodes alone
  const parts = [];
  for (let at = 0; at < data.length; at += SLICE) {
    const binary = atob(data.slice(at, at + SLICE));
    const part = new Uint8Array(binary.length);
    for (let i = 0; i < binary.length; i++) part[i] = binary.charCodeAt(i);
    parts.push(part);
    await new Promise((resolve) => setTimeout(resolve));
  }
  return new File(parts, name);
};
)js";

// Runs in the page: a drop event carrying the file, at the drop point. The web view's own drop
// event (without files) reaches the same element too and only ends the highlight.
constexpr char kDeliverDrop[] = R"js(
const target = document.elementFromPoint(x, y);
if (!target) return false;
const transfer = new DataTransfer();
transfer.items.add(await fileFromArguments());
return target.dispatchEvent(new DragEvent('drop', {
  bubbles: true, cancelable: true, composed: true, dataTransfer: transfer, clientX: x, clientY: y,
}));
)js";

// Runs in the page when the dropped file could not be read (no permission, a folder, a device):
// the element under the pointer hears of it, and the drop zone says so as it does for a file it
// fails to read itself. The event name is the one the Open panel listens for.
constexpr char kDeliverUnreadable[] = R"js(
const target = document.elementFromPoint(x, y);
if (!target) return false;
return target.dispatchEvent(new CustomEvent('dovro-unreadable-drop', { bubbles: true, composed: true }));
)js";

// The URIs of the drag in progress: the web view asks for the data while the drag moves over
// it, and not again at the drop.
struct DropState {
  GdkDragContext* context = nullptr;  // compared only, never dereferenced
  std::vector<std::string> paths;
};

std::vector<std::string> LocalPaths(GtkSelectionData* data) {
  std::vector<std::string> paths;
  g_auto(GStrv) uris = gtk_selection_data_get_uris(data);
  for (char** uri = uris; uri != nullptr && *uri != nullptr; ++uri) {
    // Links to other places are not files; the page sees them as the web view shows them.
    g_autofree char* path = g_filename_from_uri(*uri, nullptr, nullptr);
    if (path != nullptr) paths.emplace_back(path);
  }
  return paths;
}

void OnDataReceived(GtkWidget*, GdkDragContext* context, int, int, GtkSelectionData* data, guint,
                    guint, gpointer user) {
  auto* state = static_cast<DropState*>(user);
  g_autofree char* target = gdk_atom_name(gtk_selection_data_get_target(data));
  if (target == nullptr || std::string_view(target) != "text/uri-list") return;
  state->context = context;
  state->paths = LocalPaths(data);
}

// In a world of its own, so nothing the page's scripts define can stand in for the constructors
// used here; the event itself reaches the page's listeners.
void RunInDropWorld(WebKitWebView* view, const char* script, GVariantBuilder& args) {
  webkit_web_view_call_async_javascript_function(view, script, -1, g_variant_builder_end(&args),
                                                 "dovro-file-drop", nullptr, nullptr, nullptr,
                                                 nullptr);
}

void AddPoint(GVariantBuilder& args, int x, int y) {
  g_variant_builder_add(&args, "{sv}", "x", g_variant_new_int32(x));
  g_variant_builder_add(&args, "{sv}", "y", g_variant_new_int32(y));
}

void DeliverUnreadable(WebKitWebView* view, int x, int y) {
  GVariantBuilder args;
  g_variant_builder_init(&args, G_VARIANT_TYPE_VARDICT);
  AddPoint(args, x, y);
  RunInDropWorld(view, kDeliverUnreadable, args);
}

void DeliverToPage(WebKitWebView* view, const DroppedFile& file, int x, int y) {
  GVariantBuilder args;
  g_variant_builder_init(&args, G_VARIANT_TYPE_VARDICT);
  AddFileArguments(args, file);
  AddPoint(args, x, y);
  RunInDropWorld(view, WithFileFromArguments(kDeliverDrop).c_str(), args);
}

gboolean OnDrop(GtkWidget* widget, GdkDragContext* context, int x, int y, guint time,
                gpointer user) {
  auto* state = static_cast<DropState*>(user);
  const bool files = state->context == context && !state->paths.empty();
  if (files) {
    // The page takes the first file of a drop, like a browser's drop handling does.
    Result<DroppedFile> file = ReadDroppedFile(state->paths.front());
    if (file) {
      DeliverToPage(WEBKIT_WEB_VIEW(widget), file.value(), x, y);
    } else {
      DeliverUnreadable(WEBKIT_WEB_VIEW(widget), x, y);
    }
  }
  state->context = nullptr;
  state->paths.clear();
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

void AddFileArguments(GVariantBuilder& args, const DroppedFile& file) {
  g_autofree char* data =
      g_base64_encode(reinterpret_cast<const guchar*>(file.bytes.data()), file.bytes.size());
  // A name in another encoding than UTF-8 is shown with replacement characters.
  g_autofree char* name = g_filename_display_name(file.name.c_str());
  g_variant_builder_add(&args, "{sv}", "name", g_variant_new_string(name));
  g_variant_builder_add(&args, "{sv}", "data", g_variant_new_string(data));
}

std::string WithFileFromArguments(std::string_view script) {
  return std::string(kFileFromArguments) + std::string(script);
}

std::unique_ptr<WebViewExtension> MakeFileDrop() { return std::make_unique<FileDrop>(); }

}  // namespace dovro::gtk
