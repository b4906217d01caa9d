#include "mail/outbox.hpp"

#include <curl/curl.h>
#include <sodium.h>
#include <spdlog/spdlog.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <fstream>

#include "server/http.hpp"
#include "server/idempotency.hpp"

namespace dojova::mail {

Outbox::Outbox(storage::Db& db, const Settings& s)
    : db_(db), settings_(s), dir_(s.data_dir / "outbox") {
  std::filesystem::create_directories(dir_);
}

Outbox::~Outbox() {
  stop();
}

static std::string encode_header(const std::string& text) {
  bool ascii = true;
  for (unsigned char c : text)
    if (c >= 0x80 || c < 0x20) ascii = false;
  if (ascii) return text;
  std::string out(sodium_base64_ENCODED_LEN(text.size(), sodium_base64_VARIANT_ORIGINAL), '\0');
  sodium_bin2base64(out.data(), out.size(), reinterpret_cast<const unsigned char*>(text.data()),
                    text.size(), sodium_base64_VARIANT_ORIGINAL);
  out.resize(std::strlen(out.c_str()));
  return "=?UTF-8?B?" + out + "?=";
}

static std::string crlf(const std::string& s) {
  std::string out;
  for (std::size_t i = 0; i < s.size(); ++i) {
    if (s[i] == '\n' && (i == 0 || s[i - 1] != '\r')) out += '\r';
    out += s[i];
  }
  return out;
}

std::string Outbox::render_eml(const std::string& from, const std::string& to,
                               const std::string& subject, const std::string& body, std::int64_t id,
                               std::int64_t when) {
  std::time_t t = static_cast<std::time_t>(when);
  std::tm tm{};
  gmtime_r(&t, &tm);
  char date[64];
  std::strftime(date, sizeof date, "%a, %d %b %Y %H:%M:%S +0000", &tm);
  std::string eml;
  eml += "From: " + from + "\n";
  eml += "To: " + to + "\n";
  eml += "Subject: " + encode_header(subject) + "\n";
  eml += std::string("Date: ") + date + "\n";
  eml +=
      "Message-ID: <outbox-" + std::to_string(id) + "-" + std::to_string(when) + "@dojova.local>\n";
  eml += "MIME-Version: 1.0\n";
  eml += "Content-Type: text/plain; charset=UTF-8\n";
  eml += "Content-Transfer-Encoding: 8bit\n\n";
  eml += body;
  return crlf(eml);
}

std::int64_t Outbox::queue(soci::session& s, const std::string& to, const std::string& subject,
                           const std::string& body, const std::string& tmpl) {
  std::int64_t now = now_s();
  long long id = 0;
  s << "INSERT INTO outbox (to_address, subject, body_text, template, created_at) "
       "VALUES (:to, :su, :b, :t, :c) RETURNING id",
      soci::use(to), soci::use(subject), soci::use(body), soci::use(tmpl), soci::use(now),
      soci::into(id);
  {
    std::lock_guard lk(mu_);
    unwritten_[id] = std::chrono::steady_clock::now() + std::chrono::seconds(30);
  }
  spdlog::info(R"({{"event":"mail_queued","id":{},"template":"{}"}})", id, tmpl);
  {
    std::lock_guard lk(mu_);
    wake_ = true;
  }
  cv_.notify_all();
  return id;
}

static std::string file_name(std::int64_t id) {
  char name[32];
  std::snprintf(name, sizeof name, "%06lld.eml", static_cast<long long>(id));
  return name;
}

// Written under a temporary name and renamed, so a reader never sees half a message.
static void write_file(const std::filesystem::path& path, const std::string& text) {
  auto tmp = path;
  tmp += ".tmp";
  {
    std::ofstream out(tmp, std::ios::binary | std::ios::trunc);
    out << text;
    out.flush();
    if (!out) throw std::runtime_error("cannot write " + tmp.string());
  }
  std::filesystem::rename(tmp, path);
}

void Outbox::flush() {
  {
    std::lock_guard lk(mu_);
    if (unwritten_.empty()) return;
  }
  try {
    write_files();
  } catch (const std::exception& e) {
    spdlog::error(R"({{"event":"outbox_write_failed","what":{}}})",
                  boost::json::serialize(boost::json::value(e.what())));
  }
}

bool Outbox::write_files() {
  // One writer at a time: request threads and the worker may flush together.
  static std::mutex writing;
  std::lock_guard serial(writing);
  struct Row {
    long long id, created;
    std::string to, subject, body;
  };
  auto rows = db_.read([&](soci::session& s) {
    std::vector<Row> v;
    soci::rowset<soci::row> rs =
        (s.prepare << "SELECT id, to_address, subject, body_text, created_at FROM outbox WHERE "
                      "eml_file IS NULL ORDER BY id LIMIT 500");
    for (const auto& r : rs)
      v.push_back({storage::get_i64(r, 0), storage::get_i64(r, 4), storage::get_str(r, 1),
                   storage::get_str(r, 2), storage::get_str(r, 3)});
    return v;
  });
  for (const auto& r : rows) {
    const std::string name = file_name(r.id);
    write_file(dir_ / name,
               render_eml(settings_.smtp_from, r.to, r.subject, r.body, r.id, r.created));
    db_.write([&](soci::session& s) {
      s << "UPDATE outbox SET eml_file = :f WHERE id = :id", soci::use(name), soci::use(r.id);
    });
  }
  std::lock_guard lk(mu_);
  for (const auto& r : rows) unwritten_.erase(r.id);
  // Rows that never become visible belonged to transactions that rolled back.
  const auto now = std::chrono::steady_clock::now();
  for (auto it = unwritten_.begin(); it != unwritten_.end();)
    it = it->second < now ? unwritten_.erase(it) : std::next(it);
  return unwritten_.empty();
}

// Files an earlier version wrote before its transaction rolled back or the process died.
void Outbox::remove_orphans() {
  std::error_code ec;
  for (const auto& e : std::filesystem::directory_iterator(dir_, ec)) {
    const auto stem = e.path().stem().string();
    const auto ext = e.path().extension().string();
    if (ext == ".tmp") {
      std::filesystem::remove(e.path(), ec);
      continue;
    }
    if (ext != ".eml" || stem.empty() || stem.size() > 18 ||
        stem.find_first_not_of("0123456789") != std::string::npos)
      continue;
    const long long id = std::stoll(stem);
    int rows = db_.read([&](soci::session& s) {
      int n = 0;
      s << "SELECT COUNT(*) FROM outbox WHERE id = :id", soci::use(id), soci::into(n);
      return n;
    });
    if (rows == 0) {
      std::filesystem::remove(e.path(), ec);
      spdlog::warn(R"({{"event":"outbox_orphan_removed","file":"{}"}})",
                   e.path().filename().string());
    }
  }
}

void Outbox::later(std::function<void()> job) {
  {
    std::lock_guard lk(mu_);
    jobs_.push_back(std::move(job));
  }
  cv_.notify_all();
}

void Outbox::drain() {
  std::unique_lock lk(mu_);
  if (!thread_.joinable()) {
    while (!jobs_.empty()) {
      auto j = std::move(jobs_.front());
      jobs_.pop_front();
      lk.unlock();
      j();
      lk.lock();
    }
    return;
  }
  cv_.wait(lk, [&] { return (jobs_.empty() && !busy_) || stop_; });
}

void Outbox::start() {
  if (thread_.joinable()) return;
  remove_orphans();
  write_files();
  stop_ = false;
  thread_ = std::thread([this] { run(); });
}

void Outbox::stop() {
  {
    std::lock_guard lk(mu_);
    stop_ = true;
  }
  cv_.notify_all();
  if (thread_.joinable()) thread_.join();
  try {
    write_files();
  } catch (const std::exception& e) {
    spdlog::error(R"({{"event":"outbox_write_failed","what":{}}})",
                  boost::json::serialize(boost::json::value(e.what())));
  }
}

void Outbox::run() {
  auto next_send = std::chrono::steady_clock::now();
  for (;;) {
    std::function<void()> job;
    {
      std::unique_lock lk(mu_);
      cv_.wait_until(lk, next_send, [&] { return stop_ || !jobs_.empty() || wake_; });
      if (stop_ && jobs_.empty()) return;
      if (!jobs_.empty()) {
        job = std::move(jobs_.front());
        jobs_.pop_front();
        busy_ = true;
      } else if (wake_) {
        // A message was written inside a transaction that commits right after: its file follows
        // as soon as the row is visible, and it is sent shortly.
        wake_ = false;
        next_send =
            std::min(next_send, std::chrono::steady_clock::now() + std::chrono::milliseconds(300));
      }
    }
    if (!job) {
      bool pending = false;
      {
        std::lock_guard lk(mu_);
        pending = !unwritten_.empty();
      }
      if (pending) {
        bool done = false;
        try {
          done = write_files();
        } catch (const std::exception& e) {
          spdlog::error(R"({{"event":"outbox_write_failed","what":{}}})",
                        boost::json::serialize(boost::json::value(e.what())));
        }
        if (!done) {
          std::unique_lock lk(mu_);
          cv_.wait_for(lk, std::chrono::milliseconds(20), [&] { return stop_; });
        }
        continue;
      }
      if (std::chrono::steady_clock::now() < next_send) continue;
    }
    if (job) {
      try {
        job();
      } catch (const soci::soci_error& e) {
        spdlog::error(R"({{"event":"background_job_failed","what":{}}})",
                      boost::json::serialize(boost::json::value(e.get_error_message())));
      } catch (const std::exception& e) {
        spdlog::error(R"({{"event":"background_job_failed","what":{}}})",
                      boost::json::serialize(boost::json::value(e.what())));
      }
      {
        std::lock_guard lk(mu_);
        busy_ = false;
      }
      cv_.notify_all();
      continue;
    }
    if (!settings_.smtp_url.empty()) {
      try {
        send_pending();
      } catch (const soci::soci_error& e) {
        spdlog::error(R"({{"event":"smtp_failed","what":{}}})",
                      boost::json::serialize(boost::json::value(e.get_error_message())));
      } catch (const std::exception& e) {
        spdlog::error(R"({{"event":"smtp_failed","what":{}}})",
                      boost::json::serialize(boost::json::value(e.what())));
      }
    }
    next_send = std::chrono::steady_clock::now() + std::chrono::seconds(10);
  }
}

// Longer than one SMTP attempt may take (CURLOPT_TIMEOUT below), so a live sender never loses
// its claim; once it lapses another instance may send the message again.
constexpr std::int64_t kClaimSeconds = 120;

bool Outbox::claim(std::int64_t id) {
  const std::int64_t now = now_s(), until = now + kClaimSeconds;
  const std::string& self = Idempotency::self();
  return db_.write([&](soci::session& s) {
    soci::statement st =
        (s.prepare << "UPDATE outbox SET claimed_by = :who, claimed_until = :until "
                      "WHERE id = :id AND sent_at IS NULL "
                      "AND (claimed_until IS NULL OR claimed_until < :now)",
         soci::use(self), soci::use(until), soci::use(id), soci::use(now));
    st.execute(true);
    return st.get_affected_rows() == 1;
  });
}

void Outbox::send_pending() {
  struct Item {
    long long id, created;
    std::string to, subject, body, file;
  };
  const std::int64_t started = now_s();
  std::vector<Item> items = db_.read([&](soci::session& s) {
    std::vector<Item> v;
    soci::rowset<soci::row> rs =
        (s.prepare << "SELECT id, to_address, subject, body_text, created_at, eml_file FROM outbox "
                      "WHERE sent_at IS NULL AND attempts < 5 "
                      "AND (claimed_until IS NULL OR claimed_until < :now) ORDER BY id LIMIT 50",
         soci::use(started));
    for (const auto& r : rs)
      v.push_back({storage::get_i64(r, 0), storage::get_i64(r, 4), storage::get_str(r, 1),
                   storage::get_str(r, 2), storage::get_str(r, 3), storage::get_str(r, 5)});
    return v;
  });
  for (const auto& it : items) {
    if (it.file.empty()) {
      write_files();  // the process stopped between the commit and the file
      continue;
    }
    // Another instance may be sending it right now, or have sent it since the read above.
    if (!claim(it.id)) continue;
    std::string eml;
    if (std::ifstream in(dir_ / it.file, std::ios::binary); in)
      eml.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    else  // queued by another instance: its file is in that instance's data directory
      eml = render_eml(settings_.smtp_from, it.to, it.subject, it.body, it.id, it.created);
    std::string error;
    bool ok = send_one(it.id, it.to, eml, error);
    std::int64_t now = now_s();
    db_.write([&](soci::session& s) {
      if (ok)
        s << "UPDATE outbox SET sent_at = :t, attempts = attempts + 1, last_error = NULL, "
             "claimed_by = NULL, claimed_until = NULL WHERE id = :id",
            soci::use(now), soci::use(it.id);
      else
        s << "UPDATE outbox SET attempts = attempts + 1, last_error = :e, claimed_by = NULL, "
             "claimed_until = NULL WHERE id = :id",
            soci::use(error), soci::use(it.id);
    });
    spdlog::info(R"({{"event":"mail_sent","id":{},"ok":{}}})", it.id, ok);
  }
}

namespace {
struct Upload {
  const std::string* data;
  std::size_t pos = 0;
};
std::size_t read_cb(char* buf, std::size_t size, std::size_t n, void* user) {
  auto* u = static_cast<Upload*>(user);
  std::size_t len = std::min(size * n, u->data->size() - u->pos);
  std::memcpy(buf, u->data->data() + u->pos, len);
  u->pos += len;
  return len;
}
std::string bare_address(const std::string& a) {
  auto lt = a.find('<'), gt = a.find('>');
  if (lt != std::string::npos && gt != std::string::npos && gt > lt)
    return a.substr(lt + 1, gt - lt - 1);
  return a;
}
}  // namespace

bool Outbox::send_one(std::int64_t, const std::string& to, const std::string& eml,
                      std::string& error) {
  CURL* c = curl_easy_init();
  if (!c) {
    error = "curl_easy_init failed";
    return false;
  }
  Upload up{&eml};
  curl_slist* rcpt = curl_slist_append(nullptr, ("<" + bare_address(to) + ">").c_str());
  std::string from = "<" + bare_address(settings_.smtp_from) + ">";
  curl_easy_setopt(c, CURLOPT_URL, settings_.smtp_url.c_str());
  if (!settings_.smtp_user.empty())
    curl_easy_setopt(c, CURLOPT_USERNAME, settings_.smtp_user.c_str());
  if (!settings_.smtp_password.empty())
    curl_easy_setopt(c, CURLOPT_PASSWORD, settings_.smtp_password.c_str());
  curl_easy_setopt(c, CURLOPT_USE_SSL, static_cast<long>(CURLUSESSL_TRY));
  curl_easy_setopt(c, CURLOPT_MAIL_FROM, from.c_str());
  curl_easy_setopt(c, CURLOPT_MAIL_RCPT, rcpt);
  curl_easy_setopt(c, CURLOPT_READFUNCTION, read_cb);
  curl_easy_setopt(c, CURLOPT_READDATA, &up);
  curl_easy_setopt(c, CURLOPT_UPLOAD, 1L);
  curl_easy_setopt(c, CURLOPT_TIMEOUT, 30L);
  curl_easy_setopt(c, CURLOPT_NOSIGNAL, 1L);
  CURLcode rc = curl_easy_perform(c);
  if (rc != CURLE_OK) error = curl_easy_strerror(rc);
  curl_slist_free_all(rcpt);
  curl_easy_cleanup(c);
  return rc == CURLE_OK;
}

}  // namespace dojova::mail
