#include "commands/relaunch.hpp"

#include <spdlog/spdlog.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <fstream>
#include <iterator>
#include <vector>

namespace dojova::commands {

std::string current_executable() {
  std::vector<char> buffer(4096);
  const auto n = ::readlink("/proc/self/exe", buffer.data(), buffer.size() - 1);
  if (n <= 0) return {};
  return std::string(buffer.data(), static_cast<std::size_t>(n));
}

Error relaunch(const std::string& executable) {
  // The same arguments the process was started with; the program itself reads none.
  std::ifstream in("/proc/self/cmdline", std::ios::binary);
  const std::string raw((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  std::vector<std::string> args;
  for (std::size_t start = 0; start < raw.size();) {
    const auto end = raw.find('\0', start);
    args.push_back(raw.substr(start, end == std::string::npos ? std::string::npos : end - start));
    if (end == std::string::npos) break;
    start = end + 1;
  }
  if (args.empty()) args.push_back(executable);
  std::vector<char*> argv;
  for (auto& a : args) argv.push_back(a.data());
  argv.push_back(nullptr);
  spdlog::default_logger()->flush();
  ::execv(executable.c_str(), argv.data());
  return Error{"cannot restart " + executable + ": " + std::strerror(errno)};
}

Error close_and_relaunch(shell::WindowShell& shell, const std::string& executable) {
  // Closing the window ends its page; WebKit's own processes write out what the page stored
  // when their connection to us goes away with the old process image.
  shell.shut_down();
  return relaunch(executable);
}

}  // namespace dojova::commands
