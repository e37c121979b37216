#include "gtk/automation.h"

#include <string>

#include "core/app_identity.h"
#include "gtk/app.h"
#include "gtk/window.h"

namespace dovro::gtk {
namespace {

class Automation final : public WebViewExtension {
 public:
  void ConfigureContext(App& app, WebKitWebContext* context) override {
    webkit_web_context_set_automation_allowed(context, TRUE);
    g_signal_connect(context, "automation-started", G_CALLBACK(&Automation::OnStarted), &app);
  }

  void ConfigureWebView(App& app, Window& window, WebKitUserContentManager*) override {
    // The driver ends a session by closing the view; the app has nothing else to show then.
    g_signal_connect(
        window.WebView(), "close",
        G_CALLBACK(+[](WebKitWebView*, gpointer data) { static_cast<App*>(data)->Quit(); }), &app);
  }

 private:
  static void OnStarted(WebKitWebContext*, WebKitAutomationSession* session, gpointer data) {
    // A session that asks for a browser name gets only the one the app reports.
    g_autoptr(WebKitApplicationInfo) info = webkit_application_info_new();
    webkit_application_info_set_name(info, std::string(kProductName).c_str());
    webkit_application_info_set_version(info, kVersionMajor, kVersionMinor, kVersionMicro);
    webkit_automation_session_set_application_info(session, info);
    g_signal_connect(session, "create-web-view",
                     G_CALLBACK(+[](WebKitAutomationSession*, gpointer app) -> WebKitWebView* {
                       Window* window = static_cast<App*>(app)->FindWindow("main");
                       return window ? window->WebView() : nullptr;
                     }),
                     data);
  }
};

}  // namespace

std::unique_ptr<WebViewExtension> MakeAutomation() { return std::make_unique<Automation>(); }

}  // namespace dovro::gtk
