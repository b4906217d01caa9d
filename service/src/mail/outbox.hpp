#pragma once
// E-mail outbox: every message is a row of `outbox` plus an RFC 5322 file
// <data-dir>/outbox/<id>.eml. The row is written inside the caller's transaction; the worker
// writes the file once that row is committed (and at start for rows a crash left without one),
// so a rolled-back or interrupted request never leaves a file behind. The worker also sends
// unsent rows by SMTP (libcurl) when --smtp-url is set, each claimed in the store first so that
// instances sharing it send a message once, and runs deferred jobs.
#include <soci/soci.h>

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <filesystem>
#include <functional>
#include <map>
#include <mutex>
#include <string>
#include <thread>

#include "app/settings.hpp"
#include "storage/db.hpp"

namespace dojova::mail {

class Outbox {
 public:
  Outbox(storage::Db& db, const Settings& s);
  ~Outbox();

  // Stores one message (its row; the worker adds the .eml file after the commit). Returns its id.
  std::int64_t queue(soci::session& s, const std::string& to, const std::string& subject,
                     const std::string& body, const std::string& tmpl);
  // Writes the files of the messages queued so far whose transaction has committed, on the
  // calling thread: a request calls it before answering, so its messages exist as files by the
  // time the client reads the answer. The worker does the same for the rest.
  void flush();
  // Runs `job` on the worker thread (used to keep answers' timing independent of e-mails).
  void later(std::function<void()> job);
  void start();
  void stop();
  // Blocks until the deferred jobs queued so far ran (for commands and tests).
  void drain();

  static std::string render_eml(const std::string& from, const std::string& to,
                                const std::string& subject, const std::string& body,
                                std::int64_t id, std::int64_t when);

 private:
  void run();
  // Writes the files of committed rows that have none; false while a queued row is not
  // visible yet (its transaction still runs).
  bool write_files();
  void remove_orphans();
  void send_pending();
  // Takes message `id` for this process unless it is sent or another live claim holds it.
  bool claim(std::int64_t id);
  bool send_one(std::int64_t id, const std::string& to, const std::string& eml, std::string& error);

  storage::Db& db_;
  const Settings& settings_;
  std::filesystem::path dir_;
  std::mutex mu_;
  std::condition_variable cv_;
  std::deque<std::function<void()>> jobs_;
  std::map<std::int64_t, std::chrono::steady_clock::time_point> unwritten_;  // id -> give up at
  bool stop_ = false, wake_ = false, busy_ = false;
  std::thread thread_;
};

}  // namespace dojova::mail
