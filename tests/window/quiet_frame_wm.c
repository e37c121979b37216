/* A window manager for the window tests that frames a window late, as weston's does at times: it
 * maps a window as it is asked to, and only on a line "frame" on its standard input puts each
 * mapped window in a frame (LEFT, TOP, RIGHT and BOTTOM pixels around it, at the screen's top
 * left) and marks it managed (WM_STATE), sending the window no configure event for it. By then the
 * window has had its last configure event, so it learns of its frame only by that property and its
 * map. Size and position requests of a framed window are carried out on its frame (a move places
 * the frame's top left corner). Prints "ready" once it manages the screen, "framed" once it has
 * framed the windows. */
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <stdio.h>
#include <string.h>
#include <sys/select.h>
#include <unistd.h>
#include <stdlib.h>

enum { LEFT = 10, TOP = 40, RIGHT = 10, BOTTOM = 10 };

static int refused(Display *display, XErrorEvent *error) {
  (void)display, (void)error;
  fprintf(stderr, "quiet_frame_wm: another window manager runs\n");
  exit(1);
}

static int ignored(Display *display, XErrorEvent *error) {
  (void)display, (void)error;
  return 0; /* a window gone before its request was handled */
}

/* The frame around `window`, or None when it has none. */
static Window frame_of(Display *display, Window window) {
  Window root = None, parent = None, *children = NULL;
  unsigned count = 0;
  if (!XQueryTree(display, window, &root, &parent, &children, &count)) return None;
  if (children) XFree(children);
  return parent == root ? None : parent;
}

static void frame(Display *display, Window root, Window window) {
  XWindowAttributes attributes;
  if (frame_of(display, window) != None || !XGetWindowAttributes(display, window, &attributes) ||
      attributes.override_redirect || attributes.map_state != IsViewable) {
    return;
  }
  const Window box = XCreateSimpleWindow(display, root, 0, 0,
                                         (unsigned)(attributes.width + LEFT + RIGHT),
                                         (unsigned)(attributes.height + TOP + BOTTOM), 0, 0, 0);
  XSelectInput(display, box, SubstructureRedirectMask | SubstructureNotifyMask);
  XAddToSaveSet(display, window);
  XMapWindow(display, box);
  XReparentWindow(display, window, box, LEFT, TOP);  /* unmaps and maps it again */
  const long state[2] = {NormalState, None};
  const Atom wm_state = XInternAtom(display, "WM_STATE", False);
  XChangeProperty(display, window, wm_state, wm_state, 32, PropModeReplace,
                  (const unsigned char *)state, 2);
}

static void frame_all(Display *display, Window root) {
  Window parent = None, *children = NULL;
  unsigned count = 0;
  if (!XQueryTree(display, root, &root, &parent, &children, &count)) return;
  for (unsigned i = 0; i < count; ++i) frame(display, root, children[i]);
  if (children) XFree(children);
}

static void configure(Display *display, const XConfigureRequestEvent *request) {
  const Window box = frame_of(display, request->window);
  if (box == None) {
    XWindowChanges changes = {request->x, request->y, request->width, request->height,
                              request->border_width, request->above, request->detail};
    XConfigureWindow(display, request->window, (unsigned)request->value_mask, &changes);
    return;
  }
  /* Only what was asked for changes, the frame first, so that a configure event of the window's
   * own comes only with a new size, and finds the frame final. */
  XWindowAttributes now;
  if (!XGetWindowAttributes(display, box, &now)) return;
  XWindowChanges changes = {now.x, now.y, now.width, now.height, 0, request->above,
                            request->detail};
  if (request->value_mask & CWX) changes.x = request->x;
  if (request->value_mask & CWY) changes.y = request->y;
  if (request->value_mask & CWWidth) changes.width = request->width + LEFT + RIGHT;
  if (request->value_mask & CWHeight) changes.height = request->height + TOP + BOTTOM;
  XConfigureWindow(display, box,
                   (unsigned)request->value_mask & (CWX | CWY | CWWidth | CWHeight | CWSibling |
                                                    CWStackMode),
                   &changes);
  if (request->value_mask & (CWWidth | CWHeight)) {
    XWindowChanges size = {0, 0, changes.width - LEFT - RIGHT, changes.height - TOP - BOTTOM, 0, 0, 0};
    XConfigureWindow(display, request->window, (unsigned)request->value_mask & (CWWidth | CWHeight),
                     &size);
  }
}

int main(void) {
  Display *display = XOpenDisplay(NULL);
  if (!display) return 1;
  const Window root = DefaultRootWindow(display);
  XSetErrorHandler(refused);
  XSelectInput(display, root, SubstructureRedirectMask | SubstructureNotifyMask);
  XSync(display, False);
  XSetErrorHandler(ignored);
  printf("ready\n");
  fflush(stdout);
  char line[64];
  for (;;) {
    fd_set readable;
    FD_ZERO(&readable);
    FD_SET(ConnectionNumber(display), &readable);
    FD_SET(STDIN_FILENO, &readable);
    if (XPending(display) == 0 &&
        select(ConnectionNumber(display) + 1, &readable, NULL, NULL, NULL) > 0 &&
        FD_ISSET(STDIN_FILENO, &readable)) {
      if (!fgets(line, sizeof line, stdin)) return 0;
      if (strcmp(line, "frame\n") == 0) {
        frame_all(display, root);
        XSync(display, False);
        printf("framed\n");
        fflush(stdout);
      }
    }
    while (XPending(display) > 0) {
      XEvent event;
      XNextEvent(display, &event);
      if (event.type == MapRequest) {
        XMapWindow(display, event.xmaprequest.window);
      } else if (event.type == ConfigureRequest) {
        configure(display, &event.xconfigurerequest);
      }
    }
    XFlush(display);
  }
}
