// Pictures end to end against the real service: presign, PUT of the bytes to the signed
// address, attach, serving; every refused upload stores nothing and leaves the slot usable;
// replaced and removed pictures disappear from disk and from the served addresses.
#include <gtest/gtest.h>
#include <sodium.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "support.hpp"
#include "world.hpp"

using namespace dojova::test;
namespace json = boost::json;
namespace fs = std::filesystem;

namespace {

// A known signing key, so the tests can craft addresses the service must refuse.
const std::string kSigningKey = "6b1f0c2a9e7d4b3c8a5f1e2d3c4b5a69788766554433221100ffeeddccbbaa99";
// Passed as --public-url, so addresses in replies begin with it. The tests strip it with target_of
// and send requests by path.
const std::string kPublic = "https://dojova.example.test";

std::string fixture(const std::string& name) {
  // Binary mode keeps the bytes exact, as later checks compare served pictures with them. A file
  // that cannot be opened reads as empty, so the check below catches both a missing and an empty
  // fixture.
  std::ifstream in(fs::path(DOJOVA_TEST_FIXTURES) / name, std::ios::binary);
  std::stringstream ss;
  ss << in.rdbuf();
  if (ss.str().empty()) throw std::runtime_error("missing fixture " + name);
  return ss.str();
}

// The path and query of an absolute address given out by the service.
std::string target_of(const std::string& url) {
  auto scheme = url.find("://");
  auto slash = url.find('/', scheme == std::string::npos ? 0 : scheme + 3);
  return slash == std::string::npos ? "/" : url.substr(slash);
}

// Drops the query, then takes the last path segment: ".../uploads/K?expires=5&max=9" gives "K".
// The same key names the stored file and the served address, K.jpg, so tests can work out both
// from the upload address.
std::string key_of(const std::string& upload_url) {
  std::string t = target_of(upload_url);
  t = t.substr(0, t.find('?'));
  return t.substr(t.rfind('/') + 1);
}

// The hex key is decoded to its 32 raw bytes before use; signing with the hex text itself would
// give another result. The output is 64 lower-case hex digits, and the extra place in the buffer
// holds the terminating zero.
std::string hmac_hex(const std::string& message) {
  unsigned char key[32];
  sodium_hex2bin(key, sizeof key, kSigningKey.data(), kSigningKey.size(), nullptr, nullptr,
                 nullptr);
  unsigned char mac[crypto_auth_hmacsha256_BYTES];
  crypto_auth_hmacsha256(mac, reinterpret_cast<const unsigned char*>(message.data()),
                         message.size(), key);
  char hex[sizeof mac * 2 + 1];
  sodium_bin2hex(hex, sizeof hex, mac, sizeof mac);
  return hex;
}

// An upload target signed with the test key.
std::string signed_target(const std::string& key, long long expires, long long max) {
  // The signature covers the method, key, expiry and size limit, joined by newlines. For key K,
  // expiry 1700 and limit 100 the signed text is "PUT\nK\n1700\n100", so changing one of these
  // values in the address invalidates it.
  return "/api/pictures/uploads/" + key + "?expires=" + std::to_string(expires) +
         "&max=" + std::to_string(max) + "&signature=" +
         hmac_hex("PUT\n" + key + "\n" + std::to_string(expires) + "\n" + std::to_string(max));
}

Res put_jpeg(Service& s, const std::string& target, const std::string& bytes,
             const std::string& content_type = "image/jpeg") {
  // No Authorization header is sent: the signature in the address is what permits the upload.
  return s.request("PUT", target, bytes, {{"Content-Type", content_type}});
}

// The picture files on disk (staging files included), by name.
std::vector<std::string> stored_files(Service& s) {
  std::vector<std::string> out;
  std::error_code ec;
  // With the error code overload, a directory that does not exist gives an empty list instead of
  // an exception.
  for (const auto& e : fs::directory_iterator(s.data_dir() / "pictures", ec))
    out.push_back(e.path().filename().string());
  return out;
}

// Unlike fixture(), this returns an empty string for a missing file, which then fails the caller's
// comparison.
std::string read_file(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  std::stringstream ss;
  ss << in.rdbuf();
  return ss.str();
}

// A JPEG made bigger with comment segments (still one valid picture).
std::string padded_jpeg(const std::string& jpeg, std::size_t at_least) {
  // The first two bytes are the start marker, which must stay in front; the comment segments go
  // right behind it and the rest of the picture follows unchanged.
  std::string out = jpeg.substr(0, 2);
  while (out.size() < at_least) {
    // A segment's length is a 16-bit number, high byte first, that includes its own two bytes but
    // not the marker. 65000 is stored as FD E8, followed by 64998 filler bytes, so each round adds
    // 65002 bytes. Asking for 70000 takes two rounds.
    const std::size_t len = 65000;
    out += "\xFF\xFE";
    out += static_cast<char>((len >> 8) & 0xFF);
    out += static_cast<char>(len & 0xFF);
    out += std::string(len - 2, 'c');
  }
  return out + jpeg.substr(2);
}

Res post_auth(Service& s, const std::string& target, const std::string& body,
              const std::string& token) {
  // An empty token still sends the header, with nothing after "Bearer ", which is how a test asks
  // for the 401.
  return s.request("POST", target, body, {{"Authorization", "Bearer " + token}});
}

}  // namespace

