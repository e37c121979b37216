#include "gtk/logout_guard.h"

namespace dovro::gtk {
namespace {

// The desktop entry's name, which session managers match an inhibitor to.
constexpr char kApplicationId[] = "app.halvane.dovro";

}  // namespace

std::string LogoutReason(bool unkept_vault, bool typed_message) {
  if (unkept_vault && typed_message) {
    return "A locked vault has not been saved or copied, and a typed message has not been locked";
  }
  if (unkept_vault) return "A locked vault has not been saved or copied";
  if (typed_message) return "A typed message has not been locked";
  return {};
}

LogoutGuard::~LogoutGuard() {
  if (app_ == nullptr) return;
  if (cookie_ != 0) gtk_application_uninhibit(app_, cookie_);
  g_object_unref(app_);
}

bool LogoutGuard::Register() {
  if (app_ != nullptr) return registered_;
  // Not unique: a second DOVRO runs beside the first, as it always has. The application object
  // exists only to speak to the session; the app's own loop never runs it.
  app_ = gtk_application_new(kApplicationId, G_APPLICATION_NON_UNIQUE);
  g_object_set(app_, "register-session", FALSE, nullptr);
  g_autoptr(GError) error = nullptr;
  registered_ = g_application_register(G_APPLICATION(app_), nullptr, &error) != FALSE;
  return registered_;
}

void LogoutGuard::Hold(GtkWindow* window, const std::string& reason) {
  if (reason == reason_) return;
  const guint held = cookie_;
  cookie_ = 0;
  reason_ = reason;
  // The new reason is held before the old one is let go, so no logout slips through between.
  if (!reason.empty() && Register()) {
    cookie_ = gtk_application_inhibit(app_, window, GTK_APPLICATION_INHIBIT_LOGOUT, reason.c_str());
  }
  if (held != 0) gtk_application_uninhibit(app_, held);
}

}  // namespace dovro::gtk
