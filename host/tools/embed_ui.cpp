// Build-time generator: turns the UI's production build into the asset table that the host
// compiles in. Files are Brotli-compressed and stored once however many keys point at them; the
// page shell is stored under every screen route found in the UI's route tree, so the web view can
// open any screen by its address without a round trip through a fallback.
#include <brotli/encode.h>
#include <sodium.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <map>
#include <optional>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

struct Options {
  fs::path dist;
  fs::path routes;
  fs::path out_cpp;
  fs::path out_blob;  // with out_asm: bytes kept in a blob pulled in by the assembler
  fs::path out_asm;
  int quality = 11;
  std::string function = "embedded_ui_bundle";  // accessor name, so tests can embed fixtures too
};

std::string read_file(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  if (!in) throw std::runtime_error("cannot read " + p.string());
  std::ostringstream ss;
  ss << in.rdbuf();
  return ss.str();
}

void write_file_if_changed(const fs::path& p, const std::string& content) {
  std::error_code ec;
  if (fs::exists(p, ec)) {
    if (read_file(p) == content) return;  // keep the timestamp: nothing to recompile
  }
  fs::create_directories(p.parent_path());
  std::ofstream out(p, std::ios::binary);
  out << content;
  if (!out) throw std::runtime_error("cannot write " + p.string());
}

std::string brotli_compress(const std::string& in, int quality) {
  std::string out(BrotliEncoderMaxCompressedSize(in.size()) + 16, '\0');
  size_t out_size = out.size();
  if (!BrotliEncoderCompress(quality, BROTLI_DEFAULT_WINDOW, BROTLI_MODE_GENERIC, in.size(),
                             reinterpret_cast<const uint8_t*>(in.data()), &out_size,
                             reinterpret_cast<uint8_t*>(out.data()))) {
    throw std::runtime_error("brotli compression failed");
  }
  out.resize(out_size);
  return out;
}

std::string sha256_base64(const std::string& bytes) {
  unsigned char digest[crypto_hash_sha256_BYTES];
  crypto_hash_sha256(digest, reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size());
  char b64[sodium_base64_ENCODED_LEN(crypto_hash_sha256_BYTES, sodium_base64_VARIANT_ORIGINAL)];
  sodium_bin2base64(b64, sizeof b64, digest, sizeof digest, sodium_base64_VARIANT_ORIGINAL);
  return b64;
}

std::string escape_cpp(std::string_view s) {
  std::string out;
  for (char c : s) {
    if (c == '\\' || c == '"') out.push_back('\\');
    out.push_back(c);
  }
  return out;
}

// A route file name as the router reads it: "$id" is a dynamic segment, shown as "[id]" in the
// bundle's page names; dots separate segments in flat file names.
std::string route_segment(std::string name) {
  std::string out;
  std::string seg;
  auto flush = [&] {
    if (seg.empty()) return;
    if (!out.empty()) out.push_back('/');
    if (seg == "$")
      out += "[...rest]";
    else if (seg.front() == '$')
      out += "[" + seg.substr(1) + "]";
    else
      out += seg;
    seg.clear();
  };
  for (char c : name) {
    if (c == '.') {
      flush();
    } else {
      seg.push_back(c);
    }
  }
  flush();
  return out;
}

bool is_route_file(const fs::path& rel) {
  for (const auto& part : rel) {
    const auto s = part.string();
    if (!s.empty() && s.front() == '-') return false;  // the router ignores "-" prefixed entries
  }
  const auto file = rel.filename().string();
  const auto ext = rel.extension().string();
  if (ext != ".tsx" && ext != ".ts" && ext != ".jsx" && ext != ".js") return false;
  const auto stem = rel.stem().string();
  if (stem == "__root" || stem == "route" || stem.starts_with("routeTree")) return false;
  if (file.find(".test.") != std::string::npos || stem.ends_with(".lazy")) return false;
  if (stem.front() == '_') return false;  // pathless layouts are not screens
  return true;
}

