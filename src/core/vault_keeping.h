#pragma once

#include <atomic>
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <utility>

namespace dovro {

// What a quit would lose for good: a sealed vault that has been neither saved nor copied, and a
// message typed into the Lock panel that was never locked. The page reports each change (from a
// worker thread); the quit path reads them on the main thread.
class VaultKeeping {
 public:
  // `vault` names the vault the report is about (its envelope ID), when the page names it.
  void SetUnkept(bool unkept, std::optional<std::string> vault = std::nullopt) {
    {
      std::lock_guard lock(vault_mu_);
      vault_ = std::move(vault);
      unkept_.store(unkept, std::memory_order_relaxed);
    }
    Changed();
  }
  // A file of `vault` was written: that vault is kept, if it is still the one reported unkept.
  // A save that ended after a newer seal keeps nothing of the newer vault. Unnamed, a save
  // keeps whatever is latest.
  void KeptBySave(const std::optional<std::string>& vault) {
    {
      std::lock_guard lock(vault_mu_);
      if (vault && vault_ && *vault != *vault_) return;
      unkept_.store(false, std::memory_order_relaxed);
    }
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
  std::mutex vault_mu_;
  std::optional<std::string> vault_;  // the vault the last report was about
  std::atomic<bool> typed_{false};
  std::mutex mu_;
  std::function<void()> changed_;
};

}  // namespace dovro
