/*
 * Injects a script that posts a page's errors to the host as prefixed texts, then turns those
 * texts into warnings in the host's log. Each incoming message is first cleaned into one line,
 * then counted by the limiter, and logged last. A message without the prefix leaves early, so
 * other traffic never uses up the limiter's allowance. The script must be registered as a startup
 * script, because errors raised before its listeners exist would go unreported.
 */
#include "commands/page_console.hpp"

#include <spdlog/spdlog.h>

#include <memory>
#include <mutex>

#include "commands/command_family.hpp"

namespace dojova::commands {
namespace {

// Checked before each character is added, so a text of exactly 2000 passes unmarked. A " | " added
// at 1999 gives 2002, and the closing "..." makes 2005 the longest line.
constexpr std::size_t kMaxLine = 2000;

// Runs before the page's own scripts. Reports go through the host's message channel as plain
// texts; a failure to post is swallowed so reporting can never become an error of its own.
constexpr const char* kConsoleScript = R"js((() => {
  if (window.__DOJOVA_CONSOLE__) return;
  Object.defineProperty(window, "__DOJOVA_CONSOLE__", { value: true });
  const handler = window.webkit && window.webkit.messageHandlers && window.webkit.messageHandlers.dojova;
  const webview = window.chrome && window.chrome.webview;
  const post = handler ? handler.postMessage.bind(handler) : webview ? webview.postMessage.bind(webview) : null;
  if (!post) return;
  let reporting = false;
  // Loads cut short by leaving the page are not faults of the page.
  let leaving = false;
  window.addEventListener("pagehide", () => { leaving = true; });
  window.addEventListener("beforeunload", () => { leaving = true; });
  const describe = (value) => {
    if (value instanceof Error) return value.stack ? value.message + "\n" + value.stack : String(value);
    if (typeof value === "string") return value;
    try { return JSON.stringify(value); } catch { return String(value); }
  };
  const report = (kind, parts) => {
    if (reporting || leaving) return;
    reporting = true;
    try { post("console:" + kind + ": " + parts.map(describe).join(" ")); } catch {} finally { reporting = false; }
  };
  // In the capture phase the same event also tells of scripts, styles and pictures that failed
  // to load, which never reach the window otherwise.
  window.addEventListener("error", (event) => {
    const target = event.target;
    if (target && target !== window && (target.src || target.href)) {
      report("resource failed", [target.tagName.toLowerCase(), target.src || target.href]);
      return;
    }
    report("error", [event.error || event.message, "(" + event.filename + ":" + event.lineno + ")"]);
  }, true);
  window.addEventListener("unhandledrejection", (event) => report("unhandled rejection", [event.reason]));
  const original = console.error.bind(console);
  console.error = (...args) => {
    report("console.error", args);
    original(...args);
  };
})();)js";

class PageConsoleFamily final : public CommandFamily {
 public:
  std::string_view name() const override { return "page-console"; }

  void install(shell::WindowShell& shell) override {
    shell.add_startup_script(kConsoleScript);
    // The callback captures the shared state instead of `this`, so it stays valid even if the
    // family is destroyed first.
    auto state = state_;
    shell.on_page_message([state](const shell::PageMessage& message) {
      auto line = page_console_line(message.body);
      if (!line) return;
      PageConsoleLimiter::Verdict verdict;
      {
        // The lock covers just the counter update; formatting and writing the log happen after it
        // is released.
        std::lock_guard lock(state->mutex);
        verdict = state->limiter.admit(PageConsoleLimiter::Clock::now());
      }
      if (verdict == PageConsoleLimiter::Verdict::drop) return;
      if (verdict == PageConsoleLimiter::Verdict::log_drop_notice) {
        spdlog::warn("page of window {}: further reports dropped for a while",
                     message.window_label);
        return;
      }
      spdlog::warn("page of window {}{}: {}", message.window_label,
                   message.main_frame ? "" : " (inner frame)", *line);
    });
  }

 private:
  // One allowance of 50 lines per 10 seconds, shared by every window this family object is
  // installed on.
  struct State {
    std::mutex mutex;
    PageConsoleLimiter limiter{50, std::chrono::seconds(10)};
  };
  std::shared_ptr<State> state_ = std::make_shared<State>();
};

}  // namespace

// For example, "console: error: boom", a newline and "at f" become "error: boom | at f". The
// result owns its text, so it may outlive `posted`.
std::optional<std::string> page_console_line(std::string_view posted) {
  if (!posted.starts_with(kPageConsolePrefix)) return std::nullopt;
  posted.remove_prefix(kPageConsolePrefix.size());
  while (!posted.empty() && posted.front() == ' ') posted.remove_prefix(1);
  std::string out;
  out.reserve(std::min(posted.size(), kMaxLine + 3));
  for (const char c : posted) {
    if (out.size() >= kMaxLine) {
      out += "...";
      break;
    }
    // Compared as unsigned, since bytes of 0x80 and above can be negative as plain char and would
    // then be replaced by '?', ruining UTF-8 text.
    const auto u = static_cast<unsigned char>(c);
    if (c == '\n' || c == '\r' || c == '\t') {
      out += " | ";
    } else if (u < 0x20 || u == 0x7f) {
      out += '?';
    } else {
      out += c;
    }
  }
  return out;
}

PageConsoleLimiter::Verdict PageConsoleLimiter::admit(Clock::time_point now) {
  // A window starts with the first report after the last one ran out, not at fixed times. One
  // started at 0 s still counts a report at 9.9 s, while one at 10 s opens a new window.
  if (seen_ == 0 || now - started_ >= window_) {
    started_ = now;
    seen_ = 0;
    noticed_ = false;
  }
  ++seen_;
  if (seen_ <= burst_) return Verdict::log;
  // With a burst of 50, reports 1 to 50 are logged, the 51st gives the notice, and later ones are
  // dropped until a new window clears the flag.
  if (!noticed_) {
    noticed_ = true;
    return Verdict::log_drop_notice;
  }
  return Verdict::drop;
}

std::unique_ptr<CommandFamily> make_page_console_family() {
  return std::make_unique<PageConsoleFamily>();
}

}  // namespace dojova::commands
