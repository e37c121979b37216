#pragma once
// Waiting for an answer from another thread in a test. The limit only guards against a hang: it
// is far above the slowest honest run (sanitizers on a loaded two-core machine), so a busy machine
// never fails a test, and the failure names what never came.

#include <gtest/gtest.h>

#include <chrono>
#include <future>
#include <optional>
#include <string_view>

namespace dovro {

inline constexpr std::chrono::minutes kHangGuard{3};

// The future's value, or nothing (with a test failure naming `what`) when it never came.
template <typename T>
std::optional<T> AwaitOrFail(std::future<T>& f, std::string_view what) {
  if (f.wait_for(kHangGuard) != std::future_status::ready) {
    ADD_FAILURE() << what << " never came (waited " << kHangGuard.count() << " minutes)";
    return std::nullopt;
  }
  return f.get();
}

}  // namespace dovro
