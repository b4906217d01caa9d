/*
 * Turns the page's arguments into dialog requests and the user's choice back into JSON, without
 * showing anything itself. The message planner builds pairs of label and answer, then splits them
 * into two parallel lists, so the index of the chosen button finds its answer. The file planner
 * reads the options object into a request, and file_dialog_answer needs that same request again to
 * pick the shape of its result.
 */
#include "commands/dialog_plan.hpp"

#include "bridge/bridge.hpp"

namespace dojova::commands {
namespace {

namespace json = boost::json;
using bridge::bool_arg;
using bridge::string_arg;

// Buttons are laid out with the affirmative one last (rightmost), as the desktop expects.
struct Button {
  std::string label;
  json::value answer;
};

Result<std::vector<Button>> message_buttons(const json::object& args,
                                            const std::optional<std::string>& ok_label) {
  const auto* b = args.if_contains("buttons");
  const std::string ok = ok_label.value_or("Ok");
  // Without `buttons` the answer is the label itself: an okButtonLabel of "Done" answers "Done",
  // while the kind "Ok" with that label still answers "Ok".
  if (!b || b->is_null()) return std::vector<Button>{{ok, json::string(ok)}};
  if (b->is_string()) {
    const std::string_view kind = b->get_string();
    if (kind == "Ok") return std::vector<Button>{{ok, "Ok"}};
    if (kind == "OkCancel") return std::vector<Button>{{"Cancel", "Cancel"}, {ok, "Ok"}};
    if (kind == "YesNo") return std::vector<Button>{{"No", "No"}, {"Yes", "Yes"}};
    if (kind == "YesNoCancel")
      return std::vector<Button>{{"Cancel", "Cancel"}, {"No", "No"}, {"Yes", "Yes"}};
    return Error{"invalid argument `buttons`: unknown kind " + std::string(kind)};
  }
  const Error bad{"invalid argument `buttons`"};
  // Exactly one entry is required, which also makes reading begin() below valid.
  if (!b->is_object() || b->get_object().size() != 1) return bad;
  const auto& [name, value] = *b->get_object().begin();
  // Insists on exactly `count` strings, so the branches below can index the result without further
  // checks.
  auto labels = [&](std::size_t count) -> Result<std::vector<std::string>> {
    if (!value.is_array() || value.get_array().size() != count) return bad;
    std::vector<std::string> out;
    for (const auto& v : value.get_array()) {
      if (!v.is_string()) return bad;
      out.emplace_back(v.get_string());
    }
    return out;
  };
  if (name == "OkCustom") {
    if (!value.is_string()) return bad;
    const std::string label(value.get_string());
    return std::vector<Button>{{label, json::string(label)}};
  }
  if (name == "OkCancelCustom") {
    auto l = labels(2);
    if (!l) return l.error();
    const auto& v = l.value();
    // The page lists the affirmative label first, so the order is reversed for display: ["Save",
    // "Discard"] puts Discard on the left and Save on the right, each answering with its own
    // label.
    return std::vector<Button>{{v[1], json::string(v[1])}, {v[0], json::string(v[0])}};
  }
  if (name == "YesNoCancelCustom") {
    auto l = labels(3);
    if (!l) return l.error();
    const auto& v = l.value();
    return std::vector<Button>{
        {v[2], json::string(v[2])}, {v[1], json::string(v[1])}, {v[0], json::string(v[0])}};
  }
  return bad;
}

}  // namespace

Result<MessagePlan> plan_message_dialog(std::string_view command, const json::object& args) {
  auto message = string_arg(args, "message");
  auto title = string_arg(args, "title");
  auto kind = string_arg(args, "kind");
  // Failures are returned before any value is read. An absent argument is not a failure here;
  // title and kind get defaults below, and only message is required.
  for (const auto* r : {&message, &title, &kind}) {
    if (!*r) return r->error();
  }
  if (!message.value()) return Error{"invalid argument `message`: missing"};
  MessagePlan plan;
  plan.request.message = *message.value();
  plan.request.title = title.value().value_or("");
  plan.request.kind = kind.value().value_or("info");
  if (plan.request.kind != "info" && plan.request.kind != "warning" &&
      plan.request.kind != "error") {
    return Error{"invalid argument `kind`: expected info, warning or error"};
  }

  std::vector<Button> buttons;
  if (command == "ask" || command == "confirm") {
    const bool ask = command == "ask";
    auto yes = string_arg(args, ask ? "yesButtonLabel" : "okButtonLabel");
    auto no = string_arg(args, ask ? "noButtonLabel" : "cancelButtonLabel");
    if (!yes) return yes.error();
    if (!no) return no.error();
    // The negative button takes index 0 and the affirmative one index 1, so choosing index 1
    // answers true.
    buttons = {{no.value().value_or(ask ? "No" : "Cancel"), false},
               {yes.value().value_or(ask ? "Yes" : "Ok"), true}};
    plan.when_closed = false;
  } else if (command == "message") {
    auto ok = string_arg(args, "okButtonLabel");
    if (!ok) return ok.error();
    auto planned = message_buttons(args, ok.value());
    if (!planned) return planned.error();
    // A successful plan has at least one button, so front() below has something to read.
    buttons = std::move(planned.value());
    // Closing the box counts as its most cautious button: the leftmost.
    plan.when_closed = buttons.front().answer;
  } else {
    return Error{"unknown dialog " + std::string(command)};
  }
  // Both lists must keep the same order, as a button's index is used to look up its answer.
  for (auto& b : buttons) {
    plan.request.buttons.push_back(b.label);
    plan.answers.push_back(std::move(b.answer));
  }
  return plan;
}

Result<shell::FileDialogRequest> plan_file_dialog(std::string_view command,
                                                  const json::object& args) {
  shell::FileDialogRequest request;
  // Every command other than `save` is planned as an open dialog.
  request.save = command == "save";
  const auto* o = args.if_contains("options");
  if (o && !o->is_null() && !o->is_object()) return Error{"invalid argument `options`"};
  if (!o || o->is_null()) return request;
  const auto& options = o->get_object();
  auto title = string_arg(options, "title");
  auto path = string_arg(options, "defaultPath");
  auto directory = bool_arg(options, "directory");
  auto multiple = bool_arg(options, "multiple");
  if (!title) return title.error();
  if (!path) return path.error();
  if (!directory) return directory.error();
  if (!multiple) return multiple.error();
  request.title = title.value().value_or("");
  request.default_path = path.value().value_or("");
  // Both flags are forced off for a save dialog: {"multiple": true} under save still gives
  // multiple = false, and hence a single path as the answer.
  request.directory = !request.save && directory.value().value_or(false);
  request.multiple = !request.save && multiple.value().value_or(false);
  if (const auto* f = options.if_contains("filters"); f && !f->is_null()) {
    const Error bad{"invalid argument `filters`"};
    if (!f->is_array()) return bad;
    // One malformed filter rejects the whole request; an empty extensions list is accepted as it
    // is.
    for (const auto& item : f->get_array()) {
      if (!item.is_object()) return bad;
      const auto* name = item.get_object().if_contains("name");
      const auto* exts = item.get_object().if_contains("extensions");
      if (!name || !name->is_string() || !exts || !exts->is_array()) return bad;
      shell::FileFilter filter{std::string(name->get_string()), {}};
      for (const auto& e : exts->get_array()) {
        if (!e.is_string()) return bad;
        filter.extensions.emplace_back(e.get_string());
      }
      request.filters.push_back(std::move(filter));
    }
  }
  return request;
}

json::value file_dialog_answer(const shell::FileDialogRequest& request,
                               const std::optional<std::vector<std::string>>& chosen) {
  if (!chosen || chosen->empty()) return nullptr;
  // The shape follows what was asked for, not how many were picked: one file from a multiple
  // dialog is still a list of one.
  if (!request.multiple) return json::string(chosen->front());
  json::array all;
  for (const auto& p : *chosen) all.emplace_back(p);
  return all;
}

}  // namespace dojova::commands
