#include "core/single_file_sum.h"

#include <sodium.h>

#include <array>
#include <cstdio>
#include <memory>

namespace dovro {

std::optional<std::string> FileSha256Hex(const std::string& path) {
  const std::unique_ptr<std::FILE, int (*)(std::FILE*)> file(std::fopen(path.c_str(), "rbe"),
                                                             &std::fclose);
  if (!file) return std::nullopt;
  crypto_hash_sha256_state state;
  crypto_hash_sha256_init(&state);
  std::array<unsigned char, std::size_t{64} * 1024> chunk{};
  std::size_t n = 0;
  while ((n = std::fread(chunk.data(), 1, chunk.size(), file.get())) > 0) {
    crypto_hash_sha256_update(&state, chunk.data(), n);
  }
  if (std::ferror(file.get()) != 0) return std::nullopt;
  std::array<unsigned char, crypto_hash_sha256_BYTES> digest{};
  crypto_hash_sha256_final(&state, digest.data());
  std::array<char, crypto_hash_sha256_BYTES * 2 + 1> hex{};
  sodium_bin2hex(hex.data(), hex.size(), digest.data(), digest.size());
  return std::string(hex.data(), crypto_hash_sha256_BYTES * 2);
}

std::string GroupedForReading(std::string_view hex) {
  constexpr std::size_t kGroup = 4;
  constexpr std::size_t kGroupsPerLine = 8;
  std::string out;
  for (std::size_t i = 0; i < hex.size(); i += kGroup) {
    if (i > 0) out += (i / kGroup) % kGroupsPerLine == 0 ? '\n' : ' ';
    out += hex.substr(i, kGroup);
  }
  return out;
}

std::string SingleFileAdvice(const std::string& path, const std::optional<std::string>& hex) {
  std::string text = "For someone without this app: " + path +
                     " is all of it in one file that opens in a web browser, offline.\n";
  if (hex) {
    text += "Its SHA-256:\n" + GroupedForReading(*hex) + "\n";
  } else {
    text += "(It is not installed here, so its SHA-256 cannot be shown.)\n";
  }
  text +=
      "Give the recipient this sum through a second channel: read it out, or send it apart from "
      "the file. Never send dovro.html.sha256 with the page: whoever can change the page on the "
      "way can change that file too. Before typing a phrase into the page, the recipient checks "
      "the file against the sum they received (typed without the spaces, in place of SUM):\n"
      "Linux: echo 'SUM  dovro.html' | sha256sum --check -\n"
      "Mac: echo 'SUM  dovro.html' | shasum -a 256 --check -\n"
      "Windows: certutil -hashfile dovro.html SHA256 | findstr /i /x SUM\n"
      "Only \"OK\" (on Windows, the sum printed back) means the file is the one you sent; do not "
      "use a file that fails. The page cannot vouch for itself: a changed page can show any sum.";
  return text;
}

}  // namespace dovro
