// The membership operations of usersApi: the member list of an academy, the role and status
// transitions, the owners, and reading one user's record.
#include <algorithm>
#include <cctype>
#include <charconv>
#include <map>
#include <set>

#include "academies/access.hpp"
#include "academies/fields.hpp"
#include "academies/routes.hpp"
#include "app/context.hpp"
#include "server/validate.hpp"
#include "storage/db.hpp"
#include "users/users.hpp"

namespace dojova::academies {

namespace {

using storage::get_i64;
using storage::get_opt_str;
using storage::get_str;

std::string lower(std::string s) {
  std::transform(s.begin(), s.end(), s.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return s;
}

// ---- the member list ----

struct Member {
  json::object record;
  std::string first, last, email, birthday, belt, gender, role, status;
  std::int64_t joined = 0, id = 0;
};

const char* const kMemberQuery =
    ", m.role, m.status, m.created_at, m.updated_at FROM user_roles m JOIN users u ON u.id = "
    "m.user_id WHERE m.academy_id = :a";

Member member_of_row(const soci::row& r, std::int64_t academy_id) {
  Member m;
  m.record = users::record(r, 0);
  const std::size_t x = 22;  // first column after the user's
  m.role = get_str(r, x);
  m.status = get_str(r, x + 1);
  m.joined = get_i64(r, x + 2);
  m.id = get_i64(r, 0);
  m.first = get_str(r, 2);
  m.last = get_str(r, 3);
  m.email = get_str(r, 1);
  m.birthday = get_opt_str(r, 8).value_or("");
  m.gender = get_opt_str(r, 11).value_or("");
  m.belt = get_opt_str(r, 12).value_or("");
  // A list shows the member as this academy sees him: his entry here, nothing of elsewhere.
  json::array roles;
  roles.push_back(users::role_entry(academy_id, m.role, m.status, m.joined, get_i64(r, x + 3)));
  m.record["user_roles"] = std::move(roles);
  m.record["grade"] = m.belt.empty() ? json::value(nullptr) : json::value(m.belt);
  m.record["activeMembership"] = nullptr;
  m.record["hasActiveSubscription"] = false;
  m.record.erase("mfa_enabled");
  return m;
}

std::optional<json::object> member_json(soci::session& s, std::int64_t academy_id,
                                        std::int64_t user_id) {
  soci::rowset<soci::row> rs = (s.prepare << std::string("SELECT ") + users::kUserColumns +
                                                 kMemberQuery + " AND m.user_id = :u",
                                soci::use(academy_id), soci::use(user_id));
  for (const auto& r : rs) return member_of_row(r, academy_id).record;
  return std::nullopt;
}

std::vector<std::string> split_list(const std::string& text) {
  std::vector<std::string> out;
  std::size_t start = 0;
  while (start <= text.size()) {
    auto end = text.find(',', start);
    if (end == std::string::npos) end = text.size();
    std::string item = trim(text.substr(start, end - start));
    if (!item.empty()) out.push_back(item);
    start = end + 1;
  }
  return out;
}

std::optional<int> small_int(const std::string& text) {
  int v = 0;
  auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), v);
  if (ec != std::errc() || end != text.data() + text.size()) return std::nullopt;
  return v;
}

struct Filters {
  int page = 1, limit = 20;
  std::string q, role, gender, order_by = "lastName";
  std::set<std::string> grades, statuses;
  std::optional<std::pair<int, int>> years;
  bool desc = false;
};

Filters read_filters(const Request& req) {
  Filters f;
  ApiError err(400, "invalid_query");
  auto bad = [&](const char* name) { err.fields[name].push_back({"invalid_value", {}}); };
  auto text = [&](const char* name) -> std::optional<std::string> {
    auto v = req.q(name);
    if (!v) return std::nullopt;
    if (!clean_text(*v, false) || utf8_length(*v) > 200) {
      bad(name);
      return std::nullopt;
    }
    std::string t = trim(*v);
    if (t.empty()) return std::nullopt;
    return t;
  };
  if (auto v = text("page")) {
    auto n = small_int(*v);
    if (!n || *n < 1)
      bad("page");
    else
      f.page = *n;
  }
  if (auto v = text("limit")) {
    auto n = small_int(*v);
    if (!n || *n < 5 || *n > 1000)
      bad("limit");
    else
      f.limit = *n;
  }
  if (auto v = text("q")) f.q = lower(*v);
  if (auto v = text("role")) {
    f.role = lower(*v);
    if (f.role != "owner" && f.role != "professor" && f.role != "student") bad("role");
  }
  if (auto v = text("gender")) {
    f.gender = lower(*v);
    if (f.gender != "male" && f.gender != "female") bad("gender");
  }
  if (auto v = text("grades"))
    for (const auto& g : split_list(*v)) f.grades.insert(lower(g));
  if (auto v = text("status")) {
    for (const auto& st : split_list(*v)) {
      if (st != "validated" && st != "pending_for_approval" && st != "blocked" &&
          st != "owner_managed")
        bad("status");
      f.statuses.insert(st);
    }
  }
  if (auto v = text("birthYearRange")) {
    auto dash = v->find('-');
    auto from = dash == 4 ? small_int(v->substr(0, 4)) : std::nullopt;
    auto to = dash == 4 && v->size() == 9 ? small_int(v->substr(5)) : std::nullopt;
    if (!from || !to || *from > *to)
      bad("birthYearRange");
    else
      f.years = std::make_pair(*from, *to);
  }
  if (auto v = text("orderBy")) {
    f.order_by = *v;
    if (f.order_by != "firstName" && f.order_by != "lastName" && f.order_by != "birthday" &&
        f.order_by != "grade" && f.order_by != "createdAt")
      bad("orderBy");
  }
  if (auto v = text("orderDir")) {
    std::string d = lower(*v);
    if (d != "asc" && d != "desc") bad("orderDir");
    f.desc = d == "desc";
  }
  if (!err.fields.empty()) throw err;
  return f;
}

// The rank of a belt on the reference ladder (the first sport's), for ordering by grade.
std::map<std::string, int> belt_ranks(soci::session& s) {
  std::map<std::string, int> ranks;
  soci::rowset<soci::row> rs =
      (s.prepare << "SELECT g.code, MIN(g.sort_order) FROM grades g JOIN sports sp ON sp.id = "
                    "g.sport_id WHERE sp.id = (SELECT MIN(id) FROM sports) GROUP BY g.code");
  for (const auto& r : rs) ranks[lower(get_str(r, 0))] = static_cast<int>(get_i64(r, 1));
  return ranks;
}

Response list_members(AppContext& ctx, Request& req) {
  auto academy_id = path_id(req, "a", "academy_not_found");
  Filters f = read_filters(req);
  const Caller caller = req.user();
  auto [page, total] = ctx.db->read([&](soci::session& s) {
    require_academy_staff(s, academy_id, caller);
    std::vector<Member> all;
    soci::rowset<soci::row> rs =
        (s.prepare << std::string("SELECT ") + users::kUserColumns + kMemberQuery,
         soci::use(academy_id));
    for (const auto& r : rs) {
      Member m = member_of_row(r, academy_id);
      if (!f.role.empty() && m.role != f.role) continue;
      if (!f.gender.empty() && lower(m.gender) != f.gender) continue;
      if (!f.grades.empty() && !f.grades.count(lower(m.belt))) continue;
      if (!f.statuses.empty() && !f.statuses.count(m.status)) continue;
      if (f.years) {
        auto year = m.birthday.size() >= 4 ? small_int(m.birthday.substr(0, 4)) : std::nullopt;
        if (!year || *year < f.years->first || *year > f.years->second) continue;
      }
      if (!f.q.empty()) {
        std::string hay =
            lower(m.first + " " + m.last + " " + m.last + " " + m.first + " " + m.email);
        if (hay.find(f.q) == std::string::npos) continue;
      }
      all.push_back(std::move(m));
    }
    std::map<std::string, int> ranks;
    if (f.order_by == "grade") ranks = belt_ranks(s);
    auto rank = [&](const Member& m) {
      auto it = ranks.find(lower(m.belt));
      return it == ranks.end() ? -1 : it->second;
    };
    // Ties always fall back to last name, first name and id, so pages never overlap.
    auto key = [&](const Member& m) {
      return std::make_tuple(lower(m.last), lower(m.first), m.id);
    };
    std::stable_sort(all.begin(), all.end(), [&](const Member& a, const Member& b) {
      int c = 0;
      if (f.order_by == "firstName")
        c = lower(a.first).compare(lower(b.first));
      else if (f.order_by == "birthday")
        c = a.birthday.compare(b.birthday);
      else if (f.order_by == "grade")
        c = rank(a) - rank(b);
      else if (f.order_by == "createdAt")
        c = a.joined < b.joined ? -1 : a.joined > b.joined ? 1 : 0;
      if (c != 0) return f.desc ? c > 0 : c < 0;
      return f.desc ? key(b) < key(a) : key(a) < key(b);
    });
    json::array out;
    std::size_t from = static_cast<std::size_t>(f.page - 1) * static_cast<std::size_t>(f.limit);
    for (std::size_t i = from; i < all.size() && i < from + static_cast<std::size_t>(f.limit); ++i)
      out.push_back(std::move(all[i].record));
    return std::make_pair(std::move(out), all.size());
  });
  json::object meta{{"total", total}, {"page", f.page}, {"per_page", f.limit}};
  return Response::data(std::move(page), 200, json::object{{"meta", std::move(meta)}});
}

// ---- transitions ----

enum class Op {
  promote,
  demote,
  validate,
  block,
  exclude,
  assign_owner,
  remove_owner,
  switch_main
};

struct Parties {
  std::optional<std::int64_t> main_owner;
  bool actor_admin = false, actor_main = false, actor_owner = false;
  Membership target;
  bool target_main = false, target_admin = false;
};

// Who may act and on whom, then whether the target's membership allows the change.
void check(Op op, const Parties& p, bool self) {
  const bool owner_change =
      op == Op::assign_owner || op == Op::remove_owner || op == Op::switch_main;
  if (owner_change) {
    // Administrators may hand the main ownership over, and name co-owners of an academy whose
    // main owner deleted his account, so that it can get a main owner again.
    bool allowed = p.actor_main || (p.actor_admin && (op == Op::switch_main || !p.main_owner));
    if (!allowed) throw ApiError(403, p.actor_owner ? "main_owner_only" : "forbidden");
  } else if (!p.actor_admin && !p.actor_owner) {
    throw ApiError(403, "forbidden");
  }
  if (p.target_main) throw ApiError(403, "main_owner_protected");
  if (self) throw ApiError(409, "invalid_transition");
  const std::string& role = p.target.role;
  const std::string& status = p.target.status;
  // A co-owner is acted on only by the main owner (or an administrator).
  if (role == "owner" && !owner_change && !p.actor_main && !p.actor_admin)
    throw ApiError(403, "main_owner_only");
  bool ok = false;
  switch (op) {
    case Op::promote:
      ok = role == "student" && status == "validated";
      break;
    case Op::demote:
      ok = role == "professor" && status != "owner_managed";
      break;
    case Op::validate:
      ok = status == "pending_for_approval" || status == "blocked";
      break;
    case Op::block:
      ok = status != "blocked" && status != "owner_managed";
      break;
    case Op::exclude:
      if (role == "owner" || p.target_admin) throw ApiError(403, "protected_member");
      ok = true;
      break;
    case Op::assign_owner:
      ok = (role == "student" || role == "professor") && status == "validated";
      break;
    case Op::remove_owner:
    case Op::switch_main:
      ok = role == "owner" && status == "validated";
      break;
  }
  if (!ok) throw ApiError(409, "invalid_transition");
}

Parties parties(soci::session& s, std::int64_t academy_id, const Caller& caller,
                std::int64_t target_id) {
  Parties p;
  bool found = false;
  p.main_owner = main_owner(s, academy_id, &found);
  if (!found) throw ApiError(404, "academy_not_found");
  p.actor_admin = caller.is_admin;
  p.actor_main = p.main_owner && *p.main_owner == caller.user_id;
  auto mine = membership(s, academy_id, caller.user_id);
  p.actor_owner = p.actor_main || (mine && mine->owner());
  // Outsiders learn nothing about who belongs here.
  if (!p.actor_admin && !mine) throw ApiError(404, "academy_not_found");
  auto theirs = membership(s, academy_id, target_id);
  if (!theirs) {
    if (!p.actor_admin && !p.actor_owner) throw ApiError(403, "forbidden");
    throw ApiError(404, "member_not_found");
  }
  p.target = *theirs;
  p.target_main = p.main_owner && *p.main_owner == target_id;
  int admin = 0;
  s << "SELECT is_admin FROM users WHERE id = :u", soci::use(target_id), soci::into(admin);
  p.target_admin = admin != 0;
  return p;
}

void set_membership(soci::session& s, std::int64_t academy_id, std::int64_t user_id,
                    const char* column, const std::string& value) {
  std::int64_t now = now_s();
  // `column` is one of this file's literals.
  s << std::string("UPDATE user_roles SET ") + column +
           " = :v, updated_at = :t WHERE academy_id = :a AND user_id = :u",
      soci::use(value), soci::use(now), soci::use(academy_id), soci::use(user_id);
}

Response transition(AppContext& ctx, Request& req, Op op, std::int64_t target_id) {
  auto academy_id = path_id(req, "a", "academy_not_found");
  const Caller caller = req.user();
  json::value answer = ctx.db->write([&](soci::session& s) -> json::value {
    Parties p = parties(s, academy_id, caller, target_id);
    check(op, p, caller.user_id == target_id);
    switch (op) {
      case Op::promote:
        set_membership(s, academy_id, target_id, "role", "professor");
        break;
      case Op::demote:
      case Op::remove_owner:
        set_membership(s, academy_id, target_id, "role", "student");
        break;
      case Op::validate:
        set_membership(s, academy_id, target_id, "status", "validated");
        break;
      case Op::block:
        set_membership(s, academy_id, target_id, "status", "blocked");
        break;
      case Op::assign_owner:
        set_membership(s, academy_id, target_id, "role", "owner");
        break;
      case Op::exclude:
        s << "DELETE FROM user_roles WHERE academy_id = :a AND user_id = :u", soci::use(academy_id),
            soci::use(target_id);
        return nullptr;
      case Op::switch_main: {
        std::int64_t now = now_s();
        s << "UPDATE academies SET owner_id = :u, updated_at = :t WHERE id = :a",
            soci::use(target_id), soci::use(now), soci::use(academy_id);
        // The previous main owner stays on as a co-owner.
        if (p.main_owner) set_membership(s, academy_id, *p.main_owner, "role", "owner");
        return nullptr;
      }
    }
    if (op == Op::assign_owner || op == Op::remove_owner) return nullptr;
    auto m = member_json(s, academy_id, target_id);
    return m ? json::value(std::move(*m)) : json::value(nullptr);
  });
  return Response::data(std::move(answer));
}

Response member_op(AppContext& ctx, Request& req, Op op) {
  Body b(req, {});
  b.done();
  return transition(ctx, req, op, path_id(req, "u", "member_not_found"));
}

Response owner_op(AppContext& ctx, Request& req, Op op, const char* field) {
  Body b(req, {field});
  auto raw = raw_object(req);
  auto id = integer(raw, b, field, true);
  if (id && *id <= 0) b.fail(field, "invalid_value");
  b.done();
  return transition(ctx, req, op, *id);
}

// ---- one user's record ----

Response user_by_id(AppContext& ctx, Request& req) {
  auto target = path_id(req, "userId", "user_not_found");
  const Caller caller = req.user();
  json::object user = ctx.db->read([&](soci::session& s) {
    json::object u = users::to_json(s, target);
    if (caller.user_id == target || caller.is_admin) return u;
    // The academies both share where the caller is a validated member, and whether he runs
    // one of them. A plain member sees fellow members who are in, not pending or blocked ones.
    std::set<std::int64_t> shared;
    bool staff = false;
    soci::rowset<soci::row> rs =
        (s.prepare << "SELECT me.academy_id, me.role FROM user_roles me JOIN user_roles them ON "
                      "them.academy_id = me.academy_id WHERE me.user_id = :v AND me.status = "
                      "'validated' AND them.user_id = :t AND (me.role IN ('owner', 'professor') "
                      "OR them.status IN ('validated', 'owner_managed'))",
         soci::use(caller.user_id), soci::use(target));
    for (const auto& r : rs) {
      shared.insert(get_i64(r, 0));
      std::string role = get_str(r, 1);
      if (role == "owner" || role == "professor") staff = true;
    }
    if (shared.empty()) throw ApiError(404, "user_not_found");
    json::array roles;
    for (const auto& entry : u["user_roles"].as_array())
      if (shared.count(entry.at("academy_id").as_int64())) roles.push_back(entry);
    u["user_roles"] = std::move(roles);
    u["academy"] = nullptr;
    u["academy_id"] = nullptr;
    u.erase("mfa_enabled");
    u.erase("email_verified");
    if (!staff) {
      // Contact details stay between a member and the people who run his academy.
      u["email"] = nullptr;
      u["phoneNumber"] = nullptr;
      u["birthday"] = nullptr;
    }
    return u;
  });
  return Response::data(std::move(user));
}

}  // namespace

