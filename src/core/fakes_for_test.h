#pragma once

// In-memory stand-ins for the native dialogs and the clipboard, for tests.

#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <stdexcept>
#include <string>
#include <thread>
#include <variant>
#include <vector>

#include "core/clipboard.h"
#include "core/file_dialogs.h"
#include "core/print_dialog.h"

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
    // Under the lock: an answer can reach the test before `present` has finished listing the
    // thread that gave it.
    std::vector<std::thread> threads;
    {
      std::lock_guard lock(mu_);
      threads.swap(threads_);
    }
    for (auto& t : threads) t.join();
  }

  void AnswerWith(std::variant<DialogAnswer, Drop> next) { next_ = std::move(next); }
  // Dialogs shown from now on stay open (unanswered) until ReleaseHeld.
  void Hold() {
    std::lock_guard lock(mu_);
    held_ = true;
  }
  void ReleaseHeld() {
    std::vector<std::function<void()>> answers;
    {
      std::lock_guard lock(mu_);
      held_ = false;
      answers.swap(held_answers_);
    }
    for (auto& answer : answers) answer();
  }
  void AnswerPath(std::string path) { next_ = DialogAnswer(Location{std::move(path), {}}); }

  std::vector<ShownDialog> Shown() {
    std::lock_guard lock(mu_);
    return shown_;
  }

  void PickFile(DialogOptions options, Done done) override {
    Present(Kind::kPick, std::move(options), std::move(done));
  }
  void SaveFile(DialogOptions options, Done done) override {
    Present(Kind::kSave, std::move(options), std::move(done));
  }

 private:
  void Present(Kind kind, DialogOptions options, Done done) {
    std::lock_guard lock(mu_);
    ShownDialog& shown = shown_.emplace_back();
    shown.kind = kind;
    shown.options = std::move(options);
    if (held_) {
      auto shared = std::make_shared<Done>(std::move(done));
      held_answers_.emplace_back([this, next = next_, shared]() mutable {
        std::lock_guard again(mu_);
        threads_.emplace_back([next = std::move(next), shared]() mutable {
          if (auto* answer = std::get_if<DialogAnswer>(&next)) (*shared)(std::move(*answer));
        });
      });
      return;
    }
    threads_.emplace_back([next = next_, done = std::move(done)]() mutable {
      if (auto* answer = std::get_if<DialogAnswer>(&next)) done(std::move(*answer));
      // Drop: `done` dies with this thread's lambda.
    });
  }

  std::mutex mu_;
  std::variant<DialogAnswer, Drop> next_ = DialogAnswer();
  std::vector<ShownDialog> shown_;
  std::vector<std::thread> threads_;
  bool held_ = false;
  std::vector<std::function<void()>> held_answers_;
};

// Writes at once, or fails with a scripted failure, or throws. `Hold` keeps each write's
// completion, as a main thread that has not yet run the write does; `DropHeld` destroys them
// uncalled, as an event loop that ended does.
class FakeClipboard : public Clipboard {
 public:
  explicit FakeClipboard(std::optional<std::string> failure = std::nullopt)
      : failure_(std::move(failure)) {}

  void WriteText(std::string text, Done done) override { Write(std::move(text), std::move(done), false); }
  void WriteSecret(std::string text, Done done) override { Write(std::move(text), std::move(done), true); }
  void Write(std::string text, Done done, bool secret) {
    std::unique_lock lock(mu_);
    secret_ = secret;
    if (throw_) throw std::runtime_error("clipboard exploded");
    if (hold_) {
      held_.push_back(std::move(done));
      return;
    }
    if (failure_) {
      lock.unlock();
      return done(Error{*failure_});
    }
    content_ = std::move(text);
    lock.unlock();
    done(Ok());
  }

  std::optional<std::string> Content() {
    std::lock_guard lock(mu_);
    return content_;
  }
  // Whether the last write was a secret's.
  bool LastWasSecret() {
    std::lock_guard lock(mu_);
    return secret_;
  }
  void Hold() {
    std::lock_guard lock(mu_);
    hold_ = true;
  }
  void Throw() {
    std::lock_guard lock(mu_);
    throw_ = true;
  }
  std::size_t HeldCount() {
    std::lock_guard lock(mu_);
    return held_.size();
  }
  void DropHeld() {
    std::vector<Done> dropped;
    {
      std::lock_guard lock(mu_);
      dropped.swap(held_);
    }
  }

 private:
  std::mutex mu_;
  std::optional<std::string> failure_;
  std::optional<std::string> content_;
  bool hold_ = false;
  bool throw_ = false;
  bool secret_ = false;
  std::vector<Done> held_;
};

// Keeps each print dialog open until the test answers or drops it, as a person takes their time.
class FakePrintDialog : public PrintDialog {
 public:
  void Print(Done done) override {
    std::lock_guard lock(mu_);
    open_.push_back(std::move(done));
  }
  std::size_t Open() {
    std::lock_guard lock(mu_);
    return open_.size();
  }
  // Answers (or, with nullopt, destroys uncalled) the oldest open dialog.
  void Answer(std::optional<PrintAnswer> answer) {
    Done done;
    {
      std::lock_guard lock(mu_);
      done = std::move(open_.front());
      open_.erase(open_.begin());
    }
    if (answer) done(std::move(*answer));
  }

 private:
  std::mutex mu_;
  std::vector<Done> open_;
};

}  // namespace dovro
