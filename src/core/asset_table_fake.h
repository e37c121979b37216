#pragma once

// Test helper: an asset table built in memory from plain files, so a test can show a fault with a
// page smaller or stranger than the real one.

#include <brotli/encode.h>
#include <sodium.h>

#include <cstdint>
#include <deque>
#include <initializer_list>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "core/asset_table.h"
#include "core/nonce.h"

namespace dovro::testing {

inline std::string BrotliCompress(const std::string& raw) {
  std::string out(BrotliEncoderMaxCompressedSize(raw.size()) + 16, '\0');
  std::size_t size = out.size();
  if (!BrotliEncoderCompress(5, BROTLI_DEFAULT_WINDOW, BROTLI_MODE_GENERIC, raw.size(),
                             reinterpret_cast<const uint8_t*>(raw.data()), &size,
                             reinterpret_cast<uint8_t*>(out.data()))) {
    throw std::runtime_error("brotli compression failed");
  }
  out.resize(size);
  return out;
}

// "'sha256-" + padded standard Base64 of SHA-256 + "'", computed independently of the packer.
inline std::string Sha256Source(const std::string& bytes) {
  if (sodium_init() < 0) throw std::runtime_error("sodium_init failed");
  unsigned char digest[crypto_hash_sha256_BYTES];
  crypto_hash_sha256(digest, reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size());
  char b64[sodium_base64_ENCODED_LEN(crypto_hash_sha256_BYTES, sodium_base64_VARIANT_ORIGINAL)];
  sodium_bin2base64(b64, sizeof b64, digest, sizeof digest, sodium_base64_VARIANT_ORIGINAL);
  return "'sha256-" + std::string(b64) + "'";
}

class FakeAssetTable {
 public:
  // Files as {path, raw bytes}; script hashes are made for every path ending in ".js".
  explicit FakeAssetTable(std::initializer_list<std::pair<std::string, std::string>> files) {
    for (const auto& [path, raw] : files) {
      paths_.push_back(path);
      streams_.push_back(BrotliCompress(raw));
      entries_.push_back({paths_.back(), streams_.back(), raw.size()});
      if (path.ends_with(".js")) hash_texts_.push_back(Sha256Source(raw));
    }
    for (const std::string& hash : hash_texts_) hashes_.push_back(hash);
    table_ = {entries_, hashes_};
  }
  FakeAssetTable(const FakeAssetTable&) = delete;

  const AssetTable& Table() const { return table_; }
  // Lets a test break a stream or lie about a size.
  EmbeddedAsset& Entry(std::size_t i) { return entries_[i]; }

 private:
  std::deque<std::string> paths_, streams_, hash_texts_;  // deque: views into them stay valid
  std::vector<EmbeddedAsset> entries_;
  std::vector<std::string_view> hashes_;
  AssetTable table_;
};

// Hands out 1, 2, 3... so a test can name the nonces it expects.
class CountingNonceSource final : public NonceSource {
 public:
  std::uint64_t Next() override { return ++last_; }
  std::uint64_t last_ = 0;
};

}  // namespace dovro::testing
