/*
 * Serves a directory of UI files from memory, as the ready answer to a request. The first request
 * for a root reads the whole directory through `ui_bundle` and keeps an identity copy of each
 * regular file, plus brotli and gzip copies where they pay off; later requests share that bundle
 * and don't touch the disk. `serve_ui` then looks up the path, lets `choose_coding` pick among the
 * copies that exist, and hands out a shared pointer, so the bytes are neither copied nor
 * compressed per request.
 */
#include "server/static_files.hpp"

#include <brotli/encode.h>
#include <zlib.h>

#include <algorithm>
#include <cctype>
#include <fstream>
#include <mutex>
#include <set>
#include <sstream>

#include "server/router.hpp"

namespace dojova {

// Looks only at the last extension, matched case-sensitively: "app.js.br" counts as ".br" and gets
// the generic binary type, like any other extension absent from the table.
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

namespace {

namespace fs = std::filesystem;

// An empty file gives an empty string; nullopt is kept for a file that can't be opened.
std::optional<std::string> read_file(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  if (!in) return std::nullopt;
  std::ostringstream ss;
  ss << in.rdbuf();
  return ss.str();
}

// Formats missing from this set, such as .png or .woff2, already hold compressed data, so packing
// them again would cost time for little or no gain.
bool compressible(const fs::path& p) {
  static const std::set<std::string, std::less<>> text = {
      ".html", ".js", ".mjs", ".css", ".json", ".map", ".svg", ".txt", ".webmanifest", ".ico"};
  return text.contains(p.extension().string());
}

// Below this, the headers cost more than what compression saves.
constexpr std::size_t kSmallestCompressed = 1024;
// Used only when the build wrote no copy: quick, so that a start never waits long for it.
constexpr int kStartBrotliQuality = 5;
constexpr int kStartGzipLevel = 6;

// Keeps a packed copy only if it is strictly smaller than the `than` bytes of the original. An
// empty `packed`, which is how `brotli` and `gzip` report failure, also gives nullptr, so a failed
// compression just leaves the file without that coding.
std::shared_ptr<const std::string> smaller(std::string packed, std::size_t than) {
  if (packed.empty() || packed.size() >= than) return nullptr;
  return std::make_shared<const std::string>(std::move(packed));
}

std::string brotli(const std::string& in) {
  std::string out(BrotliEncoderMaxCompressedSize(in.size()), '\0');
  // In and out parameter: the capacity of `out` going in, the compressed length coming back, which
  // the resize below trims to.
  std::size_t size = out.size();
  if (out.empty() ||
      !BrotliEncoderCompress(kStartBrotliQuality, BROTLI_DEFAULT_WINDOW, BROTLI_MODE_TEXT,
                             in.size(), reinterpret_cast<const std::uint8_t*>(in.data()), &size,
                             reinterpret_cast<std::uint8_t*>(out.data())))
    return {};
  out.resize(size);
  return out;
}

std::string gzip(const std::string& in) {
  z_stream z{};
  // 15 window bits plus 16: a gzip wrapper rather than zlib's own.
  if (deflateInit2(&z, kStartGzipLevel, Z_DEFLATED, 15 + 16, 8, Z_DEFAULT_STRATEGY) != Z_OK)
    return {};
  // `deflateBound` gives the worst-case size, so a single `deflate` call with Z_FINISH can
  // complete without a loop to grow the buffer.
  std::string out(deflateBound(&z, static_cast<uLong>(in.size())), '\0');
  z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(in.data()));
  z.avail_in = static_cast<uInt>(in.size());
  z.next_out = reinterpret_cast<Bytef*>(out.data());
  z.avail_out = static_cast<uInt>(out.size());
  const int status = deflate(&z, Z_FINISH);
  // Read before `deflateEnd`, which runs on success and failure alike so the stream's internal
  // state is released on both paths.
  const auto size = z.total_out;
  deflateEnd(&z);
  if (status != Z_STREAM_END) return {};
  out.resize(size);
  return out;
}

// Both paths must be canonical, since this compares plain text. The separator check stops a
// sibling sharing the prefix: with root "/srv/ui", "/srv/ui/a.js" passes but "/srv/ui2/a.js" fails
// because '2' follows the prefix. The size test comes first so that indexing at `r.size()` stays
// in range.
bool inside(const fs::path& root, const fs::path& p) {
  const auto &r = root.native(), &c = p.native();
  return c.size() > r.size() && c.compare(0, r.size(), r) == 0 && c[r.size()] == '/';
}

}  // namespace

// Brotli wins over gzip whenever both are accepted and present; weights only tell refusal from
// acceptance. For "br;q=0, gzip;q=0.5", the first weight holds only zeros and dots, so brotli is
// refused, while the '5' keeps gzip accepted, and gzip is chosen. An empty header matches no name
// and gives identity.
Coding choose_coding(std::string_view accept_encoding, bool has_brotli, bool has_gzip) {
  bool brotli_ok = false, gzip_ok = false;
  std::size_t pos = 0;
  while (pos <= accept_encoding.size()) {
    std::size_t end = accept_encoding.find(',', pos);
    if (end == std::string_view::npos) end = accept_encoding.size();
    std::string_view item = accept_encoding.substr(pos, end - pos);
    pos = end + 1;
    std::string_view params;
    if (auto semi = item.find(';'); semi != std::string_view::npos) {
      params = item.substr(semi + 1);
      item = item.substr(0, semi);
    }
    auto trim = [](std::string_view v) {
      while (!v.empty() && (v.front() == ' ' || v.front() == '\t')) v.remove_prefix(1);
      while (!v.empty() && (v.back() == ' ' || v.back() == '\t')) v.remove_suffix(1);
      return v;
    };
    item = trim(item);
    params = trim(params);
    // "q=0" (also "q=0.0", "q=0.000") refuses the coding; any other weight accepts it.
    bool refused = false;
    if (params.size() >= 2 && (params[0] == 'q' || params[0] == 'Q') && params[1] == '=') {
      auto weight = params.substr(2);
      refused = !weight.empty() && weight.find_first_not_of("0.") == std::string_view::npos;
    }
    auto is = [&](std::string_view name) {
      return item.size() == name.size() &&
             std::equal(item.begin(), item.end(), name.begin(),
                        [](char a, char b) { return std::tolower(a) == b; });
    };
    if (is("br")) brotli_ok = !refused;
    if (is("gzip") || is("x-gzip")) gzip_ok = !refused;
  }
  if (has_brotli && brotli_ok) return Coding::brotli;
  if (has_gzip && gzip_ok) return Coding::gzip;
  return Coding::identity;
}

