#include "gtk/menu_bar.h"

#include <webkit2/webkit2.h>

#include "core/app_identity.h"
#include "core/single_file_sum.h"
#include "gtk/app.h"
#include "gtk/lent_data.h"
#include "gtk/licence_text.h"
#include "gtk/window.h"

namespace dovro::gtk {
namespace {

// What an entry's handler needs when it fires. The signal connection owns the target, but the app
// and the window in it are only borrowed.
struct ItemTarget {
  App* app;
  Window* window;
  MenuAction action;
};

// The hosted page that recovery sheets send people to, and the key its record is signed with.
std::string SiteText() {
  const std::string host(kSiteHost);
  std::string text = "On a phone or in any browser: https://" + host +
                     "/chat is the same page as a web app that keeps working offline. Its signed "
                     "record of files is at https://" +
                     host + "/verify ('dovro-cli verify-site' checks saved copies against it). ";
  if (kSiteKeyFingerprint.empty()) return text + "This build publishes no release key.";
  return text + "Release key fingerprint:\n" + std::string(kSiteKeyFingerprint);
}

void ShowAbout(Window& window) {
  // The panel shows the largest window icon at the usual logo size.
  g_autoptr(GdkPixbuf) logo = nullptr;
  if (g_autoptr(GList) icons = gtk_window_get_default_icon_list()) {  // borrowed images
    logo = gdk_pixbuf_scale_simple(static_cast<GdkPixbuf*>(g_list_last(icons)->data), 128, 128,
                                   GDK_INTERP_BILINEAR);
  }
  // Read from the installed file each time: the sum the sender reads out is that file's.
  static constexpr const char* kSingleFile = DOVRO_DATA_DIR "/dovro.html";
  const std::string comments =
      std::string(
          "Seals a short message behind a secret phrase, and opens it again.\n"
          "Argon2id stretches the phrase; XChaCha20-Poly1305 seals the message. Everything "
          "happens on this computer: nothing is sent anywhere.\n\n") +
      SingleFileAdvice(kSingleFile, FileSha256Hex(kSingleFile)) +
      "\n\nThe vault file format is described in " DOVRO_DOC_DIR "/FORMAT.md.\n\n" +
      SiteText() + "\n\nFree software under the MIT licence.";
  gtk_show_about_dialog(window.Toplevel(), "program-name", std::string(kProductName).c_str(),
                        "version", std::string(kVersion).c_str(), "logo", logo, "comments",
                        comments.c_str(), "license", kLicenceText, "wrap-license", TRUE,
                        "copyright", "\u00A9 The DOVRO developers", nullptr);
}

// The page suppresses its context menu, so the Edit menu and its keys are the way to a field's
// editing commands; they act on whatever the web view has focused.
const char* EditingCommandFor(MenuAction action) {
  switch (action) {
    case MenuAction::kUndo:
      return WEBKIT_EDITING_COMMAND_UNDO;
    case MenuAction::kRedo:
      return WEBKIT_EDITING_COMMAND_REDO;
    case MenuAction::kCut:
      return WEBKIT_EDITING_COMMAND_CUT;
    case MenuAction::kCopy:
      return WEBKIT_EDITING_COMMAND_COPY;
    case MenuAction::kPaste:
      return WEBKIT_EDITING_COMMAND_PASTE;
    case MenuAction::kSelectAll:
      return WEBKIT_EDITING_COMMAND_SELECT_ALL;
    // Null tells Activate that this is not an editing command.
    default:
      return nullptr;
  }
}

// Menu items that stand for a button of the page press that button, from a script world of their
// own, as a click would: the page's own handlers then do the rest.
// Each in a block: the world keeps its top-level names from one run to the next.
constexpr char kOpenFileScript[] = R"js({
document.getElementById('app-tab-open')?.click();
document.querySelector('label[for="vault-decrypt-file"]')?.click();
})js";
constexpr char kSaveVaultScript[] = R"js({
const result = document.getElementById('vault-encrypt-result');
const save = document.getElementById('vault-download-btn');
document.getElementById('app-tab-lock')?.click();
if (result && save && !result.classList.contains('vault-hidden')) save.click();
})js";

void PressPageButton(Window& window, const char* script) {
  if (window.WebView() == nullptr) return;
  webkit_web_view_evaluate_javascript(window.WebView(), script, -1, "dovro-menu", nullptr,
                                      nullptr, nullptr, nullptr);
}

void Activate(const ItemTarget& target) {
  Window& window = *target.window;
  if (const char* command = EditingCommandFor(target.action)) {
    window.ExecuteEditingCommand(command);
    return;
  }
  switch (target.action) {
    case MenuAction::kAbout:
      ShowAbout(window);
      break;
    case MenuAction::kQuit:
      target.app->RequestQuit(window);
      break;
    case MenuAction::kOpenFile:
      PressPageButton(window, kOpenFileScript);
      break;
    case MenuAction::kSaveVault:
      PressPageButton(window, kSaveVaultScript);
      break;
    case MenuAction::kCloseWindow:
      window.Close();
      break;
    case MenuAction::kToggleFullScreen:
      window.ToggleFullScreen();
      break;
    case MenuAction::kMinimize:
      window.Minimize();
      break;
    case MenuAction::kZoom:
      window.ToggleMaximized();
      break;
    default:  // separators, and the editing commands handled above
      break;
  }
}

}  // namespace

GtkWidget* BuildMenuBar(App& app, Window& window, const std::vector<Menu>& menus) {
  g_autoptr(GtkAccelGroup) accels = gtk_accel_group_new();
  gtk_window_add_accel_group(window.Toplevel(), accels);

  GtkWidget* bar = gtk_menu_bar_new();
  for (const Menu& menu : menus) {
    GtkWidget* top = gtk_menu_item_new_with_mnemonic(menu.title.c_str());
    GtkWidget* submenu = gtk_menu_new();
    gtk_menu_set_accel_group(GTK_MENU(submenu), accels);
    for (const MenuItem& item : menu.items) {
      if (item.action == MenuAction::kSeparator) {
        gtk_menu_shell_append(GTK_MENU_SHELL(submenu), gtk_separator_menu_item_new());
        continue;
      }
      GtkWidget* entry = gtk_menu_item_new_with_mnemonic(item.label.c_str());
      if (!item.shortcut.empty()) {
        guint key = 0;
        GdkModifierType mods{};
        gtk_accelerator_parse(item.shortcut.c_str(), &key, &mods);
        if (key != 0) {
          gtk_widget_add_accelerator(entry, "activate", accels, key, mods, GTK_ACCEL_VISIBLE);
        }
      }
      g_signal_connect_data(
          entry, "activate", G_CALLBACK(+[](GtkMenuItem*, gpointer data) {
            Activate(*static_cast<ItemTarget*>(data));
          }),
          Lend(std::make_unique<ItemTarget>(ItemTarget{&app, &window, item.action})),
          &DestroyLentClosureData<ItemTarget>, GConnectFlags(0));
      gtk_menu_shell_append(GTK_MENU_SHELL(submenu), entry);
    }
    gtk_menu_item_set_submenu(GTK_MENU_ITEM(top), submenu);
    gtk_menu_shell_append(GTK_MENU_SHELL(bar), top);
  }
  return bar;
}

}  // namespace dovro::gtk
