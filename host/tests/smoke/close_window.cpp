// Asks the X window with the given title to close, as a window manager's
// close button does (WM_DELETE_WINDOW). Exits 1 when no such window exists.
#include <X11/Xatom.h>
#include <X11/Xlib.h>

#include <cstdio>
#include <cstring>

namespace {

// Depth-first search below root for a viewable window whose name equals title exactly, checking
// each child before its subtree; returns the first match or 0 when none is found or the tree query
// fails.
Window find(Display* display, Window root, const char* title) {
  Window parent, *children = nullptr;
  unsigned count = 0;
  Window found = 0;
  if (!XQueryTree(display, root, &root, &parent, &children, &count)) return 0;
  for (unsigned i = 0; i < count && !found; ++i) {
    char* name = nullptr;
    if (XFetchName(display, children[i], &name) && name) {
      if (std::strcmp(name, title) == 0) {
        XWindowAttributes attributes;
        // Only a viewable match counts, so an unmapped window with the same title is passed over
        // and the search goes on into its children.
        if (XGetWindowAttributes(display, children[i], &attributes) && attributes.map_state == IsViewable)
          found = children[i];
      }
      XFree(name);
    }
    if (!found) found = find(display, children[i], title);
  }
  if (children) XFree(children);
  return found;
}

}  // namespace

int main(int argc, char** argv) {
  // Exit codes: 2 for wrong usage or no display, 1 when no window matches, 0 once the close
  // request is sent.
  if (argc != 2) {
    std::fprintf(stderr, "usage: %s TITLE\n", argv[0]);
    return 2;
  }
  Display* display = XOpenDisplay(nullptr);
  if (!display) return 2;
  const Window window = find(display, DefaultRootWindow(display), argv[1]);
  if (!window) {
    XCloseDisplay(display);
    return 1;
  }
  // A WM_PROTOCOLS client message carrying WM_DELETE_WINDOW in 32-bit data; the window's own
  // client decides whether it really closes, and a 0 exit does not mean it did.
  XEvent event{};
  event.xclient.type = ClientMessage;
  event.xclient.window = window;
  event.xclient.message_type = XInternAtom(display, "WM_PROTOCOLS", False);
  event.xclient.format = 32;
  event.xclient.data.l[0] = static_cast<long>(XInternAtom(display, "WM_DELETE_WINDOW", False));
  event.xclient.data.l[1] = CurrentTime;
  XSendEvent(display, window, False, NoEventMask, &event);
  XFlush(display);
  XCloseDisplay(display);
  return 0;
}
