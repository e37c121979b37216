#pragma once

#include <nlohmann/json.hpp>
#include <string>
#include <string_view>

#include "core/result.h"
#include "vault/constants.h"

// JSON values of the vault code. Objects keep their members in the order read (the file form
// needs it); every number is held as a double, as the app's reader holds it; a lone surrogate
// escape survives in a string as the three-byte form of that surrogate (see unicode.h).
namespace dovro::vault {

using Json = nlohmann::ordered_json;

// Deeper nesting than the format allows (kMaxNestingDepth) is refused by the reader too, so that
// the recursive writers' stack use stays small whatever the caller checked.
inline constexpr std::size_t kMaxJsonDepth = kMaxNestingDepth;

// The refusal of a vault text nested deeper than kMaxNestingDepth, the same in the app.
std::string TooDeepMessage();

// Whether a JSON text opens more than kMaxNestingDepth objects and arrays inside one another. A
// cheap scan that readers run first, so that no reader ever recurses as deep as a hostile text
// asks. Exact for well-formed JSON; malformed text it lets through for the reader to refuse.
bool NestsTooDeep(std::string_view text);

// RFC 8259, strictly: any value at the top, white space only space, tab, line feed and carriage
// return, no comments or trailing commas; a repeated key's last value wins, in its first place.
// Failures read "Invalid JSON: ...".
Result<Json> ReadJson(std::string_view text);

// A member that the object itself holds, or null when `value` is not an object or lacks it.
const Json* Member(const Json* value, std::string_view name);

// Canonical JSON: members sorted by UTF-16 code units at every level, no white space, strings
// and numbers as the app's writer writes them (shortest round-trip numbers, -0 as 0, non-finite
// as null; well-formed escapes).
std::string CanonicalJson(const Json& value);

// The file form: two-space indentation, ": " after keys, members in their own order (integer-like
// keys first, as the app's objects order them), no final line break.
std::string FileForm(const Json& value);

// A number as the app writes it: shortest digits that read back to the same double.
std::string NumberToString(double value);

// How a value appears inside a message: absent (null pointer) as "undefined", texts as
// themselves, arrays as their rendered elements joined by ",", any object as "[object Object]".
std::string RenderValue(const Json* value);

}  // namespace dovro::vault
