#pragma once

#include <string>
#include <utility>
#include <variant>

namespace dovro {

// A failure with a description meant for a person; platform calls hand these back instead of
// throwing so that every caller decides where the message goes.
struct Error {
  std::string message;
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

}  // namespace dovro
