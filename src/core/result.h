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

template <typename T>
class [[nodiscard]] Result {
 public:
  Result(T value) : state_(std::move(value)) {}      // NOLINT: implicit on purpose, like a return.
  Result(Error error) : state_(std::move(error)) {}  // NOLINT

  bool ok() const { return std::holds_alternative<T>(state_); }
  explicit operator bool() const { return ok(); }
  T& value() { return std::get<T>(state_); }
  const T& value() const { return std::get<T>(state_); }
  T* operator->() { return &value(); }
  const Error& error() const { return std::get<Error>(state_); }

 private:
  std::variant<T, Error> state_;
};

// For operations whose only outcome is success or a failure.
struct Done {};
using Status = Result<Done>;

inline Status Ok() { return Done{}; }

}  // namespace dovro
