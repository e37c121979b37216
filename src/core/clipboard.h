#pragma once

#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <variant>

namespace dovro {

// Replaces the system clipboard's content with plain text; returns the failure's description.
class Clipboard {
 public:
  virtual ~Clipboard() = default;
  virtual std::optional<std::string> write_text(std::string_view text) = 0;
};

// The clipboard opened once at start-up. Opening may fail without stopping the start; every
// later write then reports that first failure.
class ClipboardFacility {
 public:
  explicit ClipboardFacility(std::unique_ptr<Clipboard> clipboard) : state_(std::move(clipboard)) {}
  explicit ClipboardFacility(std::string setup_error) : state_(std::move(setup_error)) {}

  std::optional<std::string> write_text(std::string_view text) {
    if (auto* err = std::get_if<std::string>(&state_)) return *err;
    return std::get<std::unique_ptr<Clipboard>>(state_)->write_text(text);
  }

 private:
  std::variant<std::unique_ptr<Clipboard>, std::string> state_;
};

}  // namespace dovro
