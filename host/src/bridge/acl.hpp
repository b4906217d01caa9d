#pragma once

#include <set>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace dojova::bridge {

/// One command family as the catalogue knows it: every command has an allow- and a deny-
/// permission, and `default` names the permissions granted by "<family>:default".
struct FamilyCatalogue {
  std::string name;
  bool core = false;  // core families are addressed as "core:<name>:..."
  std::vector<std::string> commands;
  std::vector<std::string> default_permissions;  // "allow-..." entries
};

/// A grant: which windows it applies to and which permission identifiers it holds.
struct Capability {
  std::string identifier;
  std::vector<std::string> windows;
  std::vector<std::string> permissions;
};

/// Who sent a call, as far as the host can tell.
struct Caller {
  std::string window_label;
  std::string page_uri;
  bool verified_frame = false;  // posted by the bridge script of the window's top frame
};

enum class Verdict { allowed, not_allowed, not_found };

/// The "plugin:<family>|<command>" pieces of a command name; empty when it has another form.
std::pair<std::string, std::string> split_command_name(std::string_view name);

/// "allow-download-and-install" -> "download_and_install"; empty when not an allow-/deny- entry.
std::string command_of_permission(std::string_view permission);

/// The permission catalogue and the grants, resolved into (family, command) sets per window.
class Acl {
 public:
  Acl(std::vector<FamilyCatalogue> catalogue, std::vector<Capability> grants, std::string origin);

  /// The bundle's own pages only, from the verified top frame of a granted window.
  Verdict authorise(std::string_view command_name, const Caller& caller) const;
  bool is_bundle_page(std::string_view uri) const;
  bool known(std::string_view family, std::string_view command) const;
  /// Every command granted to the window, as "plugin:<family>|<command>", sorted.
  std::vector<std::string> granted_to(std::string_view window_label) const;
  /// Resolution problems in the grants (unknown permission identifiers); empty when sound.
  const std::vector<std::string>& problems() const { return problems_; }

 private:
  struct Resolved {
    std::string window;
    std::set<std::pair<std::string, std::string>> allowed;
    std::set<std::pair<std::string, std::string>> denied;
  };
  const FamilyCatalogue* family(std::string_view name) const;
  void resolve(std::string_view permission, Resolved& into);

  std::vector<FamilyCatalogue> catalogue_;
  std::vector<Resolved> windows_;
  std::string origin_;
  std::vector<std::string> problems_;
};

/// The catalogue carried in the executable: the core families, dialog, process, updater, the
/// logging family (listed, never granted) and our protected storage.
std::vector<FamilyCatalogue> product_catalogue();
/// The whole grant of the product: the main window's capability.
std::vector<Capability> product_grants();

inline std::string refused_text(std::string_view name) {
  return "Command " + std::string(name) + " not allowed by ACL";
}
inline std::string not_found_text(std::string_view name) {
  return "Command " + std::string(name) + " not found";
}

}  // namespace dojova::bridge
