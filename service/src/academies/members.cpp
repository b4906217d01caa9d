// The membership operations of usersApi: the member list of an academy, the role and status
// transitions, the owners, and reading one user's record.
#include <algorithm>
#include <cctype>
#include <charconv>
#include <map>
#include <set>

#include "academies/access.hpp"
#include "academies/routes.hpp"
#include "app/context.hpp"
#include "server/fields.hpp"
#include "server/validate.hpp"
#include "storage/db.hpp"
#include "storage/dialect.hpp"
#include "storage/query.hpp"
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

// The member columns: the user's (kUserColumns) and his membership here, under names of their own
// (the user has a role and a status too).
const std::string kMemberColumns =
    std::string("SELECT ") + users::kUserColumns +
    ", m.role AS member_role, m.status AS member_status, m.created_at AS member_since, "
    "m.updated_at AS member_updated";
const std::string kMemberSelect =
    kMemberColumns + " FROM user_roles m JOIN users u ON u.id = m.user_id WHERE m.academy_id = :a";

// The `User` record of a member as this academy sees him: his entry here, nothing of elsewhere.
json::object member_record(const storage::Query& q, std::int64_t academy_id) {
  json::object record = users::record(q);
  json::array roles;
  roles.push_back(users::role_entry(academy_id, q.str("member_role"), q.str("member_status"),
                                    q.i64("member_since"), q.i64("member_updated")));
  record["user_roles"] = std::move(roles);
  const std::string belt = q.str("belt_color");
  record["grade"] = belt.empty() ? json::value(nullptr) : json::value(belt);
  record["activeMembership"] = nullptr;
  record["hasActiveSubscription"] = false;
  record.erase("mfa_enabled");
  // A managed member has no address of his own (the stored one is a placeholder).
  if (q.str("member_status") == "owner_managed") record["email"] = nullptr;
  return record;
}

// What a member outside the teaching team reads of a fellow member: who he is and his grade,
// not how to reach him, his age or his health.
void reduce_for_member(json::object& record) {
  for (const char* field : {"email", "phoneNumber", "birthday", "condition",
                            "condition_description", "email_verified", "status"})
    record[field] = nullptr;
}

