/*
 * Provides the dialog and process command families. On install, each attaches the shell to the
 * bridge and then registers handlers that run on the main loop. A dialog call is planned first,
 * then shown with a callback that holds the reply and resolves the call once the user has chosen.
 * Restart and exit close the program down instead, and restart answers only when it fails.
 */
#include <spdlog/spdlog.h>

#include <cstdlib>

#include "bridge/bridge.hpp"
#include "commands/command_family.hpp"
#include "commands/dialog_plan.hpp"
#include "commands/relaunch.hpp"

namespace dojova::commands {
namespace {

namespace json = boost::json;
using bridge::Bridge;
using bridge::Call;
using bridge::RunOn;

// Replaces the page's alert and confirm with native boxes; confirm answers a promise.
constexpr const char* kDialogPageScript = R"js((() => {
  const bridge = window.__DOJOVA_INTERNALS__;
  if (!bridge) return;
  window.alert = (message) => {
    bridge.invoke("plugin:dialog|message", { message: String(message) }).catch(() => {});
  };
  window.confirm = (message) => bridge.invoke("plugin:dialog|confirm", { message: String(message) });
})();)js";

class DialogFamily final : public CommandFamily {
 public:
  explicit DialogFamily(std::shared_ptr<Bridge> bridge) : bridge_(std::move(bridge)) {}
  std::string_view name() const override { return "dialog"; }

  void install(shell::WindowShell& shell) override {
    // Attached first because the handlers below reach the shell through the bridge when they run.
    bridge_->attach(shell);
    shell.add_startup_script(kDialogPageScript);
    // A plain pointer keeps the handlers from owning the bridge they are registered on.
    auto* b = bridge_.get();
    for (std::string_view command : {"ask", "confirm", "message"}) {
      bridge_->add_command(
          "dialog", command,
          [b, command](Call call) {
            auto plan = plan_message_dialog(command, call.args);
            if (!plan) return call.reply.reject(plan.error().message);
            plan.value().request.window_label = call.caller.window_label;
            // Copied beforehand because the plan is moved into the callback and the order in which
            // arguments are evaluated is not fixed; reading the plan inside the call could find it
            // already moved from.
            auto request = plan.value().request;
            b->shell()->show_message_dialog(
                std::move(request), [plan = std::move(plan.value()),
                                     reply = call.reply](std::optional<std::size_t> chosen) {
                  // No choice, or an index past the answers, gives the closed answer: for ask,
                  // index 1 answers true and index 2 answers false.
                  reply.resolve(chosen && *chosen < plan.answers.size() ? plan.answers[*chosen]
                                                                        : plan.when_closed);
                });
          },
          RunOn::main);
    }
    for (std::string_view command : {"open", "save"}) {
      bridge_->add_command(
          "dialog", command,
          [b, command](Call call) {
            auto request = plan_file_dialog(command, call.args);
            if (!request) return call.reply.reject(request.error().message);
            request.value().window_label = call.caller.window_label;
            // The request is needed twice: one copy describes the dialog, the other stays with the
            // callback to shape the answer.
            auto copy = request.value();
            b->shell()->show_file_dialog(std::move(copy),
                                         [request = std::move(request.value()), reply = call.reply](
                                             std::optional<std::vector<std::string>> chosen) {
                                           reply.resolve(file_dialog_answer(request, chosen));
                                         });
          },
          RunOn::main);
    }
  }

 private:
  std::shared_ptr<Bridge> bridge_;
};

class ProcessFamily final : public CommandFamily {
 public:
  explicit ProcessFamily(std::shared_ptr<Bridge> bridge)
      : bridge_(std::move(bridge)), executable_(current_executable()) {}
  std::string_view name() const override { return "process"; }

  void install(shell::WindowShell& shell) override {
    bridge_->attach(shell);
    auto* b = bridge_.get();
    bridge_->add_command(
        "process", "restart",
        [b, exe = executable_](Call call) {
          // The program starts over in this same process, after its page's storage is written.
          const auto failed = close_and_relaunch(*b->shell(), exe);
          // Reaching this line means the relaunch failed, so the page still gets an answer.
          spdlog::error("{}", failed.message);
          call.reply.reject(failed.message);
        },
        RunOn::main);
    bridge_->add_command(
        "process", "exit",
        [b](Call call) {
          auto code = bridge::uint_arg(call.args, "code");
          const auto* raw = call.args.if_contains("code");
          int status = 0;
          // A signed integer is taken first so that negative codes work: -1 gives status -1.
          // Otherwise uint_arg decides, and an absent code leaves the status at 0.
          if (raw && raw->is_int64())
            status = static_cast<int>(raw->get_int64());
          else if (!code)
            return call.reply.reject(code.error().message);
          else if (code.value())
            status = static_cast<int>(*code.value());
          // std::exit neither returns nor unwinds this stack, so the shell is shut down and the
          // log flushed beforehand; the call gets no reply.
          b->shell()->shut_down();
          spdlog::default_logger()->flush();
          std::exit(status);
        },
        RunOn::main);
  }

 private:
  std::shared_ptr<Bridge> bridge_;
  std::string executable_;
};

}  // namespace

std::unique_ptr<CommandFamily> make_dialog_family(std::shared_ptr<Bridge> bridge) {
  return std::make_unique<DialogFamily>(std::move(bridge));
}
std::unique_ptr<CommandFamily> make_process_family(std::shared_ptr<Bridge> bridge) {
  return std::make_unique<ProcessFamily>(std::move(bridge));
}

}  // namespace dojova::commands
