#pragma once

// In-memory stand-ins for the native dialogs and the clipboard, for tests.

#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <variant>
#include <vector>

#include "core/clipboard.h"
#include "core/file_dialogs.h"

namespace dovro {

// Answers every dialog with a scripted answer from a thread of its own, as the real facility
// answers from the main thread; `Drop` destroys the callback uncalled.
class FakeFileDialogs : public FileDialogs {
 public:
  struct Drop {};
  enum class Kind { kPick, kSave };
  struct ShownDialog {
    Kind kind;
    DialogOptions options;
  };

  ~FakeFileDialogs() override {
    for (auto& t : threads_) t.join();
  }

  void answer_with(std::variant<DialogAnswer, Drop> next) { next_ = std::move(next); }
  void answer_path(std::string path) { next_ = DialogAnswer(Location{std::move(path), {}}); }

  std::vector<ShownDialog> shown() {
    std::lock_guard lock(mu_);
    return shown_;
  }

  void pick_file(DialogOptions options, Done done) override {
    present(Kind::kPick, std::move(options), std::move(done));
  }
  void save_file(DialogOptions options, Done done) override {
    present(Kind::kSave, std::move(options), std::move(done));
  }

 private:
  void present(Kind kind, DialogOptions options, Done done) {
    std::lock_guard lock(mu_);
    shown_.push_back({kind, std::move(options)});
    threads_.emplace_back([next = next_, done = std::move(done)]() mutable {
      if (auto* answer = std::get_if<DialogAnswer>(&next)) done(std::move(*answer));
      // Drop: `done` dies with this thread's lambda.
    });
  }

  std::mutex mu_;
  std::variant<DialogAnswer, Drop> next_ = DialogAnswer();
  std::vector<ShownDialog> shown_;
  std::vector<std::thread> threads_;
};

class FakeClipboard : public Clipboard {
 public:
  explicit FakeClipboard(std::optional<std::string> failure = std::nullopt)
      : failure_(std::move(failure)) {}

  std::optional<std::string> write_text(std::string_view text) override {
    std::lock_guard lock(mu_);
    if (failure_) return failure_;
    content_ = std::string(text);
    return std::nullopt;
  }
  std::optional<std::string> content() {
    std::lock_guard lock(mu_);
    return content_;
  }

 private:
  std::mutex mu_;
  std::optional<std::string> failure_;
  std::optional<std::string> content_;
};

}  // namespace dovro
