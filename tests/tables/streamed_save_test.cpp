// The data group file streamed into its replacement against the image that
// the select and fetch of every row build in memory: byte for byte the same
// for every kind of directory, also where the count is written after the
// records (the rows come through the select); and a write that fails
// midway leaves the old file, no temporary file and a usable directory.
#include <gtest/gtest.h>

#include <cerrno>
#include <string>
#include <vector>

#include "platform/files.h"
#include "tables/group_file.h"
#include "tables/passwd_module.h"
#include "tables/table_file.h"
#include "tables/telnr_module.h"
#include "tests/support/file_size_limit.h"
#include "tests/support/group_file_fixture.h"

namespace {

using test_support::FileBytes;
using test_support::kNoTime;

constexpr const char* kFile = "\\telvana.grp";

template <typename Record>
std::span<std::byte> Bytes(Record& record) {
  return std::as_writable_bytes(std::span<Record, 1>(&record, 1));
}

class StreamedSaveTest : public test_support::GroupFileFixture {
 protected:
  // Both sections in memory, every row through the select and the fetch.
  FileBytes Image() {
    TABLE_OutFile out;
    TELNRREC telnr{};
    TELNR_Init(telnr);
    PASSWDREC passwd{};
    PASSWD_Init(passwd);
    EXPECT_EQ(
        TABLE_File_Save(
            handle(), out, TELNR_Descriptor(), Bytes(telnr),
            [](void* r, DBHANDLE& h) { return TELNR_Select_All(*static_cast<TELNRREC*>(r), h); },
            [](void* r) { return TELNR_Fetch_All(*static_cast<TELNRREC*>(r)); }),
        1);
    EXPECT_EQ(
        TABLE_File_Save(
            handle(), out, PASSWD_Descriptor(), Bytes(passwd),
            [](void* r, DBHANDLE& h) { return PASSWD_Select_All(*static_cast<PASSWDREC*>(r), h); },
            [](void* r) { return PASSWD_Fetch_All(*static_cast<PASSWDREC*>(r)); }),
        1);
    return out;
  }

  void PutEntries(int count) {
    for (int i = 0; i < count; ++i) {
      const std::string n = std::to_string(i);
      PutEntry({"I" + n, "Meier Anna " + n, std::string(i % 26, '7'), "", n,
                std::string(i % 81, 'e'), i % 3 ? "" : "note " + n});
    }
  }

  void PutPasswords() {
    PutPasswd({"PW000001", "$argon2id$hash", 1, kNoTime});
    PutPasswd({"PW000002", "", 2, DBDATI{2003, 7, 12, 10, 11, 12, 0, 5}});
  }

  // The table made anew with a column the engine cannot read straight into
  // records, so every row goes through the select; then `count` rows.
  void PutEntriesThroughTheSelect(int count) {
    RunSql("DROP TABLE TELNR");
    RunSql(
        "CREATE TABLE TELNR (TELNR_ID CHARACTER(8), NAME CHARACTER(35), PRIVATE INTEGER, "
        "OFFICE CHARACTER(25), HANDY CHARACTER(25), EMAIL CHARACTER(80), COMMENT CHARACTER(80))");
    RunSql("BEGIN");
    for (int i = 0; i < count; ++i) {
      const std::string n = std::to_string(i);
      const std::string insert = "INSERT INTO TELNR VALUES ('I" + n + "', 'Name " + n + "', " + n +
                                 ", '', '', '" + std::string(i % 81, 'e') + "', '')";
      RunSql(insert.c_str());
    }
    RunSql("END");
  }

  // The directory of a case: entries the usual way or through a table the
  // direct read cannot take, with or without passwords.
  void Fill(int entries, bool through_select, bool passwords) {
    ASSERT_EQ(TELNR_Delete_All(handle()), 1);
    ASSERT_EQ(PASSWD_Delete_All(handle()), 1);
    if (through_select)
      PutEntriesThroughTheSelect(entries);
    else
      PutEntries(entries);
    if (passwords) PutPasswords();
  }

  // Whatever lies in the root directory besides the data group file.
  std::vector<std::string> Others() {
    std::vector<std::string> others;
    for (const std::string& name : host::ListDirectory(RootDir(), ""))
      if (name != "telvana.grp") others.push_back(name);
    return others;
  }
};

TEST_F(StreamedSaveTest, TheStreamedFileIsTheImageInMemory) {
  const struct {
    const char* what;
    int entries;
    bool through_select;
    bool passwords;
  } cases[] = {
      {"empty", 0, false, false},
      {"one entry", 1, false, false},
      {"one entry and passwords", 1, false, true},
      // Several of the stream's buffers and of the engine's chunks.
      {"many entries and passwords", 3000, false, true},
      // The count goes over the zeros after the records left the buffer.
      {"many entries through the select", 3000, true, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    ASSERT_NO_FATAL_FAILURE(Fill(c.entries, c.through_select, c.passwords));
    const FileBytes image = Image();
    ClearErrors();
    int os_error = 0;
    ASSERT_EQ(Group_File_Save(handle(), kFile, kDirectoryGroup, &os_error), 1);
    EXPECT_EQ(errors(), "");
    EXPECT_EQ(os_error, 0);
    const FileBytes saved = test_support::ReadBytes(RootFile());
    EXPECT_TRUE(saved == image) << saved.size() << " bytes saved, " << image.size() << " in memory";
    EXPECT_EQ(Others(), std::vector<std::string>{});
  }
}

TEST_F(StreamedSaveTest, AWriteThatFailsLeavesTheOldFileAndNoTemporary) {
  const struct {
    const char* what;
    int entries;
    bool through_select;
    uint64_t limit;
  } cases[] = {
      {"at the commit", 3, false, 200},  // the whole file is still in the buffer
      {"midway", 3000, false, 300000},
      {"midway through the select", 3000, true, 300000},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    ASSERT_NO_FATAL_FAILURE(Fill(c.entries, c.through_select, true));
    const FileBytes old = test_support::GroupFile({}, {});
    ASSERT_TRUE(test_support::WriteBytes(RootFile(), old));
    ClearErrors();
    int os_error = 0;
    {
      test_support::FileSizeLimit limit(c.limit);
      EXPECT_EQ(Group_File_Save(handle(), kFile, kDirectoryGroup, &os_error), 0);
    }
    EXPECT_EQ(errors(), "(TABLE_File_Save) Error writing file!\n");
    EXPECT_EQ(os_error, EFBIG);
    EXPECT_TRUE(test_support::ReadBytes(RootFile()) == old);
    EXPECT_EQ(Others(), std::vector<std::string>{});

    // Nothing was left open: the next save writes the whole directory.
    const FileBytes image = Image();
    ASSERT_EQ(Group_File_Save(handle(), kFile, kDirectoryGroup), 1);
    EXPECT_TRUE(test_support::ReadBytes(RootFile()) == image);
  }
}

}  // namespace
