#pragma once

#include <optional>
#include <string>
#include <string_view>

// The single-file page's SHA-256, as the sender reads it out to the recipient, and the advice
// the About panel gives with it. The sum is worked out here from the installed file itself (a
// sum file beside it could have been changed with it), and the advice has the recipient compare
// the file with the sum that reached them apart from it: a changed page can show any sum it
// likes, and a sum file that travels with the page can be changed with it.
namespace dovro {

// The SHA-256 of the file at `path` in lower-case hex; nothing when it cannot be read.
std::optional<std::string> FileSha256Hex(const std::string& path);

// `hex` in groups of four, eight groups a line: "0123 4567 … \n89ab …", to read out.
std::string GroupedForReading(std::string_view hex);

// The About panel's paragraph for someone without the app: where the file is, its sum in groups
// (or that the file is not there), and how the recipient checks it.
std::string SingleFileAdvice(const std::string& path, const std::optional<std::string>& hex);

}  // namespace dovro
