/* A stand-in for the desktop's session manager on a private session bus, for the window tests:
 * it owns the session manager's name, answers Inhibit and Uninhibit as the real one does, and
 * prints one line per call ("inhibit COOKIE FLAGS REASON", "uninhibit COOKIE") so the test sees
 * what the app asked the session to hold back. Prints "ready" once it owns the name. */
#include <gio/gio.h>
#include <stdio.h>

static const char kIntrospection[] =
    "<node><interface name='org.gnome.SessionManager'>"
    "<method name='Inhibit'><arg type='s' direction='in'/><arg type='u' direction='in'/>"
    "<arg type='s' direction='in'/><arg type='u' direction='in'/>"
    "<arg type='u' direction='out'/></method>"
    "<method name='Uninhibit'><arg type='u' direction='in'/></method>"
    "<method name='IsInhibited'><arg type='u' direction='in'/><arg type='b' direction='out'/></method>"
    "</interface></node>";

static guint next_cookie = 1;

static void on_call(GDBusConnection *connection, const gchar *sender, const gchar *path,
                    const gchar *interface, const gchar *method, GVariant *parameters,
                    GDBusMethodInvocation *invocation, gpointer user_data) {
  (void)connection, (void)sender, (void)path, (void)interface, (void)user_data;
  if (g_strcmp0(method, "Inhibit") == 0) {
    const gchar *app_id = NULL, *reason = NULL;
    guint32 xid = 0, flags = 0;
    g_variant_get(parameters, "(&su&su)", &app_id, &xid, &reason, &flags);
    const guint cookie = next_cookie++;
    printf("inhibit %u %u %s\n", cookie, flags, reason);
    fflush(stdout);
    g_dbus_method_invocation_return_value(invocation, g_variant_new("(u)", cookie));
  } else if (g_strcmp0(method, "Uninhibit") == 0) {
    guint32 cookie = 0;
    g_variant_get(parameters, "(u)", &cookie);
    printf("uninhibit %u\n", cookie);
    fflush(stdout);
    g_dbus_method_invocation_return_value(invocation, NULL);
  } else {
    g_dbus_method_invocation_return_value(invocation, g_variant_new("(b)", FALSE));
  }
}

static const GDBusInterfaceVTable kVtable = {on_call, NULL, NULL, {0}};

static void on_bus(GDBusConnection *connection, const gchar *name, gpointer user_data) {
  (void)name;
  GDBusNodeInfo *info = user_data;
  g_dbus_connection_register_object(connection, "/org/gnome/SessionManager", info->interfaces[0],
                                    &kVtable, NULL, NULL, NULL);
}

static void on_name(GDBusConnection *connection, const gchar *name, gpointer user_data) {
  (void)connection, (void)name, (void)user_data;
  printf("ready\n");
  fflush(stdout);
}

static void on_lost(GDBusConnection *connection, const gchar *name, gpointer user_data) {
  (void)connection, (void)name, (void)user_data;
  fprintf(stderr, "session_manager: could not own the name\n");
  exit(1);
}

int main(void) {
  GDBusNodeInfo *info = g_dbus_node_info_new_for_xml(kIntrospection, NULL);
  g_bus_own_name(G_BUS_TYPE_SESSION, "org.gnome.SessionManager", G_BUS_NAME_OWNER_FLAGS_NONE,
                 on_bus, on_name, on_lost, info, NULL);
  g_main_loop_run(g_main_loop_new(NULL, FALSE));
  return 0;
}
