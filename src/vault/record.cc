#include "vault/record.h"

#include <cstdint>

#include "vault/constants.h"
#include "vault/messages.h"

namespace dovro::vault {
namespace {

// Arrays pass as well: a kdf of [] gets beyond the missing-section test and fails at the algorithm
// test, so it is reported as unsupported.
bool IsObjectLike(const Json* value) {
  return value != nullptr && (value->is_object() || value->is_array());
}

bool IsText(const Json* value) { return value != nullptr && value->is_string(); }

// The type test has to come first, because get_ref throws on a value that is not a string.
bool TextEquals(const Json* value, std::string_view text) {
  return IsText(value) && value->get_ref<const std::string&>() == text;
}

// Both ends are included and only the range is tested: 2.5 passes for limits of 1 and 10. A number
// stored as text fails.
bool InRange(const Json* value, std::uint64_t min, std::uint64_t max) {
  if (value == nullptr || !value->is_number()) return false;
  const double n = value->get<double>();
  return n >= static_cast<double>(min) && n <= static_cast<double>(max);
}

// Falsy in the app's terms: absent, null, false, zero or the empty text.
bool IsFalsy(const Json* value) {
  if (value == nullptr || value->is_null()) return true;
  if (value->is_boolean()) return !value->get<bool>();
  if (value->is_number()) return value->get<double>() == 0;
  if (value->is_string()) return value->get_ref<const std::string&>().empty();
  return false;
}

Status Fail(std::string_view message, ErrorKind kind = ErrorKind::kMalformed) {
  return Error{std::string(message), kind};
}

Status CheckKdf(const Json* kdf) {
  if (!IsObjectLike(kdf)) return Fail(messages::kMissingKdf);
  const Json* algorithm = Member(kdf, "algorithm");
  if (!TextEquals(algorithm, kKdfAlgorithm)) {
    return Fail(Filled(messages::kUnsupportedKdf, {RenderValue(algorithm)}),
                ErrorKind::kUnsupported);
  }
  if (!InRange(Member(kdf, "opslimit"), kMinOpslimit, kMaxOpslimit)) {
    return Fail(messages::kKdfOpslimitRange);
  }
  if (!InRange(Member(kdf, "memlimit"), kMinMemlimit, kMaxMemlimit)) {
    return Fail(messages::kKdfMemlimitRange);
  }
  if (!IsText(Member(kdf, "salt"))) return Fail(messages::kSaltNotText);
  return Ok();
}

Status CheckCommon(const Json& record) {
  if (!IsText(Member(&record, "version"))) return Fail(messages::kMissingVersion);
  if (!IsText(Member(&record, "created_at"))) return Fail(messages::kMissingCreatedAt);
  const Json* mode = Member(&record, "mode");
  if (!TextEquals(mode, "self") && !TextEquals(mode, "share")) {
    return Fail(messages::kBadMode);
  }
  return CheckKdf(Member(&record, "kdf"));
}

// An algorithm section: an object (not an array) naming the one AEAD. A falsy section is shown
// as itself; any other non-object has no algorithm and shows as undefined.
Status CheckSection(const Json* section, std::string_view label) {
  if (section != nullptr && section->is_object() &&
      TextEquals(Member(section, "algorithm"), kAeadAlgorithm)) {
    return Ok();
  }
  const Json* shown = IsFalsy(section) ? section : Member(section, "algorithm");
  return Fail(Filled(messages::kUnsupportedAead, {label, RenderValue(shown)}),
              ErrorKind::kUnsupported);
}

Status CheckText(const Json* section, std::string_view name, std::string_view path) {
  if (!IsText(Member(section, name))) return Fail(Filled(messages::kMissingMember, {path}));
  return Ok();
}

// Folds the checks with &&: each Status is stored in `result` before its ok() decides whether the
// next check runs. A failure in the second of six leaves the last four uncalled and is what comes
// back.
template <typename... Checks>
Status First(Checks&&... checks) {
  Status result = Ok();
  // Stops at the first failure: later checks are not even evaluated.
  (void)((result = checks(), result.ok()) && ...);
  return result;
}

// Leaves out the ciphertext or wrapped key, which does not exist yet when sealing computes these
// bytes.
Json AeadPart(const Json* section) {
  return Json{{"algorithm", *Member(section, "algorithm")}, {"nonce", *Member(section, "nonce")}};
}

// Adding, dropping or renaming a member here changes the bytes, and vaults sealed before would no
// longer authenticate.
Json CommonAad(const Json& record) {
  const Json* kdf = Member(&record, "kdf");
  Json aad = Json::object();
  aad["created_at"] = *Member(&record, "created_at");
  aad["kdf"] = Json{{"algorithm", *Member(kdf, "algorithm")},
                    {"memlimit", *Member(kdf, "memlimit")},
                    {"opslimit", *Member(kdf, "opslimit")},
                    {"salt", *Member(kdf, "salt")}};
  aad["mode"] = *Member(&record, "mode");
  aad["schema"] = *Member(&record, "schema");
  aad["version"] = *Member(&record, "version");
  return aad;
}

}  // namespace

Result<int> ValidateVault(const Json& record) {
  if (!record.is_object() && !record.is_array()) {
    return Error{std::string(messages::kNotAnObject), ErrorKind::kMalformed};
  }
  const Json* schema = Member(&record, "schema");
  int version = 0;
  if (TextEquals(schema, kSchemaV2)) {
    version = 2;
  } else if (TextEquals(schema, kSchemaV1)) {
    version = 1;
  } else {
    const std::string expected = std::string(kSchemaV2) + " or " + std::string(kSchemaV1);
    return Error{Filled(messages::kUnsupportedSchema, {RenderValue(schema), expected}),
                 ErrorKind::kUnsupported};
  }
  Status status = CheckCommon(record);
  if (!status) return status.error();
  if (version == 2) {
    const Json* wrap = Member(&record, "wrap");
    const Json* content = Member(&record, "content");
    status = First([&] { return CheckSection(wrap, "wrap"); },
                   [&] { return CheckText(wrap, "nonce", "wrap.nonce"); },
                   [&] { return CheckText(wrap, "wrapped_key", "wrap.wrapped_key"); },
                   [&] { return CheckSection(content, "content"); },
                   [&] { return CheckText(content, "nonce", "content.nonce"); },
                   [&] { return CheckText(content, "ciphertext", "content.ciphertext"); });
  } else {
    const Json* aead = Member(&record, "aead");
    status = First([&] { return CheckSection(aead, "AEAD"); },
                   [&] { return CheckText(aead, "nonce", "aead.nonce"); },
                   [&] { return CheckText(aead, "ciphertext", "aead.ciphertext"); });
  }
  if (!status) return status.error();
  return version;
}

// Sealing uses this one string for both the wrapped key and the content, so both nonces must be in
// the record first.
std::string BuildAadV2(const Json& record) {
  Json aad = CommonAad(record);
  aad["content"] = AeadPart(Member(&record, "content"));
  aad["wrap"] = AeadPart(Member(&record, "wrap"));
  return CanonicalJson(aad);
}

std::string BuildAadV1(const Json& record) {
  Json aad = CommonAad(record);
  aad["aead"] = AeadPart(Member(&record, "aead"));
  return CanonicalJson(aad);
}

}  // namespace dovro::vault
