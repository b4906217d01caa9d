/*
 * Turns a profile form into checked PersonFields and writes them onto a users row. read_person
 * records problems on the Body instead of throwing, so the caller has to run b.done() before it
 * uses the fields. Each optional field is in one of three states: absent, cleared or set.
 * apply_person turns these into no write, a NULL or the new value.
 */
#include <ctime>

#include "members/members.hpp"
#include "server/fields.hpp"

namespace dojova::members {

namespace {

// Century years count only when divisible by 400: 2000 is a leap year, 1900 is not.
bool leap(int y) {
  return (y % 4 == 0 && y % 100 != 0) || y % 400 == 0;
}

// A day that exists, no earlier than 1900, and at least two years before today.
void check_birthday(Body& b, const std::string& date) {
  // Needs text that starts as YYYY-MM-DD with a month from 1 to 12: the parts are cut at fixed
  // positions, and the month indexes the table below without a check.
  const int y = std::stoi(date.substr(0, 4)), m = std::stoi(date.substr(5, 2)),
            d = std::stoi(date.substr(8, 2));
  static const int days[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  const int last = days[m - 1] + (m == 2 && leap(y) ? 1 : 0);
  if (y < 1900 || d > last) {
    b.fail("birthday", "invalid_date");
    return;
  }
  const std::time_t now = static_cast<std::time_t>(now_s());
  std::tm today{};
  gmtime_r(&now, &today);
  char limit[48];
  // Two years are taken off the year alone. On 2024-02-29 the limit is "2022-02-29", a day that
  // does not exist but still sorts between 28 February and 1 March.
  std::snprintf(limit, sizeof limit, "%04d-%02d-%02d", today.tm_year + 1900 - 2, today.tm_mon + 1,
                today.tm_mday);
  // Zero-padded dates sort as text in calendar order, so no conversion is needed. A birthday equal
  // to the limit passes.
  if (date.substr(0, 10) > limit) b.fail("birthday", "min_age", {{"min", "2"}});
}

}  // namespace

PersonFields read_person(Body& b, const json::object& raw, bool names_required) {
  PersonFields f;
  auto name = [&](const char* field, std::optional<std::string>& out) {
    // On an update a missing name is left alone. Once sent, it is read as required, which is why
    // names have no clear flag.
    if (!b.has(field) && !names_required) return;
    auto v = b.text(field, true, 100);
    if (v) out = trim(*v);
  };
  name("firstName", f.first_name);
  // Either spelling is accepted, but not both at once. With neither, lastName is the one read, so
  // a missing name is reported under that key.
  if (b.has("lastname") && b.has("lastName")) b.fail("lastName", "unknown_field");
  if (b.has("lastname"))
    name("lastname", f.last_name);
  else
    name("lastName", f.last_name);

  // Optional members: absent keeps, null or "" clears, anything else is checked.
  auto optional = [&](const char* field, bool& clear, auto read) -> std::optional<std::string> {
    auto it = raw.find(field);
    if (it == raw.end()) return std::nullopt;
    // A string of blanks counts as empty, so "  " clears the field just as null does.
    if (it->value().is_null() ||
        (it->value().is_string() && trim(std::string(it->value().as_string())).empty())) {
      clear = true;
      return std::nullopt;
    }
    return read();
  };
  f.birthday = optional("birthday", f.clear_birthday, [&] { return b.date("birthday", false); });
  if (f.birthday) {
    check_birthday(b, *f.birthday);
    // Keeps only the day, dropping anything that follows the first ten characters.
    f.birthday = f.birthday->substr(0, 10);
  }
  f.gender = optional("gender", f.clear_gender, [&] {
    return b.choice("gender", false, {"male", "female", "other"});
  });
  f.belt_color =
      optional("beltColor", f.clear_belt, [&] { return b.text("beltColor", false, 40); });
  f.weight_category = optional("weightCategory", f.clear_weight,
                               [&] { return b.text("weightCategory", false, 40); });
  f.phone_number = optional("phoneNumber", f.clear_phone, [&] { return phone(b, "phoneNumber"); });
  f.country = optional("country", f.clear_country, [&] { return b.text("country", false, 64); });
  return f;
}

void apply_person(soci::session& s, std::int64_t id, const PersonFields& f) {
  const std::int64_t now = now_s();
  auto set = [&](const char* column, const std::optional<std::string>& v, bool clear) {
    if (!v && !clear) return;
    std::string value = v.value_or("");
    // With the null indicator the column becomes NULL, and the empty string in value is not
    // stored.
    soci::indicator ind = v ? soci::i_ok : soci::i_null;
    // `column` is one of the literals below.
    s << std::string("UPDATE users SET ") + column + " = :v, updated_at = :t WHERE id = :id",
        soci::use(value, ind), soci::use(now), soci::use(id);
  };
  set("first_name", f.first_name, false);
  set("last_name", f.last_name, false);
  set("birthday", f.birthday, f.clear_birthday);
  set("gender", f.gender, f.clear_gender);
  set("belt_color", f.belt_color, f.clear_belt);
  set("weight_category", f.weight_category, f.clear_weight);
  set("phone_number", f.phone_number, f.clear_phone);
  set("country", f.country, f.clear_country);
}

}  // namespace dojova::members