class Pictures : public ::testing::Test {
 protected:
  // One service is shared by all Pictures tests, so each test creates its own people and must not
  // assume that the picture directory starts empty. The 16384-byte body limit is below the size of
  // the padded picture, which shows that uploads are measured by a different limit.
  static void SetUpTestSuite() {
    svc = new Service({"--public-url", kPublic, "--picture-signing-key", kSigningKey, "--max-body",
                       "16384", "--rate-limit", "signup=1000/3600"});
  }
  static void TearDownTestSuite() {
    delete svc;
    svc = nullptr;
  }
  // Static because it is created before the first test object exists and outlives each of them.
  static Service* svc;
};
Service* Pictures::svc = nullptr;

TEST_F(Pictures, UploadAttachServeReplaceAndRemoveTheUsersPhoto) {
  auto& s = *svc;
  const Person me = person(s, "photo");
  const std::string jpeg = fixture("small.jpg");

  // Here the body is empty and further down it is "{}"; the presign route has to accept both.
  auto p = post_auth(s, "/api/users/me/photo/presign", "", me.token);
  ASSERT_EQ(p.status, 200) << p.body;
  const auto& d = p.json.at("data").as_object();
  const std::string url = std::string(d.at("presignedUrl").as_string());
  // rfind with start position 0 can match only at the beginning, so this checks the prefix.
  EXPECT_EQ(url.rfind(kPublic + "/api/pictures/uploads/", 0), 0u) << url;
  // No form fields to send along: the upload is a plain PUT of the picture's bytes.
  EXPECT_TRUE(d.at("fields").as_object().empty());
  const long long photo = d.at("photoId").as_int64();

  auto up = put_jpeg(s, target_of(url), jpeg);
  ASSERT_EQ(up.status, 200) << up.body;
  // Uploaded but not attached: not served yet.
  const std::string served = "/pictures/" + key_of(url) + ".jpg";
  EXPECT_EQ(s.get(served).status, 404);

  // Attaching is the step that makes the picture public; the same address that just answered 404
  // is served from here on.
  auto a = post_auth(s, "/api/users/me/photo", json::serialize(json::object{{"photoId", photo}}),
                     me.token);
  ASSERT_EQ(a.status, 200) << a.body;
  const std::string picture_url =
      std::string(a.json.at("data").at("user").at("profilePictureUrl").as_string());
  // Absolute on the service's public address: the desktop UI runs on another origin.
  EXPECT_EQ(picture_url, kPublic + served);
  // Read back through a separate request, to show that the address was saved and not just echoed
  // in the reply.
  EXPECT_EQ(s.get("/api/users/me", me.token).json.at("data").at("profilePictureUrl").as_string(),
            picture_url);

  // Served without a login, byte for byte, as a JPEG that browsers must not sniff.
  auto g = s.get(served);
  ASSERT_EQ(g.status, 200);
  EXPECT_EQ(g.body, jpeg);
  EXPECT_EQ(g.header("content-type"), "image/jpeg");
  EXPECT_EQ(g.header("x-content-type-options"), "nosniff");
  EXPECT_NE(g.header("cache-control").find("max-age="), std::string::npos);
  // A hard stop, because the next request sends this tag back. A matching If-None-Match must give
  // 304 without a body.
  ASSERT_FALSE(g.header("etag").empty());
  auto cached = s.request("GET", served, "", {{"If-None-Match", g.header("etag")}});
  EXPECT_EQ(cached.status, 304);
  EXPECT_TRUE(cached.body.empty());
  EXPECT_EQ(s.request("HEAD", served).status, 200);

  // Replace it (photoId as text this time, as some clients send it): the old picture stops
  // being served and its file goes.
  const std::string second = fixture("progressive.jpg");
  auto p2 = post_auth(s, "/api/users/me/photo/presign", "{}", me.token);
  ASSERT_EQ(p2.status, 200);
  const std::string url2 = p2.str("presignedUrl");
  ASSERT_EQ(put_jpeg(s, target_of(url2), second).status, 200);
  const std::string id2 = std::to_string(p2.json.at("data").at("photoId").as_int64());
  // The raw string pieces put quotes around the number: id 12 becomes {"photoId":"12"}.
  auto a2 = post_auth(s, "/api/users/me/photo", R"({"photoId":")" + id2 + R"("})", me.token);
  ASSERT_EQ(a2.status, 200) << a2.body;
  const std::string served2 = "/pictures/" + key_of(url2) + ".jpg";
  EXPECT_EQ(s.get(served).status, 404);
  EXPECT_EQ(s.get(served2).body, second);
  // Checked on disk as well, since a 404 alone would not show that the file was deleted.
  EXPECT_FALSE(fs::exists(s.data_dir() / "pictures" / (key_of(url) + ".jpg")));
  EXPECT_TRUE(fs::exists(s.data_dir() / "pictures" / (key_of(url2) + ".jpg")));

  // Remove it.
  auto r = s.del("/api/users/me/photo", me.token);
  ASSERT_EQ(r.status, 200) << r.body;
  EXPECT_TRUE(r.json.at("data").at("user").at("profilePictureUrl").is_null());
  EXPECT_TRUE(s.get("/api/users/me", me.token).json.at("data").at("profilePictureUrl").is_null());
  EXPECT_EQ(s.get(served2).status, 404);
  EXPECT_FALSE(fs::exists(s.data_dir() / "pictures" / (key_of(url2) + ".jpg")));
}

