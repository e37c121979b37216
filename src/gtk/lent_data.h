#pragma once

#include <glib-object.h>

#include <memory>

namespace dovro::gtk {

// C callbacks carry their state as a bare pointer. Lend hands an owned object over as that
// pointer; the notify functions below take it back when GLib is done with it, so no path frees
// it by hand.
template <typename T>
gpointer Lend(std::unique_ptr<T> value) {
  return value.release();
}

// A GDestroyNotify for data handed over with Lend.
template <typename T>
void DestroyLent(gpointer data) {
  std::unique_ptr<T> owned(static_cast<T*>(data));
}

// A GClosureNotify for signal handler data handed over with Lend.
template <typename T>
void DestroyLentClosureData(gpointer data, GClosure* /*closure*/) {
  DestroyLent<T>(data);
}

}  // namespace dovro::gtk
