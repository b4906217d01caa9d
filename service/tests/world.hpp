#pragma once
// Test actors and the one shared world: people, academies and their memberships built through
// the service's own routes, so every family's tests start from the same cast.
#include <string>
#include <utility>
#include <vector>

#include "server/router.hpp"
#include "support.hpp"

namespace dojova::test {

// A signed-in user (token empty: an anonymous caller).
struct Person {
  long long id = 0;
  std::string email, token;
};

// How `person` signs up: the mailbox the client gives (a fresh one when empty) and whether the
// account proves it holds it before logging in.
struct SignUp {
  std::string email;
  bool verified = true;
};

// Signs up and logs in.
Person person(Service& s, const std::string& tag, const SignUp& how = {});
// A platform administrator made with `admin create`, logged in.
Person admin(Service& s);

// A request as `who` (no Authorization header when his token is empty).
Res send(Service& s, const std::string& method, const std::string& target, const Person& who,
         const json::value& body = nullptr);

// A place as the draft and address forms send it.
json::object place(const std::string& name, bool primary);
// A valid creation request with two places.
json::object draft_body(const std::string& name);

struct Academy {
  long long id = 0;
  std::string code, name;
  std::string base;  // "/api/academies/<id>"
};

// A draft filed by `owner` and approved by `admin`.
Academy academy(Service& s, const Person& owner, const Person& admin, const std::string& name);

// Joins `a` by code; `then` is the manager's transitions afterwards ("validate", ...).
void join(Service& s, const Academy& a, const Person& p, const Person& manager,
          const std::vector<std::string>& then);

// Everyone the access rules tell apart, around academy A (and one outsider academy B).
struct World {
  Person admin, main_owner, co_owner, professor, student, pending, blocked;
  Person owner_b, student_b;  // academy B
  Person loner;               // signed in, no academy
  Person anonymous;           // no token
  Academy a, b;
  long long a_invitation = 0, a_address = 0;

  static World build(Service& s);
  // Every actor with its name, anonymous included.
  std::vector<std::pair<std::string, const Person*>> actors() const;
};

// Every route of the service as its router lists it (built in this process over a scratch data
// directory; `max_body` as --max-body).
std::vector<RouteInfo> service_routes(std::size_t max_body = 1 << 20);

// `pattern` with each {name} replaced by values[name], else by `fallback`.
std::string fill(const std::string& pattern, const std::map<std::string, std::string>& values,
                 const std::string& fallback = "1");

}  // namespace dojova::test
