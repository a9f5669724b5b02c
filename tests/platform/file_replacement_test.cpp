// The replacement of a file through a small buffer, and the copy of a file
// into one: the bytes against a plain model, the target untouched and no
// temporary file left by a replacement that fails or is given up.
#include "platform/file_replacement.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "platform/files.h"
#include "tests/support/file_size_limit.h"
#include "tests/support/program_runner.h"

namespace {

class FileReplacementTest : public ::testing::Test {
 protected:
  std::string Path(const std::string& name) const { return box_.dir() + "/" + name; }
  void Write(const std::string& path, const std::string& text) {
    ASSERT_TRUE(host::WriteWholeFile(path, text.data(), text.size()));
  }
  std::string Read(const std::string& path) { return test_support::ReadFileText(path); }
  std::vector<std::string> Entries() const { return host::ListDirectory(box_.dir(), ""); }

  test_support::Sandbox box_;
};

std::string RandomText(size_t length, unsigned seed) {
  std::mt19937 random(seed);
  std::string text(length, '\0');
  for (char& c : text) c = static_cast<char>(random());
  return text;
}

TEST_F(FileReplacementTest, WritesAndOverwritesGiveTheModelsBytes) {
  const std::string target = Path("data.grp");
  Write(target, "old");
  // Small writes gather in the buffer, large ones go straight through, and
  // overwrites land in the file or in the buffer, or across both.
  std::mt19937 random(5);
  std::string model;
  {
    host::FileReplacement file(target);
    ASSERT_TRUE(file.ok());
    for (size_t length : {size_t{7}, size_t{200000}, size_t{1}, size_t{131072}, size_t{300000},
                          size_t{90000}, size_t{90000}, size_t{90000}, size_t{5}}) {
      const std::string part = RandomText(length, static_cast<unsigned>(random()));
      ASSERT_TRUE(file.Write(part.data(), part.size()));
      model += part;
      const size_t at = random() % model.size();
      const std::string patch = RandomText(std::min<size_t>(model.size() - at, 1000), 1);
      ASSERT_TRUE(file.WriteAt(at, patch.data(), patch.size()));
      model.replace(at, patch.size(), patch);
      ASSERT_EQ(file.size(), model.size());
      EXPECT_EQ(Read(target), "old");  // not before the commit
    }
    ASSERT_TRUE(file.Commit());
  }
  EXPECT_EQ(Read(target), model);
  EXPECT_EQ(Entries(), std::vector<std::string>{"data.grp"});
}

TEST_F(FileReplacementTest, AnOverwritePastTheWrittenBytesFailsTheFileAndTouchesNothing) {
  const std::string target = Path("data.grp");
  Write(target, "old");
  for (uint64_t at : {uint64_t{10}, uint64_t{8}, uint64_t{1} << 40}) {
    host::FileReplacement file(target);
    ASSERT_TRUE(file.Write("12345678", 8));
    EXPECT_FALSE(file.WriteAt(at, "abc", 3)) << at;
    EXPECT_FALSE(file.ok());
    EXPECT_EQ(file.error(), EINVAL);
    EXPECT_FALSE(file.Commit());
  }
  EXPECT_EQ(Read(target), "old");
  EXPECT_EQ(Entries(), std::vector<std::string>{"data.grp"});
}

TEST_F(FileReplacementTest, AReplacementGivenUpOrFailedLeavesTheTargetAndNoTemporary) {
  const std::string target = Path("data.grp");
  Write(target, "old content");
  {
    host::FileReplacement file(target);
    ASSERT_TRUE(file.Write(RandomText(600000, 2).data(), 600000));
    // Not committed: gone with the object.
  }
  EXPECT_EQ(Read(target), "old content");
  EXPECT_EQ(Entries(), std::vector<std::string>{"data.grp"});

  // A write past the file-size limit, in the middle or only at the commit.
  for (size_t length : {size_t{600000}, size_t{5000}}) {
    SCOPED_TRACE(length);
    host::FileReplacement file(target);
    test_support::FileSizeLimit limit(4096);
    const std::string text = RandomText(length, 3);
    const bool written = file.Write(text.data(), text.size()) && file.Commit();
    EXPECT_FALSE(written);
    EXPECT_EQ(file.error(), EFBIG);
    EXPECT_FALSE(file.Write("x", 1));  // nothing more once failed
    EXPECT_EQ(Read(target), "old content");
    EXPECT_EQ(Entries(), std::vector<std::string>{"data.grp"});
  }
}

TEST_F(FileReplacementTest, ACopyInTheKernelOrThroughTheBufferGivesTheSameBytes) {
  const std::string source = Path("source");
  const std::string text = RandomText(1500000, 4);
  Write(source, text);
  const std::string target = Path("copy");
  Write(target, "old");
  chmod(target.c_str(), 0640);
  {
    // Between two files the kernel copies.
    const int fd = open(source.c_str(), O_RDONLY | O_CLOEXEC);
    ASSERT_GE(fd, 0);
    host::FileReplacement copy(target);
    ASSERT_TRUE(copy.Write("head", 4));
    int error = -1;
    EXPECT_EQ(host::CopyFileInto(fd, copy, &error), host::CopyResult::kCopied);
    EXPECT_EQ(error, 0);
    ASSERT_TRUE(copy.Write("tail", 4));
    ASSERT_TRUE(copy.Commit());
    close(fd);
    EXPECT_EQ(Read(target), "head" + text + "tail");
    struct stat st {};
    ASSERT_EQ(stat(target.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 07777, 0640u);  // an existing file keeps its mode
  }
  {
    // From a pipe it cannot: the bytes go through the buffer.
    int pipe_fds[2];
    ASSERT_EQ(pipe(pipe_fds), 0);
    std::thread writer([&] {
      (void)!write(pipe_fds[1], text.data(), text.size());  // the reader checks what arrived
      close(pipe_fds[1]);
    });
    host::FileReplacement copy(target);
    int error = -1;
    const host::CopyResult result = host::CopyFileInto(pipe_fds[0], copy, &error);
    writer.join();
    close(pipe_fds[0]);
    EXPECT_EQ(result, host::CopyResult::kCopied);
    ASSERT_TRUE(copy.Commit());
    EXPECT_EQ(Read(target), text);
  }
  EXPECT_EQ(Entries(), (std::vector<std::string>{"copy", "source"}));
}

TEST_F(FileReplacementTest, ACopyTellsWhichSideFailed) {
  const std::string source = Path("source");
  Write(source, RandomText(700000, 6));
  const std::string target = Path("copy");
  Write(target, "old");
  {
    // A descriptor that cannot be read.
    const int fd = open(source.c_str(), O_WRONLY | O_CLOEXEC);
    ASSERT_GE(fd, 0);
    host::FileReplacement copy(target);
    int error = 0;
    EXPECT_EQ(host::CopyFileInto(fd, copy, &error), host::CopyResult::kReadFailed);
    EXPECT_EQ(error, EBADF);
    close(fd);
  }
  {
    // A target that fills up midway.
    const int fd = open(source.c_str(), O_RDONLY | O_CLOEXEC);
    ASSERT_GE(fd, 0);
    host::FileReplacement copy(target);
    test_support::FileSizeLimit limit(300000);
    int error = 0;
    EXPECT_EQ(host::CopyFileInto(fd, copy, &error), host::CopyResult::kWriteFailed);
    EXPECT_EQ(error, EFBIG);
    EXPECT_FALSE(copy.Commit());
    close(fd);
  }
  EXPECT_EQ(Read(target), "old");
  EXPECT_EQ(Entries(), (std::vector<std::string>{"copy", "source"}));
}

}  // namespace
