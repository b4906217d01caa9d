// The UI's files as the service sends them: compressed by the client's Accept-Encoding, from the
// build's copies when there are some, cached for good when hashed, and from memory.
#include <brotli/decode.h>
#include <brotli/encode.h>
#include <gtest/gtest.h>
#include <zlib.h>

#include <fstream>

#include "server/static_files.hpp"
#include "support.hpp"

using namespace dojova::test;
namespace fs = std::filesystem;
using dojova::choose_coding;
using dojova::Coding;

namespace {

// Decodes in one call into a fixed 1 MiB buffer. `size` goes in as the room available and comes
// back as the decoded length, hence the resize. Broken input, or output beyond the buffer, gives a
// marker text instead, which then fails the caller's comparison with the expected file.
std::string unbrotli(const std::string& in) {
  std::string out(1 << 20, '\0');
  std::size_t size = out.size();
  if (BrotliDecoderDecompress(in.size(), reinterpret_cast<const std::uint8_t*>(in.data()), &size,
                              reinterpret_cast<std::uint8_t*>(out.data())) !=
      BROTLI_DECODER_RESULT_SUCCESS)
    return "(not brotli)";
  out.resize(size);
  return out;
}

// The buffer starts at the encoder's upper bound for this input and is cut to the length that the
// call writes back into `size`.
std::string brotli(const std::string& in) {
  std::string out(BrotliEncoderMaxCompressedSize(in.size()), '\0');
  std::size_t size = out.size();
  BrotliEncoderCompress(BROTLI_MAX_QUALITY, BROTLI_DEFAULT_WINDOW, BROTLI_MODE_TEXT, in.size(),
                        reinterpret_cast<const std::uint8_t*>(in.data()), &size,
                        reinterpret_cast<std::uint8_t*>(out.data()));
  out.resize(size);
  return out;
}

// Adding 16 to the window bits makes zlib accept a gzip header and trailer only, so a body sent as
// bare deflate or zlib data ends as the marker text.
std::string ungzip(const std::string& in) {
  z_stream z{};
  if (inflateInit2(&z, 15 + 16) != Z_OK) return "(no zlib)";
  std::string out(1 << 20, '\0');
  z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(in.data()));
  z.avail_in = static_cast<uInt>(in.size());
  z.next_out = reinterpret_cast<Bytef*>(out.data());
  z.avail_out = static_cast<uInt>(out.size());
  // The whole input and output are handed over at once, so Z_STREAM_END means the stream was
  // complete, trailer checksum included. A truncated body ends with another status.
  const int status = inflate(&z, Z_FINISH);
  out.resize(z.total_out);
  inflateEnd(&z);
  return status == Z_STREAM_END ? out : "(not gzip)";
}

// The temporary stream is closed at the end of the statement, so the bytes are in the file before
// the next step, such as starting a service on that directory.
void write(const fs::path& p, const std::string& bytes) {
  std::ofstream(p, std::ios::binary) << bytes;
}

// Text that compresses, larger than the smallest size worth compressing.
std::string script(const std::string& marker) {
  // The lines differ only in their number, so they compress well. For the marker "app" this makes
  // 200 lines and 5690 bytes.
  std::string s;
  for (int i = 0; i < 200; ++i)
    s += "console.log('" + marker + " line " + std::to_string(i) + "');\n";
  return s;
}

}  // namespace

TEST(UiServing, ChoosesTheStrongestAcceptedCoding) {
  struct Case {
    const char* accept;
    // Which compressed forms exist for the file. A coding the client accepts is still passed over
    // when its flag is false, as the rows with "br, gzip" show.
    bool brotli, gzip;
    Coding expected;
  } cases[] = {
      {"gzip, deflate, br, zstd", true, true, Coding::brotli},
      {"br", true, true, Coding::brotli},
      {"BR;q=0.5, gzip", true, true, Coding::brotli},
      {"gzip, br;q=0", true, true, Coding::gzip},
      {"br;q=0.000, gzip;q=1", true, true, Coding::gzip},
      {"gzip", true, true, Coding::gzip},
      {"x-gzip", false, true, Coding::gzip},
      {"gzip;q=0, br;q=0", true, true, Coding::identity},
      {"", true, true, Coding::identity},
      {"identity", true, true, Coding::identity},
      {"deflate, zstd", true, true, Coding::identity},
      {"brotli, gzipped", true, true, Coding::identity},  // names match whole, not as prefixes
      {"br, gzip", false, true, Coding::gzip},            // nothing smaller in Brotli
      {"br, gzip", false, false, Coding::identity},       // too small to compress
      {" br ; q=0.1 ,gzip", true, true, Coding::brotli},
  };
  // A weight only rules a coding out when it is zero: "BR;q=0.5, gzip" still gives Brotli although
  // gzip weighs more, while "br;q=0.000" leaves gzip. The failing row is named by its header.
  for (const auto& c : cases) {
    EXPECT_EQ(choose_coding(c.accept, c.brotli, c.gzip), c.expected) << '"' << c.accept << '"';
  }
}

