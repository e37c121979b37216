#include "cli/descriptor_names.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

namespace dovro::cli {
namespace {

TEST(DescriptorNamesTest, NamesOfOwnDescriptors) {
  constexpr long kPid = 4321;
  const struct {
    const char* path;
    std::optional<int> fd;
  } cases[] = {
      {"/dev/stdout", 1},
      {"/dev/stderr", 2},
      {"/dev/stdin", 0},
      {"//dev///stdout", 1},
      {"/dev/./stdout", 1},
      {"/dev/stdout/", 1},
      {"/dev/fd/1", 1},
      {"/dev/fd/7", 7},
      {"/proc/self/fd/1", 1},
      {"/proc/thread-self/fd/3", 3},
      {"/proc/4321/fd/9", 9},
      // Not a descriptor of this process, or not a descriptor at all: an ordinary path.
      {"/proc/1/fd/1", std::nullopt},
      {"/dev/fd/", std::nullopt},
      {"/dev/fd/-1", std::nullopt},
      {"/dev/fd/+1", std::nullopt},
      {"/dev/fd/1x", std::nullopt},
      {"/dev/fd/99999999999", std::nullopt},
      {"dev/stdout", std::nullopt},
      {"/dev/null", std::nullopt},
      {"/dev/../dev/stdout", std::nullopt},
      {"/home/user/stdout", std::nullopt},
      {"-", std::nullopt},
  };
  for (const auto& c : cases) EXPECT_EQ(DescriptorNamed(c.path, kPid), c.fd) << c.path;
}

}  // namespace
}  // namespace dovro::cli
