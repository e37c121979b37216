#include "vault/base64url.h"

#include <array>

#include "vault/messages.h"
#include "vault/unicode.h"

namespace dovro::vault {
namespace {

constexpr std::string_view kAlphabet =
    "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789-_";

constexpr std::array<signed char, 128> DecodeTable() {
  std::array<signed char, 128> table{};
  // -1 marks a character outside the alphabet; 0 cannot, as it is the value of 'A'.
  table.fill(-1);
  for (std::size_t i = 0; i < kAlphabet.size(); ++i) {
    table[static_cast<unsigned char>(kAlphabet[i])] = static_cast<signed char>(i);
  }
  return table;
}

constexpr auto kDecode = DecodeTable();

}  // namespace

std::string B64urlEncode(std::string_view bytes) {
  std::string out;
  // 4n/3 rounded up: 1 byte gives 2 characters, 2 give 3, 3 give 4.
  out.reserve((bytes.size() * 4 + 2) / 3);
  const auto at = [&](std::size_t k) { return static_cast<unsigned char>(bytes[k]); };
  std::size_t i = 0;
  for (; i + 3 <= bytes.size(); i += 3) {
    const unsigned v = (at(i) << 16) | (at(i + 1) << 8) | at(i + 2);
    out += kAlphabet[v >> 18];
    out += kAlphabet[(v >> 12) & 63];
    out += kAlphabet[(v >> 6) & 63];
    out += kAlphabet[v & 63];
  }
  // A short tail is filled with zero bits on the right, which the decoder insists on.
  if (bytes.size() - i == 1) {
    const unsigned v = at(i) << 16;
    out += kAlphabet[v >> 18];
    out += kAlphabet[(v >> 12) & 63];
  } else if (bytes.size() - i == 2) {
    const unsigned v = (at(i) << 16) | (at(i + 1) << 8);
    out += kAlphabet[v >> 18];
    out += kAlphabet[(v >> 12) & 63];
    out += kAlphabet[(v >> 6) & 63];
  }
  return out;
}

Result<std::string> B64urlDecode(std::string_view text) {
  // The length test comes first and counts UTF-16 code units, so that a text holding non-ASCII
  // characters fails with the same message as in the app.
  if (Utf16Length(text) % 4 == 1) {
    return Error{std::string(messages::kBase64Truncated), ErrorKind::kBadEncoding};
  }
  std::string out;
  out.reserve(text.size() / 4 * 3 + 2);
  unsigned acc = 0;
  int bits = 0;
  for (std::size_t i = 0; i < text.size(); ++i) {
    const auto c = static_cast<unsigned char>(text[i]);
    const int v = c < 128 ? kDecode[c] : -1;
    // Every character before this one was ASCII, so the byte index is the code unit index.
    if (v < 0) {
      return Error{Filled(messages::kBase64BadCharacter, {std::to_string(i)}),
                   ErrorKind::kBadEncoding};
    }
    acc = ((acc << 6) | static_cast<unsigned>(v)) & 0xFFFFFF;
    bits += 6;
    if (bits >= 8) {
      bits -= 8;
      out += static_cast<char>((acc >> bits) & 0xFF);
    }
  }
  if (bits > 0 && (acc & ((1u << bits) - 1)) != 0) {
    return Error{std::string(messages::kBase64Padding), ErrorKind::kBadEncoding};
  }
  return out;
}

}  // namespace dovro::vault
