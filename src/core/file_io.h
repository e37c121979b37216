#pragma once

#include <cstddef>
#include <string>
#include <string_view>

#include "core/result.h"
#include "core/vault_format.h"

namespace dovro {

// System error descriptions on failure. Both retry calls that a signal interrupted.
// The write never touches the existing file until the new content is safely on disk: it writes a
// temporary file beside the target, flushes it, and renames it over the target, so a crash or a
// failed write leaves either the old file or the new one, whole. A new file is private to the
// user (0600); a replaced file keeps its permissions. A symbolic link at the target is followed.
Status WriteWholeFile(const std::string& path, std::string_view bytes);

// Reads a regular file (following symbolic links); anything else fails at once: a folder as the
// system describes it, a named pipe or a device with kNotARegularFile. Refuses a file over
// `max_bytes` before reading it, and stops reading one that grows past it, with kFileTooLarge.
Result<std::string> ReadWholeFile(const std::string& path, std::size_t max_bytes);

// What every way into the app takes as a vault file (the native open dialog, a file dropped on the
// window, `dovro FILE`): a regular file of at most kMaxVaultFileBytes whose bytes are text by
// VaultFileText's rule (core/vault_text.h, which `dovro-cli` reads vaults by too), given back as
// UTF-8 without a byte-order mark. A failure's message carries its prefix ("read failed: ", or
// "file is not valid UTF-8: " / "file is not valid UTF-16: ") and its kind (kUnreadable, kTooLarge
// or kNotUtf8).
Result<std::string> ReadVaultFile(const std::string& path);

// A file the user hands the page (a pick, a drop, `dovro FILE`): its text as ReadVaultFile reads
// it, or, when its bytes are no vault text (not text at all, or too large for any vault: a picture
// or a PDF of a printed sheet), those bytes as they are, up to kMaxOtherFileBytes, for the page to
// read itself. Text that holds a NUL counts as bytes (a NUL never occurs in any form of a vault),
// and so does text that starts as a PDF does. Failures are ReadVaultFile's.
struct PageFile {
  std::string content;
  bool bytes = false;  // `content` holds the file's bytes, not its text
};
Result<PageFile> ReadFileForPage(const std::string& path);

// The largest file a pick, a drop or `dovro FILE` reads: the format's input limit, which the
// largest valid vault in any of its text forms (a recovery sheet) fits with a margin.
inline constexpr std::size_t kMaxVaultFileBytes = vault::kMaxInputBytes;
inline constexpr const char* kFileTooLarge = "file is larger than the " DOVRO_MAX_INPUT_SIZE " limit";
// The largest picture or PDF the page reads (a phone's photo is a few megabytes).
inline constexpr std::size_t kMaxOtherFileBytes = std::size_t{40} * 1024 * 1024;
inline constexpr const char* kNotARegularFile = "not a regular file";

}  // namespace dovro
