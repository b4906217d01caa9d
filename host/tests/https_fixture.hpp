/*
 * Builds a small certificate chain with openssl, then starts a Python server that uses it and
 * waits until its port accepts connections. The constructor does all this in order and reports no
 * error itself, so a test must check ready() before using url(). A client has to trust ca_file()
 * for the connection to verify.
 */
#pragma once
// A local release storage over TLS: a test CA and a certificate for "localhost" made with
// openssl at test time, and the small server in fixtures/updater serving a directory.
#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <thread>

#include "spawned.hpp"

namespace httpstest {

namespace fs = std::filesystem;

using spawntest::free_port;

class ReleaseServer {
 public:
  /// Serves `root`/www; certificates go to `root`/tls.
  ReleaseServer(const fs::path& root, const std::string& server_script) : root_(root) {
    fs::create_directories(www());
    fs::create_directories(root / "tls");
    const auto t = (root / "tls").string();
    const std::string quiet = " >/dev/null 2>&1";
    // The order matters: the last command signs the request using the CA, the server key's request
    // and the extension file that the earlier ones wrote.
    const std::string steps[] = {
        "openssl req -x509 -newkey rsa:2048 -nodes -days 2 -subj '/CN=Dojova Test CA' -keyout '" +
            t + "/ca.key' -out '" + t + "/ca.pem'" + quiet,
        "openssl req -newkey rsa:2048 -nodes -subj '/CN=localhost' -keyout '" + t +
            "/server.key' -out '" + t + "/server.csr'" + quiet,
        "printf 'subjectAltName=DNS:localhost\\nbasicConstraints=CA:FALSE\\n' > '" + t +
            "/ext.cnf'",
        "openssl x509 -req -in '" + t + "/server.csr' -CA '" + t + "/ca.pem' -CAkey '" + t +
            "/ca.key' -CAcreateserial -days 2 -extfile '" + t + "/ext.cnf' -out '" + t +
            "/server.pem'" + quiet,
    };
    for (const auto& s : steps) {
      // A failed step leaves ready_ false, port_ at 0 and no server started.
      if (std::system(s.c_str()) != 0) return;
    }
    port_ = free_port();
    server_ = std::make_unique<spawntest::Spawned>(
        std::vector<std::string>{"/usr/bin/python3", server_script, www().string(),
                                 std::to_string(port_), t + "/server.pem", t + "/server.key"});
    // Tries up to 100 times with 50 ms between attempts, so about five seconds at least before
    // giving up.
    for (int i = 0; i < 100 && !ready_; ++i) {
      std::this_thread::sleep_for(std::chrono::milliseconds(50));
      const int fd = socket(AF_INET, SOCK_STREAM, 0);
      sockaddr_in addr{};
      addr.sin_family = AF_INET;
      addr.sin_port = htons(static_cast<std::uint16_t>(port_));
      addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
      ready_ = connect(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) == 0;
      close(fd);
    }
  }

  bool ready() const { return ready_; }
  fs::path www() const { return root_ / "www"; }
  std::string ca_file() const { return (root_ / "tls" / "ca.pem").string(); }
  /// An address on the server, by the name its certificate was made for.
  std::string url(const std::string& path) const {
    return "https://localhost:" + std::to_string(port_) + "/" + path;
  }
  int port() const { return port_; }

 private:
  fs::path root_;
  int port_ = 0;
  bool ready_ = false;
  // Stays null until the certificates exist, because the server is given their paths when it
  // starts.
  std::unique_ptr<spawntest::Spawned> server_;
};

}  // namespace httpstest
