// Native benchmarks for scripts/bench.sh. Besides Google Benchmark's own flags it takes
//   --argon2-runs=Q,S,V,H   repetitions of the quick, strong, vault and hostile-maximum rows
//                           (0 leaves a row out)
// and the caller usually adds --benchmark_format=json.

#include <benchmark/benchmark.h>
#include <sodium.h>

#include <cstdio>
#include <cstring>
#include <sstream>
#include <string>
#include <vector>

#include "argon2_bench.h"
#include "asset_serving_bench.h"

namespace {

constexpr char kRunsFlag[] = "--argon2-runs=";

std::vector<int> ParseRuns(const char* list) {
  std::vector<int> runs;
  std::stringstream in(list);
  for (std::string item; std::getline(in, item, ',');) runs.push_back(std::stoi(item));
  return runs;
}

}  // namespace

int main(int argc, char** argv) {
  if (sodium_init() < 0) {
    std::fputs("libsodium failed to initialise\n", stderr);
    return 1;
  }
  std::vector<int> runs{5, 3, 3, 2};
  // Take our own flag out before Google Benchmark sees the rest (it rejects unknown flags).
  std::vector<char*> rest;
  for (int i = 0; i < argc; ++i) {
    if (std::strncmp(argv[i], kRunsFlag, sizeof kRunsFlag - 1) == 0) {
      runs = ParseRuns(argv[i] + sizeof kRunsFlag - 1);
    } else {
      rest.push_back(argv[i]);
    }
  }
  int rest_count = static_cast<int>(rest.size());

  dovro::bench::RegisterArgon2Benchmarks(runs);
  dovro::bench::RegisterAssetServingBenchmarks();
  benchmark::Initialize(&rest_count, rest.data());
  if (benchmark::ReportUnrecognizedArguments(rest_count, rest.data())) return 2;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
