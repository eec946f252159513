// The window manager's side of the desktop, as the tests reach it through the X server.
#include "window_manager.h"

#include <wx/toplevel.h>
#include <wx/utils.h>

#include <initializer_list>
#include <string>

#include <X11/Xatom.h>
#include <X11/Xlib.h>

namespace window_manager {

namespace {

// The client windows of a root list property, each with its title.
std::vector<std::pair<Window, std::string>> Listed(Display* dpy, const char* list) {
  std::vector<std::pair<Window, std::string>> out;
  const Window root = DefaultRootWindow(dpy);
  const Atom clients = XInternAtom(dpy, list, False);
  const Atom wmName = XInternAtom(dpy, "_NET_WM_NAME", False);
  const Atom utf8 = XInternAtom(dpy, "UTF8_STRING", False);
  Atom type;
  int format;
  unsigned long count = 0, after = 0;
  unsigned char* data = nullptr;
  if (XGetWindowProperty(dpy, root, clients, 0, 4096, False, XA_WINDOW, &type, &format, &count, &after, &data) !=
          Success || !data)
    return out;
  for (unsigned long i = 0; i < count; ++i) {
    const Window w = reinterpret_cast<Window*>(data)[i];
    unsigned char* name = nullptr;
    unsigned long n = 0;
    std::string title;
    if (XGetWindowProperty(dpy, w, wmName, 0, 1024, False, utf8, &type, &format, &n, &after, &name) == Success &&
        name) {
      title.assign(reinterpret_cast<char*>(name), n);
      XFree(name);
    }
    out.emplace_back(w, title);
  }
  XFree(data);
  return out;
}

}  // namespace

std::vector<std::string> StackedTitles() {
  std::vector<std::string> out;
  if (Display* dpy = wxGetX11Display())
    for (const auto& [w, title] : Listed(dpy, "_NET_CLIENT_LIST_STACKING")) out.push_back(title);
  return out;
}

namespace {

// The client window the window manager lists under the window's title, or 0.
Window Find(Display* dpy, const wxTopLevelWindow& window) {
  const std::string title = window.GetTitle().utf8_string();
  for (const auto& [w, name] : Listed(dpy, "_NET_CLIENT_LIST"))
    if (name == title) return w;
  return 0;
}

bool Send(Display* dpy, Window w, const char* message, std::initializer_list<long> data) {
  XEvent e{};
  e.xclient.type = ClientMessage;
  e.xclient.window = w;
  e.xclient.message_type = XInternAtom(dpy, message, False);
  e.xclient.format = 32;
  int i = 0;
  for (long v : data) e.xclient.data.l[i++] = v;
  XSendEvent(dpy, DefaultRootWindow(dpy), False, SubstructureRedirectMask | SubstructureNotifyMask, &e);
  XFlush(dpy);
  return true;
}

}  // namespace

bool Close(wxTopLevelWindow& window) {
  Display* dpy = wxGetX11Display();
  const Window w = dpy ? Find(dpy, window) : 0;
  return w && Send(dpy, w, "_NET_CLOSE_WINDOW", {CurrentTime, 2});
}

bool Resize(wxTopLevelWindow& window, int width, int height) {
  Display* dpy = wxGetX11Display();
  const Window w = dpy ? Find(dpy, window) : 0;
  // Width and height given, asked for by the user's side (as a border drag is).
  return w && Send(dpy, w, "_NET_MOVERESIZE_WINDOW", {(1 << 10) | (1 << 11) | (2 << 12), 0, 0, width, height});
}

}  // namespace window_manager