TEST_F(Pictures, RefusedUploadsStoreNothingAndLeaveTheSlotUsable) {
  auto& s = *svc;
  const Person me = person(s, "refused");
  const std::string jpeg = fixture("small.jpg");
  auto p = post_auth(s, "/api/users/me/photo/presign", "", me.token);
  ASSERT_EQ(p.status, 200) << p.body;
  const std::string url = p.str("presignedUrl");
  const std::string good = target_of(url);
  const std::string key = key_of(url);
  const long long photo = p.json.at("data").at("photoId").as_int64();
  // These parts of the issued address are the raw material for the altered addresses below.
  const long long expires = std::stoll(query_param(url, "expires"));
  const long long max = std::stoll(query_param(url, "max"));
  const std::string sig = query_param(url, "signature");
  // Proves that signed_target builds exactly what the service issues. Without this, the cases that
  // sign their own address could be refused for a bad signature instead of the reason they name.
  ASSERT_EQ(good, signed_target(key, expires, max)) << "the test key signs like the service";

  std::string png = "\x89PNG\r\n\x1a\n";
  png += std::string("\0\0\0\rIHDR\0\0\0\x10\0\0\0\x10\x08\x02\0\0\0", 25);
  std::string huge = jpeg;  // the frame header claims 9000 pixels of height
  // FF C0 starts the frame header of a baseline JPEG, so small.jpg has to be one. Counted from the
  // marker, the length is at +2, the precision at +4, the height at +5 and +6, and the width at +7
  // and +8.
  const auto sof = huge.find("\xFF\xC0");
  ASSERT_NE(sof, std::string::npos);
  // 9000 is stored high byte first as 35 and 40, since 35 * 256 + 40 = 9000. Only the header
  // changes; the picture data stays small.
  huge[sof + 5] = static_cast<char>(9000 >> 8);
  huge[sof + 6] = static_cast<char>(9000 & 0xFF);
  std::string no_width = jpeg;
  no_width[sof + 7] = 0;
  no_width[sof + 8] = 0;
  // Swaps one digit for a different one whatever it was. The result keeps its length and is still
  // valid hex, so only the signature comparison can refuse it. The key below is altered in the
  // same way.
  std::string flipped = sig;
  flipped[0] = flipped[0] == 'a' ? 'b' : 'a';
  std::string other_key = key;
  other_key[0] = other_key[0] == 'A' ? 'B' : 'A';
  const std::string base = "/api/pictures/uploads/";
  // Used with a correct signature, to show that a signature alone is not enough: the key must also
  // belong to a reserved slot.
  const std::string fresh_key(32, 'Q');

  // One refused upload: a label for failure messages, what is sent, and the status and error code
  // that must come back.
  struct Case {
    std::string name, target, bytes, content_type;
    int status;
    std::string code;
  };
  // Most rows aim at the same slot, so each also relies on earlier refusals having left it unused.
  // The rows for size and expiry carry correct signatures: the limit of 100 bytes and the expiry 5
  // seconds ago must be refused on their own account, with 413 and picture_url_expired, not as an
  // invalid address.
  const std::vector<Case> cases = {
      {"png bytes", good, png, "image/jpeg", 400, "picture_not_jpeg"},
      {"truncated jpeg", good, jpeg.substr(0, jpeg.size() / 2), "image/jpeg", 400,
       "picture_not_jpeg"},
      {"jpeg without its end", good, jpeg.substr(0, jpeg.size() - 2), "image/jpeg", 400,
       "picture_not_jpeg"},
      {"data after the end", good, jpeg + "<script>", "image/jpeg", 400, "picture_not_jpeg"},
      {"empty body", good, "", "image/jpeg", 400, "picture_not_jpeg"},
      {"zero width", good, no_width, "image/jpeg", 400, "picture_not_jpeg"},
      {"9000 pixels high", good, huge, "image/jpeg", 400, "picture_too_many_pixels"},
      {"content type png", good, jpeg, "image/png", 415, "picture_wrong_content_type"},
      {"content type json", good, jpeg, "application/json", 415, "picture_wrong_content_type"},
      {"over the signed size", signed_target(key, expires, 100), jpeg, "image/jpeg", 413,
       "picture_too_large"},
      {"tampered signature",
       base + key + "?expires=" + std::to_string(expires) + "&max=" + std::to_string(max) +
           "&signature=" + flipped,
       jpeg, "image/jpeg", 403, "picture_url_invalid"},
      {"tampered key",
       base + other_key + "?expires=" + std::to_string(expires) + "&max=" + std::to_string(max) +
           "&signature=" + sig,
       jpeg, "image/jpeg", 403, "picture_url_invalid"},
      {"tampered expiry",
       base + key + "?expires=" + std::to_string(expires + 3600) + "&max=" + std::to_string(max) +
           "&signature=" + sig,
       jpeg, "image/jpeg", 403, "picture_url_invalid"},
      {"tampered size",
       base + key + "?expires=" + std::to_string(expires) + "&max=" + std::to_string(max * 2) +
           "&signature=" + sig,
       jpeg, "image/jpeg", 403, "picture_url_invalid"},
      {"no signature",
       base + key + "?expires=" + std::to_string(expires) + "&max=" + std::to_string(max), jpeg,
       "image/jpeg", 403, "picture_url_invalid"},
      {"expired", signed_target(key, std::time(nullptr) - 5, max), jpeg, "image/jpeg", 403,
       "picture_url_expired"},
      {"signed but never presigned", signed_target(fresh_key, expires, max), jpeg, "image/jpeg",
       404, "picture_not_found"},
  };
  // A snapshot and not an empty list, because other tests on the shared service may have left
  // pictures.
  const auto before = stored_files(s);
  for (const auto& c : cases) {
    auto r = put_jpeg(s, c.target, c.bytes, c.content_type);
    // Set before the checks so that a failure names its case; the reply is cut to 300 characters
    // to keep the message readable.
    SCOPED_TRACE(c.name + " -> " + std::to_string(r.status) + " " + r.body.substr(0, 300));
    EXPECT_EQ(r.status, c.status);
    EXPECT_EQ(r.code(), c.code);
    // Comparing the whole list after each case also catches a staging file left behind by a
    // refused upload.
    EXPECT_EQ(stored_files(s), before);
  }
  // Nothing was recorded either: the picture still waits for its bytes.
  auto early = post_auth(s, "/api/users/me/photo",
                         json::serialize(json::object{{"photoId", photo}}), me.token);
  EXPECT_EQ(early.status, 409);
  EXPECT_EQ(early.code(), "picture_not_uploaded");

  // The untouched address still works, once.
  ASSERT_EQ(put_jpeg(s, good, jpeg).status, 200);
  // A different picture is sent the second time, so the comparison with the file on disk shows
  // that the first one was kept. A repeat of the same bytes would hide an overwrite.
  auto again = put_jpeg(s, good, fixture("progressive.jpg"));
  EXPECT_EQ(again.status, 409);
  EXPECT_EQ(again.code(), "picture_url_used");
  EXPECT_EQ(read_file(s.data_dir() / "pictures" / (key + ".jpg")), jpeg);
  // Exactly one file more than before: the finished picture, with no staging file beside it.
  EXPECT_EQ(stored_files(s).size(), before.size() + 1);
}

