#include "core/file_io.h"

#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>

#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>

#include "core/files_for_test.h"

namespace dovro {
namespace {

namespace fs = std::filesystem;
using namespace std::string_literals;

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

// What a pick, a drop and `dovro FILE` all take: UTF-8 (a byte-order mark kept as text), nothing
// else, with the prefix and kind the page and the command records act on.
// The reader's own part: the limit and the prefixes. Which bytes are text is VaultFileText's.
TEST_F(FileIoTest, VaultFilesAreTextOfAtMostTheLimit) {
  struct Case {
    std::string bytes;
    std::optional<std::string> failure;
    ErrorKind kind = ErrorKind::kOther;
    std::string text = {};
  };
  const Case cases[] = {
      {"\xEF\xBB\xBF" R"({"schema":"x"})", std::nullopt, {}, R"({"schema":"x"})"},
      {"", std::nullopt},
      {"\xFF\xFE{\0\"\0"s, std::nullopt, {}, "{\""},
      {"{\xFF}", "file is not valid UTF-8: invalid utf-8 sequence of 1 bytes from index 1",
       ErrorKind::kNotUtf8},
      {"\xFE\xFF\0{\0"s, "file is not valid UTF-16: an odd number of bytes", ErrorKind::kNotUtf8},
      {std::string(kMaxVaultFileBytes + 1, ' '),
       std::string("read failed: ") + kFileTooLarge, ErrorKind::kTooLarge},
  };
  const fs::path file = dir_ / "box.vault.json";
  for (const Case& c : cases) {
    Put(file, c.bytes);
    auto read = ReadVaultFile(file.string());
    if (!c.failure) {
      EXPECT_EQ(read.value(), c.text);
      continue;
    }
    ASSERT_FALSE(read.ok());
    EXPECT_EQ(read.error().message, *c.failure);
    EXPECT_EQ(read.error().kind, c.kind);
  }
  auto missing = ReadVaultFile((dir_ / "absent").string());
  EXPECT_EQ(missing.error().message, "read failed: No such file or directory");
  EXPECT_EQ(missing.error().kind, ErrorKind::kUnreadable);
}

}  // namespace
}  // namespace dovro
