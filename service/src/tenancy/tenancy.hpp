#pragma once
// Who may do what in an academy: the one place every family checks its callers' academy roles
// through (membership, owners, teaching team, platform administrators). It reads only the
// memberships and academies tables and imports no family.
#include <soci/soci.h>

#include <cstdint>
#include <optional>
#include <string>

#include "server/http.hpp"

namespace dojova::tenancy {

// One user's membership in one academy. role: owner | professor | student;
// status: validated | pending_for_approval | blocked | owner_managed.
struct Membership {
  std::string role;
  std::string status;

  bool validated() const { return status == "validated"; }
  bool owner() const { return role == "owner" && validated(); }
  bool staff() const { return (role == "owner" || role == "professor") && validated(); }
};

std::optional<Membership> membership(soci::session& s, std::int64_t academy_id,
                                     std::int64_t user_id);

// The main owner's id (the academy's owner_id), nullopt when the academy does not exist;
// `*found` tells the two apart when the academy exists without a main owner.
std::optional<std::int64_t> main_owner(soci::session& s, std::int64_t academy_id,
                                       bool* found = nullptr);
bool exists(soci::session& s, std::int64_t academy_id);
// Whether the user is the main owner of an academy (drafts aside).
bool main_owner_anywhere(soci::session& s, std::int64_t user_id);

// Owners (the main owner and the co-owners, validated) and platform administrators.
// 404 academy_not_found when the academy does not exist, 403 forbidden otherwise.
void require_academy_manager(soci::session& s, std::int64_t academy_id, const Caller& caller);
// Owners and professors (validated) and platform administrators: those who run classes and
// see the member list. Same answers as above.
void require_academy_staff(soci::session& s, std::int64_t academy_id, const Caller& caller);
// Any validated member and platform administrators. Outsiders, pending and blocked members get
// 404 academy_not_found, so an academy's existence is not revealed to them.
void require_academy_member(soci::session& s, std::int64_t academy_id, const Caller& caller);

// The same as answers: whether the caller is an owner / owner or professor / validated member
// of the academy (administrators: whether it exists).
bool is_manager(soci::session& s, std::int64_t academy_id, const Caller& caller);
bool is_teaching_team(soci::session& s, std::int64_t academy_id, const Caller& caller);
bool is_member(soci::session& s, std::int64_t academy_id, const Caller& caller);

// A path identifier ("12") as a positive integer, else 404 with `not_found_code`.
std::int64_t path_id(const Request& req, const char* name, const char* not_found_code);

}  // namespace dojova::tenancy