TEST_F(Pictures, AttachOnlyOwnUploadedPicturesOnce) {
  auto& s = *svc;
  const Person ana = person(s, "ana"), bob = person(s, "bob");
  auto p = post_auth(s, "/api/users/me/photo/presign", "", ana.token);
  ASSERT_EQ(p.status, 200);
  const long long photo = p.json.at("data").at("photoId").as_int64();
  // The same body is sent at every stage of the picture's life: before the upload (409), by
  // another user (403), without a token (401), by its owner (200) and once more (409). The order
  // of the calls decides the answers.
  const std::string body = json::serialize(json::object{{"photoId", photo}});

  auto before = post_auth(s, "/api/users/me/photo", body, ana.token);
  EXPECT_EQ(before.status, 409);
  EXPECT_EQ(before.code(), "picture_not_uploaded");
  ASSERT_EQ(put_jpeg(s, target_of(p.str("presignedUrl")), fixture("small.jpg")).status, 200);

  // Tried only after the upload, so the refusal comes from ownership and not from missing bytes.
  auto stolen = post_auth(s, "/api/users/me/photo", body, bob.token);
  EXPECT_EQ(stolen.status, 403);
  EXPECT_EQ(stolen.code(), "picture_not_yours");
  EXPECT_TRUE(s.get("/api/users/me", bob.token).json.at("data").at("profilePictureUrl").is_null());

  // A well-formed id that matches no picture gives 422 here, while an upload to an unknown key
  // gives 404 with the same error code.
  auto unknown = post_auth(s, "/api/users/me/photo", R"({"photoId": 987654321})", ana.token);
  EXPECT_EQ(unknown.status, 422);
  EXPECT_EQ(unknown.code(), "picture_not_found");
  // Trailing letters, a negative number, a fraction and a missing id are all malformed requests,
  // answered with 400 before the attach that must still succeed below.
  for (const std::string bad :
       {R"({"photoId": "12abc"})", R"({"photoId": -3})", R"({"photoId": 1.5})", R"({})"}) {
    auto r = post_auth(s, "/api/users/me/photo", bad, ana.token);
    EXPECT_EQ(r.status, 400) << bad << " " << r.body;
  }
  EXPECT_EQ(post_auth(s, "/api/users/me/photo", body, "").status, 401);

  ASSERT_EQ(post_auth(s, "/api/users/me/photo", body, ana.token).status, 200);
  auto twice = post_auth(s, "/api/users/me/photo", body, ana.token);
  EXPECT_EQ(twice.status, 409);
  EXPECT_EQ(twice.code(), "picture_already_used");

  // Deleting the account takes its photo off the disk and out of service.
  const std::string served = target_of(std::string(
      s.get("/api/users/me", ana.token).json.at("data").at("profilePictureUrl").as_string()));
  // Confirms that the photo is served just before the account goes, so that the 404 afterwards is
  // due to the deletion.
  ASSERT_EQ(s.get(served).status, 200);
  ASSERT_EQ(s.del("/api/users/me", ana.token).status, 200);
  EXPECT_EQ(s.get(served).status, 404);
  EXPECT_FALSE(fs::exists(s.data_dir() / "pictures" / served.substr(served.rfind('/') + 1)));
}

