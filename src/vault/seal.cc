#include "vault/seal.h"

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <ctime>

#include "vault/base64url.h"
#include "vault/constants.h"
#include "vault/crypto.h"
#include "vault/messages.h"
#include "vault/record.h"

namespace dovro::vault {
namespace {

// Moves a given value out of the request, so each field can be taken only once. The length applies
// to drawn bytes alone; a given value keeps its own size until the tests.
std::string Given(std::optional<std::string>& field, std::size_t length) {
  return field ? std::move(*field) : RandomBytes(length);
}

// Tests S1 to S4 (S5 to S7 belong to the caller), then S8, S9 and the size test.
Status CheckHead(const SealRequest& r, const std::string& salt) {
  if (r.plaintext.empty()) return Error{std::string(messages::kEmptyMessage), ErrorKind::kEmpty};
  if (r.phrase.empty()) return Error{std::string(messages::kEmptyPhrase), ErrorKind::kEmpty};
  if (r.mode != "self" && r.mode != "share") return Error{std::string(messages::kNoMode)};
  if (salt.size() != kSaltBytes) return Error{std::string(messages::kBadSalt)};
  return Ok();
}

Status CheckTail(std::uint64_t opslimit, std::uint64_t memlimit, std::string_view plaintext) {
  if (opslimit < kMinOpslimit || opslimit > kMaxOpslimit) {
    return Error{std::string(messages::kOpslimitOutOfRange)};
  }
  if (memlimit < kMinMemlimit || memlimit > kMaxMemlimit) {
    return Error{std::string(messages::kMemlimitOutOfRange)};
  }
  if (plaintext.size() > kMaxPlaintextBytes) {
    return Error{std::string(messages::kMessageTooLarge), ErrorKind::kTooLarge};
  }
  return Ok();
}

Json RecordHead(std::string_view schema, const SealRequest& r, std::uint64_t opslimit,
                std::uint64_t memlimit, const std::string& salt) {
  Json record = Json::object();
  record["schema"] = std::string(schema);
  record["version"] = std::string(kFormatVersion);
  // Read after the derivation, as the app does.
  record["created_at"] = r.created_at ? *r.created_at : CurrentTimeStamp();
  record["mode"] = std::string(r.mode);
  Json kdf = Json::object();
  kdf["algorithm"] = std::string(kKdfAlgorithm);
  // CheckTail has already bounded both costs, so a double holds them exactly, and they match the
  // values the key was derived with.
  kdf["opslimit"] = static_cast<double>(opslimit);
  kdf["memlimit"] = static_cast<double>(memlimit);
  kdf["salt"] = B64urlEncode(salt);
  record["kdf"] = std::move(kdf);
  return record;
}

// The last member starts empty to hold its place in the written order and is filled after
// encryption. The associated data leaves it out, so filling it does not change what was
// authenticated.
Json AeadSection(const std::string& nonce, std::string_view last_member) {
  Json section = Json::object();
  section["algorithm"] = std::string(kAeadAlgorithm);
  section["nonce"] = B64urlEncode(nonce);
  section[std::string(last_member)] = "";
  return section;
}

// Zero lies below both minimums, so using it for "not given" hides no valid cost.
std::uint64_t OrDefault(std::uint64_t value, std::uint64_t fallback) {
  return value == 0 ? fallback : value;
}

}  // namespace

std::string CurrentTimeStamp() {
  const auto now = std::chrono::system_clock::now();
  const auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(now.time_since_epoch());
  // Whole seconds go to the calendar conversion and the remainder becomes the fraction: 61234 ms
  // gives 61 s and 234, ending the text in 00:01:01.234Z.
  const auto seconds = static_cast<std::time_t>(ms.count() / 1000);
  std::tm utc{};
  gmtime_r(&seconds, &utc);
  char text[64];
  std::snprintf(text, sizeof text, "%04d-%02d-%02dT%02d:%02d:%02d.%03dZ", utc.tm_year + 1900,
                utc.tm_mon + 1, utc.tm_mday, utc.tm_hour, utc.tm_min, utc.tm_sec,
                static_cast<int>(ms.count() % 1000));
  return text;
}

Result<Json> SealVault(SealRequest r) {
  const std::string salt = Given(r.salt, kSaltBytes);
  const std::string wrap_nonce = Given(r.wrap_nonce, kNonceBytes);
  const std::string content_nonce = Given(r.content_nonce, kNonceBytes);
  // The data key never outlives this call, whichever test or step ends it.
  SecretText vault_key_bytes(Given(r.vault_key, kKeyBytes));
  const std::uint64_t opslimit = OrDefault(r.opslimit, kDefaultOpslimit);
  const std::uint64_t memlimit = OrDefault(r.memlimit, kDefaultMemlimit);

  if (Status head = CheckHead(r, salt); !head) return head.error();
  if (wrap_nonce.size() != kNonceBytes) return Error{std::string(messages::kBadWrapNonce)};
  if (content_nonce.size() != kNonceBytes) {
    return Error{std::string(messages::kBadContentNonce)};
  }
  if (vault_key_bytes.Text().size() != kKeyBytes) {
    return Error{std::string(messages::kBadVaultKey)};
  }
  if (Status tail = CheckTail(opslimit, memlimit, r.plaintext); !tail) return tail.error();

  SecretKey wrap_key;
  Status derived = DeriveKey(r.phrase, salt, static_cast<double>(opslimit),
                             static_cast<double>(memlimit), wrap_key);
  if (!derived) return derived.error();
  Json record = RecordHead(kSchemaV2, r, opslimit, memlimit, salt);
  record["wrap"] = AeadSection(wrap_nonce, "wrapped_key");
  record["content"] = AeadSection(content_nonce, "ciphertext");
  const std::string aad = BuildAadV2(record);

  SecretKey vault_key;
  std::copy(vault_key_bytes.Text().begin(), vault_key_bytes.Text().end(), vault_key.Data());
  WipeString(vault_key_bytes.Text());
  record["wrap"]["wrapped_key"] = B64urlEncode(
      EncryptThenWipe({reinterpret_cast<const char*>(vault_key.Data()), vault_key.Size()}, aad,
                      wrap_nonce, wrap_key));
  SecretText spare;
  record["content"]["ciphertext"] =
      B64urlEncode(EncryptThenWipe(AsEncoded(r.plaintext, spare), aad, content_nonce, vault_key));
  return record;
}

Result<Json> SealVaultV1(SealRequest r) {
  const std::string salt = Given(r.salt, kSaltBytes);
  const std::string nonce = Given(r.nonce, kNonceBytes);
  const std::uint64_t opslimit = OrDefault(r.opslimit, kDefaultOpslimit);
  const std::uint64_t memlimit = OrDefault(r.memlimit, kDefaultMemlimit);
  if (Status head = CheckHead(r, salt); !head) return head.error();
  if (nonce.size() != kNonceBytes) return Error{std::string(messages::kBadNonce)};
  if (Status tail = CheckTail(opslimit, memlimit, r.plaintext); !tail) return tail.error();

  SecretKey key;
  Status derived =
      DeriveKey(r.phrase, salt, static_cast<double>(opslimit), static_cast<double>(memlimit), key);
  if (!derived) return derived.error();
  Json record = RecordHead(kSchemaV1, r, opslimit, memlimit, salt);
  record["aead"] = AeadSection(nonce, "ciphertext");
  SecretText spare;
  record["aead"]["ciphertext"] =
      B64urlEncode(EncryptThenWipe(AsEncoded(r.plaintext, spare), BuildAadV1(record), nonce, key));
  return record;
}

}  // namespace dovro::vault
