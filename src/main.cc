// DOVRO: one window showing the vault page, which the executable carries and serves itself.

#include <cstdio>
#include <cstdlib>

#include "core/app_icon.h"
#include "core/app_identity.h"
#include "core/asset_server.h"
#include "core/embedded_page.h"
#include "core/menu_model.h"
#include "core/nonce.h"
#include "core/startup_options.h"
#include "core/window_settings.h"
#include "gtk/app.h"
#include "gtk/asset_scheme.h"
#include "gtk/command_bridge.h"
#include "gtk/startup_trace.h"
#include "gtk/window.h"
#ifdef DOVRO_AUTOMATION
#include "gtk/automation.h"
#endif

int main(int argc, char** argv) {
  using namespace dovro;
  const StartupOptions options = ReadStartupOptions(process_env());
  if (options.startup_trace) gtk::EnableStartupTrace();
  gtk::StartupTraceMark("main");
  const PagePolicy& policy = EmbeddedPagePolicy();
  static SystemNonceSource nonces;

  gtk::AppConfig config;
  config.extensions.push_back(
      gtk::MakeAssetScheme(std::string(policy.asset_scheme),
                           std::make_unique<AssetServer>(EmbeddedPageAssets(), policy, nonces)));
  config.extensions.push_back(gtk::MakeCommandBridge(policy));
#ifdef DOVRO_AUTOMATION
  config.automation = true;
  config.extensions.push_back(gtk::MakeAutomation());
#endif
  config.setup = [](gtk::App& app) {
    // Showing and focusing are requests the window system may refuse; the app runs either way.
    if (gtk::Window* window = app.FindWindow("main")) {
      (void)window->Show();
      (void)window->Focus();
    }
  };
  config.menu = StandardMenu(kProductName);
  config.icon = &AppIcon();
  config.hardware_acceleration = options.hardware_acceleration;
  config.windows.push_back(MainWindowSettings(policy.AssetOrigin()));

  // The toolkit takes its own options (--display and the like); the app has none.
  Result<std::unique_ptr<gtk::App>> app = gtk::App::Build(std::move(config), &argc, &argv);
  if (!app) {
    std::fprintf(stderr, "error while running %s: %s\n", std::string(kProductName).c_str(),
                 app.error().message.c_str());
    std::abort();
  }
  return app.value()->Run();
}
