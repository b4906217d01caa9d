// dojova-service: the academy service.
//   dojova-service serve --listen HOST:PORT --data-dir DIR [--ui-dir DIR] [...]
//   dojova-service migrate --data-dir DIR [--database-url postgresql://…]
//   dojova-service seed --demo --data-dir DIR
//   dojova-service admin create --data-dir DIR --email E --password P
//   dojova-service config --data-dir DIR [--maintenance on|off] [...]
#include <spdlog/spdlog.h>
#include <CLI/CLI.hpp>

#include <iostream>

#include "app/commands.hpp"
#include "app/settings.hpp"
#include "config/config.hpp"

using namespace dojova;

namespace {

void add_data_dir(CLI::App* app, Settings& s) {
  app->add_option("--data-dir", s.data_dir,
                  "Data directory (SQLite database, outbox, pictures, key files)")
      ->envname("DOJOVA_DATA_DIR")
      ->required();
  app->add_option("--database-url", s.database_url,
                  "postgresql://USER:PASSWORD@HOST:PORT/DB: keep the store in PostgreSQL instead "
                  "of the data directory's SQLite file")
      ->envname("DOJOVA_DATABASE_URL");
}

void add_platform_config(CLI::App* app, Settings& s, std::string& maintenance) {
  app->add_option("--maintenance", maintenance, "Maintenance mode: on or off")
      ->check(CLI::IsMember({"on", "off", "true", "false"}));
  app->add_option("--maintenance-message", s.maintenance_message, "Text of the maintenance screen");
  app->add_option("--android-last-version", s.android_last_version,
                  "androidAppLastVersion of /api/config");
  app->add_option("--android-mandatory-version", s.android_mandatory_version,
                  "androidAppLastMandatoryVersion of /api/config");
}

}  // namespace

