#pragma once
// Body members that `Body` does not cover: integers, numbers, id lists, multi-line texts, web
// links and nested objects. Failures are collected on the same `Body`, so one answer still
// lists every problem at once.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "server/validate.hpp"

namespace dojova {

// The request body as an object ({} when empty or not an object; `Body` reports that case).
json::object raw_object(const Request& req);

// Whether the member is present and not null.
bool present(const json::object& o, const char* name);
std::optional<std::int64_t> integer(const json::object& o, Body& b, const char* name,
                                    bool required);
std::optional<double> number(const json::object& o, Body& b, const char* name, double min,
                             double max);
// A list of positive integer ids (duplicates dropped, order kept).
std::optional<std::vector<std::int64_t>> id_list(const json::object& o, Body& b, const char* name,
                                                 std::size_t max_items = 50);
// A text that may span lines (descriptions, notes).
std::optional<std::string> multiline(const json::object& o, Body& b, const char* name,
                                     std::size_t max_chars);
// An http(s) address with a host, no spaces. Empty text means "none" (returned as "").
std::optional<std::string> web_link(Body& b, const char* name);
// An e-mail address; an empty text means "none" (returned as "").
std::optional<std::string> optional_email(const json::object& o, Body& b, const char* name);
// A telephone number: digits, spaces and + - . ( ); empty text means "none".
std::optional<std::string> phone(Body& b, const char* name);

bool valid_web_link(const std::string& s);
std::string trim(const std::string& s);

}  // namespace dojova
