#include "server/static_files.hpp"

#include <fstream>
#include <sstream>

#include "server/router.hpp"

namespace dojova {

std::string mime_type(const std::filesystem::path& p) {
  static const std::map<std::string, std::string> m = {
      {".html", "text/html; charset=utf-8"},
      {".js", "text/javascript; charset=utf-8"},
      {".mjs", "text/javascript; charset=utf-8"},
      {".css", "text/css; charset=utf-8"},
      {".json", "application/json"},
      {".map", "application/json"},
      {".svg", "image/svg+xml"},
      {".png", "image/png"},
      {".jpg", "image/jpeg"},
      {".jpeg", "image/jpeg"},
      {".gif", "image/gif"},
      {".webp", "image/webp"},
      {".ico", "image/x-icon"},
      {".woff", "font/woff"},
      {".woff2", "font/woff2"},
      {".ttf", "font/ttf"},
      {".otf", "font/otf"},
      {".txt", "text/plain; charset=utf-8"},
      {".webmanifest", "application/manifest+json"},
      {".wasm", "application/wasm"}};
  auto it = m.find(p.extension().string());
  return it == m.end() ? "application/octet-stream" : it->second;
}

static std::optional<std::string> read_file(const std::filesystem::path& p) {
  std::ifstream in(p, std::ios::binary);
  if (!in) return std::nullopt;
  std::ostringstream ss;
  ss << in.rdbuf();
  return ss.str();
}

Response serve_ui(const std::filesystem::path& root_in, const Request& req) {
  std::error_code ec;
  auto root = std::filesystem::weakly_canonical(root_in, ec);
  // The router hands over the decoded path; the server already refused NUL, backslashes and
  // encoded slashes. Refuse dot segments too.
  auto segs = split_path(req.path);
  std::filesystem::path rel;
  for (const auto& s : segs) {
    if (s == "." || s == ".." || s.find('\0') != std::string::npos ||
        s.find('\\') != std::string::npos)
      throw ApiError(400, "bad_request");
    rel /= s;
  }
  auto candidate = std::filesystem::weakly_canonical(root / rel, ec);
  auto inside = [&](const std::filesystem::path& p) {
    auto r = root.native(), c = p.native();
    return c.size() >= r.size() && c.compare(0, r.size(), r) == 0 &&
           (c.size() == r.size() || c[r.size()] == '/');
  };
  std::filesystem::path file;
  if (!ec && !segs.empty() && inside(candidate) &&
      std::filesystem::is_regular_file(candidate, ec)) {
    file = candidate;
  } else {
    file = root / "index.html";
  }
  auto body = read_file(file);
  if (!body) throw ApiError(404, "not_found");
  Response r;
  r.status = 200;
  r.content_type = mime_type(file);
  r.body = req.method == "HEAD" ? std::string() : std::move(*body);
  bool hashed_asset = file.parent_path().filename() == "assets";
  r.header("Cache-Control", hashed_asset ? "public, max-age=31536000, immutable" : "no-cache");
  return r;
}

}  // namespace dojova
