// Serving a file from the embedded table (lookup + fallbacks + Brotli decode + content type)
// against a bare Brotli decode of the same stored bytes: the ratio is the cost of the lookup.
#include <benchmark/benchmark.h>
#include <brotli/decode.h>

#include <algorithm>
#include <vector>

#include "assets/asset_lookup.hpp"

namespace {

using dojova::assets::AssetEntry;
using dojova::assets::AssetLookup;
using dojova::assets::embedded_ui_bundle;

const AssetEntry& largest_script() {
  const auto& entries = embedded_ui_bundle().entries;
  const AssetEntry* best = nullptr;
  for (const auto& e : entries) {
    if (e.key.ends_with(".js") && (!best || e.original_size > best->original_size)) best = &e;
  }
  return *best;
}

const AssetEntry& shell() {
  return *AssetLookup(embedded_ui_bundle()).find("/index.html");
}

void plain_decode(benchmark::State& state, const AssetEntry& e) {
  std::vector<std::uint8_t> out(e.original_size);
  for (auto _ : state) {
    std::size_t size = out.size();
    BrotliDecoderDecompress(e.compressed_size, e.data, &size, out.data());
    benchmark::DoNotOptimize(out.data());
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * e.original_size));
}

void served(benchmark::State& state, const char* path, std::size_t bytes) {
  const AssetLookup lookup(embedded_ui_bundle());
  for (auto _ : state) {
    auto resolved = lookup.resolve(path);
    benchmark::DoNotOptimize(resolved);
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * bytes));
}

void BM_ShellPlainBrotli(benchmark::State& state) {
  plain_decode(state, shell());
}
// A screen address goes through every fallback before it reaches the shell: the worst case.
void BM_ShellServedForUnknownScreen(benchmark::State& state) {
  served(state, "/profile/42", shell().original_size);
}
void BM_ShellServedAtRoot(benchmark::State& state) {
  served(state, "/", shell().original_size);
}
void BM_LargestScriptPlainBrotli(benchmark::State& state) {
  plain_decode(state, largest_script());
}
void BM_LargestScriptServed(benchmark::State& state) {
  static const std::string key(largest_script().key);
  served(state, key.c_str(), largest_script().original_size);
}

BENCHMARK(BM_ShellPlainBrotli);
BENCHMARK(BM_ShellServedAtRoot);
BENCHMARK(BM_ShellServedForUnknownScreen);
BENCHMARK(BM_LargestScriptPlainBrotli)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_LargestScriptServed)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
