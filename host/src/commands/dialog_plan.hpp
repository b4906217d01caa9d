#pragma once

#include <boost/json.hpp>

#include <optional>
#include <string>
#include <vector>

#include "shell/window_shell.hpp"
#include "util/result.hpp"

namespace dojova::commands {

/// A message box to show and how the chosen button becomes the command's answer.
struct MessagePlan {
  shell::MessageDialogRequest request;
  /// The answer per button index, and the answer when the box is closed without a choice.
  std::vector<boost::json::value> answers;
  boost::json::value when_closed;
};

/// `ask` (yes/no → bool), `confirm` (ok/cancel → bool) and `message` (→ the chosen button).
Result<MessagePlan> plan_message_dialog(std::string_view command, const boost::json::object& args);

/// `open` and `save`: the picker options under `options`.
Result<shell::FileDialogRequest> plan_file_dialog(std::string_view command,
                                                  const boost::json::object& args);
/// The answer of a file dialog: null when cancelled, one path, or a list when several may be
/// chosen.
boost::json::value file_dialog_answer(const shell::FileDialogRequest& request,
                                      const std::optional<std::vector<std::string>>& chosen);

}  // namespace dojova::commands
