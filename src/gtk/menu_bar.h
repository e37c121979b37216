#pragma once

#include <gtk/gtk.h>

#include <vector>

#include "core/menu_model.h"

namespace dovro::gtk {

class App;
class Window;

// The standard menu as a GTK menu bar acting on `window`, with its shortcuts on the window.
GtkWidget* BuildMenuBar(App& app, Window& window, const std::vector<Menu>& menus);

}  // namespace dovro::gtk
