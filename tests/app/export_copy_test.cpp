// "e" copies the saved file to the floppy drive file to file: the copy is
// the saved file byte for byte also when it spans many buffers, it replaces
// the file a link on the floppy points to, and a copy that cannot be made
// leaves the saved directory and no temporary file.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "app/commands.h"
#include "platform/files.h"
#include "tests/support/console_script.h"
#include "tests/support/group_file_fixture.h"

namespace {

using test_support::ConsoleScript;
using test_support::FileBytes;

class ExportCopyTest : public test_support::GroupFileFixture {
 protected:
  void PutEntries(int count) {
    for (int i = 0; i < count; ++i) {
      const std::string n = std::to_string(i);
      PutEntry({"I" + n, "Huber Eva " + n, n, "", "", std::string(i % 81, 'h'), ""});
    }
  }
  std::string Export() {
    ConsoleScript console("");
    Cmd_Export(app_);
    EXPECT_EQ(console.out(), "");
    return console.err();
  }
};

TEST_F(ExportCopyTest, TheCopyIsTheSavedFileAndGoesWhereTheLinkPoints) {
  PutEntries(3000);
  // The floppy's file is a link: the file it names is replaced, the link stays.
  ASSERT_TRUE(test_support::WriteBytes(FloppyDir() + "/real.grp", {'o', 'l', 'd'}));
  ASSERT_EQ(symlink("real.grp", FloppyFile().c_str()), 0);
  app_.changed = 1;
  EXPECT_EQ(Export(), "file '" + FloppyFile() + "' exported successfully!\n");
  EXPECT_EQ(app_.changed, 0);
  const FileBytes saved = test_support::ReadBytes(RootFile());
  EXPECT_EQ(saved.size(), 208u + 3000 * 308);
  EXPECT_TRUE(test_support::ReadBytes(FloppyDir() + "/real.grp") == saved);
  struct stat st {};
  ASSERT_EQ(lstat(FloppyFile().c_str(), &st), 0);
  EXPECT_TRUE(S_ISLNK(st.st_mode));
  EXPECT_EQ(host::ListDirectory(FloppyDir(), ""),
            (std::vector<std::string>{"real.grp", "telvana.grp"}));
}

TEST_F(ExportCopyTest, ACopyThatCannotBeMadeStillSavesAndLeavesNoTemporary) {
  PutEntries(3000);
  // Where the copy would go lies a directory. (A copy that fails midway is
  // the file layer's test: here the saved file and the copy are one size,
  // so a file-size limit would stop the save first.)
  ASSERT_EQ(mkdir(FloppyFile().c_str(), 0700), 0);
  app_.changed = 1;
  EXPECT_EQ(Export(), "error exporting file '" + FloppyFile() + "'!\n  (Is a directory)\n");
  EXPECT_EQ(app_.changed, 0);
  EXPECT_EQ(test_support::ReadBytes(RootFile()).size(), 208u + 3000 * 308);
  EXPECT_TRUE(host::IsDirectory(FloppyFile()));
  EXPECT_EQ(host::ListDirectory(FloppyDir(), ""), std::vector<std::string>{});
}

}  // namespace
