#pragma once
// Transport-neutral request/answer records used by the router and every resource family.
#include <boost/json.hpp>

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "server/i18n.hpp"

namespace dojova {

namespace json = boost::json;

// Who calls (resolved from the bearer access token by the router).
struct Caller {
  std::int64_t user_id = 0;
  std::int64_t session_id = 0;
  bool is_admin = false;
};

struct Request {
  std::string method;     // "GET", "POST", ...
  std::string path;       // percent-decoded path, no query
  std::string raw_query;  // as received (never logged)
  std::multimap<std::string, std::string> query;
  std::map<std::string, std::string> headers;  // lower-case names
  std::string body;
  std::map<std::string, std::string> params;  // path parameters, by name
  std::string client_ip;
  Lang lang = Lang::fr;
  std::optional<Caller> caller;

  std::string header(const std::string& lower_name) const;
  std::optional<std::string> q(const std::string& name) const;
  std::optional<std::string> cookie(const std::string& name) const;
  std::optional<std::string> bearer() const;  // token of "Authorization: Bearer ..."
  const Caller& user() const;                 // the caller; only on authenticated routes
};

struct Response {
  int status = 200;
  std::string body;
  // A body held by a cache that outlives the request (the UI's files): written out as it is,
  // never copied. When set, `body` is not sent.
  std::shared_ptr<const std::string> shared_body;
  std::string content_type = "application/json";
  std::vector<std::pair<std::string, std::string>> headers;

  // {"data": payload} plus optional extra top-level members.
  static Response data(json::value payload, int status = 200, json::object extra = {});
  static Response json_body(const json::value& body, int status = 200);
  void header(std::string name, std::string value) {
    headers.emplace_back(std::move(name), std::move(value));
  }
};

// A field's failure: a stable code plus placeholder values.
struct FieldError {
  std::string code;
  std::map<std::string, std::string> vars;
};

// Every failure a handler reports. The router renders it as
// {message, error: {code, message}, errors} in the request's language.
struct ApiError {
  int status;
  std::string code;
  std::map<std::string, std::string> vars;
  std::map<std::string, std::vector<FieldError>> fields;
  bool message_is_code = false;  // screens that match the message on the code itself
  std::optional<int> retry_after;

  ApiError(int s, std::string c) : status(s), code(std::move(c)) {}
  static ApiError link(int s, std::string c) {
    ApiError e(s, std::move(c));
    e.message_is_code = true;
    return e;
  }
};

Response render_error(const ApiError& e, Lang lang);

// Helpers
std::string url_encode(std::string_view s);
// Decodes %XX and (when plus_is_space) '+'. Returns nullopt on a malformed escape.
std::optional<std::string> url_decode(std::string_view s, bool plus_is_space);
bool valid_utf8(std::string_view s);
std::string iso8601(std::int64_t unix_seconds);
std::int64_t now_s();
// "14m59s" / "2h" / "0m30s" as the client parses it.
std::string wait_text(int seconds);

}  // namespace dojova
