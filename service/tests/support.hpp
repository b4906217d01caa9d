#pragma once
// Test support: start the real service binary, talk HTTP to it, read its outbox.
#include <boost/json.hpp>

#include <filesystem>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace dojova::test {

namespace json = boost::json;

struct Res {
  int status = 0;
  std::string body;
  json::value json;                                 // null when the body is not JSON
  std::multimap<std::string, std::string> headers;  // lower-case names
  std::string header(const std::string& name) const;
  // body.data.<name> or body.<name>
  std::string str(const std::string& name) const;
  std::string code() const;  // error.code
};

// The store the suites run on: SQLite in each service's data directory by default, PostgreSQL
// when DOJOVA_TEST_BACKEND=postgresql (on the cluster named by DOJOVA_TEST_DATABASE_URL).
bool on_postgresql();

// A fresh PostgreSQL database for one service (or one in-process context), dropped with this
// object; on SQLite it holds nothing and url() is empty.
class TestDatabase {
 public:
  // `postgresql` true: a database even when the suites otherwise run on SQLite.
  explicit TestDatabase(bool postgresql = on_postgresql());
  ~TestDatabase();
  TestDatabase(const TestDatabase&) = delete;
  TestDatabase& operator=(const TestDatabase&) = delete;
  // postgresql://… of the database, or "" on SQLite.
  const std::string& url() const { return url_; }

 private:
  std::string name_, url_;
};

class Service {
 public:
  // Starts `dojova-service serve` with fast argon2 parameters plus `extra` arguments. On
  // PostgreSQL it gets a database of its own, unless `extra` names one (--database-url): a
  // second instance on the first one's store.
  explicit Service(std::vector<std::string> extra = {});
  ~Service();
  Service(const Service&) = delete;

  Res request(const std::string& method, const std::string& target, const std::string& body = "",
              const std::map<std::string, std::string>& headers = {});
  Res get(const std::string& target, const std::string& token = "");
  Res post(const std::string& target, const json::value& body, const std::string& token = "");
  Res post_raw(const std::string& target, const std::string& body,
               const std::map<std::string, std::string>& h = {});
  Res del(const std::string& target, const std::string& token = "");
  // Sends bytes as they are; returns the status of the answer (0 when none came).
  int raw(const std::string& bytes, std::string* answer = nullptr);

  // Waits (up to 5 s) for an outbox message to `to` whose body holds `marker`; returns the
  // link (http...) of the n-th such message, counting from the newest (0).
  std::string link(const std::string& to, const std::string& marker, int newest_index = 0);
  int outbox_count(const std::string& to);
  // The 6-digit code of the newest outbox message to `to` that holds one (waits up to 5 s).
  std::string code(const std::string& to);

  // Signs up (and verifies through the e-mailed link when `verify`); returns the user id.
  long long signup(const std::string& email, const std::string& password, bool verify = true);
  // Logs in; returns the answer.
  Res login(const std::string& email, const std::string& password);

  std::uint16_t port() const { return port_; }
  const std::filesystem::path& data_dir() const { return dir_; }
  // The store's address on PostgreSQL, "" on SQLite (the store is data_dir()/dojova.sqlite3).
  const std::string& database_url() const { return database_url_; }
  // Runs one statement on the service's store, whichever it is, from outside the service.
  void exec_sql(const std::string& sql);
  std::string base() const { return "http://127.0.0.1:" + std::to_string(port_); }
  void stop();
  int exit_status() const { return exit_status_; }

 private:
  std::filesystem::path dir_;
  std::unique_ptr<TestDatabase> own_database_;
  std::string database_url_;
  std::uint16_t port_ = 0;
  int pid_ = -1;
  int exit_status_ = -1;
};

// Runs the binary with arguments; returns its exit status and fills `out` with stdout.
int run_cli(const std::vector<std::string>& args, std::string* out = nullptr);
std::filesystem::path temp_dir(const std::string& prefix);
std::string unique_email(const std::string& tag);
// Query value of `name` in a URL.
std::string query_param(const std::string& url, const std::string& name);
// Current TOTP code of a base32 secret.
std::string totp_now(const std::string& secret_b32, int offset_steps = 0);

inline const char* kPassword = "Passw0rd!";

// Service flags that lift the sign-up, login and e-mail limits, for suites that create many
// accounts and are not about rate limits.
inline const std::vector<std::string> kFastLimits = {
    "--rate-limit",
    "login=100000/60,login_ip=100000/60,signup=100000/60,mfa=100000/60,email=100000/60,"
    "email_ip=100000/60"};

}  // namespace dojova::test
