#pragma once

#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <variant>

#include "core/result.h"
#include "core/wipe.h"

namespace dovro {

// Replaces the system clipboard's content with plain text. The write is only started here: the
// clipboard belongs to the main thread, and a worker that waited for it could wait forever once
// the event loop has ended. `done` runs at most once, on any thread, with the outcome; a facility
// that can no longer carry the write out (the application is closing) destroys `done` uncalled.
class Clipboard {
 public:
  using Done = std::function<void(Status)>;
  virtual ~Clipboard() = default;
  virtual void WriteText(std::string text, Done done) = 0;
  // A secret (the opened message): marked so for clipboard managers, never handed over to one
  // for after the app, and cleared after `ClearsAfterSeconds` if the clipboard still holds it.
  virtual void WriteSecret(std::string text, Done done) = 0;
};

// How long a secret copy stays on the clipboard.
inline constexpr int kSecretClipboardSeconds = 30;

// The clipboard opened once at start-up. Opening may fail without stopping the start; every
// later write then reports that first failure.
class ClipboardFacility {
 public:
  explicit ClipboardFacility(std::unique_ptr<Clipboard> clipboard) : state_(std::move(clipboard)) {}
  explicit ClipboardFacility(std::string setup_error) : state_(std::move(setup_error)) {}

  void WriteText(std::string text, Clipboard::Done done) {
    if (auto* err = std::get_if<std::string>(&state_)) return done(Error{*err});
    std::get<std::unique_ptr<Clipboard>>(state_)->WriteText(std::move(text), std::move(done));
  }
  void WriteSecret(std::string text, Clipboard::Done done) {
    if (auto* err = std::get_if<std::string>(&state_)) {
      WipeString(text);
      return done(Error{*err});
    }
    std::get<std::unique_ptr<Clipboard>>(state_)->WriteSecret(std::move(text), std::move(done));
    WipeString(text);  // what a short string's move left behind
  }

 private:
  std::variant<std::unique_ptr<Clipboard>, std::string> state_;
};

}  // namespace dovro
