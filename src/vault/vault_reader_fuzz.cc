// Whatever bytes arrive, the vault reader and opener give a verdict (a message or a failure) and
// never crash; and the writers agree with the reader: canonical JSON and the file form read back
// to the same canonical JSON. Opening derives a key only at the smallest costs, to keep the
// fuzzer fast; tests/cli/fuzz-verdicts.mjs then compares every verdict with the app's engine.
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "core/vault_text.h"
#include "vault/crypto.h"
#include "vault/json.h"
#include "vault/open.h"
#include "vault/record.h"
#include "vault/text_forms.h"
#include "vault/unicode.h"

namespace {

using namespace dovro::vault;

void CheckWritersReadBack(const Json& value) {
  const std::string canonical = CanonicalJson(value);
  const auto again = ReadJson(canonical);
  if (!again || CanonicalJson(again.value()) != canonical) std::abort();
  const auto file = ReadJson(FileForm(value));
  if (!file || CanonicalJson(file.value()) != canonical) std::abort();
  (void)EnvelopeId(value);
  (void)VaultToText(value);
}

bool Cheap(const Json& record) {
  const Json* kdf = Member(&record, "kdf");
  const Json* ops = Member(kdf, "opslimit");
  const Json* mem = Member(kdf, "memlimit");
  return ops != nullptr && mem != nullptr && ops->is_number() && mem->is_number() &&
         ops->get<double>() <= 1 && mem->get<double>() <= 8388608;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static const bool ready = InitCrypto().ok();
  if (!ready) std::abort();
  // Read as dovro-cli reads a vault file.
  const auto text = dovro::VaultFileText({reinterpret_cast<const char*>(data), size});
  if (!text) return 0;
  const auto value = ParseVaultInput(text.value());
  if (!value) return 0;
  CheckWritersReadBack(value.value());
  if (!ValidateVault(value.value())) return 0;
  if (Cheap(value.value())) {
    (void)OpenVault(value.value(), "correct horse battery staple");
  } else {
    (void)CheckBeforeDerivation(value.value());
  }
  return 0;
}
