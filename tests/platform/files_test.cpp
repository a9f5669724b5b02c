/*
 * Runs the host file helpers against a real directory and checks what lands on disk. Each test
 * gets its own fixture with a sandbox in box_; Path names files inside it and Write puts known
 * content there first. The helper under test then runs, and the result is read back through
 * ModeOf, Entries or a whole-file read. The replace tests look at content, mode and left-over
 * files together, since a replace can go wrong in one of them alone.
 */
#include "platform/files.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>

#include <string>
#include <vector>

#include "tests/support/program_runner.h"

namespace {

class FilesTest : public ::testing::Test {
 protected:
  std::string Path(const std::string& name) const { return box_.dir() + "/" + name; }
  static mode_t ModeOf(const std::string& path) {
    struct stat st {};
    EXPECT_EQ(stat(path.c_str(), &st), 0) << path;
    // The mask drops the file type bits, so a regular file with mode 0100600 compares equal to
    // 0600.
    return st.st_mode & 07777;
  }
  static void Write(const std::string& path, const std::string& text) {
    ASSERT_TRUE(host::WriteWholeFile(path, text.data(), text.size()));
  }
  // Files (not directories) in the sandbox directory, to see left-over temp files.
  std::vector<std::string> Entries() const { return host::ListDirectory(box_.dir(), ""); }

  test_support::Sandbox box_;
};

TEST_F(FilesTest, NewFilesArePrivateWhateverTheUmask) {
  // With umask 022 a file created with the usual 0666 would end up 0644, so 0600 shows that the
  // helpers ask for it themselves.
  mode_t old = umask(022);
  host::File f = host::OpenFile(Path("opened"), "wb");
  ASSERT_TRUE(f);
  f.reset();
  ASSERT_TRUE(host::ReplaceFileAtomically(Path("replaced"), "x", 1));
  Write(Path("written"), "x");
  umask(old);
  EXPECT_EQ(ModeOf(Path("opened")), 0600u);
  EXPECT_EQ(ModeOf(Path("replaced")), 0600u);
  EXPECT_EQ(ModeOf(Path("written")), 0600u);
}

TEST_F(FilesTest, ReplaceSwapsContentAndKeepsTheModeOfAnExistingFile) {
  std::string target = Path("data.grp");
  Write(target, "old content");
  // 0640 differs from the 0600 a new file gets, so a replace that lost the old mode would show.
  chmod(target.c_str(), 0640);
  ASSERT_TRUE(host::ReplaceFileAtomically(target, "new", 3));
  EXPECT_EQ(test_support::ReadFileText(target), "new");
  EXPECT_EQ(ModeOf(target), 0640u);
  EXPECT_EQ(Entries(), std::vector<std::string>{"data.grp"});  // no temp file left
}

TEST_F(FilesTest, AReplaceWithoutFlushesIsStillWholeOrNothing) {
  std::string target = Path("engine.def");
  Write(target, "old content");
  chmod(target.c_str(), 0640);
  ASSERT_TRUE(host::ReplaceFileAtomically(target, "new", 3, nullptr, false));
  EXPECT_EQ(test_support::ReadFileText(target), "new");
  EXPECT_EQ(ModeOf(target), 0640u);
  EXPECT_EQ(Entries(), std::vector<std::string>{"engine.def"});

  int error = 0;
  // A file cannot take the place of a directory, so this reaches the failure path and its error
  // code.
  EXPECT_FALSE(host::ReplaceFileAtomically(box_.dir(), "x", 1, &error, false));
  EXPECT_EQ(error, EISDIR);
  EXPECT_EQ(test_support::ReadFileText(target), "new");
}

TEST_F(FilesTest, FailedReplaceLeavesTheOldFileAndNoTempFile) {
  std::string target = Path("data.grp");
  Write(target, "old content");
  // A file size limit makes the write of the temporary file fail, even for root.
  struct rlimit saved {};
  ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &saved), 0);
  // By default SIGXFSZ ends the process; ignored, it lets the write fail with an error instead.
  auto old_handler = signal(SIGXFSZ, SIG_IGN);
  struct rlimit small = saved;
  // Only the soft limit goes down, as a lowered hard limit could not be raised again without
  // privilege. The 11 bytes of old content are already written; 4096 new bytes exceed 16.
  small.rlim_cur = 16;
  ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
  std::string big(4096, 'n');
  bool replaced = host::ReplaceFileAtomically(target, big.data(), big.size());
  // The limit holds for the whole process, so it is lifted before an expectation may write to a
  // report file.
  setrlimit(RLIMIT_FSIZE, &saved);
  signal(SIGXFSZ, old_handler);

  EXPECT_FALSE(replaced);
  EXPECT_EQ(test_support::ReadFileText(target), "old content");
  EXPECT_EQ(Entries(), std::vector<std::string>{"data.grp"});
}

