#pragma once
// The router: one route table per resource family (mounted under the family's name),
// literal segments beat identifiers, authentication by access level, CORS, the
// Idempotency-Key facility for every mutating route, errors rendered as
// {message, error:{code,message}, errors}, and the UI bundle at "/" for the rest.
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "server/http.hpp"

namespace dojova {

struct AppContext;

enum class Access {
  open,      // anyone; a bearer token is not even looked at
  optional,  // anyone; the caller is resolved when a valid bearer token comes
  user,      // a signed-in user (401 otherwise)
  admin,     // a platform administrator (401 / 403 otherwise)
};

struct RouteOptions {
  Access access = Access::user;
  // Replay stored answers for a repeated Idempotency-Key. Off only for answers that carry
  // fresh credentials (tokens, second-factor secrets), which must never be stored; such
  // routes are safe to retry by themselves.
  bool store_idempotent_answer = true;
  // Runs on the hashing pool (argon2id work), so slow password checks never hold the threads
  // that serve everything else.
  bool heavy = false;
  // The route's own body limit (0: --max-body), for uploads larger than any JSON body; larger
  // bodies are refused with 413 and this code before they are read.
  std::size_t max_body = 0;
  const char* too_large_code = "payload_too_large";
};

// How large a request body may be, and the refusal when it is larger.
struct BodyLimit {
  std::size_t bytes;
  ApiError refusal;
};

using Handler = std::function<Response(Request&)>;

struct Route {
  std::string method;   // GET, POST, PUT, PATCH, DELETE
  std::string pattern;  // "/api/users/{id}"
  Handler handler;
  RouteOptions options{};
};

// A resource family's routes, named after the client's service table ("authApi" -> auth).
using RouteTable = std::vector<Route>;

// WebSocket channels: a path pattern and what to do once a signed-in caller connected.
class WsConnection;
struct WsRoute {
  std::string pattern;
  std::function<void(std::shared_ptr<WsConnection>, const Request&)> on_open;
  std::function<void(std::shared_ptr<WsConnection>, const std::string&)> on_message;
};

class Router {
 public:
  explicit Router(AppContext& ctx);
  ~Router();

  void mount(const std::string& family, RouteTable table);
  void mount_ws(WsRoute route);

  // Runs a request through the whole pipeline. Never throws.
  Response handle(Request& req);

  // Whether the route that would serve this request is marked heavy.
  bool is_heavy(const Request& req) const;
  // The body limit of the route that would serve `method` on `target` (path and query as
  // received), and the largest limit of all routes (what the reader must allow at first).
  BodyLimit body_limit(std::string_view method, std::string_view target) const;
  std::size_t largest_body_limit() const;

  // For the WebSocket upgrade: the matching channel (path params filled in) or nullopt.
  const WsRoute* match_ws(Request& req) const;
  // Resolves the access token of a request (bearer header, or "Bearer-<token>" sub-protocol).
  bool authenticate(Request& req, const std::string& token) const;

  bool origin_allowed(const Request& req) const;
  void add_cors(const Request& req, Response& res) const;

  struct Compiled;

 private:
  Response dispatch(Request& req);
  AppContext& ctx_;
  std::vector<std::unique_ptr<Compiled>> routes_;
  std::vector<std::pair<std::vector<std::string>, WsRoute>> ws_;
};

// Splits "/a/b/c" into {"a","b","c"}.
std::vector<std::string> split_path(const std::string& path);
// Matches a split pattern against a split path, filling `params`; returns a specificity
// vector (1 per literal, 0 per identifier) or nullopt.
std::optional<std::vector<int>> match_pattern(const std::vector<std::string>& pattern,
                                              const std::vector<std::string>& path,
                                              std::map<std::string, std::string>* params);

}  // namespace dojova
