#include "vault/open.h"

#include <cmath>

#include "vault/base64url.h"
#include "vault/constants.h"
#include "vault/messages.h"
#include "vault/record.h"
#include "vault/unicode.h"

namespace dovro::vault {
namespace {

Error Malformed(std::string_view message) {
  return Error{std::string(message), ErrorKind::kMalformed};
}

std::string_view TextOf(const Json* section, std::string_view name) {
  return Member(section, name)->get_ref<const std::string&>();
}

// The decoded binary members of a record, length-tested.
struct Decoded {
  int version = 0;
  std::string salt, wrap_nonce, wrapped_key, nonce, ciphertext;  // nonce: content or v1 nonce
  double opslimit = 0, memlimit = 0;
};

Status CheckCiphertextSize(const std::string& ciphertext) {
  if (ciphertext.empty()) {
    return Error{std::string(messages::kEmptyCiphertext), ErrorKind::kMalformed};
  }
  if (ciphertext.size() > kMaxCiphertextBytes) {
    return Error{std::string(messages::kVaultTooLarge), ErrorKind::kTooLarge};
  }
  return Ok();
}

Result<Decoded> Prepare(const Json& record, std::string_view phrase) {
  const auto version = ValidateVault(record);
  if (!version) return version.error();
  if (phrase.empty()) return Error{std::string(messages::kTypeThePhrase), ErrorKind::kEmpty};
  Decoded d;
  d.version = version.value();
  const Json* kdf = Member(&record, "kdf");
  d.opslimit = Member(kdf, "opslimit")->get<double>();
  d.memlimit = Member(kdf, "memlimit")->get<double>();

  // Decoding in the record's order; the decoder's own message ends opening.
  const Json* wrap = Member(&record, "wrap");
  const Json* content = Member(&record, d.version == 2 ? "content" : "aead");
  // Each failure names its member, so that a caller can say which part of the vault is damaged.
  struct Field {
    std::string* out;
    std::string_view text;
    const char* subject;
  };
  std::vector<Field> fields = {{&d.salt, TextOf(kdf, "salt"), "kdf.salt"}};
  if (d.version == 2) {
    fields.push_back({&d.wrap_nonce, TextOf(wrap, "nonce"), "wrap.nonce"});
    fields.push_back({&d.wrapped_key, TextOf(wrap, "wrapped_key"), "wrap.wrapped_key"});
  }
  fields.push_back({&d.nonce, TextOf(content, "nonce"), d.version == 2 ? "content.nonce" : "aead.nonce"});
  fields.push_back({&d.ciphertext, TextOf(content, "ciphertext"),
                    d.version == 2 ? "content.ciphertext" : "aead.ciphertext"});
  for (const Field& field : fields) {
    auto bytes = B64urlDecode(field.text);
    if (!bytes) {
      Error failure = bytes.error();
      failure.subject = field.subject;
      return failure;
    }
    *field.out = std::move(bytes.value());
  }

  if (d.salt.size() != kSaltBytes) return Malformed(messages::kSaltLength);
  if (d.version == 2) {
    if (d.wrap_nonce.size() != kNonceBytes) return Malformed(messages::kWrapNonceLength);
    if (d.nonce.size() != kNonceBytes) return Malformed(messages::kContentNonceLength);
    if (d.wrapped_key.size() != kKeyBytes + kTagBytes) {
      return Malformed(Filled(messages::kWrappedKeyLength, {std::to_string(d.wrapped_key.size())}));
    }
  } else if (d.nonce.size() != kNonceBytes) {
    return Malformed(messages::kNonceLength);
  }
  if (Status size = CheckCiphertextSize(d.ciphertext); !size) return size.error();
  // The derivation takes whole numbers only: a fractional limit that passed the range tests is
  // told in the vault's terms, before the costly step.
  if (std::floor(d.opslimit) != d.opslimit || std::floor(d.memlimit) != d.memlimit) {
    return Malformed(messages::kCostsNotWhole);
  }
  return d;
}

Result<SecretText> DecodeMessage(Result<std::string> plain, std::string_view failure,
                                 ErrorKind failure_kind) {
  if (!plain) return Error{std::string(failure), failure_kind};
  SecretText bytes(std::move(plain.value()));
  auto text = FromUtf8(bytes.Text());
  if (!text) return Error{std::string(kNotUtf8Content), ErrorKind::kNotUtf8};
  return SecretText(std::move(text.value()));
}

}  // namespace

Status CheckBeforeDerivation(const Json& record) {
  const auto prepared = Prepare(record, "-");
  if (!prepared) return prepared.error();
  return Ok();
}

Result<SecretText> OpenVault(const Json& record, std::string_view phrase) {
  auto prepared = Prepare(record, phrase);
  if (!prepared) return prepared.error();
  const Decoded& d = prepared.value();

  SecretKey key;
  if (Status derived = DeriveKey(phrase, d.salt, d.opslimit, d.memlimit, key); !derived) {
    return derived.error();
  }
  if (d.version == 1) {
    return DecodeMessage(DecryptThenWipe(d.ciphertext, BuildAadV1(record), d.nonce, key),
                         kWrongPhrase, ErrorKind::kWrongPhrase);
  }
  const std::string aad = BuildAadV2(record);
  // A sound unwrap proves the phrase and every bound member, so a failure after it can only be
  // a changed message ciphertext: it gets its own words.
  auto unwrapped = DecryptThenWipe(d.wrapped_key, aad, d.wrap_nonce, key);
  if (!unwrapped) return Error{std::string(kWrongPhrase), ErrorKind::kWrongPhrase};
  SecretText vault_key_bytes(std::move(unwrapped.value()));
  SecretKey vault_key;
  std::copy(vault_key_bytes.Text().begin(), vault_key_bytes.Text().end(), vault_key.Data());
  return DecodeMessage(DecryptThenWipe(d.ciphertext, aad, d.nonce, vault_key), kContentTampered,
                       ErrorKind::kTampered);
}

}  // namespace dovro::vault
