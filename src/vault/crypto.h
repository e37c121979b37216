#pragma once

#include <array>
#include <string>
#include <string_view>

#include "core/result.h"
#include "vault/constants.h"

// The libsodium operations the vault uses. Keys live in SecretKey, which wipes itself; every
// function that is handed a key to use up wipes it as soon as the operation returns.
namespace dovro::vault {

class SecretKey {
 public:
  SecretKey();
  ~SecretKey();
  SecretKey(const SecretKey&) = delete;
  SecretKey& operator=(const SecretKey&) = delete;

  unsigned char* Data() { return bytes_.data(); }
  const unsigned char* Data() const { return bytes_.data(); }
  static constexpr std::size_t Size() { return kKeyBytes; }
  void Wipe();

 private:
  std::array<unsigned char, kKeyBytes> bytes_;
};

// Overwrites a buffer that held a phrase, a key or a message, capacity included.
void WipeString(std::string& text);

// Holds a phrase or a message for the life of one operation and wipes it afterwards.
class SecretText {
 public:
  SecretText() = default;
  explicit SecretText(std::string text) : text_(std::move(text)) {}
  ~SecretText() { WipeString(text_); }
  SecretText(const SecretText&) = delete;
  SecretText& operator=(const SecretText&) = delete;
  SecretText(SecretText&& other) noexcept : text_(std::move(other.text_)) {}
  SecretText& operator=(SecretText&& other) noexcept {
    if (this != &other) {
      WipeString(text_);
      text_ = std::move(other.text_);
    }
    return *this;
  }

  std::string& Text() { return text_; }
  const std::string& Text() const { return text_; }

 private:
  std::string text_;
};

// A phrase or message as the page's UTF-8 encoder gives it: the text itself, or, when it holds a
// lone surrogate (which only this library's reader can produce), a copy in `spare` with U+FFFD in
// its place. The copy is wiped with `spare`.
std::string_view AsEncoded(std::string_view text, SecretText& spare);

// libsodium ready for use; fails only when the library cannot start.
Status InitCrypto();

std::string RandomBytes(std::size_t count);

// Argon2id over the phrase exactly as typed, encoded as a UTF-8 encoder does (a lone surrogate,
// which only this library's reader can produce, as U+FFFD). The costs arrive as the numbers a
// record holds: a fractional or negative value fails with the app's wording, before any work.
Status DeriveKey(std::string_view phrase, std::string_view salt, double opslimit, double memlimit,
                 SecretKey& key);

// XChaCha20-Poly1305 in combined form (ciphertext then the 16-byte tag). Both wipe `key`.
std::string EncryptThenWipe(std::string_view message, std::string_view aad, std::string_view nonce,
                            SecretKey& key);
// Empty result when the tag does not verify (or the input is shorter than a tag).
Result<std::string> DecryptThenWipe(std::string_view ciphertext, std::string_view aad,
                                    std::string_view nonce, SecretKey& key);

// SHA-256 as 64 lowercase hexadecimal characters.
std::string Sha256Hex(std::string_view bytes);

}  // namespace dovro::vault
