/*
 * Runs `BaseName` over a table of paths, where `{}` stands for no usable name: the root, the empty
 * path, a final ".." and a name that is not UTF-8.
 */
#include "core/paths.h"

#include <gtest/gtest.h>

namespace dovro {
namespace {

TEST(BaseName, OnlyOrdinaryUtf8Names) {
  const std::pair<std::string, std::optional<std::string>> cases[] = {
      {"/home/u/Downloads/box.vault.json", "box.vault.json"},
      {"box.vault.json", "box.vault.json"},
      {"/home/u/dir/", "dir"},
      {"/home/u/dir/.", "dir"},
      {"/home/u/..", {}},
      {"/", {}},
      {"", {}},
      {"/home/u/v\xFF.json", {}},
      {"/home/\xFF/v.json", "v.json"},  // only the name itself must be text
  };
  for (const auto& [path, name] : cases) EXPECT_EQ(BaseName(path), name) << path;
}

}  // namespace
}  // namespace dovro
