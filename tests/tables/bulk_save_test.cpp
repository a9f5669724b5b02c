// The TELNR section read straight from the engine into the file image
// against the section built through TELNR_Select_All and TELNR_Fetch_All:
// byte for byte the same, also for rows whose values were changed, columns
// the user made wider or narrower, flags and an open transaction; and where
// the engine cannot give the records, the select's own outcome.
#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "client/db_messages.h"
#include "client/db_transactions.h"
#include "tables/group_file.h"
#include "tables/table_file.h"
#include "tables/telnr_module.h"
#include "tests/support/group_file_fixture.h"

namespace {

using test_support::FileBytes;

struct Saved {
  int result = -1;
  TABLE_OutFile file;
  std::string engine_messages, client_messages;
};

class BulkSaveTest : public test_support::GroupFileFixture {
 protected:
  // The TELNR section after what is there already, read one way.
  Saved Save(bool bulk) {
    ClearErrors();
    TELNRREC record{};
    TELNR_Init(record);
    Saved saved;
    saved.file = {'x', 'y'};
    saved.result = TABLE_File_Save(
        handle(), saved.file, TELNR_Descriptor(),
        std::as_writable_bytes(std::span<TELNRREC, 1>(&record, 1)),
        [](void* r, DBHANDLE& h) { return TELNR_Select_All(*static_cast<TELNRREC*>(r), h); },
        [](void* r) { return TELNR_Fetch_All(*static_cast<TELNRREC*>(r)); },
        bulk ? &TELNR_Bulk_Read() : nullptr);
    saved.engine_messages = errors();
    saved.client_messages = DB_Messages_Text();
    return saved;
  }

  void ExpectSameBothWays(const std::string& what) {
    Saved single = Save(false);
    Saved bulk = Save(true);
    EXPECT_EQ(bulk.result, single.result) << what;
    EXPECT_TRUE(bulk.file == single.file)
        << what << ": " << bulk.file.size() << " bytes, " << single.file.size() << " the other way";
    EXPECT_EQ(bulk.engine_messages, single.engine_messages) << what;
    EXPECT_EQ(bulk.client_messages, single.client_messages) << what;
  }

  TELNRREC Entry(const std::string& id, const std::string& name, const std::string& priv,
                 const std::string& email) {
    TELNRREC r{};
    TELNR_Init(r);
    SetField(r.TELNR_Id, id);
    SetField(r.Name, name);
    SetField(r.Private, priv);
    SetField(r.Email, email);
    return r;
  }
};

TEST_F(BulkSaveTest, ChangedRowsGiveTheSameSection) {
  std::mt19937 random(11);
  std::vector<TELNRREC> entries;
  for (int i = 0; i < 2500; ++i) {
    std::string name = "name " + std::to_string(random() % 100000) + " " + std::to_string(i);
    entries.push_back(Entry("I" + std::to_string(i), name, std::string(random() % 26, '7'),
                            std::string(random() % 81, 'e')));
    ASSERT_EQ(TELNR_Load_Insert(entries.back(), handle()), 1);
  }
  ExpectSameBothWays("loaded");
  // Values made shorter or empty leave the old bytes behind their end in the
  // row; deleted rows free headers that later rows take.
  for (int i = 0; i < 2500; i += 7) {
    SetField(entries[i].Private, i % 2 ? "" : "1");
    SetField(entries[i].Email, "");
    ASSERT_EQ(TELNR_Update(entries[i], handle()), 1);
  }
  for (int i = 3; i < 2500; i += 11) ASSERT_EQ(TELNR_Delete(entries[i], handle()), 1);
  AddEntry("added after the deletes", "0711", "note");
  ExpectSameBothWays("changed");

  // Inside an open transaction the section shows its own changes.
  ASSERT_EQ(dbbegin(*handle().connection), 1);
  ASSERT_EQ(TELNR_Delete(entries[1], handle()), 1);
  AddEntry("added in the transaction");
  ExpectSameBothWays("in a transaction");
  ASSERT_EQ(dbend(*handle().connection), 1);
}

TEST_F(BulkSaveTest, ColumnsOfOtherSizesAndFlagsGiveTheSameSection) {
  // The user may rebuild the table: a NAME wider than its field is cut, a
  // one-character column shows the bytes 0 and 1 as '0' and '1'.
  RunSql("DROP TABLE TELNR");
  RunSql(
      "CREATE TABLE TELNR (TELNR_ID CHARACTER(8), NAME CHARACTER(60), PRIVATE CHARACTER(1), "
      "OFFICE CHARACTER(3), HANDY CHARACTER(25), EMAIL CHARACTER(80), COMMENT CHARACTER(90))");
  const std::string wide = "INSERT INTO TELNR VALUES ('a', '" + std::string(60, 'W') +
                           "', 'x', 'abc', '', '', '" + std::string(90, 'c') + "')";
  RunSql("BEGIN");
  RunSql(wide.c_str());
  RunSql("END");
  for (const char* flag : {"\x01", "0", "", "1"})
    ASSERT_EQ(TELNR_Load_Insert(Entry("f", "flag", flag, ""), handle()), 1) << DB_Messages_Text();
  ExpectSameBothWays("other sizes");
}

TEST_F(BulkSaveTest, ATableTheEngineCannotGiveIsSelected) {
  // Not CHARACTER throughout: the select and fill decide.
  RunSql("DROP TABLE TELNR");
  RunSql(
      "CREATE TABLE TELNR (TELNR_ID CHARACTER(8), NAME CHARACTER(35), PRIVATE INTEGER, "
      "OFFICE CHARACTER(25), HANDY CHARACTER(25), EMAIL CHARACTER(80), COMMENT CHARACTER(80))");
  RunSql("BEGIN");
  RunSql("INSERT INTO TELNR VALUES ('a', 'b', 7, '', '', '', '')");
  RunSql("END");
  ExpectSameBothWays("integer column");
  // No table at all: the select's failure and its messages.
  RunSql("DROP TABLE TELNR");
  Saved single = Save(false);
  EXPECT_EQ(single.result, 0);
  EXPECT_EQ(single.file, (TABLE_OutFile{'x', 'y'}));
  ExpectSameBothWays("no table");
}

TEST_F(BulkSaveTest, AnEmptyTableGivesTheSameSection) {
  ExpectSameBothWays("empty");
  EXPECT_EQ(Save(true).file.size(), 2 + 6 + test_support::kTelnrDescriptorText.size() + 1);
}

}  // namespace