TEST_F(Pictures, UploadsPassCorsAndHaveTheirOwnBodyLimit) {
  auto& s = *svc;
  const Person me = person(s, "cors");
  auto p = post_auth(s, "/api/users/me/photo/presign", "", me.token);
  ASSERT_EQ(p.status, 200);
  const std::string target = target_of(p.str("presignedUrl"));

  // The desktop UI (dojova://localhost) sends a preflight for a PUT of image/jpeg.
  auto pre = s.request("OPTIONS", target, "",
                       {{"Origin", "dojova://localhost"},
                        {"Access-Control-Request-Method", "PUT"},
                        {"Access-Control-Request-Headers", "content-type"}});
  // Browsers ask first because neither PUT nor the type image/jpeg counts as a simple request. The
  // reply must name the origin, the method and the header, or the browser will not send the
  // upload.
  EXPECT_EQ(pre.status, 204);
  EXPECT_EQ(pre.header("access-control-allow-origin"), "dojova://localhost");
  EXPECT_NE(pre.header("access-control-allow-methods").find("PUT"), std::string::npos);
  EXPECT_NE(pre.header("access-control-allow-headers").find("Content-Type"), std::string::npos);
  auto foreign =
      s.request("OPTIONS", target, "",
                {{"Origin", "https://evil.example"}, {"Access-Control-Request-Method", "PUT"}});
  EXPECT_EQ(foreign.status, 403);
  // The address and the picture are both valid here, so the origin alone causes the 403: the check
  // applies to the upload itself and not just to the preflight. The slot stays unused, as the
  // upload below needs it.
  EXPECT_EQ(s.request("PUT", target, fixture("small.jpg"),
                      {{"Content-Type", "image/jpeg"}, {"Origin", "https://evil.example"}})
                .status,
            403);

  // Larger than --max-body (16 KiB here) yet a valid picture: the upload route accepts it.
  const std::string big = padded_jpeg(fixture("small.jpg"), 200 * 1024);
  // Asking for 204800 bytes takes four comment segments, so the body is over 260000 bytes.
  auto up = s.request("PUT", target, big,
                      {{"Content-Type", "image/jpeg"}, {"Origin", "dojova://localhost"}});
  EXPECT_EQ(up.status, 200) << up.body;
  // Browsers want this header on the actual reply too, not only on the preflight.
  EXPECT_EQ(up.header("access-control-allow-origin"), "dojova://localhost");
  // JSON routes keep the small limit.
  auto json_big = s.post_raw("/api/auth/login", R"({"login":")" + std::string(20000, 'a') + "\"}");
  // The 20000-character login exceeds 16384 bytes. This route answers 400 for an oversized body,
  // where the upload route answers 413.
  EXPECT_EQ(json_big.status, 400);
  EXPECT_EQ(json_big.code(), "payload_too_large");
}

