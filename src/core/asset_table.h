#pragma once

#include <cstddef>
#include <span>
#include <string_view>

namespace dovro {

// One page file as the executable carries it: a whole Brotli stream plus the exact size it
// expands to, which the decoder needs up front.
struct EmbeddedAsset {
  std::string_view path;  // as served, beginning with "/"
  std::string_view brotli;
  std::size_t raw_size;
};

struct AssetTable {
  std::span<const EmbeddedAsset> assets;
  // "'sha256-...'" sources of every script file, applied to every served document.
  std::span<const std::string_view> script_hashes;

  const EmbeddedAsset* Find(std::string_view path) const;
};

}  // namespace dovro
