/*
 * Compiles the mounted routes into patterns grouped by segment count, then takes each request from
 * match to answer. handle checks the origin, answers OPTIONS itself and turns exceptions into
 * error responses; dispatch does the rest, in the order path parameters, sign-in, idempotency,
 * handler. Matches are pointers into the route table, so mounting has to be finished before
 * requests are served. Contradictory or duplicate routes stop mount with an exception instead of
 * surfacing at request time.
 */
#include "server/router.hpp"

#include <soci/soci.h>
#include <spdlog/spdlog.h>

#include <algorithm>
#include <stdexcept>
#include <tuple>

#include "app/context.hpp"
#include "server/idempotency.hpp"
#include "server/static_files.hpp"
#include "server/validate.hpp"

namespace dojova {

// Each pattern sits behind its own unique_ptr, so its address holds when a bucket grows. The
// routes inside a pattern are stored by value and can move when another method is mounted.
struct Router::Table {
  // by_length[n]: the patterns of n segments.
  std::vector<std::vector<std::unique_ptr<CompiledPattern>>> by_length;
  std::size_t largest_body = 0;
};

const char* policy_name(Policy p) {
  switch (p) {
    case Policy::public_:
      return "public";
    case Policy::signed_in:
      return "signed_in";
    case Policy::self:
      return "self";
    case Policy::membership:
      return "membership";
    case Policy::academy_member:
      return "academy_member";
    case Policy::teaching_team:
      return "teaching_team";
    case Policy::manager:
      return "manager";
    case Policy::owner:
      return "owner";
    case Policy::main_owner:
      return "main_owner";
    case Policy::platform_admin:
      return "platform_admin";
  }
  return "?";
}

namespace {

// The size test makes "{}" a literal segment, since it has no name to store a value under.
bool is_param(std::string_view seg) {
  return seg.size() > 2 && seg.front() == '{' && seg.back() == '}';
}

// The authentication a route gets: what it asked for, else what its policy implies. A route
// whose explicit access contradicts its policy is a programming error caught at start.
Access enforced_access(const Route& r) {
  Access a = r.options.access;
  if (a == Access::by_policy)
    a = r.policy == Policy::public_          ? Access::open
        : r.policy == Policy::platform_admin ? Access::admin
                                             : Access::user;
  // Public routes may be open or optional, platform_admin routes only admin, and the rest only
  // user. A manager route declared optional therefore throws, while one left at by_policy becomes
  // user.
  const bool fits = r.policy == Policy::public_ ? (a == Access::open || a == Access::optional)
                    : r.policy == Policy::platform_admin ? a == Access::admin
                                                         : a == Access::user;
  if (!fits)
    throw std::logic_error("route " + r.method + " " + r.pattern +
                           ": its access contradicts its policy " + policy_name(r.policy));
  return a;
}

// Splits a decoded path into views of its segments (empty segments dropped, as split_path does).
std::size_t split_views(std::string_view path, std::vector<std::string_view>& out) {
  // The views point into path, which must outlive them. Clearing keeps the vector's capacity, so a
  // reused buffer seldom allocates.
  out.clear();
  std::size_t pos = 0;
  while (pos <= path.size()) {
    auto next = path.find('/', pos);
    if (next == std::string_view::npos) next = path.size();
    if (next > pos) out.push_back(path.substr(pos, next - pos));
    pos = next + 1;
  }
  return out.size();
}

}  // namespace

Router::Router(AppContext& ctx) : ctx_(ctx), table_(std::make_unique<Table>()) {}
// Defaulted here because destroying the unique_ptr needs the full Table type, which the header
// only declares.
Router::~Router() = default;

// Empty segments vanish, so "/a//b/" and "/a/b" split alike, and "/" gives no segments at all.
std::vector<std::string> split_path(const std::string& path) {
  std::vector<std::string> out;
  std::size_t pos = 0;
  while (pos <= path.size()) {
    auto next = path.find('/', pos);
    if (next == std::string::npos) next = path.size();
    if (next > pos) out.push_back(path.substr(pos, next - pos));
    pos = next + 1;
  }
  return out;
}

// Ranks compare from the left, so an earlier literal beats a later one. Pattern "/chat/{id}" on
// path "/chat/7" gives {1, 0} and id = "7". params is written only after a full match, so a failed
// attempt leaves it untouched.
std::optional<std::vector<int>> match_pattern(const std::vector<std::string>& pat,
                                              const std::vector<std::string>& path,
                                              std::map<std::string, std::string>* params) {
  if (pat.size() != path.size()) return std::nullopt;
  std::vector<int> rank;
  std::map<std::string, std::string> found;
  for (std::size_t i = 0; i < pat.size(); ++i) {
    const std::string& p = pat[i];
    if (p.size() > 2 && p.front() == '{' && p.back() == '}') {
      found[p.substr(1, p.size() - 2)] = path[i];
      rank.push_back(0);
    } else if (p == path[i]) {
      rank.push_back(1);
    } else {
      return std::nullopt;
    }
  }
  if (params) *params = std::move(found);
  return rank;
}

void Router::mount(const std::string& family, RouteTable table) {
  for (auto& r : table) {
    CompiledRoute c{family, std::move(r), Access::by_policy};
    c.access = enforced_access(c.route);
    auto segs = split_path(c.route.pattern);
    // Each segment needs its own bit in the 64-bit mask; a longer pattern would make the shift
    // below run out of range.
    if (segs.size() >= 64) throw std::logic_error("route pattern too long: " + c.route.pattern);
    std::uint64_t literals = 0;
    std::string shape;
    for (std::size_t i = 0; i < segs.size(); ++i) {
      // For "/api/users/{id}" bits 63 and 62 are set and bit 61 is clear. Comparing two masks as
      // numbers then ranks patterns by their leftmost literal.
      if (!is_param(segs[i])) literals |= std::uint64_t{1} << (63 - i);
      shape += "/" + (is_param(segs[i]) ? std::string("{}") : segs[i]);
    }
    if (table_->by_length.size() <= segs.size()) table_->by_length.resize(segs.size() + 1);
    auto& bucket = table_->by_length[segs.size()];
    CompiledPattern* pattern = nullptr;
    for (auto& p : bucket) {
      std::string other;
      for (const auto& seg : p->segs) other += "/" + (is_param(seg) ? std::string("{}") : seg);
      if (other != shape) continue;
      // "/users/{id}" and "/users/{userId}" share the shape "/users/{}". They are refused because
      // one path would fit both and the parameter name would depend on which was picked.
      if (p->pattern != c.route.pattern)
        throw std::logic_error("routes " + p->pattern + " and " + c.route.pattern +
                               " match the same paths");
      pattern = p.get();
    }
    if (!pattern) {
      auto p = std::make_unique<CompiledPattern>();
      p->pattern = c.route.pattern;
      p->segs = std::move(segs);
      p->literals = literals;
      pattern = p.get();
      bucket.push_back(std::move(p));
    }
    for (const auto& m : pattern->methods)
      if (m.route.method == c.route.method)
        throw std::logic_error("route mounted twice: " + c.route.method + " " + c.route.pattern);
    pattern->allow += (pattern->allow.empty() ? "" : ", ") + c.route.method;
    table_->largest_body = std::max(table_->largest_body, c.route.options.max_body);
    // Moved in last, because the duplicate check, the Allow text and the largest limit above still
    // read c.
    pattern->methods.push_back(std::move(c));
  }
}

// Duplicates are not checked here: of two channels with equal rank, match_ws keeps the one mounted
// first.
void Router::mount_ws(WsRoute route) {
  auto segs = split_path(route.pattern);
  ws_.emplace_back(std::move(segs), std::move(route));
}

std::vector<RouteInfo> Router::routes() const {
  std::vector<RouteInfo> out;
  for (const auto& bucket : table_->by_length)
    for (const auto& p : bucket)
      for (const auto& c : p->methods)
        out.push_back(
            {c.family, c.route.method, c.route.pattern, c.route.policy, c.access,
             c.route.options.max_body > 0 ? c.route.options.max_body : ctx_.settings.max_body_bytes,
             c.route.options.heavy});
  // Sorted by pattern and then method, so the listing does not depend on the order of mounting.
  std::sort(out.begin(), out.end(), [](const RouteInfo& a, const RouteInfo& b) {
    return std::tie(a.pattern, a.method) < std::tie(b.pattern, b.method);
  });
  return out;
}

RouteMatch Router::match(std::string_view method, std::string_view path) const {
  RouteMatch m;
  // One buffer per thread spares an allocation per request. Its views are valid only during this
  // call, and the returned match keeps none of them.
  thread_local std::vector<std::string_view> segs;
  const std::size_t n = split_views(path, segs);
  if (n >= table_->by_length.size()) return m;
  std::uint64_t best = 0;
  for (const auto& p : table_->by_length[n]) {
    bool ok = true;
    for (std::size_t i = 0; i < n && ok; ++i)
      ok = (p->literals >> (63 - i) & 1) == 0 || p->segs[i] == segs[i];
    // For "/users/me", the literal pattern has top bits 11 and "/users/{id}" has 10, so the
    // literal one wins. The null test is needed for patterns made of parameters alone, whose mask
    // is 0. Ties cannot occur, because mount refuses two patterns of the same shape.
    if (ok && (!m.pattern || p->literals > best)) {
      m.pattern = p.get();
      best = p->literals;
    }
  }
  if (!m.pattern) return m;
  // The pattern is settled before the method is looked at. If the most specific pattern lacks the
  // method, route stays null and dispatch answers 405, even where a looser pattern has it.
  if (method == "HEAD") method = "GET";
  for (const auto& c : m.pattern->methods)
    if (c.route.method == method) m.route = &c;
  return m;
}

RouteMatch Router::match_target(std::string_view method, std::string_view target) const {
  // The query is cut off before decoding, so an encoded '?' stays part of the path. A target that
  // does not decode gives an empty match.
  auto path = url_decode(target.substr(0, target.find('?')), false);
  return path ? match(method, *path) : RouteMatch{};
}

BodyLimit Router::body_limit(const RouteMatch& m) const {
  BodyLimit out{ctx_.settings.max_body_bytes, ApiError(400, "payload_too_large")};
  const RouteOptions* opt = m.route ? &m.route->route.options : nullptr;
  if (opt && opt->max_body > 0) {
    out.bytes = opt->max_body;
    out.refusal = ApiError(413, opt->too_large_code);
    // The limit in tenths of a MiB, rounded to nearest by adding half a MiB before the shift.
    // 1572864 bytes give 15 and print as "1.5"; 5242880 bytes give 50 and print as "5". The field
    // error below carries the exact byte count.
    const std::size_t tenths = (out.bytes * 10 + (1u << 19)) >> 20;
    out.refusal.vars["max"] =
        std::to_string(tenths / 10) + (tenths % 10 ? "." + std::to_string(tenths % 10) : "");
  }
  out.refusal.fields["body"].push_back({"too_long", {{"max", std::to_string(out.bytes)}}});
  return out;
}

std::size_t Router::largest_body_limit() const {
  return std::max(ctx_.settings.max_body_bytes, table_->largest_body);
}

const WsRoute* Router::match_ws(Request& req) const {
  auto path = split_path(req.path);
  const WsRoute* best = nullptr;
  std::vector<int> best_rank;
  for (const auto& [segs, route] : ws_) {
    std::map<std::string, std::string> params;
    auto rank = match_pattern(segs, path, &params);
    // match_pattern accepts equal lengths only, so the ranks compared here are equally long.
    // req.params is replaced with each better match and ends up belonging to the channel returned.
    if (rank && (!best || *rank > best_rank)) {
      best = &route;
      best_rank = *rank;
      req.params = params;
    }
  }
  return best;
}

// The caller is set only on success; after a failure req.caller is as it was before.
bool Router::authenticate(Request& req, const std::string& token) const {
  auto caller = ctx_.authenticate_access(token);
  if (!caller) return false;
  req.caller = caller;
  return true;
}

// Compares the whole text with each configured origin. A request without an Origin header also
// gives false, so handle tests for that case separately.
bool Router::origin_allowed(const Request& req) const {
  std::string origin = req.header("origin");
  if (origin.empty()) return false;
  for (const auto& o : ctx_.settings.effective_origins())
    if (o == origin) return true;
  return false;
}

static bool same_origin(const Request& req) {
  std::string origin = req.header("origin"), host = req.header("host");
  return !host.empty() && (origin == "http://" + host || origin == "https://" + host);
}

void Router::add_cors(const Request& req, Response& res) const {
  if (!origin_allowed(req)) return;
  // The origin is echoed because browsers reject "*" on requests with credentials. Vary keeps a
  // cache from handing this answer to another origin.
  res.header("Access-Control-Allow-Origin", req.header("origin"));
  res.header("Access-Control-Allow-Credentials", "true");
  res.header("Access-Control-Expose-Headers", "Retry-After, Idempotent-Replayed");
  res.header("Vary", "Origin");
}

Response Router::handle(Request& req) {
  return handle(req, match(req.method, req.path));
}

Response Router::handle(Request& req, const RouteMatch& m) {
  Response res;
  try {
    std::string origin = req.header("origin");
    // A request without an Origin header is never foreign, so clients that send none pass this
    // check.
    bool foreign = !origin.empty() && !origin_allowed(req) && !same_origin(req);
    if (req.method == "OPTIONS") {
      if (foreign) {
        res = render_error(ApiError(403, "origin_not_allowed"), req.lang);
      } else {
        res.status = 204;
        res.content_type.clear();
        res.header("Access-Control-Allow-Methods", "GET, POST, PUT, PATCH, DELETE, OPTIONS");
        res.header("Access-Control-Allow-Headers",
                   "Authorization, Content-Type, Idempotency-Key, Accept, Accept-Language");
        res.header("Access-Control-Max-Age", "600");
      }
    } else if (foreign && (req.path.rfind("/api/", 0) == 0 || req.path.rfind("/auth/", 0) == 0)) {
      // A page of another origin must not drive the service with the visitor's cookie.
      res = render_error(ApiError(403, "origin_not_allowed"), req.lang);
    } else {
      res = dispatch(req, m);
    }
  } catch (const ApiError& e) {
    res = render_error(e, req.lang);
  } catch (const soci::soci_error& e) {
    // Only the backend's own text: SOCI's full message repeats the query and bound values.
    spdlog::error(R"({{"event":"storage_error","path":{},"what":{}}})",
                  json::serialize(json::value(req.path)),
                  json::serialize(json::value(e.get_error_message())));
    res = render_error(ApiError(500, "internal_error"), req.lang);
  } catch (const std::exception& e) {
    // soci_error derives from std::runtime_error, so its handler must stay above this one;
    // otherwise what(), with the query and its values, would end up in the log.
    spdlog::error(R"({{"event":"unhandled","path":{},"what":{}}})",
                  json::serialize(json::value(req.path)), json::serialize(json::value(e.what())));
    res = render_error(ApiError(500, "internal_error"), req.lang);
  }
  // Added after the error handling, so that a page of an allowed origin can read error answers
  // too.
  add_cors(req, res);
  if (res.content_type == "application/json") res.header("Cache-Control", "no-store");
  res.header("X-Content-Type-Options", "nosniff");
  return res;
}

Response Router::dispatch(Request& req, const RouteMatch& m) {
  const bool api = req.path == "/api" || req.path.rfind("/api/", 0) == 0;
  if (!m.pattern) {
    // The UI covers unmatched paths outside "/api" for GET and HEAD. An unknown API path gets a
    // 404 instead of a page.
    if (!api && ctx_.settings.ui_dir && (req.method == "GET" || req.method == "HEAD"))
      return serve_ui(*ctx_.settings.ui_dir, req);
    throw ApiError(404, "not_found");
  }
  const std::string method = req.method == "HEAD" ? "GET" : req.method;
  const CompiledRoute* chosen = m.route;
  if (!chosen) {
    // Rendered here instead of thrown, because the answer needs the Allow header.
    Response r = render_error(ApiError(405, "method_not_allowed"), req.lang);
    r.header("Allow", m.pattern->allow);
    return r;
  }
  {
    std::vector<std::string_view> segs;
    split_views(req.path, segs);
    req.params.clear();
    for (std::size_t i = 0; i < segs.size() && i < m.pattern->segs.size(); ++i) {
      const std::string& p = m.pattern->segs[i];
      if (!is_param(p)) continue;
      // A value that clean_text refuses, or one over 200 bytes, is answered as not found before
      // sign-in and before the handler sees it.
      if (!clean_text(segs[i], false) || segs[i].size() > 200) throw ApiError(404, "not_found");
      req.params[p.substr(1, p.size() - 2)] = std::string(segs[i]);
    }
  }

  const RouteOptions& opt = chosen->route.options;
  const Access access = chosen->access;
  if (access != Access::open) {
    auto token = req.bearer();
    // A token that fails is a 401, except on optional routes, where the request goes on without a
    // caller. A missing token is handled by the next check with its own code.
    if (token && !authenticate(req, *token) && access != Access::optional)
      throw ApiError(401, "token_expired");
    if (!req.caller && (access == Access::user || access == Access::admin))
      throw ApiError(401, "unauthorized");
    // Reading req.caller is valid here because an admin route without a caller has already thrown
    // above.
    if (access == Access::admin && !req.caller->is_admin) throw ApiError(403, "forbidden");
  }

  const bool mutating =
      method == "POST" || method == "PUT" || method == "PATCH" || method == "DELETE";
  std::string key = req.header("idempotency-key");
  if (!mutating || key.empty()) return chosen->route.handler(req);

  // Comes after sign-in because the key's scope is built from req.caller. A replay returns without
  // running the handler.
  Idempotency idem(*ctx_.db, ctx_.settings);
  auto begun = idem.begin(req, key, opt.store_idempotent_answer);
  if (begun.replay) return *begun.replay;
  Response res;
  try {
    res = chosen->route.handler(req);
  } catch (const ApiError& e) {
    // Rendered here so that a refusal by the handler reaches finish and can be stored as the first
    // answer. Other exceptions release the key and go on to handle, which answers 500.
    res = render_error(e, req.lang);
  } catch (...) {
    idem.abandon(begun);
    throw;
  }
  idem.finish(begun, res);
  return res;
}

}  // namespace dojova
