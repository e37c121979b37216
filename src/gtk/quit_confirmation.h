#pragma once

#include <gtk/gtk.h>

namespace dovro::gtk {

// Asks, in a modal dialog over `parent`, whether to quit although the latest vault has been
// neither saved nor copied. True only for an explicit "Quit": Cancel is the default, and Escape
// or closing the dialog cancel too.
bool ConfirmQuitWithoutVault(GtkWindow* parent);

// The same question for a message typed into the Lock panel that was never locked.
bool ConfirmQuitDiscardingMessage(GtkWindow* parent);

}  // namespace dovro::gtk
