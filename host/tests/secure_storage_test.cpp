/*
 * Runs the secret store against real files, then through the page bridge. Each test makes a
 * `TempDir`, opens a store in or below it, and checks both the answers and what was left on disk:
 * contents, permission bits and file names. The last test sends the same operations as JSON
 * messages into a fake shell and reads the answers from the scripts that come back. The tests
 * share no directory, but the bus address set for the keyring test stays in the environment of the
 * process.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <regex>

#include "bridge/bridge.hpp"
#include "commands/command_family.hpp"
#include "commands/core_commands.hpp"
#include "fake_shell.hpp"
#include "secure_storage/secret_store.hpp"

namespace {

using namespace dojova;
namespace fs = std::filesystem;
namespace json = boost::json;

class TempDir {
 public:
  TempDir() {
    // The process id keeps parallel runs apart and the test name keeps tests apart. gtest has a
    // current test only while one is running, so a TempDir must be made inside a test body.
    path_ = fs::temp_directory_path() /
            ("dojova-secrets-" + std::to_string(::getpid()) + "-" +
             ::testing::UnitTest::GetInstance()->current_test_info()->name());
    // Clears what an earlier run with the same process id may have left. The directory is not
    // created here, so the store has to make it on its first write.
    fs::remove_all(path_);
  }
  ~TempDir() { fs::remove_all(path_); }
  const fs::path& path() const { return path_; }

 private:
  fs::path path_;
};

// Reads the whole file as raw bytes. A file that cannot be opened gives an empty string.
std::string contents(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

unsigned mode(const fs::path& p) {
  // Zeroed first, so a failed `stat` yields mode 0, which matches none of the expected modes.
  struct stat st {};
  ::stat(p.c_str(), &st);
  // Keeps the nine permission bits and drops the file type: a regular file with st_mode 0100600
  // gives 0600.
  return st.st_mode & 0777;
}

TEST(FileSecretStore, KeepsValuesAcrossInstancesSealedAndPrivate) {
  TempDir dir;
  const std::string token = "eyJhbGciOi.refresh-token-value";
  {
    // This store is destroyed at the end of the block, so what `again` reads must have come from
    // disk.
    auto store = secure_storage::make_file_store(dir.path() / "protected");
    // Two layers: the outer result says whether the read worked, the inner optional whether the
    // key has a value. An unknown key is a successful read of nothing.
    EXPECT_EQ(store->get("session.refresh").value(), std::nullopt);
    ASSERT_TRUE(store->set("session.refresh", token));
    ASSERT_TRUE(store->set("session.access", "short"));
    ASSERT_TRUE(store->remove("session.access"));
    // Removing a key that was never set succeeds, so callers need not look first.
    ASSERT_TRUE(store->remove("never-set"));
  }
  auto again = secure_storage::make_file_store(dir.path() / "protected");
  EXPECT_EQ(again->get("session.refresh").value(), token);
  EXPECT_EQ(again->get("session.access").value(), std::nullopt);

  const auto data = dir.path() / "protected" / "secrets.bin";
  // Neither the value nor the key name may appear as plain text in the file.
  EXPECT_EQ(contents(data).find("refresh-token-value"), std::string::npos);
  EXPECT_EQ(contents(data).find("session.refresh"), std::string::npos);
  EXPECT_EQ(mode(data), 0600u);
  EXPECT_EQ(mode(dir.path() / "protected" / "secrets.key"), 0600u);
  EXPECT_EQ(mode(dir.path() / "protected"), 0700u);
}

TEST(FileSecretStore, ADamagedStoreIsReportedThenSetAsideOnTheNextWrite) {
  TempDir dir;
  auto store = secure_storage::make_file_store(dir.path());
  ASSERT_TRUE(store->set("k", "v"));
  auto bytes = contents(dir.path() / "secrets.bin");
  // Flips one bit in the middle. The length stays the same, so the damage shows only in the
  // content.
  bytes[bytes.size() / 2] ^= 0x01;
  std::ofstream(dir.path() / "secrets.bin", std::ios::binary | std::ios::trunc) << bytes;

  // Read before writing: a damaged store must give an error, not the empty answer of a key that
  // was never set.
  const auto read = store->get("k");
  ASSERT_FALSE(read);
  EXPECT_NE(read.error().message.find("damaged"), std::string::npos);
  ASSERT_TRUE(store->set("k", "fresh"));
  EXPECT_EQ(store->get("k").value(), "fresh");
  bool set_aside = false;
  // Only the start of the name is matched, because the part after the dash is not fixed here.
  for (const auto& e : fs::directory_iterator(dir.path()))
    set_aside |= e.path().filename().string().starts_with("secrets.bin.unreadable-");
  EXPECT_TRUE(set_aside) << "the unreadable store was not kept";
}

TEST(FileSecretStore, RefusesBadKeysAndOversizedValues) {
  TempDir dir;
  auto store = secure_storage::make_file_store(dir.path());
  // Empty, with a space, like a path, not ASCII, and one character over the limit; both writing
  // and reading must refuse them.
  for (const std::string& key :
       {std::string(), std::string("a b"), std::string("../x"), std::string("é"),
        std::string(secure_storage::kMaxKeyLength + 1, 'k')}) {
    EXPECT_FALSE(store->set(key, "v")) << key;
    EXPECT_FALSE(store->get(key)) << key;
  }
  // The counterpart: hyphen, colon, underscore and at sign are accepted in a key.
  EXPECT_TRUE(store->set("dojova-auth:refresh_token@v1", "v"));
  EXPECT_FALSE(store->set("k", std::string(secure_storage::kMaxValueBytes + 1, 'x')));
}

TEST(SecretStoreChoice, FallsBackToTheEncryptedFileWhenNoKeyringAnswers) {
  TempDir dir;
  ::setenv("DBUS_SESSION_BUS_ADDRESS", "unix:path=/nonexistent/dojova-test-bus", 1);
  // The bus address must be replaced before this call. It names a socket that does not exist, so
  // no keyring can answer.
  auto store = secure_storage::make_secret_store("com.dojova.academy.desktop.test", dir.path());
  ASSERT_TRUE(store->set("session", "value"));
  EXPECT_EQ(store->get("session").value(), "value");
  EXPECT_NE(store->describe().find("encrypted file"), std::string::npos);
  EXPECT_TRUE(fs::exists(dir.path() / "secrets.bin"));
}

TEST(SecureStorageFamily, GetsSetsAndRemovesThroughTheBridge) {
  TempDir dir;
  fakeshell::FakeShell shell;
  auto bridge = commands::make_bridge({"Dojova", "1.0.940", "id", "bin"}, "dojova://localhost");
  auto family = commands::make_secure_storage_family(
      bridge,
      std::shared_ptr<secure_storage::SecretStore>(secure_storage::make_file_store(dir.path())));
  family->install(shell);
  std::smatch m;
  // The first startup script carries the key as a constant; the messages posted below repeat it in
  // their `key` field.
  ASSERT_TRUE(std::regex_search(shell.scripts[0], m, std::regex("const KEY = \"([0-9a-f]+)\"")));
  const std::string key = m[1];
  std::uint64_t id = 0;
  auto call = [&](std::string_view cmd, json::value args,
                  std::string label = "main") -> std::string {
    // The count before posting is the index of the first script that the post adds.
    const auto before = shell.script_count();
    shell.post(json::serialize(json::object{
                   {"id", ++id}, {"cmd", cmd}, {"args", std::move(args)}, {"key", key}}),
               label);
    auto s = shell.script(before);
    // Drops everything up to the first comma, which ends the id: `__settle(1,true,null)` becomes
    // `true,null)`. The closing parenthesis stays and is part of the expected texts.
    return s ? s->second.substr(s->second.find(',') + 1) : "no answer";
  };
  EXPECT_EQ(call("plugin:secure-storage|get", json::object{{"key", "refresh"}}), "true,null)");
  EXPECT_EQ(call("plugin:secure-storage|set", json::object{{"key", "refresh"}, {"value", "t0k"}}),
            "true,null)");
  EXPECT_EQ(call("plugin:secure-storage|get", json::object{{"key", "refresh"}}), "true,\"t0k\")");
  // Same command and same key, but from the window labelled `other`: the refusal depends on the
  // window.
  EXPECT_EQ(call("plugin:secure-storage|get", json::object{{"key", "refresh"}}, "other"),
            "false,\"Command plugin:secure-storage|get not allowed by ACL\")");
  // A value of the wrong type and an absent value get different messages; neither may change the
  // stored secret.
  EXPECT_EQ(call("plugin:secure-storage|set", json::object{{"key", "refresh"}, {"value", 5}}),
            "false,\"invalid argument `value`: expected a text\")");
  EXPECT_EQ(call("plugin:secure-storage|set", json::object{{"key", "refresh"}}),
            "false,\"invalid argument `value`: missing\")");
  EXPECT_EQ(call("plugin:secure-storage|remove", json::object{{"key", "refresh"}}), "true,null)");
  EXPECT_EQ(call("plugin:secure-storage|get", json::object{{"key", "refresh"}}), "true,null)");
}

}  // namespace
