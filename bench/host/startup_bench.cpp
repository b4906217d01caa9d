// Start-up of the desktop host: time from exec to the first painted frame of its start screen and
// peak memory of its process tree, against a bare WebKitGTK window on a static page, same run.
// Run under a display: xvfb-run -a build/bench/host/bench_startup [runs]
#include <dirent.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <numeric>
#include <string>
#include <vector>

#include "child_process.hpp"
#include "x11_window.hpp"

namespace {

using namespace std::chrono_literals;
namespace fs = std::filesystem;

// Peak resident memory (kB) of a process and all its descendants: the web view's own processes
// count, they are part of what the user pays for.
long tree_peak_kb(pid_t root) {
  long total = 0;
  std::vector<pid_t> frontier{root};
  while (!frontier.empty()) {
    const pid_t pid = frontier.back();
    frontier.pop_back();
    std::ifstream status("/proc/" + std::to_string(pid) + "/status");
    for (std::string line; std::getline(status, line);) {
      if (line.starts_with("VmHWM:")) total += std::stol(line.substr(6));
    }
    std::ifstream children("/proc/" + std::to_string(pid) + "/task/" + std::to_string(pid) +
                           "/children");
    for (pid_t child; children >> child;) frontier.push_back(child);
  }
  return total;
}

struct Sample {
  double ms;
  long kb;
};

std::optional<Sample> measure(const char* program, const char* title, const fs::path& home) {
  x11test::Display display;
  fs::remove_all(home);
  fs::create_directories(home);
  const auto start = std::chrono::steady_clock::now();
  proctest::Child app(program, {{"HOME", home.string()},
                                {"XDG_DATA_HOME", (home / "data").string()},
                                {"XDG_CACHE_HOME", (home / "cache").string()},
                                {"NO_AT_BRIDGE", "1"}});
  const auto window = display.wait_for_title(title, 30s);
  if (!window) return std::nullopt;
  while (!display.has_painted(*window)) {
    if (std::chrono::steady_clock::now() - start > 30s) return std::nullopt;
    std::this_thread::sleep_for(5ms);
  }
  const auto painted = std::chrono::steady_clock::now();
  std::this_thread::sleep_for(500ms);  // let the page settle before reading the peak
  const long kb = tree_peak_kb(app.pid());
  display.request_close(*window);
  app.wait(10s);
  return Sample{std::chrono::duration<double, std::milli>(painted - start).count(), kb};
}

double median(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  return v.empty() ? 0 : v[v.size() / 2];
}

}  // namespace

int main(int argc, char** argv) {
  if (!std::getenv("DISPLAY")) {
    std::fprintf(stderr, "needs a display: xvfb-run -a %s\n", argv[0]);
    return 2;
  }
  const int runs = argc > 1 ? std::max(1, std::atoi(argv[1])) : 5;
  const fs::path home = fs::temp_directory_path() / "dojova-startup-bench";
  struct Subject {
    const char* name;
    const char* program;
    const char* title;
    std::vector<double> ms, mb;
  } subjects[] = {{"bare WebKitGTK window", BARE_WEBVIEW_BIN, "Baseline", {}, {}},
                  {"Dojova host", DOJOVA_HOST_BIN, "Dojova", {}, {}}};
  for (int i = 0; i < runs; ++i) {
    for (auto& s : subjects) {  // interleaved, so both see the same machine load
      if (auto sample = measure(s.program, s.title, home)) {
        s.ms.push_back(sample->ms);
        s.mb.push_back(sample->kb / 1024.0);
      }
    }
  }
  fs::remove_all(home);
  std::printf("%-24s %8s %16s %18s\n", "subject", "runs", "first paint (ms)", "peak memory (MiB)");
  for (const auto& s : subjects) {
    std::printf("%-24s %8zu %16.0f %18.1f\n", s.name, s.ms.size(), median(s.ms), median(s.mb));
  }
  const auto& bare = subjects[0];
  const auto& host = subjects[1];
  if (!bare.ms.empty() && !host.ms.empty()) {
    std::printf("ratio host/bare: first paint %.2f, peak memory %.2f (medians)\n",
                median(host.ms) / median(bare.ms), median(host.mb) / median(bare.mb));
  }
  return 0;
}
