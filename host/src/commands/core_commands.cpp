/*
 * Builds the bridge and registers the handlers that page calls reach, each answering through
 * call.reply. App answers are fixed strings, path commands go to run_path_command, and the event
 * commands share one EventHub. Window queries come from a table of functions that read a
 * WindowState snapshot, taken on the main loop for the requested label at each call. The bridge
 * can be made before a shell exists, because handlers ask it for the shell only when they run.
 */
#include "commands/core_commands.hpp"

#include "commands/event_hub.hpp"
#include "commands/path_commands.hpp"

namespace dojova::commands {
namespace {

namespace json = boost::json;
using bridge::Bridge;
using bridge::Call;
using bridge::RunOn;

json::object point(shell::Point p) {
  return {{"x", p.x}, {"y", p.y}};
}
json::object size(shell::Size s) {
  return {{"width", s.width}, {"height", s.height}};
}
// Gives null when there is no index or it lies past the end of the list, so a snapshot without a
// current or primary monitor answers null instead of failing. With two monitors, index 1 gives the
// second and index 2 gives null.
json::value monitor(const shell::WindowState& s, std::optional<std::size_t> index) {
  if (!index || *index >= s.monitors.size()) return nullptr;
  const auto& m = s.monitors[*index];
  return json::object{{"name", m.name},
                      {"position", point(m.position)},
                      {"size", size(m.size)},
                      {"scaleFactor", m.scale_factor}};
}

// Every window query reads one snapshot of the window on the event loop.
using WindowQuery = json::value (*)(const shell::WindowState&, const json::object& args);

// Built once on first use and kept until the program ends, so names taken from it stay valid in
// the registered handlers. The lambdas capture nothing, which lets them convert to plain
// WindowQuery pointers; a query can use only the snapshot and the call's arguments.
const std::vector<std::pair<std::string_view, WindowQuery>>& window_queries() {
  static const std::vector<std::pair<std::string_view, WindowQuery>> queries = {
      {"inner_size",
       [](const shell::WindowState& s, const json::object&) -> json::value {
         return size(s.inner_size);
       }},
      {"outer_size",
       [](const shell::WindowState& s, const json::object&) -> json::value {
         return size(s.outer_size);
       }},
      {"inner_position",
       [](const shell::WindowState& s, const json::object&) -> json::value {
         return point(s.inner_position);
       }},
      {"outer_position",
       [](const shell::WindowState& s, const json::object&) -> json::value {
         return point(s.outer_position);
       }},
      {"scale_factor",
       [](const shell::WindowState& s, const json::object&) -> json::value {
         return s.scale_factor;
       }},
      {"title",
       [](const shell::WindowState& s, const json::object&) -> json::value {
         return json::string(s.title);
       }},
      {"theme",
       [](const shell::WindowState& s, const json::object&) -> json::value {
         return json::string(s.theme);
       }},
      {"is_focused",
       [](const shell::WindowState& s, const json::object&) -> json::value { return s.focused; }},
      {"is_maximized",
       [](const shell::WindowState& s, const json::object&) -> json::value { return s.maximized; }},
      {"is_minimized",
       [](const shell::WindowState& s, const json::object&) -> json::value { return s.minimized; }},
      {"is_fullscreen",
       [](const shell::WindowState& s, const json::object&) -> json::value {
         return s.fullscreen;
       }},
      {"is_visible",
       [](const shell::WindowState& s, const json::object&) -> json::value { return s.visible; }},
      {"is_resizable",
       [](const shell::WindowState& s, const json::object&) -> json::value { return s.resizable; }},
      {"is_decorated",
       [](const shell::WindowState& s, const json::object&) -> json::value { return s.decorated; }},
      {"is_always_on_top",
       [](const shell::WindowState& s, const json::object&) -> json::value {
         return s.always_on_top;
       }},
      {"is_enabled",
       [](const shell::WindowState& s, const json::object&) -> json::value { return s.enabled; }},
      {"is_maximizable",
       [](const shell::WindowState& s, const json::object&) -> json::value {
         return s.maximizable;
       }},
      {"is_minimizable",
       [](const shell::WindowState& s, const json::object&) -> json::value {
         return s.minimizable;
       }},
      {"is_closable",
       [](const shell::WindowState& s, const json::object&) -> json::value { return s.closable; }},
      {"cursor_position",
       [](const shell::WindowState& s, const json::object&) -> json::value {
         return point(s.cursor_position);
       }},
      {"current_monitor",
       [](const shell::WindowState& s, const json::object&) -> json::value {
         return monitor(s, s.current_monitor);
       }},
      {"primary_monitor",
       [](const shell::WindowState& s, const json::object&) -> json::value {
         return monitor(s, s.primary_monitor);
       }},
      {"available_monitors",
       [](const shell::WindowState& s, const json::object&) -> json::value {
         json::array all;
         // The index is in range on each pass, so no element becomes null; without monitors the
         // answer is an empty array.
         for (std::size_t i = 0; i < s.monitors.size(); ++i) all.push_back(monitor(s, i));
         return all;
       }},
      {"monitor_from_point",
       [](const shell::WindowState& s, const json::object& args) -> json::value {
         const auto* x = args.if_contains("x");
         const auto* y = args.if_contains("y");
         // Missing or non-numeric coordinates give null, the same answer as a point outside every
         // monitor, rather than a rejection.
         if (!x || !y || !x->is_number() || !y->is_number()) return nullptr;
         const double px = x->to_number<double>(), py = y->to_number<double>();
         for (std::size_t i = 0; i < s.monitors.size(); ++i) {
           const auto& m = s.monitors[i];
           // The left and top edges belong to a monitor, the right and bottom edges do not, so a
           // shared edge has one owner. With one monitor at x 0, width 1920, and the next at x
           // 1920, a point at x 1920 fails the first test (1920 < 1920) and matches the second.
           // Where monitors overlap, the first listed wins.
           if (px >= m.position.x && px < m.position.x + m.size.width && py >= m.position.y &&
               py < m.position.y + m.size.height)
             return monitor(s, i);
         }
         return nullptr;
       }},
      {"get_all_windows",
       [](const shell::WindowState& s, const json::object&) -> json::value {
         return json::array{s.label.c_str()};
       }},
  };
  return queries;
}

// A string label lets one window ask about another; a missing label, or one of another type, falls
// back to the calling window.
std::string target_label(const Call& call) {
  if (const auto* label = call.args.if_contains("label"); label && label->is_string())
    return std::string(label->get_string());
  return call.caller.window_label;
}

void add_window_queries(Bridge& bridge) {
  // The handlers hold a plain pointer and so take no share in owning the bridge they are
  // registered on.
  auto* b = &bridge;
  for (const auto& [name, query] : window_queries()) {
    bridge.add_command(
        "window", name,
        [b, query = query](Call call) {
          // Having no shell and having no state for the label end in the same rejection.
          auto state = b->shell() ? b->shell()->window_state(target_label(call)) : std::nullopt;
          if (!state) return call.reply.reject("window not found");
          call.reply.resolve(query(*state, call.args));
        },
        RunOn::main);
  }
  bridge.add_command("webview", "get_all_webviews", [](Call call) {
    call.reply.resolve(json::array{json::object{{"label", call.caller.window_label},
                                                {"windowLabel", call.caller.window_label}}});
  });
  bridge.add_command(
      "webview", "webview_size",
      [b](Call call) {
        auto state = b->shell() ? b->shell()->window_state(target_label(call)) : std::nullopt;
        if (!state) return call.reply.reject("webview not found");
        call.reply.resolve(size(state->inner_size));
      },
      RunOn::main);
  // The web view fills its window: its position inside it is the origin.
  bridge.add_command("webview", "webview_position", [](Call call) {
    call.reply.resolve(point({0, 0}));
  });
}

void add_event_commands(Bridge& bridge) {
  // The handlers below keep this one hub alive through their copies of the pointer, so an id given
  // out by listen is known to unlisten.
  auto hub = std::make_shared<EventHub>(bridge);
  bridge.add_command("event", "listen", [hub](Call call) {
    const auto* event = call.args.if_contains("event");
    const auto handler = bridge::uint_arg(call.args, "handler");
    if (!event || !event->is_string()) return call.reply.reject("invalid argument `event`");
    // The first test catches a value that uint_arg refused, the second an argument that was not
    // given; both must pass before the number is read.
    if (!handler || !handler.value()) return call.reply.reject("invalid argument `handler`");
    // The listener is recorded under the calling window's label, which emit_to later compares with
    // its target.
    auto id =
        hub->listen(std::string(event->get_string()), call.caller.window_label, *handler.value());
    if (!id) return call.reply.reject(id.error().message);
    call.reply.resolve(id.value());
  });
  bridge.add_command("event", "unlisten", [hub](Call call) {
    const auto* event = call.args.if_contains("event");
    const auto id = bridge::uint_arg(call.args, "eventId");
    if (!event || !event->is_string()) return call.reply.reject("invalid argument `event`");
    if (!id || !id.value()) return call.reply.reject("invalid argument `eventId`");
    // An id or event that matches nothing removes nothing and is no error, so repeating the call
    // still resolves.
    hub->unlisten(event->get_string(), *id.value());
    call.reply.resolve(nullptr);
  });
  // Serves both emit and emit_to. When targeted, the target may be a bare string or an object with
  // a string label: "main" and {"label": "main"} select the same window. Another shape is rejected
  // rather than widened to every window.
  auto emit = [hub](Call call, bool targeted) {
    const auto* event = call.args.if_contains("event");
    if (!event || !event->is_string()) return call.reply.reject("invalid argument `event`");
    const auto* payload = call.args.if_contains("payload");
    std::optional<std::string> target;
    if (targeted) {
      const auto* t = call.args.if_contains("target");
      if (t && t->is_string()) target = std::string(t->get_string());
      if (t && t->is_object()) {
        if (const auto* l = t->get_object().if_contains("label"); l && l->is_string())
          target = std::string(l->get_string());
      }
      if (!target) return call.reply.reject("invalid argument `target`");
    }
    // A missing payload is delivered as null. A null target pointer means every listener of the
    // event, which is what plain emit passes.
    auto done = hub->emit(event->get_string(), payload ? *payload : json::value(nullptr),
                          target ? &*target : nullptr);
    if (!done) return call.reply.reject(done.error().message);
    call.reply.resolve(nullptr);
  };
  bridge.add_command("event", "emit", [emit](Call call) { emit(std::move(call), false); });
  bridge.add_command("event", "emit_to", [emit](Call call) { emit(std::move(call), true); });
}

}  // namespace

std::shared_ptr<Bridge> make_bridge(const AppInfo& app, std::string origin) {
  auto bridge = std::make_shared<Bridge>(
      bridge::Acl(bridge::product_catalogue(), bridge::product_grants(), std::move(origin)));
  const std::pair<std::string_view, std::string> app_answers[] = {
      {"name", app.name},
      {"version", app.version},
      {"identifier", app.identifier},
      {"bundle_type", app.bundle_type},
      {"shell_version", app.version},  // the shell is built into this host, at its version
  };
  for (const auto& [command, answer] : app_answers) {
    // The answer is copied into each handler because app_answers is local and gone once
    // make_bridge returns.
    bridge->add_command("app", command,
                        [answer = answer](Call call) { call.reply.resolve(json::string(answer)); });
  }
  for (std::string_view command : {"basename", "dirname", "extname", "is_absolute", "join",
                                   "normalize", "resolve", "resolve_directory"}) {
    // The captured view points at a string literal, so it stays valid after this loop ends.
    bridge->add_command("path", command, [command](Call call) {
      auto result = run_path_command(command, call.args);
      if (!result) return call.reply.reject(result.error().message);
      call.reply.resolve(std::move(result.value()));
    });
  }
  add_event_commands(*bridge);
  add_window_queries(*bridge);
  return bridge;
}

}  // namespace dojova::commands
