/*
 * Expands permission grants into allowed and denied sets of (family, command) pairs per window
 * when an Acl is built, then answers calls by lookup in those sets. The constructor feeds each
 * grant's permissions to resolve, which calls itself for the "default" groups and records
 * identifiers it cannot match in problems_ instead of failing. After construction the public
 * methods are const and change nothing. authorise splits the wire name, checks that the catalogue
 * lists the command, then checks the caller's page and window.
 */
#include "bridge/acl.hpp"

#include <algorithm>

namespace dojova::bridge {

// The first bar separates the pieces, so "plugin:dialog|open" gives {"dialog", "open"} while
// "plugin:|open" and "plugin:dialog|" give two empty strings.
std::pair<std::string, std::string> split_command_name(std::string_view name) {
  constexpr std::string_view prefix = "plugin:";
  if (!name.starts_with(prefix)) return {};
  name.remove_prefix(prefix.size());
  const auto bar = name.find('|');
  if (bar == std::string_view::npos || bar == 0 || bar + 1 == name.size()) return {};
  return {std::string(name.substr(0, bar)), std::string(name.substr(bar + 1))};
}

// Hyphens become underscores, so "deny-set-title" names set_title. A bare "allow-" is too short
// and yields an empty string, which resolve reports as unknown.
std::string command_of_permission(std::string_view permission) {
  for (std::string_view prefix : {"allow-", "deny-"}) {
    if (permission.starts_with(prefix) && permission.size() > prefix.size()) {
      std::string command(permission.substr(prefix.size()));
      std::replace(command.begin(), command.end(), '-', '_');
      return command;
    }
  }
  return {};
}

Acl::Acl(std::vector<FamilyCatalogue> catalogue, std::vector<Capability> grants, std::string origin)
    : catalogue_(std::move(catalogue)), origin_(std::move(origin)) {
  for (const auto& grant : grants) {
    for (const auto& window : grant.windows) {
      auto it = std::find_if(windows_.begin(), windows_.end(),
                             [&](const Resolved& r) { return r.window == window; });
      // Grants naming the same window share one record, so their permissions add up. resolve
      // leaves windows_ alone, which keeps the iterator valid during the inner loop.
      if (it == windows_.end()) it = windows_.insert(windows_.end(), Resolved{window, {}, {}});
      for (const auto& permission : grant.permissions) resolve(permission, *it);
    }
  }
}

const FamilyCatalogue* Acl::family(std::string_view name) const {
  for (const auto& f : catalogue_) {
    if (f.name == name) return &f;
  }
  return nullptr;
}

bool Acl::known(std::string_view family_name, std::string_view command) const {
  const auto* f = family(family_name);
  return f && std::find(f->commands.begin(), f->commands.end(), command) != f->commands.end();
}

void Acl::resolve(std::string_view permission, Resolved& into) {
  // Identifiers: "core:default", "core:<family>:<entry>" or "<family>:<entry>".
  if (permission == "core:default") {
    for (const auto& f : catalogue_) {
      if (f.core) resolve("core:" + f.name + ":default", into);
    }
    return;
  }
  std::string_view rest = permission;
  bool core = false;
  if (rest.starts_with("core:")) {
    core = true;
    rest.remove_prefix(5);
  }
  const auto colon = rest.find(':');
  const auto* f = colon == std::string_view::npos ? nullptr : family(rest.substr(0, colon));
  // The prefix has to match the kind of family: both "window:default" and "core:dialog:default"
  // end up in problems_.
  if (!f || f->core != core) {
    problems_.push_back("unknown permission " + std::string(permission));
    return;
  }
  const auto entry = rest.substr(colon + 1);
  if (entry == "default") {
    // Dropping the 7 characters of "default" turns "core:window:default" into "core:window:", to
    // which each entry is appended. An entry that was itself "default" would recurse without end.
    for (const auto& p : f->default_permissions)
      resolve(std::string(permission.substr(0, permission.size() - 7)) + p, into);
    return;
  }
  const auto command = command_of_permission(entry);
  if (command.empty() || !known(f->name, command)) {
    problems_.push_back("unknown permission " + std::string(permission));
    return;
  }
  (entry.starts_with("deny-") ? into.denied : into.allowed).emplace(f->name, command);
}

bool Acl::is_bundle_page(std::string_view uri) const {
  if (!uri.starts_with(origin_)) return false;
  const auto rest = uri.substr(origin_.size());
  // "dojova://localhost.example.com/" shares the prefix but is another host.
  return rest.empty() || rest[0] == '/' || rest[0] == '?' || rest[0] == '#';
}

Verdict Acl::authorise(std::string_view command_name, const Caller& caller) const {
  const auto [family_name, command] = split_command_name(command_name);
  if (family_name.empty() || !known(family_name, command)) return Verdict::not_found;
  if (!caller.verified_frame || !is_bundle_page(caller.page_uri)) return Verdict::not_allowed;
  const auto it = std::find_if(windows_.begin(), windows_.end(),
                               [&](const Resolved& r) { return r.window == caller.window_label; });
  if (it == windows_.end()) return Verdict::not_allowed;
  const std::pair<std::string, std::string> key{family_name, command};
  // A denial wins over an allowance, whichever grant was read first.
  if (it->denied.contains(key) || !it->allowed.contains(key)) return Verdict::not_allowed;
  return Verdict::allowed;
}

std::vector<std::string> Acl::granted_to(std::string_view window_label) const {
  std::vector<std::string> names;
  for (const auto& w : windows_) {
    if (w.window != window_label) continue;
    for (const auto& key : w.allowed) {
      if (!w.denied.contains(key)) names.push_back("plugin:" + key.first + "|" + key.second);
    }
  }
  // The sets order by family and then command, but the joined text can differ: "a-b" sorts before
  // "a|" because '-' precedes '|'.
  std::sort(names.begin(), names.end());
  return names;
}

}  // namespace dojova::bridge