RouteTable member_routes(AppContext& ctx) {
  RouteTable t;
  t.push_back(
      {"GET", "/api/academies/{a}/users", [&ctx](Request& req) { return list_members(ctx, req); }});
  t.push_back({"PUT", "/api/academies/{a}/users/{u}/promote-to-professor",
               [&ctx](Request& req) { return member_op(ctx, req, Op::promote); }});
  t.push_back({"PUT", "/api/academies/{a}/users/{u}/demote-to-student",
               [&ctx](Request& req) { return member_op(ctx, req, Op::demote); }});
  t.push_back({"PUT", "/api/academies/{a}/users/{u}/validate",
               [&ctx](Request& req) { return member_op(ctx, req, Op::validate); }});
  t.push_back({"PUT", "/api/academies/{a}/users/{u}/block",
               [&ctx](Request& req) { return member_op(ctx, req, Op::block); }});
  t.push_back({"DELETE", "/api/academies/{a}/users/{u}",
               [&ctx](Request& req) { return member_op(ctx, req, Op::exclude); }});
  t.push_back({"POST", "/api/academies/{a}/owners",
               [&ctx](Request& req) { return owner_op(ctx, req, Op::assign_owner, "userId"); }});
  t.push_back({"POST", "/api/academies/{a}/owners/remove",
               [&ctx](Request& req) { return owner_op(ctx, req, Op::remove_owner, "userId"); }});
  t.push_back({"PUT", "/api/academies/{a}/owners/switch-main",
               [&ctx](Request& req) { return owner_op(ctx, req, Op::switch_main, "newOwnerId"); }});
  t.push_back(
      {"GET", "/api/users/{userId}", [&ctx](Request& req) { return user_by_id(ctx, req); }});
  return t;
}

}  // namespace dojova::academies
