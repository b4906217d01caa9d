/*
 * Answers the page's path questions by working on the text of paths, so the files named need not
 * exist. One dispatcher reads the arguments, picks a branch by command name and returns either a
 * JSON value or an error text. Most results pass through one normalizing helper, which gives equal
 * paths the same spelling. Base directories come from GLib, and the working directory matters for
 * "resolve" alone.
 */
#include "commands/path_commands.hpp"

#include <glib.h>

#include <filesystem>

namespace dojova::commands {
namespace {

namespace fs = std::filesystem;
namespace json = boost::json;

Result<std::string> text(const json::object& args, std::string_view name) {
  const auto* v = args.if_contains(name);
  if (!v || !v->is_string()) {
    return Error{"invalid argument `" + std::string(name) + "`: expected a text"};
  }
  return std::string(v->get_string());
}

// One item that is not a text refuses the whole list, so a caller never works with part of it. An
// empty list is accepted.
Result<std::vector<std::string>> texts(const json::object& args, std::string_view name) {
  const auto* v = args.if_contains(name);
  if (!v || !v->is_array()) {
    return Error{"invalid argument `" + std::string(name) + "`: expected a list of texts"};
  }
  std::vector<std::string> out;
  for (const auto& item : v->get_array()) {
    if (!item.is_string()) {
      return Error{"invalid argument `" + std::string(name) + "`: expected a list of texts"};
    }
    out.emplace_back(item.get_string());
  }
  return out;
}

// "a/./b/" becomes "a/b", "/" keeps its slash, and an empty path becomes ".". The containment
// check in resolve_directory relies on the trailing slash being gone.
std::string normal(const fs::path& p) {
  auto s = p.lexically_normal().string();
  if (s.size() > 1 && s.back() == '/') s.pop_back();
  return s.empty() ? "." : s;
}

// Base directories by the names the page uses; the application's own ones live under its
// identifier, like the web view profile.
Result<std::string> base_directory(std::string_view name) {
  const std::string app = "com.dojova.academy.desktop";
  // GLib returns null for a user directory that is not configured, and a std::string may not be
  // built from null. The returned text belongs to GLib, so it is copied and not freed.
  auto special = [](GUserDirectory d) -> Result<std::string> {
    const char* dir = g_get_user_special_dir(d);
    if (!dir) return Error{"that directory is not set up for this user"};
    return std::string(dir);
  };
  if (name == "home") return std::string(g_get_home_dir());
  if (name == "temp") return std::string(g_get_tmp_dir());
  if (name == "cache") return std::string(g_get_user_cache_dir());
  if (name == "config") return std::string(g_get_user_config_dir());
  if (name == "data" || name == "localData") return std::string(g_get_user_data_dir());
  if (name == "appCache") return std::string(g_get_user_cache_dir()) + "/" + app;
  if (name == "appConfig") return std::string(g_get_user_config_dir()) + "/" + app;
  if (name == "appData" || name == "appLocalData")
    return std::string(g_get_user_data_dir()) + "/" + app;
  if (name == "appLog") return std::string(g_get_user_data_dir()) + "/" + app + "/logs";
  if (name == "desktop") return special(G_USER_DIRECTORY_DESKTOP);
  if (name == "document") return special(G_USER_DIRECTORY_DOCUMENTS);
  if (name == "download") return special(G_USER_DIRECTORY_DOWNLOAD);
  if (name == "picture") return special(G_USER_DIRECTORY_PICTURES);
  if (name == "audio") return special(G_USER_DIRECTORY_MUSIC);
  if (name == "video") return special(G_USER_DIRECTORY_VIDEOS);
  return Error{"unknown base directory " + std::string(name)};
}

}  // namespace

Result<json::value> run_path_command(std::string_view command, const json::object& args) {
  if (command == "join" || command == "resolve") {
    auto parts = texts(args, "paths");
    if (!parts) return parts.error();
    // The starting point is the sole difference between the two commands: with "a" and "../b",
    // join gives "b", while resolve gives "b" under the working directory.
    fs::path joined = command == "resolve" ? fs::current_path() : fs::path();
    for (const auto& part : parts.value()) joined /= part;  // an absolute part restarts
    return json::value(normal(joined));
  }
  if (command == "resolve_directory") {
    auto directory = text(args, "directory");
    if (!directory) return directory.error();
    auto base = base_directory(directory.value());
    if (!base) return base.error();
    fs::path out = base.value();
    // `path` is optional here: when it is absent or not a text, the base directory itself is the
    // answer.
    if (const auto* rel = args.if_contains("path"); rel && rel->is_string()) {
      const fs::path child(std::string(rel->get_string()));
      const auto joined = (out / child).lexically_normal();
      // A relative part may not climb out of its base directory.
      const auto base_text = normal(out);
      // With base "/home/u/data", the part "../data-old" gives "/home/u/data-old". That starts
      // with the base text but not with "/home/u/data/", so the added slash is what refuses it.
      // The equality test lets "." through. An absolute part is refused even when it points inside
      // the base.
      const auto joined_text = normal(joined);
      if (child.is_absolute() ||
          (joined_text != base_text && !joined_text.starts_with(base_text + "/")))
        return Error{"the path must stay inside its base directory"};
      out = joined;
    }
    return json::value(normal(out));
  }
  auto path = text(args, "path");
  if (!path) return path.error();
  const fs::path p(path.value());
  if (command == "normalize") return json::value(normal(p));
  if (command == "is_absolute") return json::value(p.is_absolute());
  if (command == "dirname") {
    // Normalizing first drops a trailing slash, so "a/b/" gives "a"; without that step the parent
    // would be "a/b". A bare "file.txt" has no parent and is an error.
    const auto parent = fs::path(normal(p)).parent_path();
    if (parent.empty()) return Error{"the path has no parent directory"};
    return json::value(parent.string());
  }
  if (command == "extname") {
    const auto ext = p.extension().string();
    // "a.tar.gz" gives "gz". A name ending in a dot has the extension ".", which has nothing after
    // the dot, and ".profile" has none at all; both are errors.
    if (ext.size() < 2) return Error{"the path has no extension"};
    return json::value(ext.substr(1));
  }
  if (command == "basename") {
    std::string name = fs::path(normal(p)).filename().string();
    if (name.empty() || name == "." || name == "/") return Error{"the path has no file name"};
    if (const auto* ext = args.if_contains("ext"); ext && ext->is_string()) {
      std::string suffix(ext->get_string());
      // The page may pass "txt" or ".txt"; both remove ".txt" from "notes.txt".
      if (!suffix.empty() && suffix.front() != '.') suffix.insert(suffix.begin(), '.');
      // The name must be longer than the suffix, so ".txt" with the extension "txt" stays ".txt"
      // and does not become empty.
      if (name.size() > suffix.size() && name.ends_with(suffix))
        name.resize(name.size() - suffix.size());
    }
    return json::value(name);
  }
  return Error{"unknown path command " + std::string(command)};
}

}  // namespace dojova::commands
