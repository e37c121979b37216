/*
 * Registers one wall-clock benchmark per embedded asset, each asking a server built before the
 * timed loop for that asset's path and reporting the served size beside the compressed and raw
 * sizes.
 */
#include "asset_serving_bench.h"

#include <benchmark/benchmark.h>

#include <string>

#include "core/asset_server.h"
#include "core/embedded_page.h"
#include "core/nonce.h"

namespace dovro::bench {
namespace {

void Serve(benchmark::State& state, const EmbeddedAsset& asset) {
  // The real nonce source: reading the system's random source is part of answering a document.
  SystemNonceSource nonces;
  const AssetServer server(EmbeddedPageAssets(), EmbeddedPagePolicy(), nonces);
  std::size_t body_size = 0;
  for (auto _ : state) {
    AssetResponse response = server.Serve(asset.path);
    // Without this check, a quick error answer would be timed as if the asset had been served.
    if (response.status != 200) {
      state.SkipWithError(("status " + std::to_string(response.status)).c_str());
      break;
    }
    // Kept outside the loop because the response dies with each iteration; it stays 0 if the first
    // request fails.
    body_size = response.body.size();
    benchmark::DoNotOptimize(response);
  }
  state.counters["compressed_bytes"] = static_cast<double>(asset.brotli.size());
  state.counters["raw_bytes"] = static_cast<double>(asset.raw_size);
  state.counters["served_bytes"] = static_cast<double>(body_size);
}

}  // namespace

void RegisterAssetServingBenchmarks() {
  for (const EmbeddedAsset& asset : EmbeddedPageAssets().assets) {
    // The lambda runs after this function has returned and holds only a reference, so the asset
    // table must outlive the benchmark run.
    benchmark::RegisterBenchmark(("serve" + std::string(asset.path)).c_str(),
                                 [&asset](benchmark::State& state) { Serve(state, asset); })
        ->Unit(benchmark::kMicrosecond)
        ->UseRealTime();
  }
}

}  // namespace dovro::bench
