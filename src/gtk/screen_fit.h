#pragma once

#include <gtk/gtk.h>

#include "core/window_settings.h"

namespace dovro::gtk {

// Gives a window that is not yet shown the settings' size and minimum size, shrunk where the
// monitor's usable area cannot hold them with the window's decorations: a window taller than the
// screen has its bottom out of reach. Realizes the window, which decides whether the toolkit draws
// the title bar and shadow itself (Wayland, mostly) and so how much they add. Where a window
// manager's frame turns out too big for the area once the window is on screen (X), the window
// shrinks and moves to fit it.
void FitToScreen(GtkWindow* window, const WindowSettings& settings);

// The same for a dialog the toolkit builds and sizes itself (the file chooser): once realized, its
// size is capped to what fits with its decorations on its parent's monitor.
void KeepDialogOnScreen(GtkWindow* dialog);

}  // namespace dovro::gtk
