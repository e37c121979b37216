#include "core/file_io.h"

#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>

#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "core/files_for_test.h"

namespace dovro {
namespace {

namespace fs = std::filesystem;

mode_t ModeOf(const fs::path& p) {
  struct stat st {};
  EXPECT_EQ(::stat(p.c_str(), &st), 0);
  return st.st_mode & 07777;
}

class FileIoTest : public testing::Test {
 protected:
  std::size_t Entries() const {
    return static_cast<std::size_t>(std::distance(fs::directory_iterator(dir_), {}));
  }

  TestFolder folder_{"dovro-io-"};
  const fs::path dir_ = folder_.Path();
};

// The write is cut off half way, as a full disk or a size limit cuts it: the old vault must
// survive whole, and no half-written file may be left beside it.
TEST_F(FileIoTest, AWriteThatFailsHalfWayLeavesTheOldFileWhole) {
  const fs::path target = dir_ / "box.vault.json";
  const std::string old_vault = R"({"schema":"old"})";
  Put(target, old_vault);

  struct rlimit saved {};
  ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &saved), 0);
  struct rlimit small = saved;
  small.rlim_cur = 4096;
  ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
  auto* const old_handler = signal(SIGXFSZ, SIG_IGN);  // the write then fails with EFBIG
  auto written = WriteWholeFile(target.string(), std::string(std::size_t{64} * 1024, 'n'));
  signal(SIGXFSZ, old_handler);
  ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &saved), 0);

  ASSERT_FALSE(written.ok());
  EXPECT_EQ(written.error().message, "File too large");
  EXPECT_EQ(Slurp(target), old_vault);
  EXPECT_EQ(Entries(), 1u);
}

TEST_F(FileIoTest, NewFilesArePrivateReplacedFilesKeepTheirModeAndLinksStay) {
  const mode_t old_umask = umask(0);  // the mode must not depend on a permissive umask
  const fs::path fresh = dir_ / "new.vault.json";
  EXPECT_TRUE(WriteWholeFile(fresh.string(), "new").ok());
  umask(old_umask);
  EXPECT_EQ(ModeOf(fresh), 0600u);

  const fs::path shared = dir_ / "shared.txt";
  Put(shared, std::string(5000, 'z'));
  fs::permissions(shared, fs::perms(0644));
  EXPECT_TRUE(WriteWholeFile(shared.string(), "sheet").ok());
  EXPECT_EQ(Slurp(shared), "sheet");
  EXPECT_EQ(ModeOf(shared), 0644u);

  const fs::path link = dir_ / "link.json";
  fs::create_symlink(shared, link);
  EXPECT_TRUE(WriteWholeFile(link.string(), "via").ok());
  EXPECT_TRUE(fs::is_symlink(link));
  EXPECT_EQ(Slurp(shared), "via");
  EXPECT_EQ(Entries(), 3u);  // no temporary file left behind
}

TEST_F(FileIoTest, ReadsRefuseWhatIsLargerThanTheLimitBeforeReadingIt) {
  const fs::path file = dir_ / "big.txt";
  Put(file, std::string(1001, 'a'));
  auto too_big = ReadWholeFile(file.string(), 1000);
  ASSERT_FALSE(too_big.ok());
  EXPECT_EQ(too_big.error().message, kFileTooLarge);
  EXPECT_EQ(ReadWholeFile(file.string(), 1001).value(), std::string(1001, 'a'));
}

// A device never ends and a named pipe with no writer never answers: both fail at once instead of
// holding the reading thread.
TEST_F(FileIoTest, ReadsRefuseWhatIsNotARegularFile) {
  const fs::path fifo = dir_ / "pipe";
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  for (const std::string& path : {std::string("/dev/zero"), fifo.string()}) {
    auto read = ReadWholeFile(path, std::size_t{100} * 1024);
    ASSERT_FALSE(read.ok()) << path;
    EXPECT_EQ(read.error().message, kNotARegularFile) << path;
  }
}

}  // namespace
}  // namespace dovro
