#pragma once

#include <string>
#include <string_view>

#include "core/result.h"
#include "vault/json.h"

// The three text forms a vault travels in (file, single line, recovery sheet), its envelope ID,
// and the reader that takes any of the forms back.
namespace dovro::vault {

// The prefix by schema, then base64url of the canonical JSON.
std::string VaultToText(const Json& record);

// SHA-256 of the canonical JSON, 64 lowercase hexadecimal characters: a name people can quote.
std::string EnvelopeId(const Json& record);

// "vault-" and the date part of a created_at text, ".vault.json": the name the sheet gives.
std::string SheetFileName(std::string_view created_at);

// The printable recovery sheet, naming `site_host` (the build's host, see SiteHost()).
std::string BuildRecoverySheet(const Json& record, std::string_view sheet_file_name,
                               std::string_view envelope_id, std::string_view site_host);
std::string_view SiteHost();

// Reads a text (already decoded from UTF-8) in any of the three forms and returns the JSON value
// it holds. The value is not tested as a vault here: opening does that.
Result<Json> ParseVaultInput(std::string_view text);

}  // namespace dovro::vault
