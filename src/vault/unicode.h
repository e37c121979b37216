#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "core/result.h"

// Texts inside the vault code are UTF-8, except that a JSON escape of a lone UTF-16 surrogate
// (which a record may carry and which must survive into canonical JSON) is kept as the three-byte
// form of that surrogate. These helpers read such text code point by code point.
namespace dovro::vault {

// Decodes the code point at `i` and advances `i`; malformed bytes come back as one U+FFFD each
// (they never reach here from the reader, which only produces well-formed text).
std::uint32_t NextCodePoint(std::string_view text, std::size_t& i);

void AppendCodePoint(std::string& out, std::uint32_t code_point);

// The text as UTF-16 code units: what key order and lengths are measured in.
std::u16string ToUtf16(std::string_view text);
std::size_t Utf16Length(std::string_view text);

// Lone surrogates become U+FFFD, as a UTF-8 encoder does: for anything leaving the program.
std::string WellFormed(std::string_view text);

// The same in place, for a phrase or a message: both forms are three bytes, so a secret is never
// copied or moved. What a text sealed or derived from becomes, as the page's UTF-8 encoder does.
void ReplaceLoneSurrogates(std::string& text);
bool HasLoneSurrogate(std::string_view text);

// Strict UTF-8 decoding: any malformed input fails with the decoder's description; one leading
// byte-order mark is dropped.
Result<std::string> FromUtf8(std::string_view bytes);

// The white space that trimming and separator counting use: exactly these code points.
bool IsWhiteSpace(std::uint32_t code_point);
std::string_view TrimWhiteSpace(std::string_view text);

}  // namespace dovro::vault
