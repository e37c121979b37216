#pragma once

namespace dovro::bench {

// The asset server answering each embedded page file, as the web view's requests reach it.
void RegisterAssetServingBenchmarks();

}  // namespace dovro::bench
