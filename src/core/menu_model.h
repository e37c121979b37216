#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace dovro {

// The standard actions a window shell offers; each backend maps them to its platform's own.
enum class MenuAction {
  kSeparator,
  kAbout,
  kQuit,
  kOpenFile,   // the Open panel's "or choose a file"
  kSaveVault,  // the Lock result's "Save vault file", for the latest vault
  kCloseWindow,
  kUndo,
  kRedo,
  kCut,
  kCopy,
  kPaste,
  kSelectAll,
  kToggleFullScreen,
  kMinimize,
  kZoom,
};

struct MenuItem {
  MenuAction action;
  // An underscore marks the mnemonic letter ("_Open…").
  std::string label;
  // "<Primary>q" style: Primary is Command on macOS and Control elsewhere. Empty for none.
  std::string shortcut;
};

struct Menu {
  std::string title;  // may carry a mnemonic too
  std::vector<MenuItem> items;
};

// The platform's standard application menu, as far as this platform has the actions. Services,
// Hide and Hide Others exist only on macOS; a backend there adds them to the first menu.
std::vector<Menu> StandardMenu(std::string_view product_name);

}  // namespace dovro
