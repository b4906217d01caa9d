#pragma once

#include <boost/json.hpp>

#include <atomic>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>

#include "bridge/acl.hpp"
#include "bridge/resources.hpp"
#include "bridge/worker_pool.hpp"
#include "shell/window_shell.hpp"

namespace dojova::bridge {

namespace json = boost::json;

/// Largest request the page may post; the page script refuses bigger ones before sending.
inline constexpr std::size_t kMaxRequestBytes = 8 * 1024 * 1024;

/// Settles one pending promise of the page. Copies share the outcome: the first answer wins, and
/// a call that nobody answered rejects when its last copy goes away, so no promise hangs.
class Reply {
 public:
  Reply(shell::WindowShell* shell, std::string window_label, std::uint64_t call_id);
  void resolve(json::value value) const;
  void reject(std::string text) const;
  bool settled() const;

 private:
  struct State;
  std::shared_ptr<State> state_;
};

struct Call {
  std::string name;
  json::object args;
  Caller caller;
  Reply reply;
};

using Handler = std::function<void(Call)>;

/// Host end of a page channel: messages carry increasing indexes, then one `end`.
class Channel {
 public:
  Channel(shell::WindowShell* shell, std::string window_label, std::uint64_t callback_id);
  void send(json::value message);
  void end();

 private:
  shell::WindowShell* shell_;
  std::string label_;
  std::uint64_t callback_id_;
  std::uint64_t next_ = 0;
  std::mutex mutex_;
};

/// The callback id of a "__CHANNEL__:<id>" argument.
std::optional<std::uint64_t> channel_callback_id(const json::value* argument);

/// A script run in the page of a window; quoting of values is done by the JSON serialiser.
std::string callback_script(std::uint64_t callback_id, const json::value& payload);

/// Where a handler runs: on a worker (default; network, disk) or on the event loop (toolkit).
enum class RunOn { worker, main };

/// The command bridge: receives the page's requests, authorises them against the grant, runs
/// the handlers and answers the page.
class Bridge {
 public:
  explicit Bridge(Acl acl, unsigned workers = 4);
  /// Tells running handlers to give up, then waits for them.
  ~Bridge();
  /// Set once the bridge is going away: long handlers (downloads) stop early.
  const std::atomic<bool>& stopping() const { return stopping_; }

  /// Hooks the bridge into the shell: its page script and its message handler. Only the first
  /// call does anything, so each family may call it from its own install.
  void attach(shell::WindowShell& shell);
  shell::WindowShell* shell() const { return shell_; }

  void add_command(std::string_view family, std::string_view command, Handler handler,
                   RunOn where = RunOn::worker);
  ResourceTable& resources() { return resources_; }
  const Acl& acl() const { return acl_; }

  /// Opens the channel named by an argument member of the call, if it holds one.
  std::unique_ptr<Channel> channel(const Call& call, std::string_view member) const;

  /// One message posted by a page (public so the bridge can be driven without a window).
  void handle(const shell::PageMessage& message);

  /// The start-up script that defines the bridge object in every page.
  std::string page_script() const;

 private:
  struct Entry {
    Handler handler;
    RunOn where;
  };
  Acl acl_;
  ResourceTable resources_;
  std::string frame_key_;
  shell::WindowShell* shell_ = nullptr;
  std::map<std::string, Entry, std::less<>> handlers_;
  std::atomic<bool> stopping_{false};
  WorkerPool pool_;  // last: joined first, while everything its tasks use still exists
};

/// Reads an optional member of the arguments: none when absent or null, an error naming the
/// member when it has another type.
Result<std::optional<std::string>> string_arg(const json::object& args, std::string_view name);
Result<std::optional<std::uint64_t>> uint_arg(const json::object& args, std::string_view name);
Result<std::optional<bool>> bool_arg(const json::object& args, std::string_view name);

}  // namespace dojova::bridge
