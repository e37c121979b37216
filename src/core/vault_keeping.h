#pragma once

#include <atomic>
#include <functional>
#include <mutex>
#include <utility>

namespace dovro {

// What a quit would lose for good: a sealed vault that has been neither saved nor copied, and a
// message typed into the Lock panel that was never locked. The page reports each change (from a
// worker thread); the quit path reads them on the main thread.
class VaultKeeping {
 public:
  void SetUnkept(bool unkept) {
    unkept_.store(unkept, std::memory_order_relaxed);
    Changed();
  }
  bool Unkept() const { return unkept_.load(std::memory_order_relaxed); }
  void SetTypedMessage(bool typed) {
    typed_.store(typed, std::memory_order_relaxed);
    Changed();
  }
  bool TypedMessage() const { return typed_.load(std::memory_order_relaxed); }

  // `changed` runs after every report, on the reporting thread.
  void Watch(std::function<void()> changed) {
    std::lock_guard lock(mu_);
    changed_ = std::move(changed);
  }

 private:
  void Changed() {
    std::lock_guard lock(mu_);
    if (changed_) changed_();
  }

  std::atomic<bool> unkept_{false};
  std::atomic<bool> typed_{false};
  std::mutex mu_;
  std::function<void()> changed_;
};

}  // namespace dovro
