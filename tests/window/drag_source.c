/* A drag source for the window tests: one small window at the top left of the screen that offers
 * the files named on its command line as text/uri-list, the way a file manager does, or with
 * --text, a plain text instead. Pressing the mouse on it and moving away starts the drag.
 *
 *   drag_source [--text TEXT] [FILE|ADDRESS...]   (an ADDRESS, with "://", is offered as given)
 *
 * Prints "ready" once its window is on screen, "dragging" when a drag has begun, and one line
 * "finished ACTION" when a drag ends (ACTION is what the drop target chose: copy, move, link or
 * none). */
#include <gtk/gtk.h>
#include <stdio.h>
#include <string.h>

static char **uris;
static const char *text;

static void on_get(GtkWidget *widget, GdkDragContext *context, GtkSelectionData *data, guint info,
                   guint time, gpointer user) {
  (void)widget, (void)context, (void)time, (void)user;
  if (info == 0) {
    gtk_selection_data_set_uris(data, uris);
  } else {
    gtk_selection_data_set_text(data, text, -1);
  }
}

static void on_begin(GtkWidget *widget, GdkDragContext *context, gpointer user) {
  (void)widget, (void)context, (void)user;
  printf("dragging\n");
  fflush(stdout);
}

static void on_end(GtkWidget *widget, GdkDragContext *context, gpointer user) {
  (void)widget, (void)user;
  GdkDragAction action = gdk_drag_context_get_selected_action(context);
  const char *name = action == GDK_ACTION_COPY   ? "copy"
                     : action == GDK_ACTION_MOVE ? "move"
                     : action == GDK_ACTION_LINK ? "link"
                                                 : "none";
  printf("finished %s\n", name);
  fflush(stdout);
}

/* A colour nothing else on screen has, so that a screenshot shows where the window is: a Wayland
 * client cannot place its window, nor learn where the compositor put it. */
static gboolean on_draw(GtkWidget *widget, cairo_t *cr, gpointer user) {
  (void)widget, (void)user;
  cairo_set_source_rgb(cr, 1, 0, 1);
  cairo_paint(cr);
  return FALSE;
}

static gboolean on_mapped(GtkWidget *widget, GdkEvent *event, gpointer user) {
  (void)widget, (void)event, (void)user;
  printf("ready\n");
  fflush(stdout);
  return FALSE;
}

int main(int argc, char **argv) {
  gtk_init(&argc, &argv);
  int first = 1;
  if (argc > 2 && strcmp(argv[1], "--text") == 0) {
    text = argv[2];
    first = 3;
  }
  uris = g_new0(char *, argc);
  for (int i = first; i < argc; i++) {
    /* An address is offered as given (GFile would drop a host from a file:// address). */
    if (strstr(argv[i], "://") != NULL) {
      uris[i - first] = g_strdup(argv[i]);
      continue;
    }
    GFile *file = g_file_new_for_commandline_arg(argv[i]);
    uris[i - first] = g_file_get_uri(file);
    g_object_unref(file);
  }

  GtkWidget *window = gtk_window_new(GTK_WINDOW_TOPLEVEL);
  gtk_window_set_title(GTK_WINDOW(window), "drag source");
  gtk_window_set_default_size(GTK_WINDOW(window), 120, 80);
  gtk_window_move(GTK_WINDOW(window), 0, 0);
  GtkWidget *box = gtk_event_box_new();
  gtk_container_add(GTK_CONTAINER(box), gtk_label_new(text ? "text" : "files"));
  gtk_container_add(GTK_CONTAINER(window), box);

  GtkTargetList *targets = gtk_target_list_new(NULL, 0);
  if (text) {
    gtk_target_list_add_text_targets(targets, 1);
  } else {
    gtk_target_list_add_uri_targets(targets, 0);
  }
  gtk_drag_source_set(box, GDK_BUTTON1_MASK, NULL, 0,
                      GDK_ACTION_COPY | GDK_ACTION_MOVE | GDK_ACTION_LINK);
  gtk_drag_source_set_target_list(box, targets);
  gtk_target_list_unref(targets);
  g_signal_connect(box, "drag-data-get", G_CALLBACK(on_get), NULL);
  g_signal_connect(box, "drag-begin", G_CALLBACK(on_begin), NULL);
  g_signal_connect(box, "drag-end", G_CALLBACK(on_end), NULL);
  g_signal_connect(window, "map-event", G_CALLBACK(on_mapped), NULL);
  g_signal_connect_after(box, "draw", G_CALLBACK(on_draw), NULL);
  g_signal_connect(window, "destroy", G_CALLBACK(gtk_main_quit), NULL);
  gtk_widget_show_all(window);
  gtk_main();
  return 0;
}
