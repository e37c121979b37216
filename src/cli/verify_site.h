#pragma once

#include <functional>
#include <string>

#include "cli/options.h"

// `dovro-cli verify-site`: checks saved copies of the hosted site's files against its integrity
// record (verify/record.json) and the record's Ed25519 signature (record.json.sig) against the
// release key: the one this build publishes, or the one --key gives.
namespace dovro::cli {

// Writes one message to standard error (after the tool's name) and returns `status`.
using FailFunction = std::function<int(const std::string& message, int status)>;

// Exit status as open's: 0 every given file matches the signed record; 1 the check failed (a
// signature that does not match the key, a missing signature, a file that differs from the
// record, is missing from it or from the site); 2 a usage error, an unreadable file or a signed
// record that is not well formed.
int VerifySite(const Options& o, const FailFunction& fail);

}  // namespace dovro::cli
