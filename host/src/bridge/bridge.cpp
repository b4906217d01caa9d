/*
 * Carries a page's request to a command handler and the answer back as a script evaluated in the
 * window. Bridge::handle checks the size, parses the envelope, verifies the frame key, asks the
 * Acl, and then queues the handler on the event loop or the worker pool. The handler receives a
 * Call whose Reply settles the promise with the matching id, and it can open a Channel to stream
 * numbered messages before or after that. Copies of a Reply share one state, so threads may race
 * to answer and a single outcome reaches the page.
 */
#include "bridge/bridge.hpp"

#include <sodium.h>
#include <spdlog/spdlog.h>

#include "bridge/page_script.hpp"

namespace dojova::bridge {

// ---- Reply -------------------------------------------------------------------------------

struct Reply::State {
  // May be null when the bridge runs without a window; outcomes are then recorded but sent
  // nowhere.
  shell::WindowShell* shell;
  std::string label;
  std::uint64_t id;
  std::atomic<bool> done{false};

  void settle(bool ok, const json::value& value) {
    // The exchange comes first, so the call counts as settled even without a shell, and of two
    // racing threads just one sees false and goes on to send.
    if (done.exchange(true) || !shell) return;
    shell->evaluate_script(label, "window.__DOJOVA_INTERNALS__.__settle(" + std::to_string(id) +
                                      (ok ? ",true," : ",false,") + json::serialize(value) + ")");
  }
  // Runs when the last copy of the Reply is gone, including when a queued task is dropped unrun.
  // After a real answer, done is already true and this does nothing.
  ~State() { settle(false, json::string("the command ended without an answer")); }
};

Reply::Reply(shell::WindowShell* shell, std::string window_label, std::uint64_t call_id)
    : state_(std::make_shared<State>(shell, std::move(window_label), call_id)) {}

void Reply::resolve(json::value value) const {
  state_->settle(true, value);
}
void Reply::reject(std::string text) const {
  state_->settle(false, json::string(text));
}
bool Reply::settled() const {
  return state_->done.load();
}

// ---- Channel -----------------------------------------------------------------------------

std::string callback_script(std::uint64_t callback_id, const json::value& payload) {
  return "window.__DOJOVA_INTERNALS__.__callback(" + std::to_string(callback_id) + "," +
         json::serialize(payload) + ")";
}

Channel::Channel(shell::WindowShell* shell, std::string window_label, std::uint64_t callback_id)
    : shell_(shell), label_(std::move(window_label)), callback_id_(callback_id) {}

void Channel::send(json::value message) {
  // The lock spans both numbering and sending, so concurrent senders hand their scripts to the
  // shell in index order.
  std::lock_guard lock(mutex_);
  const json::object payload{{"index", next_++}, {"message", std::move(message)}};
  if (shell_) shell_->evaluate_script(label_, callback_script(callback_id_, payload));
}

void Channel::end() {
  std::lock_guard lock(mutex_);
  // The end carries the number of messages sent, without advancing next_: after messages 0 and 1
  // it says 2, and the page keeps its callback until both have been delivered.
  const json::object payload{{"index", next_}, {"end", true}};
  if (shell_) shell_->evaluate_script(label_, callback_script(callback_id_, payload));
}

std::optional<std::uint64_t> channel_callback_id(const json::value* argument) {
  constexpr std::string_view prefix = "__CHANNEL__:";
  if (!argument || !argument->is_string()) return std::nullopt;
  const std::string_view text = argument->get_string();
  // At most 19 digits are accepted, because 9999999999999999999 still fits in 64 bits while a
  // 20-digit number might not. The loop below therefore needs no overflow check.
  if (!text.starts_with(prefix) || text.size() == prefix.size() || text.size() > prefix.size() + 19)
    return std::nullopt;
  std::uint64_t id = 0;
  for (char c : text.substr(prefix.size())) {
    if (c < '0' || c > '9') return std::nullopt;
    id = id * 10 + static_cast<std::uint64_t>(c - '0');
  }
  return id;
}

// ---- argument helpers --------------------------------------------------------------------

namespace {

Error wrong_type(std::string_view name, std::string_view expected) {
  return Error{"invalid argument `" + std::string(name) + "`: expected " + std::string(expected)};
}

}  // namespace

// The result has two layers: an error means a wrong type, while a success holding nothing means
// the member was absent or null. Callers have to test both before using the value.
Result<std::optional<std::string>> string_arg(const json::object& args, std::string_view name) {
  const auto* v = args.if_contains(name);
  if (!v || v->is_null()) return std::optional<std::string>{};
  if (!v->is_string()) return wrong_type(name, "a text");
  return std::optional<std::string>{std::string(v->get_string())};
}

Result<std::optional<std::uint64_t>> uint_arg(const json::object& args, std::string_view name) {
  const auto* v = args.if_contains(name);
  if (!v || v->is_null()) return std::optional<std::uint64_t>{};
  if (v->is_uint64()) return std::optional<std::uint64_t>{v->get_uint64()};
  // Boost.JSON stores a parsed integer as signed when it fits, so an ordinary 5 arrives here and
  // not in the unsigned case above. Both -5 and 5.0 are refused.
  if (v->is_int64() && v->get_int64() >= 0)
    return std::optional<std::uint64_t>{static_cast<std::uint64_t>(v->get_int64())};
  return wrong_type(name, "a non-negative integer");
}

Result<std::optional<bool>> bool_arg(const json::object& args, std::string_view name) {
  const auto* v = args.if_contains(name);
  if (!v || v->is_null()) return std::optional<bool>{};
  if (!v->is_bool()) return wrong_type(name, "true or false");
  return std::optional<bool>{v->get_bool()};
}

// ---- Bridge ------------------------------------------------------------------------------

namespace {

std::string random_key() {
  // sodium_init returns 1 when the library is already set up, so only a negative result is a
  // failure.
  if (sodium_init() < 0) std::abort();  // no randomness: nothing on this host can be trusted
  unsigned char raw[16];
  randombytes_buf(raw, sizeof raw);
  // Two digits per byte plus the terminator: 16 random bytes give a 32-character key.
  char hex[sizeof raw * 2 + 1];
  sodium_bin2hex(hex, sizeof hex, raw, sizeof raw);
  return hex;
}

// Page addresses may carry tokens in their query (an attendance link): keep those out of logs.
std::string_view loggable(std::string_view uri) {
  return uri.substr(0, uri.find_first_of("?#"));
}

struct Envelope {
  std::uint64_t id = 0;
  std::string cmd;
  json::object args;
  std::string key;
  std::string problem;  // set when the request has an id but is otherwise unusable
};

// An error is returned only when there is no usable id, since nothing could be settled then. Later
// faults go into problem, so handle can reject the promise by its id.
Result<Envelope> parse_envelope(std::string_view text) {
  boost::system::error_code ec;
  json::value v = json::parse(text, ec);
  if (ec || !v.is_object()) return Error{"not a bridge request"};
  const auto& o = v.get_object();
  Envelope e;
  const auto* id = o.if_contains("id");
  if (!id || !id->is_uint64()) {
    if (!id || !id->is_int64() || id->get_int64() < 0) return Error{"request without an id"};
    e.id = static_cast<std::uint64_t>(id->get_int64());
  } else {
    e.id = id->get_uint64();
  }
  // Read before the command is checked, so that a malformed request from a verified frame still
  // carries its key and gets its rejection.
  const auto* key = o.if_contains("key");
  if (key && key->is_string()) e.key = std::string(key->get_string());
  const auto* cmd = o.if_contains("cmd");
  if (!cmd || !cmd->is_string()) {
    e.problem = "malformed request: the command name must be a text";
    return e;
  }
  e.cmd = std::string(cmd->get_string());
  const auto* args = o.if_contains("args");
  if (args && !args->is_null()) {
    if (!args->is_object()) {
      e.problem = "malformed request: the arguments of " + e.cmd + " must be an object";
      return e;
    }
    e.args = args->get_object();
  }
  return e;
}

}  // namespace

Bridge::Bridge(Acl acl, unsigned workers)
    : acl_(std::move(acl)), frame_key_(random_key()), pool_(workers) {
  for (const auto& problem : acl_.problems()) spdlog::error("permission grant: {}", problem);
  add_command("resources", "close", [this](Call call) {
    auto rid = uint_arg(call.args, "rid");
    if (!rid) return call.reply.reject(rid.error().message);
    if (!rid.value()) return call.reply.reject("invalid argument `rid`: missing");
    // The range test has to precede the narrowing cast, otherwise 4294967296 would become 0 and
    // could close an unrelated resource.
    if (*rid.value() > UINT32_MAX || !resources_.close(static_cast<std::uint32_t>(*rid.value()))) {
      return call.reply.reject(invalid_rid_text(*rid.value()));
    }
    call.reply.resolve(nullptr);
  });
}

Bridge::~Bridge() {
  // Set before any member is destroyed, so that handlers polling stopping() can return while the
  // pool's destructor waits for them.
  stopping_ = true;
}

void Bridge::attach(shell::WindowShell& shell) {
  if (shell_) return;
  shell_ = &shell;
  shell.add_startup_script(page_script());
  shell.on_page_message([this](const shell::PageMessage& m) { handle(m); });
}

// Registering a name twice replaces the earlier handler. A handler is reachable only if the Acl's
// catalogue lists the same family and command and the window is granted it. The map has no lock,
// so registration must not overlap handle.
void Bridge::add_command(std::string_view family, std::string_view command, Handler handler,
                         RunOn where) {
  handlers_["plugin:" + std::string(family) + "|" + std::string(command)] =
      Entry{std::move(handler), where};
}

std::unique_ptr<Channel> Bridge::channel(const Call& call, std::string_view member) const {
  const auto id = channel_callback_id(call.args.if_contains(member));
  if (!id) return nullptr;
  return std::make_unique<Channel>(shell_, call.caller.window_label, *id);
}

std::string Bridge::page_script() const {
  return bridge_page_script(frame_key_, kMaxRequestBytes);
}

void Bridge::handle(const shell::PageMessage& message) {
  if (message.body.size() > kMaxRequestBytes) {
    spdlog::warn("bridge: dropped a request of {} bytes from {}", message.body.size(),
                 loggable(message.page_uri));
    return;
  }
  auto envelope = parse_envelope(message.body);
  if (!envelope) {
    // Without an id there is no promise to settle; pages also post plain texts of their own.
    if (!message.body.empty() && message.body.front() == '{')
      spdlog::warn("bridge: ignored a malformed request: {}", envelope.error().message);
    return;
  }
  auto& e = envelope.value();
  // Only the script we injected into the top frame knows the key: a request without it comes
  // from a frame (or a page) we did not vouch for, and there is nobody we may answer.
  const bool verified = message.main_frame && e.key.size() == frame_key_.size() &&
                        sodium_memcmp(e.key.data(), frame_key_.data(), frame_key_.size()) == 0;
  // The flag travels with the caller because authorise requires it too.
  Caller caller{message.window_label, message.page_uri, verified};
  if (!verified) {
    spdlog::warn("bridge: {} (unverified frame of window {})", refused_text(e.cmd),
                 message.window_label);
    return;
  }
  // Created only after verification: a Reply that is dropped sends a rejection, so building it
  // earlier would answer an unverified frame.
  Reply reply(shell_, message.window_label, e.id);
  if (!e.problem.empty()) return reply.reject(e.problem);
  switch (acl_.authorise(e.cmd, caller)) {
    case Verdict::not_found:
      spdlog::warn("bridge: {}", not_found_text(e.cmd));
      return reply.reject(not_found_text(e.cmd));
    case Verdict::not_allowed:
      spdlog::warn("bridge: {} (window {}, page {})", refused_text(e.cmd), message.window_label,
                   loggable(message.page_uri));
      return reply.reject(refused_text(e.cmd));
    case Verdict::allowed:
      break;
  }
  // The catalogue can list commands that have no handler here; the page is told these are not
  // found although the grant allows them.
  const auto it = handlers_.find(e.cmd);
  if (it == handlers_.end()) return reply.reject(not_found_text(e.cmd));
  // The lookup above has to come first, because this moves e.cmd away.
  Call call{std::move(e.cmd), std::move(e.args), std::move(caller), std::move(reply)};
  // The task owns copies of everything it needs, as it outlives this function. It is mutable so
  // that the call can be moved on into the handler.
  auto task = [handler = it->second.handler, call = std::move(call)]() mutable {
    handler(std::move(call));
  };
  // Without a shell there is no event loop to dispatch to, so main-thread commands fall back to
  // the pool.
  if (it->second.where == RunOn::main && shell_) {
    shell_->dispatch(std::move(task));
  } else {
    pool_.submit(std::move(task));
  }
}

}  // namespace dojova::bridge
