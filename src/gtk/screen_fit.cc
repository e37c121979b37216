#include "gtk/screen_fit.h"

#include <algorithm>

#ifdef GDK_WINDOWING_X11
#include <gdk/gdkx.h>
#endif

namespace dovro::gtk {
namespace {

// The monitor a window opens on: its parent's, else the one under the pointer (where GTK centres a
// new window), else the first.
GdkMonitor* MonitorFor(GtkWindow* window) {
  GdkDisplay* display = gtk_widget_get_display(GTK_WIDGET(window));
  if (GtkWindow* parent = gtk_window_get_transient_for(window)) {
    if (GdkWindow* surface = gtk_widget_get_window(GTK_WIDGET(parent))) {
      if (GdkMonitor* monitor = gdk_display_get_monitor_at_window(display, surface)) return monitor;
    }
  }
  GdkMonitor* monitor = nullptr;
  if (GdkSeat* seat = gdk_display_get_default_seat(display)) {
    if (GdkDevice* pointer = gdk_seat_get_pointer(seat)) {
      int x = 0;
      int y = 0;
      gdk_device_get_position(pointer, nullptr, &x, &y);
      monitor = gdk_display_get_monitor_at_point(display, x, y);
    }
  }
  if (monitor == nullptr) monitor = gdk_display_get_primary_monitor(display);
  if (monitor == nullptr && gdk_display_get_n_monitors(display) > 0) {
    monitor = gdk_display_get_monitor(display, 0);
  }
  return monitor;
}

// The monitor less its panels, in logical pixels (Wayland tells no panels: there it is the whole
// monitor). Empty when no monitor is known.
GdkRectangle WorkArea(GtkWindow* window) {
  GdkRectangle area{};
  if (GdkMonitor* monitor = MonitorFor(window)) gdk_monitor_get_workarea(monitor, &area);
  return area;
}

// What a realized window adds around its content where the toolkit draws its decorations (a
// title bar and the shadow around it, both part of the window's surface), nothing where the window
// system draws the frame. Compositors differ in whether they place a window by its surface or by
// the part within the shadow, so all of the surface has to fit.
WindowSize Decorations(GtkWindow* window) {
  GtkWidget* content = gtk_bin_get_child(GTK_BIN(window));
  if (content == nullptr) return {};
  int window_height = 0;
  int content_height = 0;
  gtk_widget_get_preferred_height(GTK_WIDGET(window), &window_height, nullptr);
  gtk_widget_get_preferred_height(content, &content_height, nullptr);
  // The title bar is not handed out, but listed among the window's internal children.
  struct Search {
    GtkWidget* content;
    int height;
  } title_bar{content, 0};
  gtk_container_forall(
      GTK_CONTAINER(window),
      [](GtkWidget* child, gpointer data) {
        auto* s = static_cast<Search*>(data);
        if (child == s->content || !gtk_widget_get_visible(child)) return;
        int minimum = 0;
        gtk_widget_get_preferred_height(child, &minimum, nullptr);
        s->height = std::max(s->height, minimum);
      },
      &title_bar);
  const int height = std::max(0, window_height - content_height);
  // The shadow is as wide as it is tall; the title bar's own width would only count were it wider
  // than the content.
  return {std::max(0, height - title_bar.height), height};
}

#ifdef GDK_WINDOWING_X11
// Under X the window manager adds its frame once it manages the window, and says how big it is
// only then (in `_NET_FRAME_EXTENTS`, or by the size of the frame window it puts the window in).
// It may do so after the window's last configure event; what does follow is the properties it sets
// on a window it manages, and the map. Until the frame has been seen within the work area once, a
// window whose frame leaves the area shrinks and moves into it; later sizes are the user's.
struct FrameFit {
  // Where the frame and the window were when the window last asked to be moved.
  GdkRectangle frame{};
  GdkRectangle window{};
};

// Whether a window manager has put the window in a frame window of its own. (What the toolkit
// reports as the frame of a window not yet framed is the window's own place, as the toolkit last
// heard of it or as it really is.)
bool Framed(GdkWindow* surface) {
  GdkDisplay* display = gdk_window_get_display(surface);
  Window root = 0;
  Window parent = 0;
  Window* children = nullptr;
  unsigned count = 0;
  gdk_x11_display_error_trap_push(display);
  const Status known = XQueryTree(GDK_WINDOW_XDISPLAY(surface), GDK_WINDOW_XID(surface), &root,
                                  &parent, &children, &count);
  gdk_x11_display_error_trap_pop_ignored(display);
  if (children != nullptr) XFree(children);
  return known != 0 && parent != root;
}

void FitFrame(GtkWidget* widget, FrameFit* fit) {
  GtkWindow* window = GTK_WINDOW(widget);
  GdkWindow* surface = gtk_widget_get_window(widget);
  if (!Framed(surface)) return;
  GdkRectangle frame{};
  gdk_window_get_frame_extents(surface, &frame);
  // Where the window really is: the toolkit's idea of it lags until it has taken the configure
  // event that tells it.
  GdkRectangle now{};
  gdk_window_get_origin(surface, &now.x, &now.y);
  gdk_window_get_geometry(surface, nullptr, nullptr, &now.width, &now.height);

  const GdkRectangle area = WorkArea(window);
  const int over_width = std::max(0, frame.width - area.width);
  const int over_height = std::max(0, frame.height - area.height);
  const bool outside = frame.x < area.x || frame.y < area.y ||
                       frame.x + frame.width - over_width > area.x + area.width ||
                       frame.y + frame.height - over_height > area.y + area.height;
  if (area.width <= 0 || area.height <= 0 || (over_width == 0 && over_height == 0 && !outside)) {
    g_signal_handlers_disconnect_by_data(widget, fit);  // frees `fit`
    return;
  }
  // A window manager that is still taking the window on may place it anew, over what the window
  // asked for; then the window asks again. But it answers a move with a configure event even when
  // nothing moved, and a window at its minimum size cannot shrink further: asking again from where
  // the window already asked would never end.
  if (gdk_rectangle_equal(&frame, &fit->frame) && gdk_rectangle_equal(&now, &fit->window)) return;
  fit->frame = frame;
  fit->window = now;
  if (over_width > 0 || over_height > 0) {
    gtk_window_resize(window, std::max(1, now.width - over_width),
                      std::max(1, now.height - over_height));
  }
  // The position of the frame's top left corner, kept inside the area.
  gtk_window_move(window,
                  std::clamp(frame.x, area.x, area.x + area.width - (frame.width - over_width)),
                  std::clamp(frame.y, area.y, area.y + area.height - (frame.height - over_height)));
}

// The frame can show at any of these: the window manager's own properties (set once it manages the
// window, after it has framed it), its configure events and the map.
gboolean FitFrameOnEvent(GtkWidget* widget, GdkEvent* event, gpointer fit) {
  const GdkEventType type = event->type;
  if (type == GDK_CONFIGURE || type == GDK_MAP || type == GDK_PROPERTY_NOTIFY) {
    FitFrame(widget, static_cast<FrameFit*>(fit));
  }
  return FALSE;
}
#endif

// Watches the frame's size where a window manager draws it.
void FitFrameWhenKnown(GtkWindow* window) {
#ifdef GDK_WINDOWING_X11
  if (GDK_IS_X11_DISPLAY(gtk_widget_get_display(GTK_WIDGET(window)))) {
    auto* fit = new FrameFit;
    gtk_widget_add_events(GTK_WIDGET(window), GDK_PROPERTY_CHANGE_MASK);
    g_signal_connect_data(
        window, "event", G_CALLBACK(FitFrameOnEvent), fit,
        [](gpointer data, GClosure*) { delete static_cast<FrameFit*>(data); }, GConnectFlags{});
  }
#else
  (void)window;
#endif
}

// Caps a realized dialog's size to what fits with its decorations on its monitor. The dialog sizes
// itself once it is shown (to its remembered size, or to its content's), so the cap is a largest
// size, which every later request meets.
void CapDialogSize(GtkWidget* widget, gpointer) {
  GtkWindow* window = GTK_WINDOW(widget);
  const GdkRectangle area = WorkArea(window);
  if (area.width <= 0 || area.height <= 0) return;
  const WindowSize decorations = Decorations(window);
  GdkGeometry geometry{};
  geometry.max_width = std::max(1, area.width - decorations.width);
  geometry.max_height = std::max(1, area.height - decorations.height);
  gtk_window_set_geometry_hints(window, nullptr, &geometry, GDK_HINT_MAX_SIZE);
  FitFrameWhenKnown(window);
}

}  // namespace

void FitToScreen(GtkWindow* window, const WindowSettings& settings) {
  gtk_widget_realize(GTK_WIDGET(window));
  const GdkRectangle area = WorkArea(window);
  WindowSize room{area.width, area.height};
  if (room.width > 0 && room.height > 0) {
    const WindowSize decorations = Decorations(window);
    room = {std::max(1, room.width - decorations.width), std::max(1, room.height - decorations.height)};
  }
  const WindowFit fit = FitWindow(settings, room);
  gtk_window_set_default_size(window, fit.size.width, fit.size.height);
  GdkGeometry geometry{};
  geometry.min_width = fit.minimum.width;
  geometry.min_height = fit.minimum.height;
  gtk_window_set_geometry_hints(window, nullptr, &geometry, GDK_HINT_MIN_SIZE);
  FitFrameWhenKnown(window);
}

void KeepDialogOnScreen(GtkWindow* dialog) {
  g_signal_connect_after(dialog, "realize", G_CALLBACK(CapDialogSize), nullptr);
}

}  // namespace dovro::gtk