std::optional<UiBundle> UiBundle::load(const fs::path& root_in) {
  std::error_code ec;
  const auto root = fs::canonical(root_in, ec);
  if (ec || !fs::is_directory(root, ec)) return std::nullopt;
  UiBundle bundle;
  std::map<std::string, std::string> copies;  // "assets/app.js.br" -> bytes
  for (auto it = fs::recursive_directory_iterator(root, ec);
       !ec && it != fs::recursive_directory_iterator(); it.increment(ec)) {
    const auto real = fs::canonical(it->path(), ec);
    // A link may point anywhere: only what lies inside the directory is served.
    if (ec || !inside(root, real) || !fs::is_regular_file(real, ec)) {
      ec.clear();
      continue;
    }
    auto body = read_file(real);
    if (!body) continue;
    const auto relative = fs::relative(it->path(), root).generic_string();
    const auto ext = it->path().extension();
    // Copied rather than moved: the same bytes are moved into `file.identity` below, as a packed
    // file also stays reachable under its own name.
    if (ext == ".br" || ext == ".gz") copies.emplace(relative, *body);
    UiFile file;
    file.content_type = mime_type(it->path());
    file.immutable = relative.starts_with("assets/");
    file.identity = std::make_shared<const std::string>(std::move(*body));
    bundle.files_.emplace(relative, std::move(file));
  }
  // A second pass, because directory order is unspecified and "app.js" may be read before
  // "app.js.br". A copy from the build is preferred over compressing here, and either must pass
  // `smaller`.
  for (auto& [relative, file] : bundle.files_) {
    if (!compressible(relative) || file.identity->size() < kSmallestCompressed) continue;
    const auto size = file.identity->size();
    auto br = copies.find(relative + ".br");
    auto gz = copies.find(relative + ".gz");
    file.brotli =
        smaller(br != copies.end() ? std::move(br->second) : brotli(*file.identity), size);
    file.gzip = smaller(gz != copies.end() ? std::move(gz->second) : gzip(*file.identity), size);
  }
  return bundle;
}

const UiFile* UiBundle::find(const std::string& relative) const {
  auto it = files_.find(relative);
  return it == files_.end() ? nullptr : &it->second;
}

// The lock is held during loading, so simultaneous first requests wait for one load instead of
// each repeating it. Once loaded, a bundle stays for the life of the process, and later changes on
// disk are not picked up.
std::shared_ptr<const UiBundle> ui_bundle(const fs::path& root) {
  static std::mutex mutex;
  static std::map<fs::path, std::shared_ptr<const UiBundle>> loaded;
  std::lock_guard lock(mutex);
  auto& slot = loaded[root];
  if (!slot) {
    if (auto bundle = UiBundle::load(root)) {
      slot = std::make_shared<const UiBundle>(std::move(*bundle));
    } else {
      return nullptr;  // tried again on the next request: the directory may appear later
    }
  }
  return slot;
}

Response serve_ui(const fs::path& root, const Request& req) {
  // The router hands over the decoded path; the server already refused NUL, backslashes and
  // encoded slashes. Refuse dot segments too.
  auto segs = split_path(req.path);
  std::string relative;
  for (const auto& s : segs) {
    if (s == "." || s == ".." || s.find('\0') != std::string::npos ||
        s.find('\\') != std::string::npos)
      throw ApiError(400, "bad_request");
    if (!relative.empty()) relative += '/';
    relative += s;
  }
  const auto bundle = ui_bundle(root);
  if (!bundle) throw ApiError(404, "not_found");
  const UiFile* file = segs.empty() ? nullptr : bundle->find(relative);
  // The root path and any name not in the bundle get the shell with status 200, so a missing asset
  // doesn't answer 404 as long as a shell exists.
  if (!file) file = bundle->shell();
  if (!file) throw ApiError(404, "not_found");
  Response r;
  r.status = 200;
  r.content_type = file->content_type;
  // Passing which copies exist guarantees that the pointer chosen below is not null.
  switch (choose_coding(req.header("accept-encoding"), file->brotli != nullptr,
                        file->gzip != nullptr)) {
    case Coding::brotli:
      r.shared_body = file->brotli;
      r.header("Content-Encoding", "br");
      break;
    case Coding::gzip:
      r.shared_body = file->gzip;
      r.header("Content-Encoding", "gzip");
      break;
    case Coding::identity:
      r.shared_body = file->identity;
      break;
  }
  // Sent even when identity was chosen, so that a shared cache doesn't give one client's coding to
  // a client that can't read it.
  if (file->brotli || file->gzip) r.header("Vary", "Accept-Encoding");
  // Files under "assets/" may be reused for 365 days without asking; with "no-cache" the others
  // may be stored but must be revalidated before each use.
  r.header("Cache-Control", file->immutable ? "public, max-age=31536000, immutable" : "no-cache");
  return r;
}

}  // namespace dojova
