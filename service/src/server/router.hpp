#pragma once
// The router: one route table per resource family (mounted under the family's name),
// literal segments beat identifiers, authentication by access level, CORS, the
// Idempotency-Key facility for every mutating route, errors rendered as
// {message, error:{code,message}, errors}, and the UI bundle at "/" for the rest.
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "server/http.hpp"

namespace dojova {

struct AppContext;

enum class Access {
  by_policy,  // derived from the route's Policy: open, user or admin
  open,       // anyone; a bearer token is not even looked at
  optional,   // anyone; the caller is resolved when a valid bearer token comes
  user,       // a signed-in user (401 otherwise)
  admin,      // a platform administrator (401 / 403 otherwise)
};

// Who a route is for, declared beside it, in the roles the client's predicates use. The router
// enforces the sign-in part (public / signed in / platform administrator); the academy roles are
// checked by the handler through tenancy/, and the access-matrix test holds every route to what it
// declares. Platform administrators pass every academy-level policy.
enum class Policy {
  public_,         // anyone, signed in or not
  signed_in,       // any signed-in user
  self,            // the signed-in user acting on his own record ({userId} is himself)
  membership,      // any membership of the academy, whatever its status (pending, blocked)
  academy_member,  // validated members of the academy
  teaching_team,   // validated owners and professors of the academy
  manager,         // validated owners (main owner and co-owners) of the academy
  owner,           // the same owners, for what only owners themselves do
  main_owner,      // the academy's main owner
  platform_admin,  // platform administrators only
};
const char* policy_name(Policy p);

struct RouteOptions {
  Access access = Access::by_policy;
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
  Policy policy;
  Handler handler;
  RouteOptions options{};
};

// What Router::routes() lists: every route as the router serves it.
struct RouteInfo {
  std::string family;
  std::string method;
  std::string pattern;
  Policy policy;
  Access access;           // as enforced (never by_policy)
  std::size_t body_limit;  // bytes
  bool heavy;
};

// A resource family's routes, named after the client's service table ("authApi" -> auth).
using RouteTable = std::vector<Route>;

// WebSocket channels: a path pattern and what to do once a signed-in caller connected.
class WsConnection;
struct WsRoute {
  std::string pattern;
  std::function<void(std::shared_ptr<WsConnection>, const Request&)> on_open;
  std::function<void(std::shared_ptr<WsConnection>, const std::string&)> on_message;
  // Runs before the upgrade, once the caller is known; throwing ApiError refuses the upgrade
  // with that answer, so a caller who may not listen never holds a socket.
  std::function<void(const Request&, const Caller&)> authorize;
};

// A mounted route and the pattern it belongs to (every method mounted on one pattern).
struct CompiledRoute {
  std::string family;
  Route route;
  Access access;  // as enforced
};
struct CompiledPattern {
  std::string pattern;
  std::vector<std::string> segs;
  std::uint64_t literals = 0;  // bit per literal segment, the first segment highest
  std::vector<CompiledRoute> methods;
  std::string allow;  // "GET, PUT" for the 405 answer
};

// The outcome of matching one request against the route list, computed once per request and
// used for the body limit, the thread it runs on and the dispatch.
struct RouteMatch {
  const CompiledPattern* pattern = nullptr;  // the most specific pattern matching the path
  const CompiledRoute* route = nullptr;      // its route for the method, if any
  bool heavy() const { return route && route->route.options.heavy; }
};

class Router {
 public:
  explicit Router(AppContext& ctx);
  ~Router();

  // Mounts a family's routes. Throws std::logic_error when a route's access contradicts its
  // policy or a method and pattern are mounted twice.
  void mount(const std::string& family, RouteTable table);
  void mount_ws(WsRoute route);

  // Every route with its method, pattern, body limit and access policy.
  std::vector<RouteInfo> routes() const;

  // Finds the route for `method` on a decoded path (one pass over the patterns).
  RouteMatch match(std::string_view method, std::string_view path) const;
  // The same from the target as received (path and query, still encoded).
  RouteMatch match_target(std::string_view method, std::string_view target) const;

  // Runs a request through the whole pipeline. Never throws.
  Response handle(Request& req);
  Response handle(Request& req, const RouteMatch& m);

  // The body limit of a matched route, and the largest limit of all routes (what the reader
  // must allow at first).
  BodyLimit body_limit(const RouteMatch& m) const;
  std::size_t largest_body_limit() const;

  // For the WebSocket upgrade: the matching channel (path params filled in) or nullopt.
  const WsRoute* match_ws(Request& req) const;
  // Resolves the access token of a request (bearer header, or "Bearer-<token>" sub-protocol).
  bool authenticate(Request& req, const std::string& token) const;

  bool origin_allowed(const Request& req) const;
  void add_cors(const Request& req, Response& res) const;

  // Patterns by segment count, so matching looks only at patterns of the path's length.
  struct Table;

 private:
  Response dispatch(Request& req, const RouteMatch& m);
  AppContext& ctx_;
  std::unique_ptr<Table> table_;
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