// Every screen route, with and without each combination of its parenthesised group segments.
std::set<std::string> shell_keys(const fs::path& routes_dir) {
  std::set<std::string> keys{"/index.html", "/+not-found.html"};
  if (routes_dir.empty() || !fs::exists(routes_dir)) return keys;
  for (const auto& e : fs::recursive_directory_iterator(routes_dir)) {
    if (!e.is_regular_file()) continue;
    const auto rel = fs::relative(e.path(), routes_dir);
    if (!is_route_file(rel)) continue;
    std::vector<std::string> segments;
    for (const auto& part : rel.parent_path()) {
      const auto name = part.string();
      // "_name" folders are pathless layouts: they add nothing to the address.
      if (!name.empty() && name != "." && name.front() != '_') {
        segments.push_back(route_segment(name));
      }
    }
    segments.push_back(route_segment(rel.stem().string()));
    std::vector<std::size_t> groups;
    for (std::size_t i = 0; i < segments.size(); ++i) {
      if (segments[i].size() > 2 && segments[i].front() == '(' && segments[i].back() == ')') {
        groups.push_back(i);
      }
    }
    for (std::size_t mask = 0; mask < (std::size_t{1} << groups.size()); ++mask) {
      std::string key;
      for (std::size_t i = 0; i < segments.size(); ++i) {
        const auto g = std::find(groups.begin(), groups.end(), i);
        if (g != groups.end() && (mask & (std::size_t{1} << (g - groups.begin())))) continue;
        key += "/" + segments[i];
      }
      keys.insert(key + ".html");
    }
  }
  return keys;
}