std::optional<json::object> member_json(soci::session& s, std::int64_t academy_id,
                                        std::int64_t user_id) {
  storage::Query q(s, kMemberSelect + " AND m.user_id = :u");
  q.bind("a", academy_id).bind("u", user_id);
  if (!q.next()) return std::nullopt;
  return member_record(q, academy_id);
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
    if (f.gender != "male" && f.gender != "female" && f.gender != "other") bad("gender");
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

// The filters as SQL over kMemberSelect, and their binds.
struct MemberQuery {
  std::string where, order;
  bool reads_users = false;  // a filter looks at the user's own columns
  std::vector<std::pair<const char*, std::string>> texts;
  std::vector<std::pair<const char*, std::int64_t>> numbers;

  void bind(storage::Query& q) const {
    for (const auto& [name, v] : texts) q.bind(name, v);
    for (const auto& [name, v] : numbers) q.bind(name, v);
  }
};

std::string json_texts(const std::set<std::string>& values) {
  json::array a;
  for (const auto& v : values) a.emplace_back(v);
  return json::serialize(a);
}

// `in_good_standing_only`: the viewer is no owner, so blocked, pending and managed members (often
// children) are not his to see.
MemberQuery member_query(storage::Backend backend, const Filters& f, bool in_good_standing_only) {
  MemberQuery m;
  if (in_good_standing_only) m.where += " AND m.status = 'validated'";
  if (!f.role.empty()) {
    m.where += " AND m.role = :role";
    m.texts.emplace_back("role", f.role);
  }
  if (!f.gender.empty()) {
    m.where += " AND LOWER(COALESCE(u.gender, '')) = :gender";
    m.texts.emplace_back("gender", f.gender);
  }
  if (!f.grades.empty()) {
    m.where +=
        " AND " + storage::in_json_list(backend, "LOWER(COALESCE(u.belt_color, ''))", "grades");
    m.texts.emplace_back("grades", json_texts(f.grades));
  }
  if (!f.statuses.empty()) {
    m.where += " AND " + storage::in_json_list(backend, "m.status", "statuses");
    m.texts.emplace_back("statuses", json_texts(f.statuses));
  }
  if (f.years) {
    // The year is the birthday's first four characters, when they are digits.
    m.where +=
        " AND " + storage::leading_year(backend, "u.birthday") + " BETWEEN :from_year AND :to_year";
    m.numbers.emplace_back("from_year", f.years->first);
    m.numbers.emplace_back("to_year", f.years->second);
  }
  if (!f.q.empty()) {
    m.where += std::string(backend == storage::Backend::sqlite ? " AND INSTR(" : " AND STRPOS(") +
               "LOWER(u.first_name || ' ' || u.last_name || ' ' || u.last_name || ' ' || "
               "u.first_name || ' ' || u.email), :q) > 0";
    m.texts.emplace_back("q", f.q);
  }
  m.reads_users = !f.gender.empty() || !f.grades.empty() || f.years || !f.q.empty();
  const char* dir = f.desc ? " DESC" : "";
  std::string first;
  if (f.order_by == "firstName")
    first = "LOWER(u.first_name)";
  else if (f.order_by == "birthday")
    first = "COALESCE(u.birthday, '')";
  else if (f.order_by == "grade")
    // The belt's rank on the reference ladder (the first sport's); unknown belts first.
    first =
        "COALESCE((SELECT MIN(g.sort_order) FROM grades g WHERE g.sport_id = (SELECT MIN(id) "
        "FROM sports) AND LOWER(g.code) = LOWER(COALESCE(u.belt_color, ''))), -1)";
  else if (f.order_by == "createdAt")
    first = "m.created_at";
  // Ties always fall back to last name, first name and id, so pages never overlap.
  m.order = " ORDER BY ";
  if (!first.empty()) m.order += first + dir + ", ";
  m.order +=
      std::string("LOWER(u.last_name)") + dir + ", LOWER(u.first_name)" + dir + ", u.id" + dir;
  return m;
}

Response list_members(AppContext& ctx, Request& req) {
  auto academy_id = path_id(req, "a", "academy_not_found");
  Filters f = read_filters(req);
  const Caller caller = req.user();
  auto [page, total] = ctx.db->read([&](soci::session& s) {
    require_academy_member(s, academy_id, caller);
    const bool owner = tenancy::is_manager(s, academy_id, caller);
    const bool team = owner || tenancy::is_teaching_team(s, academy_id, caller);
    // Filtered, ordered, counted and paged by the store; records are built for the page only.
    const MemberQuery mq = member_query(storage::backend_of(s), f, !owner);
    std::int64_t count = 0;
    {
      // Memberships alone answer the count unless a filter reads the users' own columns.
      storage::Query q(s, std::string("SELECT COUNT(*) AS n FROM user_roles m ") +
                              (mq.reads_users ? "JOIN users u ON u.id = m.user_id " : "") +
                              "WHERE m.academy_id = :a" + mq.where);
      q.bind("a", academy_id);
      mq.bind(q);
      if (q.next()) count = q.i64("n");
    }
    // In a large academy, a page in name order is read along the users' name index, stopping
    // after the page, instead of sorting every member first; a small one is cheaper to sort.
    const bool along_name_index = f.order_by == "lastName" && count >= 1000;
    const std::string from =
        along_name_index
            ? " FROM users u" + storage::join_left_first(storage::backend_of(s)) +
                  "user_roles m ON m.user_id = u.id AND m.academy_id = :a WHERE 1 = 1"
            : " FROM user_roles m JOIN users u ON u.id = m.user_id WHERE m.academy_id = :a";
    json::array out;
    storage::Query q(s,
                     kMemberColumns + from + mq.where + mq.order + " LIMIT :limit OFFSET :offset");
    q.bind("a", academy_id);
    mq.bind(q);
    q.bind("limit", f.limit).bind("offset", static_cast<std::int64_t>(f.page - 1) * f.limit);
    while (q.next()) {
      json::object record = member_record(q, academy_id);
      if (!team) reduce_for_member(record);
      out.push_back(std::move(record));
    }
    return std::make_pair(std::move(out), count);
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
    // one of them. A plain member sees fellow members who are in, not pending, blocked or
    // managed ones.
    std::set<std::int64_t> shared;
    bool staff = false;
    soci::rowset<soci::row> rs =
        (s.prepare << "SELECT me.academy_id, me.role FROM user_roles me JOIN user_roles them ON "
                      "them.academy_id = me.academy_id WHERE me.user_id = :v AND me.status = "
                      "'validated' AND them.user_id = :t AND (me.role IN ('owner', 'professor') "
                      "OR them.status = 'validated')",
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
    bool managed = false;
    for (const auto& entry : roles)
      if (entry.at("status").as_string() == "owner_managed") managed = true;
    if (managed) u["email"] = nullptr;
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
      // So does his condition: health data, for the people who train him.
      u["condition"] = nullptr;
      u["condition_description"] = nullptr;
    }
    return u;
  });
  return Response::data(std::move(user));
}

}  // namespace

RouteTable member_routes(AppContext& ctx) {
  RouteTable t;
  t.push_back({"GET", "/api/academies/{a}/users", Policy::academy_member,
               [&ctx](Request& req) { return list_members(ctx, req); }});
  t.push_back({"PUT", "/api/academies/{a}/users/{u}/promote-to-professor", Policy::manager,
               [&ctx](Request& req) { return member_op(ctx, req, Op::promote); }});
  t.push_back({"PUT", "/api/academies/{a}/users/{u}/demote-to-student", Policy::manager,
               [&ctx](Request& req) { return member_op(ctx, req, Op::demote); }});
  t.push_back({"PUT", "/api/academies/{a}/users/{u}/validate", Policy::manager,
               [&ctx](Request& req) { return member_op(ctx, req, Op::validate); }});
  t.push_back({"PUT", "/api/academies/{a}/users/{u}/block", Policy::manager,
               [&ctx](Request& req) { return member_op(ctx, req, Op::block); }});
  t.push_back({"DELETE", "/api/academies/{a}/users/{u}", Policy::manager,
               [&ctx](Request& req) { return member_op(ctx, req, Op::exclude); }});
  t.push_back({"POST", "/api/academies/{a}/owners", Policy::main_owner,
               [&ctx](Request& req) { return owner_op(ctx, req, Op::assign_owner, "userId"); }});
  t.push_back({"POST", "/api/academies/{a}/owners/remove", Policy::main_owner,
               [&ctx](Request& req) { return owner_op(ctx, req, Op::remove_owner, "userId"); }});
  t.push_back({"PUT", "/api/academies/{a}/owners/switch-main", Policy::main_owner,
               [&ctx](Request& req) { return owner_op(ctx, req, Op::switch_main, "newOwnerId"); }});
  t.push_back({"GET", "/api/users/{userId}", Policy::academy_member,
               [&ctx](Request& req) { return user_by_id(ctx, req); }});
  return t;
}

}  // namespace dojova::academies
