#include "server/router.hpp"

#include <soci/soci.h>
#include <spdlog/spdlog.h>

#include <algorithm>

#include "app/context.hpp"
#include "server/idempotency.hpp"
#include "server/static_files.hpp"
#include "server/validate.hpp"

namespace dojova {

struct Router::Compiled {
  std::string family;
  Route route;
  std::vector<std::string> segs;
};

Router::Router(AppContext& ctx) : ctx_(ctx) {}
Router::~Router() = default;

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
    auto c = std::make_unique<Compiled>();
    c->family = family;
    c->segs = split_path(r.pattern);
    c->route = std::move(r);
    routes_.push_back(std::move(c));
  }
}

void Router::mount_ws(WsRoute route) {
  auto segs = split_path(route.pattern);
  ws_.emplace_back(std::move(segs), std::move(route));
}

bool Router::is_heavy(const Request& req) const {
  auto path = split_path(req.path);
  const Compiled* best = nullptr;
  std::vector<int> best_rank;
  for (const auto& c : routes_) {
    if (c->route.method != req.method) continue;
    auto rank = match_pattern(c->segs, path, nullptr);
    if (rank && (!best || *rank > best_rank)) {
      best = c.get();
      best_rank = *rank;
    }
  }
  return best && best->route.options.heavy;
}

BodyLimit Router::body_limit(std::string_view method, std::string_view target) const {
  BodyLimit out{ctx_.settings.max_body_bytes, ApiError(400, "payload_too_large")};
  auto path = url_decode(target.substr(0, target.find('?')), false);
  const Compiled* best = nullptr;
  if (path) {
    auto segs = split_path(*path);
    std::vector<int> best_rank;
    for (const auto& c : routes_) {
      if (c->route.method != method) continue;
      auto rank = match_pattern(c->segs, segs, nullptr);
      if (rank && (!best || *rank > best_rank)) {
        best = c.get();
        best_rank = *rank;
      }
    }
  }
  if (best && best->route.options.max_body > 0) {
    out.bytes = best->route.options.max_body;
    out.refusal = ApiError(413, best->route.options.too_large_code);
    const std::size_t tenths = (out.bytes * 10 + (1u << 19)) >> 20;
    out.refusal.vars["max"] =
        std::to_string(tenths / 10) + (tenths % 10 ? "." + std::to_string(tenths % 10) : "");
  }
  out.refusal.fields["body"].push_back({"too_long", {{"max", std::to_string(out.bytes)}}});
  return out;
}

std::size_t Router::largest_body_limit() const {
  std::size_t most = ctx_.settings.max_body_bytes;
  for (const auto& c : routes_) most = std::max(most, c->route.options.max_body);
  return most;
}

const WsRoute* Router::match_ws(Request& req) const {
  auto path = split_path(req.path);
  const WsRoute* best = nullptr;
  std::vector<int> best_rank;
  for (const auto& [segs, route] : ws_) {
    std::map<std::string, std::string> params;
    auto rank = match_pattern(segs, path, &params);
    if (rank && (!best || *rank > best_rank)) {
      best = &route;
      best_rank = *rank;
      req.params = params;
    }
  }
  return best;
}

bool Router::authenticate(Request& req, const std::string& token) const {
  auto caller = ctx_.authenticate_access(token);
  if (!caller) return false;
  req.caller = caller;
  return true;
}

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
  res.header("Access-Control-Allow-Origin", req.header("origin"));
  res.header("Access-Control-Allow-Credentials", "true");
  res.header("Access-Control-Expose-Headers", "Retry-After, Idempotent-Replayed");
  res.header("Vary", "Origin");
}

Response Router::handle(Request& req) {
  Response res;
  try {
    std::string origin = req.header("origin");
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
      res = dispatch(req);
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
    spdlog::error(R"({{"event":"unhandled","path":{},"what":{}}})",
                  json::serialize(json::value(req.path)), json::serialize(json::value(e.what())));
    res = render_error(ApiError(500, "internal_error"), req.lang);
  }
  add_cors(req, res);
  if (res.content_type == "application/json") res.header("Cache-Control", "no-store");
  res.header("X-Content-Type-Options", "nosniff");
  return res;
}

Response Router::dispatch(Request& req) {
  const bool api = req.path == "/api" || req.path.rfind("/api/", 0) == 0;
  auto path = split_path(req.path);
  const Compiled* best_pattern = nullptr;
  std::vector<int> best_rank;
  for (const auto& c : routes_) {
    auto rank = match_pattern(c->segs, path, nullptr);
    if (rank && (!best_pattern || *rank > best_rank)) {
      best_pattern = c.get();
      best_rank = *rank;
    }
  }
  if (!best_pattern) {
    if (!api && ctx_.settings.ui_dir && (req.method == "GET" || req.method == "HEAD"))
      return serve_ui(*ctx_.settings.ui_dir, req);
    throw ApiError(404, "not_found");
  }
  const std::string method = req.method == "HEAD" ? "GET" : req.method;
  const Compiled* chosen = nullptr;
  std::string allow;
  for (const auto& c : routes_) {
    if (c->segs.size() != best_pattern->segs.size() ||
        c->route.pattern != best_pattern->route.pattern)
      continue;
    allow += (allow.empty() ? "" : ", ") + c->route.method;
    if (c->route.method == method) chosen = c.get();
  }
  if (!chosen) {
    Response r = render_error(ApiError(405, "method_not_allowed"), req.lang);
    r.header("Allow", allow);
    return r;
  }
  match_pattern(chosen->segs, path, &req.params);
  for (const auto& [k, v] : req.params) {
    if (!clean_text(v, false) || v.size() > 200) throw ApiError(404, "not_found");
  }

  const RouteOptions& opt = chosen->route.options;
  if (opt.access != Access::open) {
    auto token = req.bearer();
    if (token && !authenticate(req, *token) && opt.access != Access::optional)
      throw ApiError(401, "token_expired");
    if (!req.caller && (opt.access == Access::user || opt.access == Access::admin))
      throw ApiError(401, "unauthorized");
    if (opt.access == Access::admin && !req.caller->is_admin) throw ApiError(403, "forbidden");
  }

  const bool mutating =
      method == "POST" || method == "PUT" || method == "PATCH" || method == "DELETE";
  std::string key = req.header("idempotency-key");
  if (!mutating || key.empty()) return chosen->route.handler(req);

  Idempotency idem(*ctx_.db, ctx_.settings);
  auto begun = idem.begin(req, key, opt.store_idempotent_answer);
  if (begun.replay) return *begun.replay;
  Response res;
  try {
    res = chosen->route.handler(req);
  } catch (const ApiError& e) {
    res = render_error(e, req.lang);
  } catch (...) {
    idem.abandon(begun);
    throw;
  }
  idem.finish(begun, res);
  return res;
}

}  // namespace dojova
