#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "util/result.hpp"

namespace dojova::shell {

struct Size {
  int width;
  int height;
};

/// What the program asks of its one window; every flag not here keeps the backend's default.
struct WindowConfig {
  std::string label;
  std::string title;
  Size inner_size;
  Size min_inner_size;
  bool resizable = true;
  bool decorated = true;
  bool scripting = true;
  bool file_drop = true;
  /// Page opened at creation, relative to the private origin ("index.html" is the root "/").
  std::string start_page;
  /// Window icon as straight RGBA pixels, `icon_size` pixels square; empty for the toolkit's own.
  std::span<const std::uint8_t> icon_rgba;
  int icon_size = 0;
};

/// A response served from memory under the private scheme.
struct SchemeResponse {
  std::vector<std::uint8_t> body;
  std::string content_type;
  int status = 200;
};

/// Answers a request path of the private scheme; never fails: unknown paths get a page too.
using SchemeHandler = std::function<SchemeResponse(std::string_view path)>;

/// A message the page posted to the host, with who sent it so commands can be authorised.
struct PageMessage {
  std::string window_label;
  std::string page_uri;  // the address of the page that posted it
  bool main_frame = true;
  std::string body;  // JSON text
};
using PageMessageHandler = std::function<void(const PageMessage&)>;

struct Point {
  int x;
  int y;
};

/// A native message box: buttons from left to right; the callback gets the chosen index, or
/// none when the box was closed without choosing.
struct MessageDialogRequest {
  std::string window_label;
  std::string title;
  std::string message;
  std::string kind;  // "info", "warning" or "error"
  std::vector<std::string> buttons;
};

struct FileFilter {
  std::string name;
  std::vector<std::string> extensions;
};

/// A native file chooser for opening or saving.
struct FileDialogRequest {
  std::string window_label;
  bool save = false;
  bool directory = false;
  bool multiple = false;
  std::string title;
  std::string default_path;
  std::vector<FileFilter> filters;
};

struct MonitorInfo {
  std::string name;
  Point position;  // physical pixels
  Size size;       // physical pixels
  double scale_factor = 1;
};

/// What the page may ask about its window; positions and sizes in physical pixels.
struct WindowState {
  std::string label;
  std::string title;
  Size inner_size;
  Size outer_size;
  Point inner_position;
  Point outer_position;
  double scale_factor = 1;
  bool focused = false, maximized = false, minimized = false, fullscreen = false, visible = false;
  bool resizable = true, decorated = true, always_on_top = false, enabled = true;
  bool maximizable = true, minimizable = true, closable = true;
  std::string theme;  // "light" or "dark"
  Point cursor_position;
  std::vector<MonitorInfo> monitors;
  std::optional<std::size_t> current_monitor;  // index into monitors
  std::optional<std::size_t> primary_monitor;
};

/// Where the web view keeps its profile (local storage, cache): per user, per application.
struct ProfileLocation {
  std::string data_dir;
  std::string cache_dir;
};

/// The window shell: one native window with the platform web view. One backend per platform
/// implements it; the rest of the host only talks to this interface.
class WindowShell {
 public:
  virtual ~WindowShell() = default;

  /// Serves in-memory files under `scheme`; must be called before the window is created.
  virtual void register_scheme(std::string scheme, SchemeHandler handler) = 0;
  /// Adds a script that runs at document start in every page of the main frame.
  virtual void add_startup_script(std::string source) = 0;
  /// Receives messages that pages post to the host.
  virtual void on_page_message(PageMessageHandler handler) = 0;
  /// Creates and shows the window on the private scheme's start page.
  virtual Result<void> create_window(const WindowConfig& config,
                                     const ProfileLocation& profile) = 0;
  /// Runs script in the page of the given window (host → page messages). Thread-safe.
  virtual void evaluate_script(std::string_view window_label, std::string script) = 0;
  /// Runs a task on the event loop's thread (toolkit calls are only safe there). Thread-safe.
  virtual void dispatch(std::function<void()> task) = 0;
  /// Native dialogs over the window; call on the event loop, callbacks come back on it.
  virtual void show_message_dialog(MessageDialogRequest request,
                                   std::function<void(std::optional<std::size_t>)> done) = 0;
  virtual void show_file_dialog(
      FileDialogRequest request,
      std::function<void(std::optional<std::vector<std::string>>)> done) = 0;
  /// The window's current state, or none for an unknown label; call on the event loop.
  virtual std::optional<WindowState> window_state(std::string_view label) = 0;
  /// Closes every window and leaves the event loop (before the process ends or re-executes).
  virtual void shut_down() = 0;
  /// Runs the event loop until the last window closes; returns the process status.
  virtual Result<int> run() = 0;
  /// The origin under which the bundle is served, e.g. "dojova://localhost".
  virtual std::string origin() const = 0;
};

/// The backend for the platform this binary was built for.
std::unique_ptr<WindowShell> make_platform_shell(std::string scheme);

}  // namespace dojova::shell
