#include "vault/crypto.h"

#include <sodium.h>

#include <cmath>

#include "vault/unicode.h"

namespace dovro::vault {

SecretKey::SecretKey() { bytes_.fill(0); }
SecretKey::~SecretKey() { Wipe(); }
// The compiler may drop a plain memset on memory about to die; it may not drop sodium_memzero.
void SecretKey::Wipe() { sodium_memzero(bytes_.data(), bytes_.size()); }

// Growing a string to its own capacity does not reallocate, so the zeroing reaches the buffer that
// held the secret and not a fresh copy.
void WipeString(std::string& text) {
  // The whole allocation: a shorter text may have left older bytes beyond its end.
  text.resize(text.capacity());
  sodium_memzero(text.data(), text.size());
  text.clear();
}

std::string_view AsEncoded(std::string_view text, SecretText& spare) {
  if (!HasLoneSurrogate(text)) return text;
  std::string& copy = spare.Text();
  WipeString(copy);
  copy.reserve(text.size());
  copy.append(text);
  ReplaceLoneSurrogates(copy);
  return copy;
}

Status InitCrypto() {
  // sodium_init returns 1 when the library is already running, so calling this again succeeds.
  if (sodium_init() < 0) return Error{"The crypto library could not start"};
  return Ok();
}

std::string RandomBytes(std::size_t count) {
  std::string out(count, '\0');
  randombytes_buf(out.data(), out.size());
  return out;
}

namespace {

// The app's crypto library takes whole, non-negative numbers only.
bool IsUnsignedWhole(double value) {
  // NaN and infinity go first, and 2.5 fails the floor test. The upper bound, 2^32 - 1, keeps the
  // integer casts in DeriveKey within range.
  return std::isfinite(value) && value >= 0 && std::floor(value) == value && value <= 4294967295.0;
}

}  // namespace

Status DeriveKey(std::string_view phrase, std::string_view salt, double opslimit, double memlimit,
                 SecretKey& key) {
  if (!IsUnsignedWhole(opslimit)) return Error{"opsLimit must be an unsigned integer", ErrorKind::kMalformed};
  if (!IsUnsignedWhole(memlimit)) return Error{"memLimit must be an unsigned integer", ErrorKind::kMalformed};
  if (salt.size() != crypto_pwhash_SALTBYTES) return Error{"invalid salt length", ErrorKind::kMalformed};
  SecretText spare;
  const std::string_view encoded = AsEncoded(phrase, spare);
  if (crypto_pwhash(key.Data(), key.Size(), encoded.data(), encoded.size(),
                    reinterpret_cast<const unsigned char*>(salt.data()),
                    static_cast<unsigned long long>(opslimit), static_cast<std::size_t>(memlimit),
                    crypto_pwhash_ALG_ARGON2ID13) != 0) {
    key.Wipe();
    return Error{"Key derivation failed (not enough memory?)"};
  }
  return Ok();
}

// The nonce must hold the 24 bytes XChaCha20 reads, as no length is passed for it. Decryption
// needs the same nonce and the same aad.
std::string EncryptThenWipe(std::string_view message, std::string_view aad, std::string_view nonce,
                            SecretKey& key) {
  std::string out(message.size() + crypto_aead_xchacha20poly1305_ietf_ABYTES, '\0');
  unsigned long long written = 0;
  crypto_aead_xchacha20poly1305_ietf_encrypt(
      reinterpret_cast<unsigned char*>(out.data()), &written,
      reinterpret_cast<const unsigned char*>(message.data()), message.size(),
      reinterpret_cast<const unsigned char*>(aad.data()), aad.size(), nullptr,
      reinterpret_cast<const unsigned char*>(nonce.data()), key.Data());
  key.Wipe();
  out.resize(written);
  return out;
}

Result<std::string> DecryptThenWipe(std::string_view ciphertext, std::string_view aad,
                                    std::string_view nonce, SecretKey& key) {
  // Without this test the subtraction below would wrap around to a huge size. Exactly one tag's
  // length is allowed and stands for an empty message.
  if (ciphertext.size() < crypto_aead_xchacha20poly1305_ietf_ABYTES) {
    key.Wipe();
    return Error{"ciphertext shorter than a tag"};
  }
  std::string out(ciphertext.size() - crypto_aead_xchacha20poly1305_ietf_ABYTES, '\0');
  unsigned long long written = 0;
  const int rc = crypto_aead_xchacha20poly1305_ietf_decrypt(
      reinterpret_cast<unsigned char*>(out.data()), &written, nullptr,
      reinterpret_cast<const unsigned char*>(ciphertext.data()), ciphertext.size(),
      reinterpret_cast<const unsigned char*>(aad.data()), aad.size(),
      reinterpret_cast<const unsigned char*>(nonce.data()), key.Data());
  // Wiped before the result is looked at, so success and failure both leave the key used up.
  key.Wipe();
  if (rc != 0) {
    WipeString(out);
    return Error{"authentication failed"};
  }
  out.resize(written);
  return out;
}

std::string Sha256Hex(std::string_view bytes) {
  unsigned char digest[crypto_hash_sha256_BYTES];
  crypto_hash_sha256(digest, reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size());
  // 32 bytes make 64 digits; the extra place is for the terminating zero that sodium_bin2hex
  // writes, which the returned string leaves out.
  char hex[crypto_hash_sha256_BYTES * 2 + 1];
  sodium_bin2hex(hex, sizeof hex, digest, sizeof digest);
  return {hex, crypto_hash_sha256_BYTES * 2};
}

}  // namespace dovro::vault
