/*
 * Runs ReadDroppedFile on real files in a temporary folder made anew for each test. The cases
 * cover bytes passed through unaltered, the cut one byte past the limit, and paths that must fail.
 */
#include "core/dropped_file.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>

#include "core/files_for_test.h"

namespace dovro {
namespace {

class DroppedFileTest : public ::testing::Test {
 protected:
  std::string Write(const std::string& name, const std::string& bytes) {
    std::string path = (dir_ / name).string();
    Put(path, bytes);
    return path;
  }
  TestFolder folder_{"dovro-drop-"};
  // Initialised from folder_, so it must stay declared after it.
  const std::filesystem::path dir_ = folder_.Path();
};

TEST_F(DroppedFileTest, CarriesBytesAsTheyAreAndTheBaseName) {
  // The explicit length keeps the zero byte, at which a plain C string would end.
  const std::string bytes("\xEF\xBB\xBF{\"a\":1}\xFF\x00z", 12);
  Result<DroppedFile> read = ReadDroppedFile(Write("box.vault.json", bytes));
  ASSERT_TRUE(read.ok()) << read.error().message;
  EXPECT_EQ(read->name, "box.vault.json");
  EXPECT_EQ(read->bytes, bytes);
  EXPECT_EQ(ReadDroppedFile(Write("empty.txt", ""))->bytes, "");
}

TEST_F(DroppedFileTest, StopsJustPastTheLimit) {
  const std::string path = Write("big.txt", std::string(100, 'x'));
  EXPECT_EQ(ReadDroppedFile(path, 100)->bytes.size(), 100u);
  // Limit 99 still returns all 100 bytes, one over the limit; limit 10 cuts at 11.
  EXPECT_EQ(ReadDroppedFile(path, 99)->bytes.size(), 100u);
  EXPECT_EQ(ReadDroppedFile(path, 10)->bytes.size(), 11u);
}

TEST_F(DroppedFileTest, RefusesWhatIsNotAReadableRegularFile) {
  const std::string fifo = (dir_ / "pipe").string();
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  // Nothing writes to this pipe, so a blocking open would hang the test here.
  EXPECT_EQ(ReadDroppedFile(fifo).error().message, "not a regular file");
  EXPECT_EQ(ReadDroppedFile(dir_.string()).error().message, "not a regular file");
  EXPECT_FALSE(ReadDroppedFile((dir_ / "missing").string()).ok());
}

}  // namespace
}  // namespace dovro
