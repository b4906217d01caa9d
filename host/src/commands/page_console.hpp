#pragma once
// What the page reports of its own failures (uncaught errors, rejected promises, console.error)
// goes to the host's log: a fault that only the platform web view shows is otherwise invisible.
#include <chrono>
#include <optional>
#include <string>
#include <string_view>

namespace dojova::commands {

/// The prefix the page puts before a report it posts, so the bridge (which ignores plain texts)
/// and this family tell them apart.
inline constexpr std::string_view kPageConsolePrefix = "console:";

/// Turns a posted text into one log line: none when it is not a console report; otherwise its
/// text made printable (no control characters that could forge other log lines) and cut to a
/// bounded length.
std::optional<std::string> page_console_line(std::string_view posted);

/// Keeps a page that fails in a loop from filling the log: at most `burst` lines per window;
/// the first line refused in a window says that more were dropped.
class PageConsoleLimiter {
 public:
  using Clock = std::chrono::steady_clock;
  enum class Verdict { log, log_drop_notice, drop };
  PageConsoleLimiter(std::size_t burst, Clock::duration window) : burst_(burst), window_(window) {}
  Verdict admit(Clock::time_point now);

 private:
  std::size_t burst_;
  Clock::duration window_;
  Clock::time_point started_{};
  std::size_t seen_ = 0;
  bool noticed_ = false;
};

}  // namespace dojova::commands