TEST(PicturesLimits, OversizedUploadIsRefusedBeforeItIsRead) {
  // A service of its own, because the picture limit is set at start and the shared one runs with
  // another.
  Service s({"--picture-max-bytes", "65536"});
  const Person me = person(s, "big");
  auto p = post_auth(s, "/api/users/me/photo/presign", "", me.token);
  ASSERT_EQ(p.status, 200);
  const std::string target = target_of(p.str("presignedUrl"));
  auto r = s.request("PUT", target, padded_jpeg(fixture("small.jpg"), 70000),
                     {{"Content-Type", "image/jpeg"}, {"Origin", "dojova://localhost"}});
  EXPECT_EQ(r.status, 413) << r.body;
  EXPECT_EQ(r.code(), "picture_too_large");
  // Without this header on the refusal, the browser would hide the status and error code from the
  // UI.
  EXPECT_EQ(r.header("access-control-allow-origin"), "dojova://localhost");
  // An empty list can be expected here, as no other test uses this service.
  EXPECT_TRUE(stored_files(s).empty());
  // The same slot still takes a picture within the limit.
  EXPECT_EQ(put_jpeg(s, target, fixture("small.jpg")).status, 200);

  // A user cannot hoard upload slots.
  int refused = 0;
  // Stops at the first 429. The test does not fix the exact number of open slots, only that the
  // limit is reached within 25 further requests; if all were granted, refused would stay 0 and the
  // check below would fail.
  for (int i = 0; i < 25 && !refused; ++i) {
    auto q = post_auth(s, "/api/users/me/photo/presign", "", me.token);
    if (q.status == 429) {
      EXPECT_EQ(q.code(), "too_many_pending_pictures");
      ++refused;
    } else {
      ASSERT_EQ(q.status, 200);
    }
  }
  EXPECT_EQ(refused, 1);
}

namespace {

// An approved academy of `owner`; its join code in `code`.
long long make_academy(Service& s, const Person& owner, const Person& admin,
                       const std::string& name, std::string* code = nullptr) {
  // The owner drafts the academy and the administrator validates it; the join code is read from
  // the reply to the validation. The checks are EXPECT because the ASSERT macros cannot be used in
  // a function that returns a value.
  auto d = send(
      s, "POST", "/api/academies/draft", owner,
      json::object{
          {"name", name},
          {"size", "10-50"},
          {"website", "https://dojo.example"},
          {"sportIds", json::array{1}},
          {"addresses", json::array{json::object{{"name", "Main"},
                                                 {"place_id", "MANUAL_Main"},
                                                 {"is_primary", true},
                                                 {"formatted_address", "1 Rue de Rivoli, Paris"},
                                                 {"latitude", 48.86},
                                                 {"longitude", 2.35},
                                                 {"city", "Paris"},
                                                 {"country_code", "FR"}}}}});
  EXPECT_EQ(d.status, 201) << d.body;
  const long long id = d.json.at("data").at("id").as_int64();
  auto v = send(s, "POST", "/api/academies/draft/" + std::to_string(id) + "/validate", admin);
  EXPECT_EQ(v.status, 200) << v.body;
  // Callers that need no members leave code null.
  if (code) *code = std::string(v.json.at("data").at("join_code").as_string());
  return id;
}

// Presigns through `path`, uploads `jpeg`; returns {photoId, served path}.
std::pair<long long, std::string> presign_and_upload(Service& s, const std::string& path,
                                                     const Person& who, const std::string& jpeg,
                                                     const json::value& body = nullptr) {
  auto p = send(s, "POST", path, who, body);
  EXPECT_EQ(p.status, 200) << p.body;
  const std::string url = p.str("presignedUrl");
  EXPECT_EQ(put_jpeg(s, target_of(url), jpeg).status, 200);
  // The picture is uploaded but not attached, so the returned path answers 404 until the caller
  // attaches the id.
  return {p.json.at("data").at("photoId").as_int64(), "/pictures/" + key_of(url) + ".jpg"};
}

}  // namespace

