#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/result.h"
#include "vault/json.h"

// The vault on paper: the printed block's numbered lines with their check codes, and the lenient
// reader that takes back what printing, scanning, OCR or typing gives. The page implements the
// same rules (docs/FORMAT.md, "The printed block"); the shared vectors hold both to them.
namespace dovro::vault {

struct PaperLine {
  int number;
  std::string text;
  std::string check;
};

// The check code of a block line: its number and its text without white space, hashed.
std::string LineCheck(int number, std::string_view text);

// The record's file form with base64url values grouped and cut into pieces, numbered from 1.
std::vector<PaperLine> PaperLines(const Json& record);

// The block as plain text: the marker words, the numbered lines, then the envelope ID.
std::string PaperBlockText(const Json& record, std::string_view envelope_id);

// Reads a recovery sheet or printed block as paper gives it back. Empty when the text holds
// neither markers nor checked lines; an error when it holds a block that cannot be read.
std::optional<Result<Json>> ReadPaper(std::string_view text);

}  // namespace dovro::vault
