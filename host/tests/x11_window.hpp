#pragma once
// Minimal X11 client for window tests: find a top-level window by title, read its geometry and
// size hints, grab its pixels and ask it to close the way a window manager would.
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <atomic>
#include <chrono>
#include <optional>
#include <string>
#include <thread>

namespace x11test {

/// Top-level windows come and go while a test scans them (tooltips, the page's helper windows):
/// a window listed by XQueryTree may be gone when its name or pixels are read, and Xlib's default
/// handler ends the whole process on the BadWindow that follows. While a trap lives, X errors
/// are counted instead, and the read that failed simply reports failure.
class ErrorTrap {
 public:
  explicit ErrorTrap(::Display* d) : d_(d) {
    XSync(d_, False);
    previous_ = XSetErrorHandler(&ErrorTrap::count);
  }
  ~ErrorTrap() {
    XSync(d_, False);
    XSetErrorHandler(previous_);
  }
  ErrorTrap(const ErrorTrap&) = delete;
  ErrorTrap& operator=(const ErrorTrap&) = delete;

  static unsigned long errors() { return errors_.load(); }

 private:
  static int count(::Display*, XErrorEvent*) {
    errors_.fetch_add(1);
    return 0;
  }
  static inline std::atomic<unsigned long> errors_{0};
  ::Display* d_;
  XErrorHandler previous_ = nullptr;
};

class Display {
 public:
  Display() : d_(XOpenDisplay(nullptr)) {}
  ~Display() {
    if (d_) XCloseDisplay(d_);
  }
  Display(const Display&) = delete;
  Display& operator=(const Display&) = delete;
  ::Display* get() const { return d_; }
  explicit operator bool() const { return d_ != nullptr; }

  std::optional<Window> find_by_title(const std::string& title) const {
    ErrorTrap trap(d_);
    Window root_ret, parent;
    Window* children = nullptr;
    unsigned count = 0;
    std::optional<Window> found;
    if (!XQueryTree(d_, DefaultRootWindow(d_), &root_ret, &parent, &children, &count)) return found;
    for (unsigned i = 0; i < count && !found; ++i) {
      char* name = nullptr;
      if (XFetchName(d_, children[i], &name) && name) {
        XWindowAttributes attrs;
        if (title == name && XGetWindowAttributes(d_, children[i], &attrs) &&
            attrs.map_state == IsViewable)
          found = children[i];
        XFree(name);
      }
    }
    if (children) XFree(children);
    return found;
  }

  std::optional<Window> wait_for_title(const std::string& title, std::chrono::seconds limit) const {
    const auto until = std::chrono::steady_clock::now() + limit;
    while (std::chrono::steady_clock::now() < until) {
      if (auto w = find_by_title(title)) return w;
      std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    return std::nullopt;
  }

  /// True once the window shows anything but one flat colour (the page has painted).
  bool has_painted(Window w) const {
    ErrorTrap trap(d_);
    XWindowAttributes a;
    if (!XGetWindowAttributes(d_, w, &a)) return false;
    XImage* img = XGetImage(d_, w, 0, 0, a.width, a.height, AllPlanes, ZPixmap);
    if (!img) return false;
    const unsigned long first = XGetPixel(img, a.width / 2, a.height / 2);
    bool varied = false;
    for (int y = 0; y < a.height && !varied; y += 4) {
      for (int x = 0; x < a.width && !varied; x += 4) varied = XGetPixel(img, x, y) != first;
    }
    XDestroyImage(img);
    return varied;
  }

  void request_close(Window w) const {
    ErrorTrap trap(d_);
    XEvent ev{};
    ev.xclient.type = ClientMessage;
    ev.xclient.window = w;
    ev.xclient.message_type = XInternAtom(d_, "WM_PROTOCOLS", False);
    ev.xclient.format = 32;
    ev.xclient.data.l[0] = static_cast<long>(XInternAtom(d_, "WM_DELETE_WINDOW", False));
    ev.xclient.data.l[1] = CurrentTime;
    XSendEvent(d_, w, False, NoEventMask, &ev);
    XFlush(d_);
  }

 private:
  ::Display* d_;
};

}  // namespace x11test
