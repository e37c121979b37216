#pragma once

#include <string>
#include <string_view>
#include <utility>
#include <variant>

namespace dovro {

// What went wrong, for callers that act on a failure (an exit status, which status line a page
// shows) rather than only pass its message on. The message stays the one a person reads.
enum class ErrorKind {
  kOther,        // none of the below: a usage mistake, a platform fault
  kEmpty,        // nothing was given where something is needed
  kNotAVault,    // the input is none of a vault's forms
  kMalformed,    // a vault, but not a well-formed one
  kBadEncoding,  // a vault member that is not valid base64url
  kUnsupported,  // a well-formed vault of a schema or algorithm this build does not open
  kWrongPhrase,  // the phrase does not open the vault (or its bound members were changed)
  kTampered,     // the phrase is right but the message's ciphertext was changed
  kNotUtf8,      // bytes that had to be UTF-8 text are not
  kTooLarge,     // more than the limit for that input
  kUnreadable,   // a file or stream that could not be read (missing, a folder, no permission)
};

// A failure with a description meant for a person; platform calls hand these back instead of
// throwing so that every caller decides where the message goes. `subject` names the part of the
// input the failure is about, where that helps a caller word it (a vault member, say).
struct Error {
  std::string message;
  ErrorKind kind = ErrorKind::kOther;
  std::string subject = {};
};

// The value of an operation, or why there is none. `E` is `Error` unless a caller needs the
// failure's parts rather than its text (a decoder's position, say).
template <typename T, typename E = Error>
class [[nodiscard]] Result {
 public:
  // Implicit on purpose: a function returns its value or its error as it would a plain value.
  Result(T value) : state_(std::move(value)) {}  // NOLINT(google-explicit-constructor)
  Result(E error) : state_(std::move(error)) {}  // NOLINT(google-explicit-constructor)

  bool ok() const { return std::holds_alternative<T>(state_); }
  explicit operator bool() const { return ok(); }
  T& value() { return std::get<T>(state_); }
  const T& value() const { return std::get<T>(state_); }
  T* operator->() { return &value(); }
  const T* operator->() const { return &value(); }
  const E& error() const { return std::get<E>(state_); }

 private:
  std::variant<T, E> state_;
};

// The value of an operation whose only outcome is success or a failure.
struct Success {
  friend bool operator==(const Success&, const Success&) = default;
};
using Status = Result<Success>;

inline Status Ok() { return Success{}; }

// The kind as one lower-case word or hyphenated phrase, for answers that leave the process.
inline std::string_view KindName(ErrorKind kind) {
  switch (kind) {
    case ErrorKind::kOther:
      break;
    case ErrorKind::kEmpty:
      return "empty";
    case ErrorKind::kNotAVault:
      return "not-a-vault";
    case ErrorKind::kMalformed:
      return "malformed";
    case ErrorKind::kBadEncoding:
      return "bad-encoding";
    case ErrorKind::kUnsupported:
      return "unsupported";
    case ErrorKind::kWrongPhrase:
      return "wrong-phrase";
    case ErrorKind::kTampered:
      return "tampered";
    case ErrorKind::kNotUtf8:
      return "not-utf8";
    case ErrorKind::kTooLarge:
      return "too-large";
    case ErrorKind::kUnreadable:
      return "unreadable";
  }
  return "other";
}

}  // namespace dovro
