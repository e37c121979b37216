#pragma once

#include <atomic>

namespace dovro {

// Whether the page holds a sealed vault that has been neither saved nor copied: the one thing a
// quit would lose for good. The page reports each change through `set_unkept_vault` (from a
// worker thread); the quit path reads it on the main thread.
class VaultKeeping {
 public:
  void SetUnkept(bool unkept) { unkept_.store(unkept, std::memory_order_relaxed); }
  bool Unkept() const { return unkept_.load(std::memory_order_relaxed); }

 private:
  std::atomic<bool> unkept_{false};
};

}  // namespace dovro