// Every file has to be in place before the service is constructed, since it answers from what it
// read at start. Each row then fixes the coding, the decoded body and the cache rule for one
// target.
TEST(UiServing, SendsTextCompressedByAcceptEncodingWithCacheHeaders) {
  auto ui = temp_dir("dojova-ui-coding");
  fs::create_directories(ui / "assets");
  // The script text is appended to make the page big enough to be compressed; the bare title would
  // be too short.
  const std::string shell = "<!doctype html><title>Dojova</title>" + script("shell");
  const std::string app = script("app");
  const std::string styles = script("styles");
  write(ui / "index.html", shell);
  write(ui / "assets" / "app-1a2b.js", app);
  write(ui / "assets" / "app-1a2b.css", styles);
  // Ten bytes, below the size worth compressing, so it is expected plain even for a client that
  // accepts both codings.
  write(ui / "assets" / "tiny-3c4d.js", "let a = 1;");
  // 4096 equal bytes would shrink to almost nothing, so a plain answer here shows that the kind of
  // file decided it and not its size.
  write(ui / "assets" / "font-5e6f.woff2", std::string(4096, '\x01'));
  // A copy written by the build is sent as it stands. This one is told apart from anything the
  // service would make by a mark that only it carries once decoded; there is no gzip copy.
  const std::string built = script("built");
  write(ui / "assets" / "built-7a8b.js", built);
  // The build's copy sits beside the file under the same name plus ".br". Asking for Brotli must
  // show the extra last line; asking for gzip must not, as that form comes from the plain file.
  write(ui / "assets" / "built-7a8b.js.br", brotli(built + "// from the build\n"));
  Service s({"--ui-dir", ui.string()});

  struct Case {
    // `encoding` is the expected Content-Encoding, empty for an uncompressed answer, and `plain`
    // is the body once decoded.
    std::string target, accept, encoding, plain, cache;
  } cases[] = {
      {"/assets/app-1a2b.js", "gzip, deflate, br", "br", app,
       "public, max-age=31536000, immutable"},
      {"/assets/app-1a2b.js", "gzip", "gzip", app, "public, max-age=31536000, immutable"},
      {"/assets/app-1a2b.js", "", "", app, "public, max-age=31536000, immutable"},
      {"/assets/built-7a8b.js", "br", "br", built + "// from the build\n",
       "public, max-age=31536000, immutable"},
      {"/assets/built-7a8b.js", "gzip", "gzip", built, "public, max-age=31536000, immutable"},
      {"/assets/app-1a2b.css", "br", "br", styles, "public, max-age=31536000, immutable"},
      {"/", "br, gzip", "br", shell, "no-cache"},
      {"/login", "gzip", "gzip", shell, "no-cache"},  // the single-page fallback, compressed too
      {"/assets/tiny-3c4d.js", "br, gzip", "", "let a = 1;", "public, max-age=31536000, immutable"},
      {"/assets/font-5e6f.woff2", "br, gzip", "", std::string(4096, '\x01'),
       "public, max-age=31536000, immutable"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.target + " accepting \"" + c.accept + "\"");
    std::map<std::string, std::string> headers;
    // An empty `accept` leaves the header out altogether, which must bring the file uncompressed.
    if (!c.accept.empty()) headers["Accept-Encoding"] = c.accept;
    auto r = s.request("GET", c.target, "", headers);
    EXPECT_EQ(r.status, 200);
    EXPECT_EQ(r.header("content-encoding"), c.encoding);
    EXPECT_EQ(r.header("cache-control"), c.cache);
    // The decoder follows the expected coding, not the one the answer declares, so a body in
    // another coding fails here as well.
    const std::string plain = c.encoding == "br"     ? unbrotli(r.body)
                              : c.encoding == "gzip" ? ungzip(r.body)
                                                     : r.body;
    EXPECT_EQ(plain, c.plain);
    // The size check catches a body that carries the header without having gained anything. Vary
    // keeps a shared cache from handing a compressed copy to a client that cannot read it.
    if (!c.encoding.empty()) {
      EXPECT_LT(r.body.size(), c.plain.size());
      EXPECT_EQ(r.header("vary"), "Accept-Encoding");
    }
  }
  fs::remove_all(ui);
}

// The service starts between the first writes and the later changes. Moving its construction below
// them would make the test compare against the second build.
TEST(UiServing, AnswersFromWhatWasReadAtStart) {
  auto ui = temp_dir("dojova-ui-memory");
  fs::create_directories(ui / "assets");
  const std::string app = script("first build");
  write(ui / "index.html", "<!doctype html><title>Dojova</title>");
  write(ui / "assets" / "app-1a2b.js", app);
  Service s({"--ui-dir", ui.string()});
  // Rewritten or removed on disk while the service runs: the answers do not change.
  write(ui / "assets" / "app-1a2b.js", script("second build"));
  fs::remove(ui / "index.html");
  auto r = s.request("GET", "/assets/app-1a2b.js");
  EXPECT_EQ(r.status, 200);
  EXPECT_EQ(r.body, app);
  // An unknown path falls back to the index page, which is already gone from disk, so this answer
  // can only come from memory.
  r = s.request("GET", "/no/such/screen");
  EXPECT_EQ(r.status, 200);
  EXPECT_EQ(r.body, "<!doctype html><title>Dojova</title>");
  // HEAD: the headers of the answer a GET would get, and no body.
  r = s.request("HEAD", "/assets/app-1a2b.js", "", {{"Accept-Encoding", "gzip"}});
  EXPECT_EQ(r.status, 200);
  EXPECT_EQ(r.header("content-encoding"), "gzip");
  EXPECT_EQ(r.body, "");
  // The length must be that of the compressed body left out. The script is 7290 bytes, so a header
  // giving the uncompressed length would fail the upper bound.
  EXPECT_GT(std::stoul(r.header("content-length")), 0u);
  EXPECT_LT(std::stoul(r.header("content-length")), app.size());
  fs::remove_all(ui);
}
