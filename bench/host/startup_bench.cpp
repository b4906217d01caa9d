// Start-up of the desktop host: time from exec to the first painted frame, to the first usable
// screen, and peak memory of its process tree, against a bare WebKitGTK window on a static page,
// same run.
//
// "Usable" is read from the pixels, the same way for both: the moment of the last visible change
// of the window, once it has stayed put for a while afterwards. For the bare window that is its
// page having loaded; for the host, its first real screen replacing the start screen. A change is
// a share of sampled pixels large enough that a blinking caret does not count.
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
  double paint_ms;
  double usable_ms;
  long kb;
};

// The window's pixels, every fourth in each direction.
std::vector<unsigned long> sample_pixels(const x11test::Display& display, Window w) {
  std::vector<unsigned long> out;
  x11test::ErrorTrap trap(display.get());
  XWindowAttributes a;
  if (!XGetWindowAttributes(display.get(), w, &a)) return out;
  XImage* img = XGetImage(display.get(), w, 0, 0, a.width, a.height, AllPlanes, ZPixmap);
  if (!img) return out;
  out.reserve(static_cast<std::size_t>(a.width / 4 + 1) * (a.height / 4 + 1));
  for (int y = 0; y < a.height; y += 4)
    for (int x = 0; x < a.width; x += 4) out.push_back(XGetPixel(img, x, y));
  XDestroyImage(img);
  return out;
}

bool differs(const std::vector<unsigned long>& a, const std::vector<unsigned long>& b) {
  if (a.size() != b.size()) return true;
  std::size_t changed = 0;
  for (std::size_t i = 0; i < a.size(); ++i) changed += a[i] != b[i];
  return changed * 500 > a.size();  // more than 0.2 %
}

// How long the window must stay unchanged for its last change to count as the usable screen.
constexpr auto kSettled = 1500ms;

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
  auto last_change = painted;
  auto previous = sample_pixels(display, *window);
  for (auto now = painted; now - last_change < kSettled; now = std::chrono::steady_clock::now()) {
    if (now - start > 30s) return std::nullopt;
    std::this_thread::sleep_for(10ms);
    auto current = sample_pixels(display, *window);
    if (differs(previous, current)) {
      last_change = std::chrono::steady_clock::now();
      previous = std::move(current);
    }
  }
  const long kb = tree_peak_kb(app.pid());
  display.request_close(*window);
  app.wait(10s);
  const auto ms = [&](auto t) {
    return std::chrono::duration<double, std::milli>(t - start).count();
  };
  return Sample{ms(painted), ms(last_change), kb};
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
    std::vector<double> paint, usable, mb;
  } subjects[] = {{"bare WebKitGTK window", BARE_WEBVIEW_BIN, "Baseline", {}, {}, {}},
                  {"Dojova host", DOJOVA_HOST_BIN, "Dojova", {}, {}, {}}};
  for (int i = 0; i < runs; ++i) {
    for (auto& s : subjects) {  // interleaved, so both see the same machine load
      if (auto sample = measure(s.program, s.title, home)) {
        s.paint.push_back(sample->paint_ms);
        s.usable.push_back(sample->usable_ms);
        s.mb.push_back(sample->kb / 1024.0);
      }
    }
  }
  fs::remove_all(home);
  std::printf("%-24s %6s %17s %17s %18s\n", "subject", "runs", "first paint (ms)", "usable (ms)",
              "peak memory (MiB)");
  for (const auto& s : subjects) {
    std::printf("%-24s %6zu %17.0f %17.0f %18.1f\n", s.name, s.paint.size(), median(s.paint),
                median(s.usable), median(s.mb));
  }
  const auto& bare = subjects[0];
  const auto& host = subjects[1];
  if (!bare.paint.empty() && !host.paint.empty()) {
    std::printf("ratio host/bare (medians): first paint %.2f, usable %.2f, peak memory %.2f\n",
                median(host.paint) / median(bare.paint), median(host.usable) / median(bare.usable),
                median(host.mb) / median(bare.mb));
  }
  return 0;
}
