#include "cli/verify_site.h"

#include <sodium.h>

#include <algorithm>
#include <filesystem>
#include <map>
#include <optional>
#include <set>
#include <string_view>
#include <system_error>
#include <vector>

#include "cli/commands.h"
#include "cli/files.h"
#include "core/app_identity.h"
#include "vault/crypto.h"
#include "vault/json.h"

namespace dovro::cli {
namespace {

namespace fs = std::filesystem;
using vault::Json;

constexpr std::string_view kRecordName = "record.json";
constexpr std::string_view kSignatureName = "record.json.sig";
constexpr std::string_view kRecordFormat = "dovro-site-record-1";
constexpr std::size_t kKeyBytes = crypto_sign_PUBLICKEYBYTES;
constexpr std::size_t kSignatureBytes = crypto_sign_BYTES;

// Standard Base64 of exactly `size` bytes, nothing else (no white space, canonical padding).
std::optional<std::string> FromBase64(std::string_view text, std::size_t size) {
  std::string bytes(size + 3, '\0');
  std::size_t length = 0;
  const char* end = nullptr;
  if (sodium_base642bin(reinterpret_cast<unsigned char*>(bytes.data()), bytes.size(), text.data(),
                        text.size(), nullptr, &length, &end, sodium_base64_VARIANT_ORIGINAL) != 0 ||
      end != text.data() + text.size() || length != size) {
    return std::nullopt;
  }
  bytes.resize(length);
  return bytes;
}

// The fingerprint people compare: the SHA-256 of the key's bytes in groups of four hex digits.
std::string Fingerprint(std::string_view key) {
  const std::string hex = vault::Sha256Hex(key);
  std::string out;
  for (std::size_t i = 0; i < hex.size(); i += 4) {
    if (i > 0) out += ' ';
    out += hex.substr(i, 4);
  }
  return out;
}

// A path the record may name: under chat/, segments of letters, digits, '.', '_' and '-' that
// do not start with a dot. Nothing else can reach a terminal or leave the site's folder.
bool IsSitePath(std::string_view path) {
  if (!path.starts_with("chat/")) return false;
  path.remove_prefix(5);
  while (true) {
    const std::size_t slash = path.find('/');
    const std::string_view segment = path.substr(0, slash);
    if (segment.empty() || segment.front() == '.') return false;
    for (const char c : segment) {
      const bool plain = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') ||
                         (c >= '0' && c <= '9') || c == '.' || c == '_' || c == '-';
      if (!plain) return false;
    }
    if (slash == std::string_view::npos) return true;
    path.remove_prefix(slash + 1);
  }
}

struct Entry {
  std::string path;  // as the record names it, "chat/chat.js"
  double bytes = 0;
  std::string sha256;
};

struct Record {
  std::string version, commit, site;
  std::vector<Entry> files;
};

bool IsLowerHex(std::string_view text) {
  return std::ranges::all_of(
      text, [](char c) { return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'); });
}

Result<Record> ReadRecord(std::string_view text) {
  auto json = vault::ReadJson(text);
  if (!json) return Error{"the record is not JSON (" + json.error().message + ")"};
  const Json* root = &json.value();
  const Json* format = vault::Member(root, "format");
  if (format == nullptr || !format->is_string() || *format != kRecordFormat) {
    return Error{"the record is not a site record (its format is not " +
                 std::string(kRecordFormat) + ")"};
  }
  Record record;
  for (auto [name, into] : {std::pair{"version", &record.version},
                            std::pair{"commit", &record.commit}, std::pair{"site", &record.site}}) {
    const Json* value = vault::Member(root, name);
    // Printable ASCII only: these reach the terminal as they stand.
    if (value == nullptr || !value->is_string() ||
        !std::ranges::all_of(value->get_ref<const std::string&>(),
                             [](char c) { return c >= ' ' && c <= '~'; })) {
      return Error{std::string("the record has no ") + name + " in plain text"};
    }
    *into = value->get<std::string>();
  }
  const Json* files = vault::Member(root, "files");
  if (files == nullptr || !files->is_array() || files->empty()) {
    return Error{"the record lists no files"};
  }
  std::set<std::string> seen;
  for (const Json& file : *files) {
    const Json* path = vault::Member(&file, "path");
    const Json* bytes = vault::Member(&file, "bytes");
    const Json* sum = vault::Member(&file, "sha256");
    if (path == nullptr || !path->is_string() || !IsSitePath(path->get_ref<const std::string&>()) ||
        bytes == nullptr || !bytes->is_number() || bytes->get<double>() < 0 || sum == nullptr ||
        !sum->is_string() || sum->get_ref<const std::string&>().size() != 64 ||
        !IsLowerHex(sum->get_ref<const std::string&>())) {
      return Error{
          "the record holds a file entry that is not a path under chat/ with its size and SHA-256"};
    }
    if (!seen.insert(path->get<std::string>()).second) {
      return Error{"the record names " + path->get<std::string>() + " twice"};
    }
    record.files.push_back(
        {path->get<std::string>(), bytes->get<double>(), sum->get<std::string>()});
  }
  return record;
}

std::string BaseName(std::string_view path) {
  const std::size_t slash = path.rfind('/');
  return std::string(slash == std::string_view::npos ? path : path.substr(slash + 1));
}

bool IsFile(const fs::path& path) {
  std::error_code error;
  return fs::is_regular_file(path, error);
}

bool IsFolder(const fs::path& path) {
  std::error_code error;
  return fs::is_directory(path, error);
}

// What the operands name. A site's folder (one holding verify/record.json) is checked whole:
// every file of the record must be in it and every file under its chat/ in the record. Any other
// folder is a place where copies were saved: its record.json and signature, and those of its
// files that the record names by their base names (a download folder holds other files too).
// A file given by name is a copy to check, or the record or its signature by their names.
struct Inputs {
  std::optional<std::string> record, signature;
  std::optional<fs::path> site_root;
  std::vector<std::string> named;  // files given by name
  std::vector<std::string> saved;  // files found in a folder of copies
};

Result<Inputs> CollectInputs(const std::vector<std::string>& operands) {
  Inputs in;
  const auto take = [&](std::optional<std::string>& slot, const std::string& path) -> Status {
    if (slot && *slot != path) return Error{"more than one " + BaseName(path) + " given"};
    slot = path;
    return Ok();
  };
  for (const std::string& operand : operands) {
    const fs::path path(operand);
    if (IsFolder(path)) {
      if (IsFile(path / "verify" / kRecordName)) {
        if (in.site_root || operands.size() > 1) {
          return Error{"a site's folder is checked on its own: give it alone"};
        }
        in.site_root = path;
        in.record = (path / "verify" / kRecordName).string();
        if (IsFile(path / "verify" / kSignatureName)) {
          in.signature = (path / "verify" / kSignatureName).string();
        }
        continue;
      }
      std::error_code error;
      for (const fs::directory_entry& entry : fs::directory_iterator(path, error)) {
        if (!IsFile(entry.path())) continue;
        const std::string name = entry.path().filename().string();
        if (name == kRecordName) {
          if (Status taken = take(in.record, entry.path().string()); !taken) return taken.error();
        } else if (name == kSignatureName) {
          if (Status taken = take(in.signature, entry.path().string()); !taken) {
            return taken.error();
          }
        } else {
          in.saved.push_back(entry.path().string());
        }
      }
      if (error) return Error{"could not read the folder " + operand + ": " + error.message()};
      continue;
    }
    const std::string name = BaseName(operand);
    if (name == kRecordName) {
      if (Status taken = take(in.record, operand); !taken) return taken.error();
    } else if (name == kSignatureName) {
      if (Status taken = take(in.signature, operand); !taken) return taken.error();
    } else {
      in.named.push_back(operand);
    }
  }
  if (!in.record) {
    return Error{
        "no record.json given: save /verify/record.json and /verify/record.json.sig beside the "
        "files"};
  }
  return in;
}

// One line of the report: the record's path of a file and what was found.
struct Finding {
  std::string path;
  std::string problem;  // empty: it matches
};

}  // namespace

int VerifySite(const Options& o, const FailFunction& fail) {
  // The key first: without one there is nothing to check a signature against.
  const std::string key_text = o.key ? *o.key : std::string(kSitePublicKey);
  if (key_text.empty()) {
    return fail(
        "this build of dovro-cli publishes no release key: give the site's public key with --key",
        kExitUsage);
  }
  const std::optional<std::string> key = FromBase64(key_text, kKeyBytes);
  if (!key) return fail("--key takes the Base64 of a 32-byte Ed25519 public key", kExitUsage);

  auto inputs = CollectInputs(o.paths);
  if (!inputs) return fail(inputs.error().message, kExitUsage);
  const Inputs& in = inputs.value();
  auto record_text = ReadInput(in.record, "the record");
  if (!record_text) return fail(record_text.error().message, kExitUsage);

  // The signature over the record's exact bytes, before anything in it is believed.
  if (!in.signature) {
    return fail("the record is not signed (no record.json.sig beside it): nothing vouches for it",
                kExitNotOpened);
  }
  auto signature_text = ReadInput(in.signature, "the signature");
  if (!signature_text) return fail(signature_text.error().message, kExitUsage);
  std::string_view signature_line = signature_text.value();
  if (signature_line.ends_with('\n')) signature_line.remove_suffix(1);
  const std::optional<std::string> signature = FromBase64(signature_line, kSignatureBytes);
  const std::string& text = record_text.value();
  if (!signature ||
      crypto_sign_verify_detached(reinterpret_cast<const unsigned char*>(signature->data()),
                                  reinterpret_cast<const unsigned char*>(text.data()), text.size(),
                                  reinterpret_cast<const unsigned char*>(key->data())) != 0) {
    return fail("the record's signature does not match the release key " + Fingerprint(*key) +
                    ": the record or its signature was changed, or another key signed it",
                kExitNotOpened);
  }
  auto record = ReadRecord(text);
  if (!record) {
    return fail("the signed record is not well formed: " + record.error().message, kExitUsage);
  }

  std::map<std::string, const Entry*> by_path, by_name;
  std::set<std::string> ambiguous;
  for (const Entry& entry : record->files) {
    by_path[entry.path] = &entry;
    if (!by_name.emplace(BaseName(entry.path), &entry).second) {
      ambiguous.insert(BaseName(entry.path));
    }
  }

  std::vector<Finding> findings;
  std::set<std::string> checked;
  const auto check = [&](const std::string& file, const Entry& entry) -> Status {
    auto bytes = ReadInput(file, file);
    if (!bytes) return bytes.error();
    checked.insert(entry.path);
    std::string problem;
    if (static_cast<double>(bytes->size()) != entry.bytes ||
        vault::Sha256Hex(bytes.value()) != entry.sha256) {
      problem = "its size or SHA-256 differs from the record's";
    }
    findings.push_back({entry.path, problem});
    return Ok();
  };

  if (in.site_root) {
    for (const Entry& entry : record->files) {
      const fs::path file = *in.site_root / entry.path;
      if (!IsFile(file)) {
        findings.push_back({entry.path, "missing from the site"});
        continue;
      }
      if (Status done = check(file.string(), entry); !done) {
        return fail(done.error().message, kExitUsage);
      }
    }
    // A file served beside the release that the record does not vouch for.
    std::error_code error;
    for (auto it = fs::recursive_directory_iterator(*in.site_root / "chat", error);
         !error && it != fs::recursive_directory_iterator(); it.increment(error)) {
      if (!IsFile(it->path())) continue;
      const std::string path = fs::relative(it->path(), *in.site_root).generic_string();
      if (!by_path.contains(path)) {
        findings.push_back({IsSitePath(path) ? path : "a file under chat/", "not in the record"});
      }
    }
    if (error) {
      return fail("could not read the site's chat/ folder: " + error.message(), kExitUsage);
    }
  }
  for (const std::string& file : in.named) {
    const std::string name = BaseName(file);
    const auto found = by_name.find(name);
    if (found == by_name.end() || ambiguous.contains(name)) {
      return fail(file + " is not a file the record names", kExitNotOpened);
    }
    if (Status done = check(file, *found->second); !done) {
      return fail(done.error().message, kExitUsage);
    }
  }
  for (const std::string& file : in.saved) {
    const auto found = by_name.find(BaseName(file));
    if (found == by_name.end() || ambiguous.contains(found->first) ||
        checked.contains(found->second->path)) {
      continue;
    }
    if (Status done = check(file, *found->second); !done) {
      return fail(done.error().message, kExitUsage);
    }
  }
  if (findings.empty()) return fail("none of the given files is one the record names", kExitUsage);

  std::ranges::sort(findings, {}, &Finding::path);
  std::string report = "The record of " + std::string(kProductName) + " " + record->version +
                       " (commit " + record->commit + ") for " + record->site +
                       " is signed by the release key " + Fingerprint(*key) + ".\n";
  std::size_t failed = 0;
  for (const Finding& f : findings) {
    report += (f.problem.empty() ? "OK      " : "FAILED  ") + f.path;
    report += f.problem.empty() ? "\n" : " (" + f.problem + ")\n";
    failed += f.problem.empty() ? 0 : 1;
  }
  const std::size_t unchecked = record->files.size() - checked.size();
  if (!in.site_root && unchecked > 0) {
    report += std::to_string(unchecked) + " of the record's " +
              std::to_string(record->files.size()) + " files were not given, so not checked.\n";
  }
  if (Status written = WriteStandardOutput(report); !written) {
    return fail(written.error().message, kExitUsage);
  }
  if (failed > 0) {
    return fail(std::to_string(failed) + " of " + std::to_string(findings.size()) +
                    " files do not match the signed record",
                kExitNotOpened);
  }
  return kExitOk;
}

}  // namespace dovro::cli
