// qiv_window_ping WINDOW: sends the window the ping that a window manager sends it (_NET_WM_PING)
// and waits for its answer. A GTK program answers once its main loop has reached the ping, that
// is after it has handled every event that came to it before: a test waits on this for the app to
// have caught up. Ends with 0 at the answer, and with 1 when the window or the display goes
// first, or the window id is not a number.

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>

namespace {

bool is_answer(const XEvent& event, Atom protocols, Atom ping, long token, Window window) {
  return event.type == ClientMessage && event.xclient.message_type == protocols && event.xclient.format == 32 &&
         static_cast<Atom>(event.xclient.data.l[0]) == ping && event.xclient.data.l[1] == token &&
         static_cast<Window>(event.xclient.data.l[2]) == window;
}

// A lost display ends the wait: Xlib would otherwise print its own message.
int display_gone(Display*) { std::_Exit(1); }
int window_refused(Display*, XErrorEvent*) { std::_Exit(1); }

}  // namespace

int main(int argc, char** argv) {
  char* end = nullptr;
  const Window window = argc == 2 ? std::strtoul(argv[1], &end, 0) : 0;
  if (argc != 2 || *end != '\0' || window == 0) {
    std::fprintf(stderr, "usage: qiv_window_ping WINDOW\n");
    return 1;
  }
  Display* display = XOpenDisplay(nullptr);
  if (!display) return 1;
  XSetIOErrorHandler(display_gone);
  XSetErrorHandler(window_refused);
  const Window root = DefaultRootWindow(display);
  const Atom protocols = XInternAtom(display, "WM_PROTOCOLS", False);
  const Atom ping = XInternAtom(display, "_NET_WM_PING", False);
  // The answer goes to the root window, to whoever watches its children there.
  XSelectInput(display, root, SubstructureNotifyMask);
  XSelectInput(display, window, StructureNotifyMask);

  // Another ping of the window manager's, or of a second helper, carries another token.
  const long token = static_cast<long>(getpid());
  XEvent request{};
  request.xclient.type = ClientMessage;
  request.xclient.window = window;
  request.xclient.message_type = protocols;
  request.xclient.format = 32;
  request.xclient.data.l[0] = static_cast<long>(ping);
  request.xclient.data.l[1] = token;
  request.xclient.data.l[2] = static_cast<long>(window);
  XSendEvent(display, window, False, NoEventMask, &request);
  XSync(display, False);  // a window id that is not there fails here, in the error handler

  for (;;) {
    XEvent event;
    XNextEvent(display, &event);
    if (is_answer(event, protocols, ping, token, window)) return 0;
    if (event.type == DestroyNotify && event.xdestroywindow.window == window) return 1;
  }
}
