/*
 * Stands in for the window shell by keeping what the host hands it in public lists and answering
 * at once from values the test sets beforehand. A test feeds messages in with post(), which calls
 * the registered handlers directly, and reads the host's replies with script(), which can wait for
 * them. Replies may come from another thread, so the list of evaluated scripts has a lock and a
 * condition variable.
 */
#pragma once
// A window shell without a window: records what the host would run in the page and answers
// dialogs from a script of choices, so the bridge and the families run for real around it.
#include <condition_variable>
#include <deque>
#include <mutex>

#include "shell/window_shell.hpp"

namespace fakeshell {

class FakeShell final : public dojova::shell::WindowShell {
 public:
  void register_scheme(std::string, dojova::shell::SchemeHandler) override {}
  void add_startup_script(std::string source) override { scripts.push_back(std::move(source)); }
  void on_page_message(dojova::shell::PageMessageHandler handler) override {
    handlers.push_back(std::move(handler));
  }
  dojova::Result<void> create_window(const dojova::shell::WindowConfig&,
                                     const dojova::shell::ProfileLocation&) override {
    return {};
  }
  // Appends under the lock and wakes a thread blocked in script(), which then checks the count
  // again.
  void evaluate_script(std::string_view label, std::string script) override {
    std::lock_guard lock(mutex_);
    evaluated.emplace_back(std::string(label), std::move(script));
    changed_.notify_all();
  }
  // Runs the task on the calling thread before returning, so there is no loop to pump.
  void dispatch(std::function<void()> task) override { task(); }
  void show_message_dialog(dojova::shell::MessageDialogRequest request,
                           std::function<void(std::optional<std::size_t>)> done) override {
    message_requests.push_back(request);
    // The callback runs before this call returns, so next_choice must be set before the host asks.
    done(next_choice);
  }
  void show_file_dialog(
      dojova::shell::FileDialogRequest request,
      std::function<void(std::optional<std::vector<std::string>>)> done) override {
    file_requests.push_back(request);
    done(next_files);
  }
  std::optional<dojova::shell::WindowState> window_state(std::string_view label) override {
    if (label != "main") return std::nullopt;
    dojova::shell::WindowState s;
    s.label = "main";
    s.title = "Dojova";
    s.inner_size = {1024, 768};
    return s;
  }
  void shut_down() override { shut = true; }
  dojova::Result<int> run() override { return 0; }
  std::string origin() const override { return "dojova://localhost"; }

  /// Posts a page message as the shell would.
  void post(std::string body, std::string label = "main",
            std::string uri = "dojova://localhost/index.html", bool main_frame = true) {
    for (auto& h : handlers) h({std::move(label), std::move(uri), main_frame, body});
  }
  /// Waits for the n-th script the host ran (0-based) and returns it.
  std::optional<std::pair<std::string, std::string>> script(std::size_t n) {
    std::unique_lock lock(mutex_);
    // The predicate is tested before sleeping, so a script that already ran returns at once; n = 0
    // needs a size of at least 1.
    changed_.wait_for(lock, std::chrono::seconds(10), [&] { return evaluated.size() > n; });
    if (evaluated.size() <= n) return std::nullopt;
    // Returns a copy made under the lock, so later additions do not affect it.
    return evaluated[n];
  }
  std::size_t script_count() {
    std::lock_guard lock(mutex_);
    return evaluated.size();
  }

  std::vector<std::string> scripts;
  std::vector<dojova::shell::PageMessageHandler> handlers;
  std::deque<std::pair<std::string, std::string>> evaluated;
  std::vector<dojova::shell::MessageDialogRequest> message_requests;
  std::vector<dojova::shell::FileDialogRequest> file_requests;
  // The index of the button to press; left empty, it reports that no button was chosen.
  std::optional<std::size_t> next_choice;
  std::optional<std::vector<std::string>> next_files;
  bool shut = false;

 private:
  std::mutex mutex_;
  std::condition_variable changed_;
};

}  // namespace fakeshell
