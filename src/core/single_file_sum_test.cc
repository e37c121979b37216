#include "core/single_file_sum.h"

#include <gtest/gtest.h>
#include <sodium.h>

#include <string>

#include "core/files_for_test.h"

namespace dovro {
namespace {

TEST(SingleFileSumTest, SumOfTheFileItselfOrNothing) {
  ASSERT_GE(sodium_init(), 0);
  const TestFolder dir("dovro-sum-");
  const std::string path = (dir.Path() / "dovro.html").string();
  // Longer than one read, so the sum runs over several chunks.
  Put(path, std::string(std::size_t{200} * 1024, 'a'));
  // sha256sum of 204800 "a" bytes.
  EXPECT_EQ(FileSha256Hex(path),
            "4b4f0f46ac02d177dea0ab36a66a657840e2fb98b20bb27a688db4d8ea9cd22c");
  EXPECT_EQ(FileSha256Hex((dir.Path() / "missing.html").string()), std::nullopt);
}

TEST(SingleFileSumTest, GroupsOfFourEightToALine) {
  const std::string hex = "0123456789abcdef0123456789abcdef0123456789abcdef0123456789abcdef";
  EXPECT_EQ(GroupedForReading(hex),
            "0123 4567 89ab cdef 0123 4567 89ab cdef\n"
            "0123 4567 89ab cdef 0123 4567 89ab cdef");
}

TEST(SingleFileSumTest, AdviceComparesWithTheSumReceivedApart) {
  const std::string hex(64, 'e');
  const std::string shown = SingleFileAdvice("/usr/share/dovro/dovro.html", hex);
  EXPECT_NE(shown.find(GroupedForReading(hex)), std::string::npos);
  for (const char* command : {"echo 'SUM  dovro.html' | sha256sum --check -",
                              "echo 'SUM  dovro.html' | shasum -a 256 --check -",
                              "certutil -hashfile dovro.html SHA256 | findstr /i /x SUM"}) {
    EXPECT_NE(shown.find(command), std::string::npos) << command;
  }
  // Checking the file against a sum file that came with it proves nothing.
  EXPECT_EQ(shown.find("--check dovro.html.sha256"), std::string::npos);
  EXPECT_NE(shown.find("Never send dovro.html.sha256 with the page"), std::string::npos);

  const std::string missing = SingleFileAdvice("/usr/share/dovro/dovro.html", std::nullopt);
  EXPECT_NE(missing.find("not installed here"), std::string::npos);
  EXPECT_NE(missing.find("sha256sum --check -"), std::string::npos);
}

}  // namespace
}  // namespace dovro
