/*
 * Turns the release manifest into the values the updater acts on and fills in the endpoint
 * addresses. parse_manifest validates the top-level fields and keeps the whole object in `raw`;
 * select_platform reads the platform entries from there, relying on parse_manifest having refused
 * a `platforms` that is neither null nor an object. should_update and endpoint_address work on
 * their arguments alone.
 */
#include "updater/manifest.hpp"

namespace dojova::updater {
namespace {

namespace json = boost::json;

// Searching resumes behind the inserted text, so a value containing the placeholder is not
// expanded again. `what` must not be empty, or it would match forever.
void replace_all(std::string& text, std::string_view what, std::string_view with) {
  for (auto at = text.find(what); at != std::string::npos; at = text.find(what, at + with.size()))
    text.replace(at, what.size(), with);
}

// Serves both a platform entry and the top level of a manifest without platforms, so the two forms
// fail with the same texts.
Result<PlatformEntry> entry_from(const json::object& o) {
  const auto* url = o.if_contains("url");
  if (!url || !url->is_string())
    return Error{"the `url` field was not set on the updater response"};
  const auto* sig = o.if_contains("signature");
  if (!sig || !sig->is_string())
    return Error{"the `signature` field was not set on the updater response"};
  return PlatformEntry{std::string(url->get_string()), std::string(sig->get_string())};
}

}  // namespace

Result<Manifest> parse_manifest(std::string_view body) {
  boost::system::error_code ec;
  auto v = json::parse(body, ec);
  if (ec || !v.is_object()) return Error{"the update manifest is not a JSON object"};
  Manifest m;
  // Moved before the lookups: the pointers below refer to values inside m.raw, and `v` is not used
  // again.
  m.raw = std::move(v.get_object());
  const auto* version = m.raw.if_contains("version");
  if (!version || !version->is_string()) return Error{"the update manifest has no `version` text"};
  m.version_text = std::string(version->get_string());
  // Published versions are sometimes written with a leading "v".
  std::string_view text = m.version_text;
  // Only the view is shortened: "v1.2.0" is parsed as 1.2.0 while version_text keeps the "v".
  if (text.starts_with('v')) text.remove_prefix(1);
  auto parsed = parse_semver(text);
  if (!parsed) return Error{"the update manifest's version is not a semantic version"};
  m.version = std::move(*parsed);
  // A null counts as an absent field, here and for `pub_date` and `platforms`.
  if (const auto* notes = m.raw.if_contains("notes"); notes && !notes->is_null()) {
    if (!notes->is_string()) return Error{"the update manifest's `notes` is not a text"};
    m.notes = std::string(notes->get_string());
  }
  if (const auto* date = m.raw.if_contains("pub_date"); date && !date->is_null()) {
    if (!date->is_string() || !is_rfc3339(date->get_string()))
      return Error{"the update manifest's `pub_date` is not an RFC 3339 date-time"};
    m.pub_date = std::string(date->get_string());
  }
  if (const auto* platforms = m.raw.if_contains("platforms");
      platforms && !platforms->is_null() && !platforms->is_object())
    return Error{"the update manifest's `platforms` is not an object"};
  return m;
}

Result<PlatformEntry> select_platform(const Manifest& manifest,
                                      const std::vector<std::string>& targets) {
  const auto* platforms = manifest.raw.if_contains("platforms");
  if (!platforms || platforms->is_null()) return entry_from(manifest.raw);
  // The order of `targets` is the order of preference. The first match decides: if that entry is
  // incomplete, the result is an error and later targets are not tried.
  for (const auto& target : targets) {
    if (const auto* entry = platforms->get_object().if_contains(target)) {
      if (!entry->is_object()) return Error{"the platform entry " + target + " is not an object"};
      return entry_from(entry->get_object());
    }
  }
  std::string names;
  for (const auto& t : targets) names += (names.empty() ? "" : ", ") + ("`" + t + "`");
  return Error{"the platform " + names + " was not found in the update manifest"};
}

bool should_update(const SemVer& current, const SemVer& published, bool allow_downgrades) {
  const int order = compare(published, current);
  // For current 2.0.0 and published 1.9.0 the order is -1, so the update is offered only if
  // downgrades are allowed. Versions that differ only in build metadata compare as equal and are
  // not offered.
  return allow_downgrades ? order != 0 : order > 0;
}

Result<std::string> endpoint_address(std::string_view configured, const Running& running) {
  std::string url(configured);
  const std::pair<std::string_view, const std::string*> fields[] = {
      {"current_version", &running.version},
      {"target", &running.target},
      {"arch", &running.arch},
      {"bundle_type", &running.bundle_type}};
  for (const auto& [name, value] : fields) {
    replace_all(url, "{{" + std::string(name) + "}}", *value);
    // Percent-encoded braces may use either case of hex digit, and the two ends may differ:
    // %7B%7Barch%7d%7d is replaced too.
    for (const auto* open : {"%7B%7B", "%7b%7b"}) {
      for (const auto* close : {"%7D%7D", "%7d%7d"})
        replace_all(url, open + std::string(name) + close, *value);
    }
  }
  // Tested after the replacement, so the check covers the address that will be requested and not
  // just its template.
  if (!url.starts_with("https://"))
    return Error{"The configured updater endpoint must use a secure protocol like `https`."};
  return url;
}

}  // namespace dojova::updater