std::vector<std::string> script_hashes(const Options& opt,
                                       const std::map<std::string, fs::path>& files) {
  // Entry script first (the one the page shell loads), then the others in name order.
  std::string entry;
  const auto shell = read_file(opt.dist / "index.html");
  const std::regex src_re(R"re(<script[^>]*\ssrc="([^"]+\.js)")re");
  std::smatch m;
  if (std::regex_search(shell, m, src_re)) entry = m[1].str();
  std::vector<std::string> ordered;
  if (files.count(entry)) ordered.push_back(entry);
  for (const auto& [key, _] : files) {
    if (key.ends_with(".js") && key != entry) ordered.push_back(key);
  }
  std::vector<std::string> hashes;
  for (const auto& key : ordered) {
    hashes.push_back("'sha256-" + sha256_base64(read_file(files.at(key))) + "'");
  }
  return hashes;
}

int generate(const Options& opt) {
  if (!fs::exists(opt.dist / "index.html")) {
    std::cerr << "embed_ui: " << (opt.dist / "index.html").string()
              << " is missing; build the UI first (scripts/build)\n";
    return 1;
  }
  std::map<std::string, fs::path> files;  // key -> source file
  for (const auto& e : fs::recursive_directory_iterator(opt.dist)) {
    if (!e.is_regular_file()) continue;
    // The web build ships Brotli and gzip copies beside its files for the service; the window
    // never asks for them and the table compresses every file itself.
    const auto ext = e.path().extension();
    if ((ext == ".br" || ext == ".gz") && fs::exists(fs::path(e.path()).replace_extension()))
      continue;
    auto key = "/" + fs::relative(e.path(), opt.dist).generic_string();
    files[key] = e.path();
  }
  std::map<std::string, fs::path> keyed = files;
  for (const auto& key : shell_keys(opt.routes)) {
    if (!keyed.count(key)) keyed[key] = opt.dist / "index.html";
  }

  struct Stored {
    std::size_t offset;
    std::size_t compressed;
    std::size_t original;
  };
  std::map<std::string, Stored> by_digest;  // identical files are stored once
  std::string blob;
  struct Row {
    std::string key;
    Stored stored;
  };
  std::vector<Row> rows;
  for (const auto& [key, path] : keyed) {
    const auto bytes = read_file(path);
    const auto digest = sha256_base64(bytes);
    auto it = by_digest.find(digest);
    if (it == by_digest.end()) {
      const auto compressed = brotli_compress(bytes, opt.quality);
      while (blob.size() % 8) blob.push_back('\0');
      Stored s{blob.size(), compressed.size(), bytes.size()};
      blob += compressed;
      it = by_digest.emplace(digest, s).first;
    }
    rows.push_back({key, it->second});
  }

  const auto hashes = script_hashes(opt, files);
  const bool use_asm = !opt.out_asm.empty();
  const std::string blob_symbol = "dojova_" + opt.function + "_blob";

  std::ostringstream cpp;
  cpp << "// Generated by embed_ui from the UI build; do not edit.\n"
         "#include \"assets/asset_table.hpp\"\n\n";
  if (use_asm) {
    cpp << "extern \"C\" const std::uint8_t " << blob_symbol << "[];\n\n";
  } else {
    cpp << "namespace {\nalignas(8) const std::uint8_t " << blob_symbol << "[] = {";
    for (std::size_t i = 0; i < blob.size(); ++i) {
      if (i % 24 == 0) cpp << "\n";
      cpp << static_cast<unsigned>(static_cast<unsigned char>(blob[i])) << ",";
    }
    cpp << "0};\n}  // namespace\n\n";
  }
  cpp << "namespace dojova::assets {\nnamespace {\n";
  cpp << "constexpr AssetEntry kEntries[] = {\n";
  for (const auto& r : rows) {
    cpp << "    {\"" << escape_cpp(r.key) << "\", " << blob_symbol << " + " << r.stored.offset
        << ", " << r.stored.compressed << ", " << r.stored.original << "},\n";
  }
  cpp << "};\n";
  cpp << "constexpr std::string_view kScriptHashes[] = {\n";
  for (const auto& h : hashes) cpp << "    \"" << h << "\",\n";
  if (hashes.empty()) cpp << "    \"\",\n";
  cpp << "};\n}  // namespace\n\n";
  cpp << "const AssetTable& " << opt.function
      << "() {\n"
         "  static const AssetTable table{std::span(kEntries), std::span(kScriptHashes, "
      << hashes.size() << ")};\n  return table;\n}\n\n}  // namespace dojova::assets\n";
  write_file_if_changed(opt.out_cpp, cpp.str());

  if (use_asm) {
    write_file_if_changed(opt.out_blob, blob);
    std::ostringstream s;
    s << "/* Generated by embed_ui; do not edit. */\n"
         "  .section .rodata\n  .balign 16\n  .global "
      << blob_symbol << "\n  .type " << blob_symbol << ", @object\n"
      << blob_symbol << ":\n  .incbin \"" << fs::absolute(opt.out_blob).generic_string()
      << "\"\n  .size " << blob_symbol << ", .-" << blob_symbol
      << "\n"
         "  .section .note.GNU-stack,\"\",@progbits\n";
    write_file_if_changed(opt.out_asm, s.str());
  }
  std::size_t unique = by_digest.size();
  std::cout << "embed_ui: " << rows.size() << " keys, " << unique << " stored files, "
            << blob.size() << " bytes compressed\n";
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  if (sodium_init() < 0) return 1;
  Options opt;
  for (int i = 1; i + 1 < argc; i += 2) {
    const std::string flag = argv[i];
    const std::string value = argv[i + 1];
    if (flag == "--dist")
      opt.dist = value;
    else if (flag == "--routes")
      opt.routes = value;
    else if (flag == "--out-cpp")
      opt.out_cpp = value;
    else if (flag == "--out-blob")
      opt.out_blob = value;
    else if (flag == "--out-asm")
      opt.out_asm = value;
    else if (flag == "--quality")
      opt.quality = std::stoi(value);
    else if (flag == "--function")
      opt.function = value;
    else {
      std::cerr << "embed_ui: unknown option " << flag << "\n";
      return 2;
    }
  }
  if (opt.dist.empty() || opt.out_cpp.empty() || (opt.out_asm.empty() != opt.out_blob.empty())) {
    std::cerr << "usage: embed_ui --dist DIR [--routes DIR] --out-cpp FILE "
                 "[--out-blob FILE --out-asm FILE] [--quality 0-11]\n";
    return 2;
  }
  try {
    return generate(opt);
  } catch (const std::exception& e) {
    std::cerr << "embed_ui: " << e.what() << "\n";
    return 1;
  }
}