int main(int argc, char** argv) {
  Settings s;
  std::string listen = "127.0.0.1:8787";
  std::string log_level = "info";
  std::string maintenance;
  std::vector<std::string> rate_limits;
  std::string ui_dir;

  CLI::App app{"Dojova academy service"};
  app.require_subcommand(1);
  app.fallthrough();  // --log-level also after the command
  app.add_option("--log-level", log_level, "trace, debug, info, warn, error")
      ->envname("DOJOVA_LOG_LEVEL");

  auto* serve = app.add_subcommand("serve", "Run the HTTP/WebSocket service");
  serve->add_option("--listen", listen, "HOST:PORT to listen on (default 127.0.0.1:8787)")
      ->envname("DOJOVA_LISTEN");
  add_data_dir(serve, s);
  serve
      ->add_option("--pictures-dir", s.pictures_dir,
                   "Picture files (default DATA_DIR/pictures); one shared directory for all "
                   "instances of one database")
      ->envname("DOJOVA_PICTURES_DIR");
  serve->add_option("--ui-dir", ui_dir, "Serve this built UI bundle at /")
      ->envname("DOJOVA_UI_DIR");
  serve->add_option("--public-url", s.public_url, "Public web host: base of e-mailed links")
      ->envname("DOJOVA_PUBLIC_URL");
  serve->add_option("--cors-origin", s.cors_origins, "Allowed CORS origin (repeatable)")
      ->envname("DOJOVA_CORS_ORIGINS")
      ->delimiter(',');
  serve->add_option("--threads", s.threads, "Worker threads (0 = automatic)")
      ->envname("DOJOVA_THREADS");
  serve
      ->add_option("--hash-threads", s.hash_threads,
                   "Threads for password hashing routes (0 = one per core)")
      ->envname("DOJOVA_HASH_THREADS");
  serve
      ->add_option("--storage-threads", s.storage_threads,
                   "Threads running request handlers and their storage work (0 = --threads)")
      ->envname("DOJOVA_STORAGE_THREADS")
      ->check(CLI::NonNegativeNumber);
  serve
      ->add_option("--storage-queue", s.storage_queue,
                   "Requests that may wait for a storage thread before 503 (0 = 64 per thread)")
      ->envname("DOJOVA_STORAGE_QUEUE")
      ->check(CLI::NonNegativeNumber);
  serve
      ->add_option("--hash-queue", s.hash_queue,
                   "Requests allowed to wait for a hashing thread (more: 429)")
      ->envname("DOJOVA_HASH_QUEUE");
  serve
      ->add_option("--max-connections-per-address", s.max_connections_per_address,
                   "Open connections one client address may hold (0 = no cap)")
      ->envname("DOJOVA_MAX_CONNECTIONS_PER_ADDRESS");
  serve
      ->add_flag("--allow-remote-plain-websocket", s.allow_remote_plain_websocket,
                 "Accept WebSocket upgrades over plain HTTP from other hosts than loopback")
      ->envname("DOJOVA_ALLOW_REMOTE_PLAIN_WEBSOCKET");
  serve
      ->add_option("--header-timeout", s.header_timeout,
                   "Seconds a new connection gets to send its first request header")
      ->envname("DOJOVA_HEADER_TIMEOUT");
  serve->add_option("--smtp-url", s.smtp_url, "smtp://host:port or smtps://host:port")
      ->envname("DOJOVA_SMTP_URL");
  serve->add_option("--smtp-user", s.smtp_user, "SMTP user name")->envname("DOJOVA_SMTP_USER");
  serve
      ->add_option("--smtp-password", s.smtp_password,
                   "SMTP password (prefer the environment variable)")
      ->envname("DOJOVA_SMTP_PASSWORD");
  serve->add_option("--smtp-from", s.smtp_from, "Sender address")->envname("DOJOVA_SMTP_FROM");
  serve->add_option("--access-token-ttl", s.access_token_ttl, "Access token lifetime, seconds")
      ->envname("DOJOVA_ACCESS_TOKEN_TTL");
  serve->add_option("--refresh-token-ttl", s.refresh_token_ttl, "Refresh token lifetime, seconds")
      ->envname("DOJOVA_REFRESH_TOKEN_TTL");
  serve
      ->add_option("--refresh-reuse-grace", s.refresh_reuse_grace,
                   "Seconds during which an already rotated refresh token still renews (concurrent "
                   "renewals)")
      ->envname("DOJOVA_REFRESH_REUSE_GRACE");
  serve
      ->add_option("--verify-link-ttl", s.verify_link_ttl,
                   "E-mail verification link lifetime, seconds")
      ->envname("DOJOVA_VERIFY_LINK_TTL");
  serve->add_option("--reset-link-ttl", s.reset_link_ttl, "Password reset link lifetime, seconds")
      ->envname("DOJOVA_RESET_LINK_TTL");
  serve
      ->add_option("--email-change-link-ttl", s.email_change_link_ttl,
                   "E-mail change link lifetime, seconds")
      ->envname("DOJOVA_EMAIL_CHANGE_LINK_TTL");
  serve
      ->add_option("--transfer-link-ttl", s.transfer_link_ttl,
                   "Account activation link lifetime, seconds")
      ->envname("DOJOVA_TRANSFER_LINK_TTL");
  serve
      ->add_option("--mfa-challenge-ttl", s.mfa_challenge_ttl,
                   "Second-factor challenge lifetime, seconds")
      ->envname("DOJOVA_MFA_CHALLENGE_TTL");
  serve->add_option("--max-body", s.max_body_bytes, "Largest request body, bytes")
      ->envname("DOJOVA_MAX_BODY");
  serve
      ->add_option(
          "--rate-limit", rate_limits,
          "NAME=MAX/WINDOW_SECONDS (login, login_account, login_ip, signup, mfa, mfa_account, "
          "email, email_ip, reset_ip, email_change, email_change_day, transfer); repeatable")
      ->envname("DOJOVA_RATE_LIMITS")
      ->delimiter(',');
  serve
      ->add_flag("--expose-codes", s.expose_codes,
                 "Put the one-time codes sent by e-mail into the answers too (test runs only)")
      ->envname("DOJOVA_EXPOSE_CODES");
  serve->add_option("--argon2-ops", s.argon2_ops, "argon2id passes for passwords")
      ->envname("DOJOVA_ARGON2_OPS");
  serve->add_option("--argon2-mem", s.argon2_mem, "argon2id memory for passwords, bytes")
      ->envname("DOJOVA_ARGON2_MEM");
  serve
      ->add_option("--secret-key", s.secret_key_hex,
                   "64 hex chars encrypting second-factor secrets")
      ->envname("DOJOVA_SECRET_KEY");
  serve
      ->add_option("--picture-signing-key", s.picture_signing_key_hex,
                   "64 hex chars signing the picture upload addresses")
      ->envname("DOJOVA_PICTURE_SIGNING_KEY");
  serve
      ->add_option("--picture-upload-ttl", s.picture_upload_ttl,
                   "Lifetime of a picture upload address, seconds")
      ->envname("DOJOVA_PICTURE_UPLOAD_TTL");
  serve->add_option("--picture-max-bytes", s.picture_max_bytes, "Largest picture upload, bytes")
      ->envname("DOJOVA_PICTURE_MAX_BYTES");
  add_platform_config(serve, s, maintenance);

  auto* migrate = app.add_subcommand("migrate", "Apply the database migrations and exit");
  add_data_dir(migrate, s);
  std::string migrate_from;
  migrate->add_option("--from", migrate_from,
                      "Then copy every row of this SQLite store (a dojova.sqlite3) into the "
                      "PostgreSQL database of --database-url, which must hold no accounts");

  bool demo = false;
  auto* seed = app.add_subcommand("seed", "Seed data (idempotent)");
  seed->add_flag("--demo", demo,
                 "A demo platform: administrator, academy owner, professor, students")
      ->required();
  add_data_dir(seed, s);

  std::string admin_email, admin_password;
  auto* admin = app.add_subcommand("admin", "Platform administration");
  admin->require_subcommand(1);
  auto* admin_create =
      admin->add_subcommand("create", "Create (or promote) a platform administrator");
  add_data_dir(admin_create, s);
  admin_create->add_option("--email", admin_email, "E-mail address")->required();
  admin_create->add_option("--password", admin_password, "Password (the password rules apply)")
      ->envname("DOJOVA_ADMIN_PASSWORD")
      ->required();

  auto* config =
      app.add_subcommand("config", "Show or change the platform configuration (/api/config)");
  add_data_dir(config, s);
  add_platform_config(config, s, maintenance);

  CLI11_PARSE(app, argc, argv);

  try {
    setup_logging(log_level);
    if (!maintenance.empty()) s.maintenance = maintenance == "on" || maintenance == "true";
    for (const auto& r : rate_limits) {
      auto [name, rule] = parse_rate_limit(r);
      s.rate_limits[name] = rule;
    }
    for (const auto* v : {&s.android_last_version, &s.android_mandatory_version})
      if (*v && !config::valid_version(**v))
        throw std::invalid_argument("versions are digits and dots: " + **v);
    if (!ui_dir.empty()) s.ui_dir = ui_dir;
    if (s.hash_queue < 0) throw std::invalid_argument("--hash-queue must be >= 0");
    if (s.max_connections_per_address < 0)
      throw std::invalid_argument("--max-connections-per-address must be >= 0");
    if (s.header_timeout < 1) throw std::invalid_argument("--header-timeout must be > 0");
    if (s.picture_upload_ttl < 1) throw std::invalid_argument("--picture-upload-ttl must be > 0");
    if (s.picture_max_bytes < 1024)
      throw std::invalid_argument("--picture-max-bytes must be at least 1024");
    // Links handed out must reach this very service, so by default they follow --listen.
    if (s.public_url.empty()) s.public_url = "http://" + listen;
    if (*serve) {
      parse_listen(listen, s.listen_host, s.listen_port);
      return cmd_serve(s);
    }
    if (*migrate) return migrate_from.empty() ? cmd_migrate(s) : cmd_migrate_from(s, migrate_from);
    if (*seed) return cmd_seed_demo(s);
    if (*admin_create) return cmd_admin_create(s, admin_email, admin_password);
    if (*config) return cmd_config(s);
  } catch (const std::exception& e) {
    std::cerr << "dojova-service: " << e.what() << "\n";
    return 1;
  }
  return 0;
}
