#include "core/menu_model.h"

namespace dovro {

std::vector<Menu> StandardMenu(std::string_view product_name) {
  const std::string name(product_name);
  const MenuItem separator{MenuAction::kSeparator, "", ""};
  return {
      {name,
       {{MenuAction::kAbout, "About " + name, ""},
        separator,
        {MenuAction::kQuit, "Quit " + name, "<Primary>q"}}},
      // Where a Linux user looks for opening and saving, with the keys they expect; the other
      // menus keep the standard layout.
      {"_File",
       {{MenuAction::kOpenFile, "_Open\u2026", "<Primary>o"},
        {MenuAction::kSaveVault, "_Save", "<Primary>s"},
        separator,
        {MenuAction::kCloseWindow, "_Close Window", "<Primary>w"}}},
      {"Edit",
       {{MenuAction::kUndo, "Undo", "<Primary>z"},
        {MenuAction::kRedo, "Redo", "<Primary><Shift>z"},
        separator,
        {MenuAction::kCut, "Cut", "<Primary>x"},
        {MenuAction::kCopy, "Copy", "<Primary>c"},
        {MenuAction::kPaste, "Paste", "<Primary>v"},
        {MenuAction::kSelectAll, "Select All", "<Primary>a"}}},
      {"View", {{MenuAction::kToggleFullScreen, "Toggle Full Screen", "F11"}}},
      {"Window",
       {{MenuAction::kMinimize, "Minimize", "<Primary>m"},
        {MenuAction::kZoom, "Zoom", ""},
        separator,
        {MenuAction::kCloseWindow, "Close Window", ""}}},
      // Where people on this desktop look for what the app is, its licence and its file format.
      {"Help", {{MenuAction::kAbout, "About " + name, ""}}},
  };
}

}  // namespace dovro
