#pragma once
// JSON body validation: every field failure is collected, then reported at once as a 400
// with per-field `errors`. Unknown fields, wrong types, control characters and over-long
// texts are refused.
#include <cstdint>
#include <initializer_list>
#include <optional>
#include <set>
#include <string>

#include "server/http.hpp"

namespace dojova {

class Body {
 public:
  // Parses the request body (empty body = {}) as a JSON object and refuses members not in
  // `allowed`. Throws ApiError 400 invalid_json when it is not a JSON object.
  Body(const Request& req, std::initializer_list<const char*> allowed);

  // A text member. Missing/null: nullopt (and a `required` error when required).
  std::optional<std::string> text(const char* name, bool required, std::size_t max_chars = 255);
  // Trimmed, lower-cased, well-formed e-mail address.
  std::optional<std::string> email(const char* name, bool required);
  std::optional<bool> boolean(const char* name, bool required);
  // A record identifier: a positive integer, or the same written as decimal text.
  std::optional<std::int64_t> id(const char* name, bool required);
  // ISO date or date-time text ("2000-07-15" or "2000-07-15T00:00:00.000Z").
  std::optional<std::string> date(const char* name, bool required);
  // Text among `choices` (an empty text counts as absent).
  std::optional<std::string> choice(const char* name, bool required,
                                    std::initializer_list<const char*> choices);

  void fail(const std::string& field, std::string code,
            std::map<std::string, std::string> vars = {});
  bool has(const char* name) const;
  // Throws the collected errors (400 validation_failed, or `code` when given).
  void done(const char* code = "validation_failed", int status = 400);
  bool ok() const { return errors_.fields.empty(); }
  ApiError& errors() { return errors_; }

 private:
  json::object obj_;
  ApiError errors_{400, "validation_failed"};
};

// Text with no C0 control characters except tab/newline, and valid UTF-8.
bool clean_text(std::string_view s, bool allow_newlines);
std::size_t utf8_length(std::string_view s);
bool valid_email(std::string_view s);
// The same password rules the client checks as the user types; appends failing rule codes.
std::vector<std::string> password_problems(std::string_view pw);

}  // namespace dojova
