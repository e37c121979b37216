#include "gtk/quit_confirmation.h"

namespace dovro::gtk {
namespace {

bool ConfirmQuit(GtkWindow* parent, const char* question, const char* detail) {
  GtkWidget* dialog =
      gtk_message_dialog_new(parent, static_cast<GtkDialogFlags>(GTK_DIALOG_MODAL | GTK_DIALOG_DESTROY_WITH_PARENT),
                             GTK_MESSAGE_WARNING, GTK_BUTTONS_NONE, "%s", question);
  gtk_message_dialog_format_secondary_text(GTK_MESSAGE_DIALOG(dialog), "%s", detail);
  gtk_window_set_title(GTK_WINDOW(dialog), "Quit DOVRO");
  gtk_dialog_add_button(GTK_DIALOG(dialog), "_Cancel", GTK_RESPONSE_CANCEL);
  GtkWidget* quit = gtk_dialog_add_button(GTK_DIALOG(dialog), "_Quit", GTK_RESPONSE_ACCEPT);
  gtk_style_context_add_class(gtk_widget_get_style_context(quit), "destructive-action");
  // An Enter pressed out of habit must not throw the work away.
  gtk_dialog_set_default_response(GTK_DIALOG(dialog), GTK_RESPONSE_CANCEL);
  gtk_widget_grab_focus(gtk_dialog_get_widget_for_response(GTK_DIALOG(dialog), GTK_RESPONSE_CANCEL));
  const int response = gtk_dialog_run(GTK_DIALOG(dialog));
  gtk_widget_destroy(dialog);
  return response == GTK_RESPONSE_ACCEPT;
}

}  // namespace

bool ConfirmQuitWithoutVault(GtkWindow* parent) {
  return ConfirmQuit(
      parent, "Quit without keeping the vault?",
      "The vault you locked has not been saved or copied. Once DOVRO quits it is gone, and the "
      "message in it cannot be opened again.");
}

bool ConfirmQuitDiscardingMessage(GtkWindow* parent) {
  return ConfirmQuit(parent, "Quit and discard the message you typed?",
                     "The message has not been locked. Once DOVRO quits it is gone.");
}

}  // namespace dovro::gtk
