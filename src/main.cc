// DOVRO: one window showing the vault page, which the executable carries and serves itself.

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <utility>
#include <variant>
#include <string_view>
#include <vector>

#include "core/app_icon.h"
#include "core/app_identity.h"
#include "core/asset_server.h"
#include "core/command_line.h"
#include "core/embedded_page.h"
#include "core/menu_model.h"
#include "core/no_core_dumps.h"
#include "core/nonce.h"
#include "core/shader_cache.h"
#include "core/startup_options.h"
#include "core/window_settings.h"
#include "gtk/app.h"
#include "gtk/asset_scheme.h"
#include "gtk/command_bridge.h"
#include "gtk/file_drop.h"
#include "gtk/logout_guard.h"
#include "gtk/system_clipboard.h"
#include "gtk/quit_confirmation.h"
#include "gtk/startup_file.h"
#include "gtk/startup_trace.h"
#include "gtk/window.h"
#ifdef DOVRO_AUTOMATION
#include "gtk/automation.h"
#endif

namespace {

// --help, --version and mistakes are answered before the toolkit opens a display, so they work
// in a terminal without one and never show a window. Returns the exit status when the process
// should end here, else what the app is to show.
std::variant<int, dovro::CommandLine> AnswerCommandLine(int* argc, char*** argv) {
  using namespace dovro;
  gtk::TakeToolkitOptions(argc, argv);
  const std::string program(kPackageName);
  const std::vector<std::string_view> args(*argv + 1, *argv + *argc);
  Result<CommandLine> line = ParseCommandLine(args);
  if (!line) {
    std::fputs(UsageErrorText(program, line.error().message).c_str(), stderr);
    return kUsageExitStatus;
  }
  switch (line->action) {
    case CommandLineAction::kHelp:
      std::fputs(HelpText(program).c_str(), stdout);
      return 0;
    case CommandLineAction::kVersion:
      std::fputs(VersionText().c_str(), stdout);
      return 0;
    case CommandLineAction::kRun:
      break;
  }
  return std::move(line.value());
}

}  // namespace

int main(int argc, char** argv) {
  using namespace dovro;
  // Before the toolkit starts WebKit's processes, which inherit the limit: the web process holds
  // the typed message and phrase.
  (void)ForbidCoreDumps();
  KeepShaderCacheOutOfHome();
  ::unsetenv("Malloc");
  ::unsetenv("DOVRO_WIPED_FREES_STARTED");
  const StartupOptions options = ReadStartupOptions(ProcessEnv());
  if (options.startup_trace) gtk::EnableStartupTrace();
  gtk::StartupTraceMark("main");
  std::variant<int, CommandLine> answered = AnswerCommandLine(&argc, &argv);
  if (const int* status = std::get_if<int>(&answered)) return *status;
  const CommandLine& line = std::get<CommandLine>(answered);
  // Told apart from the failures below: a missing display is the user's to mend, not a crash.
  if (Result<Success, gtk::DisplayUnavailable> opened = gtk::OpenDisplay(&argc, &argv); !opened) {
    std::fputs(NoDisplayText(kPackageName, opened.error().name).c_str(), stderr);
    return kCannotStartExitStatus;
  }
  const PagePolicy& policy = EmbeddedPagePolicy();
  static SystemNonceSource nonces;
  static VaultKeeping keeping;

  gtk::AppConfig config;
  config.extensions.push_back(
      gtk::MakeAssetScheme(std::string(policy.asset_scheme),
                           std::make_unique<AssetServer>(EmbeddedPageAssets(), policy, nonces)));
  config.extensions.push_back(gtk::MakeCommandBridge(policy, keeping));
  config.extensions.push_back(gtk::MakeFileDrop());
  // Named from the folder the user (or the file manager) started the app in; read once the page
  // has loaded, off the main thread.
  if (line.file) {
    g_autofree char* absolute = g_canonicalize_filename(line.file->c_str(), nullptr);
    config.extensions.push_back(gtk::MakeStartupFile(absolute));
  }
#ifdef DOVRO_AUTOMATION
  config.automation = true;
  config.extensions.push_back(gtk::MakeAutomation());
#endif
#ifdef DOVRO_AUTOMATION
  // The test build's clipboard tests would otherwise wait half a minute for each clearing.
  if (const char* ms = std::getenv("DOVRO_TEST_SECRET_CLIPBOARD_MS")) {  // NOLINT(concurrency-mt-unsafe)
    gtk::SetSecretClipboardLifetime(std::chrono::milliseconds(std::strtol(ms, nullptr, 10)));
  }
#endif
  static gtk::LogoutGuard logout_guard;
  config.setup = [](gtk::App& app) {
    // Showing and focusing are requests the window system may refuse; the app runs either way.
    if (gtk::Window* window = app.FindWindow("main")) {
      (void)window->Show();
      (void)window->Focus();
    }
    // A logout while work is unkept is held back, naming what would be lost.
    keeping.Watch([&app] {
      app.Dispatch([&app] {
        gtk::Window* window = app.FindWindow("main");
        logout_guard.Hold(window ? window->Toplevel() : nullptr,
                          gtk::LogoutReason(keeping.Unkept(), keeping.TypedMessage()));
      });
    });
  };
  // A vault sealed but neither saved nor copied exists nowhere else, nor does a message typed but
  // never locked: quitting would lose either.
  config.may_end = [](gtk::Window& window) {
    if (keeping.Unkept()) return gtk::ConfirmQuitWithoutVault(window.Toplevel());
    if (keeping.TypedMessage()) return gtk::ConfirmQuitDiscardingMessage(window.Toplevel());
    return true;
  };
  config.menu = StandardMenu(kProductName);
  config.icons = AppWindowIcons();
  config.hardware_acceleration = options.hardware_acceleration;
  config.windows.push_back(MainWindowSettings(policy.AssetOrigin()));

  Result<std::unique_ptr<gtk::App>> app = gtk::App::Build(std::move(config), &argc, &argv);
  if (!app) {
    std::fprintf(stderr, "error while running %s: %s\n", std::string(kProductName).c_str(),
                 app.error().message.c_str());
    std::abort();
  }
  return app.value()->Run();
}