TEST_F(Pictures, AcademyLogoAndCoverBelongToItsManagers) {
  auto& s = *svc;
  const Person adm = admin(s);
  const Person owner = person(s, "owner"), student = person(s, "student"),
               outsider = person(s, "outsider");
  std::string code;
  const long long academy = make_academy(s, owner, adm, "Logo Dojo", &code);
  const long long other = make_academy(s, owner, adm, "Other Dojo");
  ASSERT_EQ(send(s, "POST", "/api/academies/join", student, json::object{{"code", code}}).status,
            201);
  // Joining is followed by the owner's validation, so the student is a confirmed member. The
  // refusals below are then about not managing the academy, not about a pending membership.
  ASSERT_EQ(send(s, "PUT",
                 "/api/academies/" + std::to_string(academy) + "/users/" +
                     std::to_string(student.id) + "/validate",
                 owner)
                .status,
            200);
  const std::string base = "/api/academies/" + std::to_string(academy);
  const std::string jpeg = fixture("small.jpg");

  // Members who do not manage the academy, and outsiders, can neither reserve nor attach.
  for (const Person* who : {&student, &outsider}) {
    for (const std::string op : {"/photo/presign", "/cover/presign"}) {
      auto r = send(s, "POST", base + op, *who);
      // Either status counts as a refusal; the test does not settle which of the two each person
      // gets.
      EXPECT_TRUE(r.status == 403 || r.status == 404) << op << " " << r.body;
    }
  }
  // Left unattached for now: the wrong uses below need a picture that is ready but not yet taken.
  auto [logo, logo_served] = presign_and_upload(s, base + "/photo/presign", owner, jpeg);
  auto stolen = send(s, "POST", base + "/photo", student,
                     json::object{{"academyId", academy}, {"photoId", logo}});
  EXPECT_EQ(stolen.status, 403) << stolen.body;
  EXPECT_EQ(s.get(logo_served).status, 404);

  // A logo is not a cover, nor another academy's logo, nor the owner's own photo.
  const std::string other_base = "/api/academies/" + std::to_string(other);
  // The owner uploaded the picture and manages both academies, so rights are no obstacle and only
  // the purpose fixed at presign can cause the 409. The attach further down shows that these
  // attempts did not use the picture up.
  for (const auto& [path, body] : std::vector<std::pair<std::string, json::object>>{
           {base + "/cover", {{"photoId", logo}}},
           {other_base + "/photo", {{"academyId", other}, {"photoId", logo}}},
           {"/api/users/me/photo", {{"photoId", logo}}}}) {
    auto r = send(s, "POST", path, owner, body);
    EXPECT_EQ(r.status, 409) << path << " " << r.body;
    EXPECT_EQ(r.code(), "picture_wrong_purpose");
  }
  // The academy in the body disagrees with the one in the path. The owner manages both, so the 400
  // comes from the contradiction itself.
  auto mismatch = send(s, "POST", base + "/photo", owner,
                       json::object{{"academyId", other}, {"photoId", logo}});
  EXPECT_EQ(mismatch.status, 400) << mismatch.body;

  auto a = send(s, "POST", base + "/photo", owner,
                json::object{{"academyId", academy}, {"photoId", logo}});
  ASSERT_EQ(a.status, 200) << a.body;
  EXPECT_EQ(a.json.at("data").at("academy").at("profilePictureUrl").as_string(),
            kPublic + logo_served);
  // One spelling: the record does not repeat the logo under a second name.
  EXPECT_FALSE(a.json.at("data").at("academy").as_object().contains("profile_picture_url"));
  EXPECT_EQ(s.get(logo_served).body, jpeg);
  // An ordinary member sees the logo too, although setting it was refused.
  EXPECT_EQ(send(s, "GET", base, student).json.at("data").at("profilePictureUrl").as_string(),
            kPublic + logo_served);

  // Cover: the content type asked for must be JPEG; an administrator may set it.
  EXPECT_EQ(
      send(s, "POST", base + "/cover/presign", owner, json::object{{"contentType", "image/png"}})
          .status,
      400);
  const std::string wide = fixture("progressive.jpg");
  auto [cover, cover_served] = presign_and_upload(s, base + "/cover/presign", adm, wide,
                                                  json::object{{"contentType", "image/jpeg"}});
  // The cover route is called without academyId in the body; the path alone identifies the
  // academy.
  auto c = send(s, "POST", base + "/cover", adm, json::object{{"photoId", cover}});
  ASSERT_EQ(c.status, 200) << c.body;
  EXPECT_EQ(c.json.at("data").at("academy").at("coverPictureUrl").as_string(),
            kPublic + cover_served);
  EXPECT_EQ(s.get(cover_served).body, wide);

  // A new logo replaces the old one; removing the logo leaves the cover alone.
  auto [logo2, logo2_served] = presign_and_upload(s, base + "/photo/presign", owner, wide);
  ASSERT_EQ(send(s, "POST", base + "/photo", owner,
                 json::object{{"academyId", academy}, {"photoId", logo2}})
                .status,
            200);
  EXPECT_EQ(s.get(logo_served).status, 404);
  // substr(1) drops the leading slash: "/pictures/K.jpg" becomes "pictures/K.jpg". With the slash,
  // the path operator would take it as absolute and discard data_dir().
  EXPECT_FALSE(fs::exists(s.data_dir() / logo_served.substr(1)));
  // Tried while a logo is in place, so there is something the student could have removed.
  EXPECT_EQ(send(s, "DELETE", base + "/photo", student).status, 403);
  auto d = send(s, "DELETE", base + "/photo", owner, json::object{{"academyId", academy}});
  ASSERT_EQ(d.status, 200) << d.body;
  EXPECT_TRUE(d.json.at("data").at("academy").at("profilePictureUrl").is_null());
  EXPECT_EQ(s.get(logo2_served).status, 404);
  EXPECT_FALSE(fs::exists(s.data_dir() / logo2_served.substr(1)));
  // Logo and cover are separate places: the logo's removal must leave this file served until the
  // cover is deleted as well.
  EXPECT_EQ(s.get(cover_served).status, 200);
  auto dc = send(s, "DELETE", base + "/cover", owner);
  ASSERT_EQ(dc.status, 200) << dc.body;
  EXPECT_TRUE(dc.json.at("data").at("academy").at("coverPictureUrl").is_null());
  EXPECT_EQ(s.get(cover_served).status, 404);
  // The academy does not exist, so even someone who manages others gets 404.
  EXPECT_EQ(send(s, "POST", "/api/academies/999999/photo/presign", owner).status, 404);
}

