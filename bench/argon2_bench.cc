#include "argon2_bench.h"

#include <benchmark/benchmark.h>
#include <sodium.h>

#include <array>
#include <cstddef>
#include <string>

namespace dovro::bench {
namespace {

struct Cost {
  const char* name;
  unsigned long long opslimit;
  std::size_t memlimit_mib;
};

// The three lock presets and the most any record may demand of its opener.
constexpr std::array<Cost, 4> kCosts{{
    {"quick", 1, 32},
    {"strong", 4, 96},
    {"vault", 6, 128},
    {"hostile", 10, 256},
}};

void Derive(benchmark::State& state, const Cost& cost) {
  // A fixed phrase and salt: the cost of Argon2id does not depend on their content.
  static constexpr char kPhrase[] = "benchmark phrase of no value";
  std::array<unsigned char, crypto_pwhash_SALTBYTES> salt{};
  std::array<unsigned char, 32> key{};
  for (auto _ : state) {
    if (crypto_pwhash(key.data(), key.size(), kPhrase, sizeof kPhrase - 1, salt.data(),
                      cost.opslimit, cost.memlimit_mib * 1024 * 1024,
                      crypto_pwhash_ALG_ARGON2ID13) != 0) {
      state.SkipWithError("crypto_pwhash failed (out of memory?)");
      break;
    }
    benchmark::DoNotOptimize(key);
  }
  state.counters["opslimit"] = static_cast<double>(cost.opslimit);
  state.counters["memlimit_mib"] = static_cast<double>(cost.memlimit_mib);
}

}  // namespace

void RegisterArgon2Benchmarks(const std::vector<int>& runs) {
  for (std::size_t i = 0; i < kCosts.size(); ++i) {
    const Cost& cost = kCosts[i];
    const int repetitions = i < runs.size() ? runs[i] : 3;
    if (repetitions <= 0) continue;
    // One derivation per repetition, so the caller sees each run and takes its own median.
    benchmark::RegisterBenchmark((std::string("argon2id/") + cost.name).c_str(),
                                 [&cost](benchmark::State& state) { Derive(state, cost); })
        ->Iterations(1)
        ->Repetitions(repetitions)
        ->Unit(benchmark::kMillisecond)
        ->UseRealTime();
  }
}

}  // namespace dovro::bench