TEST_F(FilesTest, ReplaceFailsWhereNoFileCanBe) {
  ASSERT_TRUE(host::MakeDirectory(Path("adir")));
  EXPECT_FALSE(host::ReplaceFileAtomically(Path("adir"), "x", 1));
  EXPECT_TRUE(host::IsDirectory(Path("adir")));
  EXPECT_FALSE(host::ReplaceFileAtomically(Path("missing/x.grp"), "x", 1));
  EXPECT_TRUE(Entries().empty());  // no temporary file left behind
}

TEST_F(FilesTest, ListingBySuffixIsSortedAndSkipsDirectories) {
  // Z.def comes first because the order is by byte ('Z' is 0x5A, 'a' 0x61). a.def.bak contains the
  // suffix but does not end in it.
  for (const char* name : {"b.def", "a.def", "c.dat", "a.def.bak", "Z.def"}) Write(Path(name), "");
  ASSERT_TRUE(host::MakeDirectory(Path("dir.def")));
  EXPECT_EQ(host::ListDirectory(box_.dir(), ".def"),
            (std::vector<std::string>{"Z.def", "a.def", "b.def"}));
  EXPECT_TRUE(host::ListDirectory(Path("missing"), ".def").empty());
}

TEST_F(FilesTest, WholeFileReads) {
  Write(Path("empty"), "");
  // The explicit length 4 keeps the bytes after the embedded zero; without it the string would be
  // just "a".
  std::string binary("a\0b\xff", 4);
  Write(Path("binary"), binary);
  EXPECT_EQ(host::ReadWholeFile(Path("missing")), std::nullopt);
  EXPECT_EQ(host::ReadWholeFile(box_.dir()), std::nullopt);
  EXPECT_EQ(host::ReadWholeFile(Path("empty")), std::vector<uint8_t>{});
  EXPECT_EQ(host::ReadWholeFile(Path("binary")), (std::vector<uint8_t>{'a', 0, 'b', 0xff}));
}

TEST_F(FilesTest, RemovalAndEmptiness) {
  std::string error;
  EXPECT_FALSE(host::RemoveFile(Path("missing"), &error));
  EXPECT_EQ(error, "No such file or directory");

  std::string tree = Path("tree");
  ASSERT_TRUE(host::MakeDirectory(tree));
  EXPECT_TRUE(host::DirectoryEmpty(tree));
  ASSERT_TRUE(host::MakeDirectory(tree + "/sub"));
  Write(tree + "/sub/file", "x");
  Write(tree + "/file", "x");
  EXPECT_FALSE(host::DirectoryEmpty(tree));
  // A missing directory also gives false, so false alone does not prove that there are entries.
  EXPECT_FALSE(host::DirectoryEmpty(Path("missing")));

  EXPECT_TRUE(host::RemoveTree(tree));
  EXPECT_FALSE(host::IsDirectory(tree));
  Write(Path("single"), "x");
  EXPECT_TRUE(host::RemoveFile(Path("single")));
  EXPECT_FALSE(host::IsRegularFile(Path("single")));
}

}  // namespace