TEST_F(Pictures, ManagedMembersPhotoIsSetByTheAcademysManagers) {
  auto& s = *svc;
  const Person adm = admin(s);
  const Person owner = person(s, "mowner"), kid = person(s, "kid"), member = person(s, "member");
  std::string code;
  const long long academy = make_academy(s, owner, adm, "Kids Dojo", &code);
  // Both only join, with no validation by the owner as in the logo test; that is enough for the
  // manager to act on the managed account.
  for (const Person* who : {&kid, &member})
    ASSERT_EQ(send(s, "POST", "/api/academies/join", *who, json::object{{"code", code}}).status,
              201);
  // No route creates managed accounts yet: mark one by hand.
  s.exec_sql("UPDATE users SET is_managed = 1 WHERE id = " + std::to_string(kid.id));
  const std::string base = "/api/academies/" + std::to_string(academy) + "/users/";
  const std::string kid_photo = base + std::to_string(kid.id) + "/photo";

  // Belonging to the same academy gives no right over the managed member's photo.
  EXPECT_EQ(send(s, "POST", kid_photo + "/presign", member).status, 403);
  // Managers may set photos for managed accounts only. A regular member is answered with 404, as
  // if there were no such managed member.
  auto regular = send(s, "POST", base + std::to_string(member.id) + "/photo/presign", owner);
  EXPECT_EQ(regular.status, 404) << regular.body;

  auto [photo, served] = presign_and_upload(s, kid_photo + "/presign", owner, fixture("small.jpg"));
  // The owner uploads and attaches, but the picture becomes the profile picture of the managed
  // member named in the path.
  auto a = send(s, "POST", kid_photo, owner, json::object{{"photoId", photo}});
  ASSERT_EQ(a.status, 200) << a.body;
  EXPECT_EQ(a.json.at("data").at("user").at("profilePictureUrl").as_string(), kPublic + served);
  EXPECT_EQ(s.get(served).status, 200);

  // The member's own photo takes the same place: the academy's one goes.
  auto [own, own_served] =
      presign_and_upload(s, "/api/users/me/photo/presign", kid, fixture("progressive.jpg"));
  ASSERT_EQ(send(s, "POST", "/api/users/me/photo", kid, json::object{{"photoId", own}}).status,
            200);
  // One user has one photo, whoever set it, so the replaced file must leave both the served
  // addresses and the disk.
  EXPECT_EQ(s.get(served).status, 404);
  EXPECT_FALSE(fs::exists(s.data_dir() / served.substr(1)));

  // The photo now in place is the one the member uploaded personally; the manager can remove that
  // too.
  auto d = send(s, "DELETE", kid_photo, owner);
  ASSERT_EQ(d.status, 200) << d.body;
  EXPECT_TRUE(d.json.at("data").at("user").at("profilePictureUrl").is_null());
  EXPECT_EQ(s.get(own_served).status, 404);
}
