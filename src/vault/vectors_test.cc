// The frozen vectors of the vault format (tests/vectors): this code must reproduce every sealed
// form byte for byte and give every opening case its stored message or exact error. The canonical
// JSON and phrase strength tables are the ones the page's tests read too.
#include <gtest/gtest.h>

#include <fstream>
#include <nlohmann/json.hpp>
#include <optional>
#include <sstream>
#include <string_view>

#include "vault/constants.h"
#include "vault/crypto.h"
#include "vault/open.h"
#include "vault/paper.h"
#include "vault/seal.h"
#include "vault/strength.h"
#include "vault/text_forms.h"
#include "vault/unicode.h"

namespace dovro::vault {
namespace {

const std::string kVectors = std::string(DOVRO_SOURCE_DIR) + "/tests/vectors/";

// Binary mode keeps the bytes as stored, which the byte-for-byte comparisons rely on. A file that
// can't be opened is reported by its path but does not stop the test: the result is then an empty
// string, on which the parse in Load throws.
std::string ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  EXPECT_TRUE(in) << path;
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

nlohmann::json Load(const std::string& name) {
  return nlohmann::json::parse(ReadFile(kVectors + name));
}

// Takes two digits at a time, so "0aff" becomes the bytes 0x0a and 0xff. A last digit without a
// partner is dropped, and a pair that does not start with a hex digit makes std::stoi throw.
std::string FromHex(const std::string& hex) {
  std::string out;
  for (std::size_t i = 0; i + 1 < hex.size(); i += 2) {
    out += static_cast<char>(std::stoi(hex.substr(i, 2), nullptr, 16));
  }
  return out;
}

// Seals a vector's inputs: its mode, costs, time and whichever byte fields it gives (hex); a field
// it does not give is drawn, as in real sealing.
Result<Json> SealInputs(const nlohmann::json& in, int version, std::string_view plaintext,
                        std::string_view phrase) {
  const std::string mode = in["mode"];
  SealRequest request;
  request.plaintext = plaintext;
  request.phrase = phrase;
  request.mode = mode;
  request.opslimit = in["opslimit"];
  request.memlimit = in["memlimit"];
  if (in.contains("created_at")) request.created_at = in["created_at"].get<std::string>();
  const auto given = [&](const char* field, std::optional<std::string>& into) {
    if (in.contains(field)) into = FromHex(in[field]);
  };
  given("salt", request.salt);
  given("wrap_nonce", request.wrap_nonce);
  given("content_nonce", request.content_nonce);
  given("vault_key", request.vault_key);
  given("nonce", request.nonce);
  return version == 1 ? SealVaultV1(std::move(request)) : SealVault(std::move(request));
}

class VectorsTest : public testing::Test {
 protected:
  // A fatal failure here keeps the test body from running, so no case is tried without working
  // cryptography.
  void SetUp() override { ASSERT_TRUE(InitCrypto()); }
};

TEST_F(VectorsTest, SealingWithTheFixedInputsReproducesEveryForm) {
  for (const auto& v : Load("sealed.json")) {
    const std::string name = v["name"];
    const auto& in = v["inputs"];
    const std::string plaintext = in["plaintext"], phrase = in["password"];
    auto record = SealInputs(in, v["version"].get<int>(), plaintext, phrase);
    ASSERT_TRUE(record) << name << ": " << record.error().message;
    const std::string id = EnvelopeId(record.value());
    EXPECT_EQ(id, v["envelope_id"].get<std::string>()) << name;
    EXPECT_EQ(FileForm(record.value()),
              ReadFile(kVectors + "sealed/" + v["files"]["file"].get<std::string>()))
        << name;
    EXPECT_EQ(VaultToText(record.value()),
              ReadFile(kVectors + "sealed/" + v["files"]["line"].get<std::string>()))
        << name;
    EXPECT_EQ(BuildRecoverySheet(record.value(), SheetFileName(in["created_at"].get<std::string>()),
                                 id, "dovro.app"),
              ReadFile(kVectors + "sealed/" + v["files"]["sheet"].get<std::string>()))
        << name;
    auto opened = OpenVault(record.value(), phrase);
    ASSERT_TRUE(opened) << name << ": " << opened.error().message;
    EXPECT_EQ(opened.value().Text(), v["opens_to"].get<std::string>()) << name;
  }
}

// The input of a case exactly as the command-line tool would see it.
std::string InputOf(const nlohmann::json& c) {
  // A stored file takes precedence and is used as it is; "expand" applies only to inline input.
  if (c.contains("input_file")) return ReadFile(kVectors + c["input_file"].get<std::string>());
  std::string input = c["input"];
  if (c.contains("expand")) {
    // Each token maps to a character and a count, so a very long input needs only a short entry:
    // with "@" mapped to ["A", 5], "x@y" becomes "xAAAAAy". Only the first occurrence is replaced,
    // and the token must be present, or replace throws.
    for (const auto& [token, spec] : c["expand"].items()) {
      input.replace(input.find(token), token.size(),
                    std::string(spec[1].get<std::size_t>(), spec[0].get<std::string>()[0]));
    }
  }
  return input;
}

// The kind each failure of the vectors carries, by the start of its text: callers act on the
// kind (the tool's exit status, the page's status line), so it must not drift from the text.
ErrorKind KindOfText(std::string_view text) {
  // The first match wins. No entry is the beginning of another, so the order is free; a shorter
  // start added later would have to follow the longer ones it covers.
  static const std::pair<std::string_view, ErrorKind> kKinds[] = {
      {"Could not decrypt: wrong phrase", ErrorKind::kWrongPhrase},
      {"Could not decrypt: vault content was tampered", ErrorKind::kTampered},
      {"Decrypted bytes are not valid UTF-8", ErrorKind::kNotUtf8},
      {"Unsupported ", ErrorKind::kUnsupported},
      {"invalid base64url input: ", ErrorKind::kBadEncoding},
      {"Paste a vault first", ErrorKind::kEmpty},
      {"Type the phrase", ErrorKind::kEmpty},
      {"Could not parse vault.", ErrorKind::kNotAVault},
      {"Vault too large", ErrorKind::kTooLarge},
  };
  for (const auto& [start, kind] : kKinds) {
    if (text.starts_with(start)) return kind;
  }
  // Any text not listed is expected to be malformed, so a new message of another kind needs its
  // own entry above.
  return ErrorKind::kMalformed;
}

TEST_F(VectorsTest, EveryOpeningCaseGivesItsMessageOrItsExactError) {
  auto cases = Load("open.json");
  const auto paper = Load("paper.json");
  for (const auto& c : paper["open"]) cases.push_back(c);
  for (const auto& c : cases) {
    const std::string name = c["name"];
    std::string got;
    ErrorKind kind = ErrorKind::kOther;
    bool opened = false;
    auto text = FromUtf8(InputOf(c));
    ASSERT_TRUE(text) << name;
    auto value = ParseVaultInput(text.value());
    if (!value) {
      got = value.error().message;
      kind = value.error().kind;
    } else if (auto message = OpenVault(value.value(), c["phrase"].get<std::string>()); message) {
      got = message.value().Text();
      opened = true;
    } else {
      got = message.error().message;
      kind = message.error().kind;
    }
    if (c.contains("message")) {
      EXPECT_TRUE(opened) << name << ": " << got;
      EXPECT_EQ(got, c["message"].get<std::string>()) << name;
      continue;
    }
    EXPECT_FALSE(opened) << name;
    EXPECT_EQ(KindName(kind), KindName(KindOfText(got))) << name << ": " << got;
    // The JSON reader's words (in parentheses) are this code's own: the rest must match.
    if (c.value("wording", "") == "json") {
      const std::string head =
          "The vault text is damaged: its content is not a complete vault "
          "record (Invalid JSON: ";
      const std::string tail = "). Copy the whole vault text again from where it was shared.";
      EXPECT_TRUE(got.starts_with(head) && got.ends_with(tail)) << name << ": " << got;
    } else {
      EXPECT_EQ(got, c["error"].get<std::string>()) << name;
    }
  }
}

TEST_F(VectorsTest, PrintedBlocksAndLineChecksAreTheStoredOnes) {
  const auto paper = Load("paper.json");
  for (const auto& c : paper["checks"]) {
    EXPECT_EQ(LineCheck(c["number"].get<int>(), c["text"].get<std::string>()),
              c["check"].get<std::string>())
        << c["text"];
  }
  for (const auto& b : paper["blocks"]) {
    auto record = ReadJson(ReadFile(kVectors + b["record_file"].get<std::string>()));
    ASSERT_TRUE(record);
    EXPECT_EQ(PaperBlockText(record.value(), EnvelopeId(record.value())),
              ReadFile(kVectors + b["block_file"].get<std::string>()))
        << b["block_file"];
  }
}

// A text of the surrogate vectors: a JSON text, read with this library's own reader, which keeps a
// lone surrogate in its three-byte form as it does in a record.
std::string TextOf(const nlohmann::json& json_text) {
  auto value = ReadJson(json_text.get<std::string>());
  EXPECT_TRUE(value && value.value().is_string()) << json_text;
  return value && value.value().is_string() ? value.value().get<std::string>() : std::string();
}

TEST_F(VectorsTest, LoneSurrogatesSealAsReplacementCharactersAndScoreAsCodeUnits) {
  const auto vectors = Load("surrogates.json");
  ASSERT_FALSE(vectors["seal"].empty());
  for (const auto& v : vectors["seal"]) {
    const std::string name = v["name"];
    const auto& in = v["inputs"];
    const std::string plaintext = TextOf(in["plaintext_json"]), phrase = TextOf(in["password_json"]);
    auto record = SealInputs(in, v["version"].get<int>(), plaintext, phrase);
    ASSERT_TRUE(record) << name << ": " << record.error().message;
    const std::string stored = kVectors + "sealed/";
    EXPECT_EQ(FileForm(record.value()), ReadFile(stored + v["files"]["file"].get<std::string>()))
        << name;
    EXPECT_EQ(VaultToText(record.value()), ReadFile(stored + v["files"]["line"].get<std::string>()))
        << name;
    EXPECT_EQ(EnvelopeId(record.value()), v["envelope_id"].get<std::string>()) << name;
    for (const auto& other : v["opens_with_json"]) {
      auto opened = OpenVault(record.value(), TextOf(other));
      ASSERT_TRUE(opened) << name << ": " << opened.error().message;
      EXPECT_EQ(opened.value().Text(), v["opens_to"].get<std::string>()) << name;
    }
  }
  for (const auto& c : vectors["strength"]) {
    const Strength got = PasswordStrength(TextOf(c["phrase_json"]));
    EXPECT_EQ(got.score, c["score"]) << c["phrase_json"];
    EXPECT_EQ(got.label, c["label"].get<std::string>()) << c["phrase_json"];
  }
}

TEST_F(VectorsTest, SealingRefusesEachRefusalCaseWithItsExactError) {
  const auto vectors = Load("refusals.json");
  ASSERT_FALSE(vectors["cases"].empty());
  for (const auto& c : vectors["cases"]) {
    const std::string name = c["name"];
    const auto& in = c["inputs"];
    std::string plaintext;
    if (in.contains("plaintext_repeat")) {
      const std::string unit = in["plaintext_repeat"][0];
      for (int i = 0; i < in["plaintext_repeat"][1].get<int>(); ++i) plaintext += unit;
    } else {
      plaintext = in["plaintext"];
    }
    const std::string phrase = in["password"];
    auto record = SealInputs(in, c["version"].get<int>(), plaintext, phrase);
    ASSERT_FALSE(record) << name;
    EXPECT_EQ(record.error().message, c["error"].get<std::string>()) << name;
  }
  EXPECT_EQ(kMinStrengthScore, vectors["gate"]["min_score"].get<int>());
  EXPECT_EQ(kTooWeakToLock, vectors["gate"]["message"].get<std::string>());
}

TEST_F(VectorsTest, CanonicalJsonOfEveryTableCaseMatchesByteForByte) {
  // Reads a field from the case itself or, for "input", from the file named by "input_file". The
  // explicit return type is needed because the two returns have different types, JSON and string.
  const auto text = [](const nlohmann::json& c, const std::string& field) -> std::string {
    if (c.contains(field)) return c[field];
    return ReadFile(kVectors + c[field + "_file"].get<std::string>());
  };
  const auto cases = Load("canonical.json");
  // Without a minimum, an empty or truncated table would let the loop pass having checked little
  // or nothing.
  ASSERT_GT(cases.size(), 6u);
  for (const auto& c : cases) {
    auto value = ReadJson(text(c, "input"));
    ASSERT_TRUE(value) << c["name"];
    EXPECT_EQ(CanonicalJson(value.value()), text(c, "output")) << c["name"];
  }
}

TEST_F(VectorsTest, StrengthOfEveryTableCaseHasItsScoreLabelAndHint) {
  const auto cases = Load("strength.json");
  ASSERT_GT(cases.size(), 20u);
  for (const auto& c : cases) {
    const std::string phrase = c["phrase"];
    const Strength got = PasswordStrength(phrase);
    EXPECT_EQ(got.score, c["score"]) << phrase;
    EXPECT_EQ(got.label, c["label"].get<std::string>()) << phrase;
    EXPECT_EQ(got.hint, c["hint"].get<std::string>()) << phrase;
  }
}

}  // namespace
}  // namespace dovro::vault
