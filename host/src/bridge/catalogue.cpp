// The permission catalogue carried in the executable and the grant of the main window.
#include <algorithm>

#include "bridge/acl.hpp"

namespace dojova::bridge {
namespace {

// The inverse of command_of_permission: "get_by_id" becomes "allow-get-by-id", which the Acl turns
// back into "get_by_id". That round trip holds only for command names written with underscores,
// since a hyphen in a name would come back as an underscore. The loop copies each name because it
// edits it in place.
std::vector<std::string> allow_all(const std::vector<std::string>& commands) {
  std::vector<std::string> out;
  for (auto c : commands) {
    std::replace(c.begin(), c.end(), '_', '-');
    out.push_back("allow-" + c);
  }
  return out;
}

// A core family: its default set is exactly its read-only and bookkeeping commands; the
// commands that change the window or the desktop exist in the catalogue but outside it.
FamilyCatalogue core_family(std::string name, std::vector<std::string> defaults,
                            std::vector<std::string> others = {}) {
  // The defaults are used twice, as the first commands of the family and as the source of its
  // allow entries, so each default is sure to be a known command.
  FamilyCatalogue f{std::move(name), true, defaults, allow_all(defaults)};
  // Added after the allow entries were built, so these are known but not granted by default. For
  // "app" that makes ten commands, of which "core:app:default" grants seven; calling app_show
  // without a further grant yields not_allowed, where an unlisted name yields not_found.
  f.commands.insert(f.commands.end(), others.begin(), others.end());
  return f;
}

// These families are addressed without the "core:" prefix. Each default has to appear among the
// commands as well, or resolving "<family>:default" records it as an unknown permission.
FamilyCatalogue plugin_family(std::string name, std::vector<std::string> commands,
                              std::vector<std::string> defaults) {
  return FamilyCatalogue{std::move(name), false, std::move(commands), allow_all(defaults)};
}

}  // namespace

// Family names must be unique, because Acl::family returns the first match. On the wire core
// families use the same form as the others, for example "plugin:window|is_visible"; "core:" occurs
// only in permission identifiers. A hyphen in a family name such as "secure-storage" is kept as it
// is, since only the entry after the colon is translated. The empty default set of "log" means
// that "log:default" would resolve without a problem and grant nothing.
std::vector<FamilyCatalogue> product_catalogue() {
  return {
      core_family("app",
                  {"bundle_type", "identifier", "name", "register_listener", "remove_listener",
                   "version", "shell_version"},
                  {"app_show", "app_hide", "set_app_theme"}),
      core_family("event", {"emit", "emit_to", "listen", "unlisten"}),
      core_family("image", {"from_bytes", "from_path", "new", "rgba", "size"}),
      core_family("menu", {"append",
                           "create_default",
                           "get",
                           "insert",
                           "is_checked",
                           "is_enabled",
                           "items",
                           "new",
                           "popup",
                           "prepend",
                           "remove",
                           "remove_at",
                           "set_accelerator",
                           "set_as_app_menu",
                           "set_as_help_menu_for_nsapp",
                           "set_as_window_menu",
                           "set_as_windows_menu_for_nsapp",
                           "set_checked",
                           "set_enabled",
                           "set_icon",
                           "set_text",
                           "text"}),
      core_family("path", {"basename", "dirname", "extname", "is_absolute", "join", "normalize",
                           "resolve", "resolve_directory"}),
      core_family("resources", {"close"}),
      core_family("tray", {"get_by_id", "new", "remove_by_id", "set_icon", "set_icon_as_template",
                           "set_menu", "set_show_menu_on_left_click", "set_temp_dir_path",
                           "set_title", "set_tooltip", "set_visible"}),
      core_family(
          "webview",
          {"get_all_webviews", "internal_toggle_devtools", "webview_position", "webview_size"},
          {"create_webview", "webview_close", "set_webview_size", "set_webview_position",
           "set_webview_zoom"}),
      core_family(
          "window",
          {"available_monitors",
           "current_monitor",
           "cursor_position",
           "get_all_windows",
           "inner_position",
           "inner_size",
           "internal_toggle_maximize",
           "is_always_on_top",
           "is_closable",
           "is_decorated",
           "is_enabled",
           "is_focused",
           "is_fullscreen",
           "is_maximizable",
           "is_maximized",
           "is_minimizable",
           "is_minimized",
           "is_resizable",
           "is_visible",
           "monitor_from_point",
           "outer_position",
           "outer_size",
           "primary_monitor",
           "scale_factor",
           "theme",
           "title"},
          {"create", "close", "destroy", "set_title", "set_size", "set_min_size", "set_max_size",
           "set_position", "set_resizable", "set_fullscreen", "set_always_on_top", "set_focus",
           "minimize", "maximize", "unmaximize", "show", "hide", "start_dragging"}),
      plugin_family("dialog", {"ask", "confirm", "message", "open", "save"},
                    {"ask", "confirm", "message", "save", "open"}),
      plugin_family("process", {"exit", "restart"}, {"exit", "restart"}),
      plugin_family("updater", {"check", "download", "install", "download_and_install"},
                    {"check", "download", "install", "download_and_install"}),
      plugin_family("log", {"log"}, {}),
      plugin_family("secure-storage", {"get", "set", "remove"}, {"get", "set", "remove"}),
  };
}

// The window label has to equal the caller's label exactly. "core:default" expands to the default
// set of each core family, so a command added to one of those sets is granted to the main window
// without a change here. For "process" just restart is named, so "plugin:process|exit" is known
// but answered with not_allowed. The order of the permissions does not matter, as they are
// collected into sets.
std::vector<Capability> product_grants() {
  return {Capability{
      .identifier = "default",
      .windows = {"main"},
      .permissions = {"core:default", "dialog:default", "updater:default", "process:allow-restart",
                      "secure-storage:default"},
  }};
}

}  // namespace dojova::bridge
