// Saving and loading the data group file against a started engine: the
// bytes written, the round trip, and what a failed save leaves behind.
#include "tables/group_file.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include "tables/table_file.h"
#include "tables/telnr_module.h"
#include "tests/support/group_file_fixture.h"

namespace {

using test_support::AsStored;
using test_support::EntryTexts;
using test_support::FileBytes;
using test_support::PasswdRow;

// The leading backslash places the file in the root directory, where RootFile() finds it on the
// host.
constexpr const char* kFile = "\\telvana.grp";
using test_support::kNoTime;

// Adds reading back the raw bytes of the saved file, so tests can check the format without going
// through the load.
class GroupFileTest : public test_support::GroupFileFixture {
 protected:
  FileBytes Saved() { return test_support::ReadBytes(RootFile()); }
};

TEST_F(GroupFileTest, AnEmptyDirectoryIsTwoEmptySections) {
  ASSERT_EQ(Group_File_Save(handle(), kFile, kDirectoryGroup), 1);
  FileBytes expected = test_support::GroupFile({}, {});
  // Each section has a six-byte count, its descriptor and a 0 byte: 6 + 122 + 1 is 129 for TELNR
  // and 6 + 72 + 1 is 79 for PASSWD, together 208.
  ASSERT_EQ(expected.size(), 208u);
  EXPECT_EQ(Saved(), expected);

  // Loading two empty sections must succeed and add no rows.
  EXPECT_EQ(Group_File_Load(handle(), kFile, kDirectoryGroup), 1);
  EXPECT_TRUE(StoredEntries().empty());
  EXPECT_TRUE(StoredPasswd().empty());
  EXPECT_EQ(errors(), "");
}

// Compares a save with bytes laid out by hand. The headers are spelled out here rather than taken
// from RecordImage, so a mistake in that helper could not hide one in the save.
TEST_F(GroupFileTest, OneEntryAndAPasswordAreWrittenFieldByField) {
  PutEntry({"Ab3$x_Z9", "Meier", "089 123", "", "0170 9", "m@ex.de", "Note"});
  PutPasswd({"Pw!00001", "$1$salt$hash", 1, kNoTime});
  ASSERT_EQ(Group_File_Save(handle(), kFile, kDirectoryGroup), 1);

  // Texts come back blank-padded to their columns, an empty one as it is;
  // every other byte is zero.
  FileBytes entry(308, 0);
  // Numbers are stored low byte first: 0x0134 is the record size 308, then come four zero bytes
  // for the operation code, and 0x03E8 is table 1000.
  const uint8_t telnr_header[] = {0x34, 0x01, 0, 0, 0, 0, 0, 0, 0xE8, 0x03, 0, 0};
  std::copy(std::begin(telnr_header), std::end(telnr_header), entry.begin());
  test_support::Put(entry, 20, "Ab3$x_Z9");
  test_support::Put(entry, 29, test_support::Padded("Meier", 35));
  test_support::Put(entry, 65, test_support::Padded("089 123", 25));
  test_support::Put(entry, 117, test_support::Padded("0170 9", 25));
  test_support::Put(entry, 143, test_support::Padded("m@ex.de", 80));
  test_support::Put(entry, 224, test_support::Padded("Note", 80));

  FileBytes password(80, 0);
  const uint8_t passwd_header[] = {80, 0, 0, 0, 0, 0, 0, 0, 0xD0, 0x07, 0, 0};
  std::copy(std::begin(passwd_header), std::end(passwd_header), password.begin());
  test_support::Put(password, 20, "Pw!00001");
  test_support::Put(password, 29, test_support::Padded("$1$salt$hash", 35));
  // These 14 bytes fill the record from 66 to its end at 80: the number 1, the year 0x0708, which
  // is 1800, month 1 and day 1, then zeros for the time of day and the microseconds.
  const uint8_t number_and_time[] = {1, 0, 0x08, 0x07, 1, 1, 0, 0, 0, 0, 0, 0, 0, 0};
  std::copy(std::begin(number_and_time), std::end(number_and_time), password.begin() + 66);

  const std::string telnr_head = "00001," + std::string(test_support::kTelnrDescriptorText);
  const std::string passwd_head = "00001," + std::string(test_support::kPasswdDescriptorText);
  FileBytes expected(telnr_head.begin(), telnr_head.end());
  expected.push_back(0);
  expected.insert(expected.end(), entry.begin(), entry.end());
  expected.insert(expected.end(), passwd_head.begin(), passwd_head.end());
  expected.push_back(0);
  expected.insert(expected.end(), password.begin(), password.end());
  // The 208 bytes of the empty file plus one record of 308 and one of 80.
  ASSERT_EQ(expected.size(), 596u);
  EXPECT_EQ(Saved(), expected);
}

// The values sit at the edges of what a column takes: an identifier of blanks, texts of the full
// 35, 25 and 80 characters, bytes above 0x7F, quotes, a backslash, and blanks at either end. The
// times include a leap day and the microseconds 1 and 999999.
TEST_F(GroupFileTest, EveryFieldSurvivesASaveAndALoad) {
  // In the order of their identifiers, as StoredEntries() lists them.
  const std::vector<EntryTexts> entries = {
      {"        ", "M\x81ller \x84\x94\xE1", "", "", "", "", ""},
      {"AAAAAAAA", std::string(35, 'N'), std::string(25, '1'), "office", "", std::string(80, 'e'),
       std::string(80, 'c')},
      {"B\x7F 'q\x22z!", "O'Brien \"Bob\" \\", "  lead", "", "", "", "trail  "},
  };
  for (const EntryTexts& e : entries) PutEntry(e);
  const std::vector<PasswdRow> rows = {
      {"p1p1p1p1", "$argon2id$abc", 1, kNoTime},
      {"p2p2p2p2", "", 2, {2003, 7, 12, 23, 59, 58, 0, 999999}},
      {"p3p3p3p3", "", 3, {2024, 2, 29, 0, 0, 0, 0, 1}},
  };
  for (const PasswdRow& r : rows) PutPasswd(r);
  // The state is read back before the save, because the engine pads texts and the rows given above
  // would not compare equal to what it returns.
  const std::vector<EntryTexts> before = StoredEntries();
  const std::vector<PasswdRow> passwd_before = StoredPasswd();

  ASSERT_EQ(Group_File_Save(handle(), kFile, kDirectoryGroup), 1);
  // The directory is emptied and given a different entry, so the old rows can come only from the
  // file. The extra entry must be gone afterwards, which shows that a load replaces the table's
  // rows rather than adding to them.
  ASSERT_EQ(TELNR_Delete_All(handle()), 1);
  PutEntry({"XXXXXXXX", "gone after the load", "", "", "", "", ""});
  ASSERT_EQ(Group_File_Load(handle(), kFile, kDirectoryGroup), 1);

  EXPECT_EQ(StoredEntries(), before);
  EXPECT_EQ(StoredPasswd(), passwd_before);
  // Comparing with the given entries guards against a round trip that faithfully keeps values
  // already stored wrongly. The indexes match because the entries are listed by identifier.
  for (size_t i = 0; i < entries.size(); ++i) EXPECT_EQ(before[i], AsStored(entries[i]));
  EXPECT_EQ(errors(), "");
}

TEST_F(GroupFileTest, ASaveReplacesTheFileAndKeepsItPrivate) {
  // The old content differs from the new in length, so a save that added to the file would not
  // give exactly 208 bytes.
  ASSERT_TRUE(test_support::WriteBytes(RootFile(), {'o', 'l', 'd'}));
  ASSERT_EQ(Group_File_Save(handle(), kFile, kDirectoryGroup), 1);
  EXPECT_EQ(Saved().size(), 208u);

  // The file is removed first so that the next save has to create it, and the permissions checked
  // below are those the save gives to a new file.
  ASSERT_EQ(unlink(RootFile().c_str()), 0);
  ASSERT_EQ(Group_File_Save(handle(), kFile, kDirectoryGroup), 1);
  struct stat st {};
  ASSERT_EQ(stat(RootFile().c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0600u);
}

// A save that fails midway must not touch the existing file. The stored entry matters here: with
// it, even a partly written new file would differ from the old one.
TEST_F(GroupFileTest, AFailedSectionLeavesTheOldFile) {
  PutEntry({"AAAAAAAA", "Meier", "", "", "", "", ""});
  const FileBytes old = test_support::GroupFile({}, {});
  ASSERT_TRUE(test_support::WriteBytes(RootFile(), old));
  // The TELNR section is written, the PASSWD select then fails.
  RunSql("DROP TABLE PASSWD");
  // Clearing after the DROP leaves just the messages of the save to compare.
  ClearErrors();
  EXPECT_EQ(Group_File_Save(handle(), kFile, kDirectoryGroup), 0);
  EXPECT_EQ(errors(), "(TABLE_File_Save) Error in DB-Select!\n");
  EXPECT_EQ(Saved(), old);
}

// The message shows the host path where one can be formed, and the DOS name where the drive has no
// directory.
TEST_F(GroupFileTest, APathThatCannotBeCreatedIsReportedWithTheHostPath) {
  test_support::ScopedEnv no_floppy("TELVANA_FLOPPY", std::nullopt);
  const struct {
    const char* path;
    std::string shown;
  } cases[] = {
      {"\\missing\\telvana.grp", RootDir() + "/missing/telvana.grp"},
      {"a:\\telvana.grp", "a:\\telvana.grp"},  // no floppy drive
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.path);
    ClearErrors();
    EXPECT_EQ(Group_File_Save(handle(), c.path, kDirectoryGroup), 0);
    EXPECT_EQ(errors(), "(dbio) Cannot open file '" + c.shown + "' for output!\n");
    EXPECT_EQ(Group_File_Load(handle(), c.path, kDirectoryGroup), 0);
  }
  // The loads in the loop are checked by their result alone, so whatever they reported is dropped
  // before the next exact comparison.
  ClearErrors();
  EXPECT_EQ(Group_File_Load(handle(), "\\nothing.grp", kDirectoryGroup), 0);
  EXPECT_EQ(errors(), "(dbio) Cannot open file '" + RootDir() + "/nothing.grp' for input!\n");
}

// For a group other than the directory's, both calls succeed without handling a table: the file
// has no sections, and the load leaves the stored entry in place.
TEST_F(GroupFileTest, OtherGroupsWriteAnEmptyFileAndReadNothing) {
  PutEntry({"AAAAAAAA", "Meier", "", "", "", "", ""});
  ASSERT_EQ(Group_File_Save(handle(), kFile, "OTHER"), 1);
  EXPECT_TRUE(Saved().empty());
  EXPECT_EQ(Group_File_Load(handle(), kFile, "OTHER"), 1);
  EXPECT_EQ(StoredEntries().size(), 1u);
}

// A section's count has five digits: a table of more rows is not written.
// The rows come from a select and fetch of the test's own, so no table of
// 100,000 rows is needed.
int g_rows_to_fetch = 0;
// Stands in for the select: it sets up the caller's record and reports success without asking the
// engine.
int SelectRows(void* record, DBHANDLE&) {
  TELNR_Init(*static_cast<TELNRREC*>(record));
  return 1;
}
// Counts the global down by one for each row and returns 0 at the end. The caller's record is
// filled again each time, so a row must be copied out before the next fetch.
int FetchRow(void* record) {
  if (g_rows_to_fetch == 0) return 0;
  --g_rows_to_fetch;
  SetField(static_cast<TELNRREC*>(record)->Name, "x");
  return 1;
}

// The two cases lie on either side of the limit: 99999 still fits the five digits of the count,
// 100000 would need a sixth.
TEST_F(GroupFileTest, ASectionHoldsAtMost99999Records) {
  const struct {
    int rows;
    int result;
    std::string messages;
  } cases[] = {
      {99999, 1, ""},
      {100000, 0, "(TABLE_File_Save) Too many records (max = 99999)!\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.rows);
    ClearErrors();
    // Both functions share this counter, so it has to be set again before each save.
    g_rows_to_fetch = c.rows;
    TELNRREC record{};
    // A byte already in the buffer shows that a section is added behind earlier content, and that
    // a refused section leaves just that content.
    TABLE_OutFile out = {'x'};
    EXPECT_EQ(TABLE_File_Save(handle(), out, TELNR_Descriptor(),
                              std::as_writable_bytes(std::span(&record, 1)), SelectRows, FetchRow),
              c.result);
    EXPECT_EQ(g_rows_to_fetch, 0);  // every row was fetched either way
    EXPECT_EQ(errors(), c.messages);
    if (c.result) {
      // The byte already present, the count with its comma, the descriptor, the 0 byte, then 99999
      // records of 308 bytes: 30,799,822 in all.
      ASSERT_EQ(out.size(), 1 + 6 + 122 + 1 + 99999u * 308);
      EXPECT_EQ(std::string(out.begin() + 1, out.begin() + 7), "99999,");
    } else {
      EXPECT_EQ(out, TABLE_OutFile{'x'});
    }
  }
}

// The descriptors fail at different points: nothing follows the table part, an attribute has "x"
// where its size belongs, and the table part has a semicolon for its comma. Each has its own
// message.
TEST_F(GroupFileTest, ADescriptorWithoutAttributesOrWithABadItemIsNotSaved) {
  const struct {
    const char* descriptor;
    const char* message;
  } cases[] = {
      {"1000,308", "(TABLE_File_Save) No attributes!\n"},
      {"1000,308|Name,11,x,29", "(TABLE_File_Save) Syntax error 'NAME,TYP,SIZE,IDX'!\n"},
      {"1000;308|Name,11,36,29", "(TABLE_File_Save) Syntax error in definition 'TBL,SIZE'!\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.descriptor);
    ClearErrors();
    // One row is on offer, so the failure cannot come from an empty table.
    g_rows_to_fetch = 1;
    TELNRREC record{};
    TABLE_OutFile out;
    EXPECT_EQ(TABLE_File_Save(handle(), out, c.descriptor,
                              std::as_writable_bytes(std::span(&record, 1)), SelectRows, FetchRow),
              0);
    EXPECT_EQ(errors(), c.message);
    // No part of a section may remain, as a caller that went on writing would produce a broken
    // file.
    EXPECT_TRUE(out.empty());
  }
}

}  // namespace
