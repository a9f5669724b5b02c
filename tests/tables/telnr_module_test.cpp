/*
 * Runs the TELNR functions against the fixture's database and checks the rows, counts, messages
 * and row limit they leave behind. One TELNRREC travels through a read: TELNR_Init prepares it, a
 * select by name can take its pattern from it, and fetches write rows into it until they return 0.
 * The position of a read lives outside the record, so a fetch may fill a different record from the
 * one given to the select. Some tests change the limit or remake the table with plain SQL first.
 * The last tests compare the cursors byte for byte with records built by TELNR_Fill.
 */
#include "tables/telnr_module.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstddef>
#include <cstring>
#include <string>
#include <vector>

#include "client/db_messages.h"
#include "client/db_transactions.h"
#include "tests/support/directory_fixture.h"

namespace {

using test_support::Trimmed;

using TelnrModule = test_support::DirectoryFixture;

// Collects the matching names in the order the module delivers them. The pattern goes in through
// record.Name, the same field the fetches overwrite, so it is gone once rows arrive.
std::vector<std::string> NamesByPattern(DBHANDLE& handle, const std::string& pattern) {
  TELNRREC record{};
  TELNR_Init(record);
  SetField(record.Name, pattern);
  EXPECT_EQ(TELNR_Select_Name(record, handle), 1) << pattern;
  std::vector<std::string> names;
  // The engine gives CHARACTER values padded with blanks to their size.
  while (TELNR_Fetch_Name(record)) names.push_back(Trimmed(record.Name));
  return names;
}

// The count starts at -1, so a call that reports success without writing it cannot pass for an
// empty table.
int Count(DBHANDLE& handle) {
  int count = -1;
  EXPECT_EQ(TELNR_Cur_Count(handle, count), 1);
  return count;
}

TEST_F(TelnrModule, EveryFieldSurvivesInsertReadUpdateAndDelete) {
  // The console refuses quotes and backslashes, but rows loaded from a file
  // may hold them: they must never end a literal.
  TELNRREC added{};
  TELNR_Init(added);
  // The value ends in a backslash, which would escape the closing quote of an SQL literal if it
  // were not escaped itself.
  SetField(added.Name, "O'Neil \"x\" \\");
  SetField(added.Private, "030 123");
  SetField(added.Office, "o'");
  SetField(added.Handy, "0170");
  SetField(added.Email, "a@b.de");
  SetField(added.Comment, "it's \\ fine");
  ASSERT_EQ(TELNR_Insert(added, handle()), 1) << DB_Messages_Text();
  EXPECT_STRNE(added.TELNR_Id, "        ") << "a new identifier is left in the record";

  TELNRREC by_name{};
  TELNR_Init(by_name);
  SetField(by_name.Name, added.Name);
  ASSERT_EQ(TELNR_Get_Name(by_name, handle()), 1);
  EXPECT_STREQ(by_name.TELNR_Id, added.TELNR_Id);
  EXPECT_EQ(Trimmed(by_name.Name), added.Name);
  EXPECT_EQ(Trimmed(by_name.Private), "030 123");
  EXPECT_EQ(Trimmed(by_name.Office), "o'");
  EXPECT_EQ(Trimmed(by_name.Handy), "0170");
  EXPECT_EQ(Trimmed(by_name.Email), "a@b.de");
  EXPECT_EQ(Trimmed(by_name.Comment), "it's \\ fine");

  TELNRREC by_id{};
  TELNR_Init(by_id);
  // Only the key is copied, so the other fields checked afterwards must have come from the table.
  TELNR_Copy_Key(by_id, added);
  ASSERT_EQ(TELNR_Get_Id(by_id, handle()), 1);
  EXPECT_EQ(Trimmed(by_id.Comment), "it's \\ fine");

  // The record was filled by the read above, so the update writes back the old Office along with
  // the changed Name and the emptied Comment.
  SetField(by_id.Name, "Renamed");
  SetField(by_id.Comment, "");
  ASSERT_EQ(TELNR_Update(by_id, handle()), 1) << DB_Messages_Text();
  TELNRREC after{};
  TELNR_Init(after);
  TELNR_Copy_Key(after, added);
  ASSERT_EQ(TELNR_Get_Id(after, handle()), 1);
  EXPECT_EQ(Trimmed(after.Name), "Renamed");
  EXPECT_EQ(Trimmed(after.Comment), "");
  EXPECT_EQ(Trimmed(after.Office), "o'");

  ASSERT_EQ(TELNR_Delete(after, handle()), 1) << DB_Messages_Text();
  // The deleted record still carries its key, so this looks for the same row again. Finding
  // nothing returns 0 and leaves no message, as the check of the error text confirms.
  EXPECT_EQ(TELNR_Get_Id(after, handle()), 0);
  EXPECT_EQ(Count(handle()), 0);
  EXPECT_EQ(errors_->text(), "");
}

TEST_F(TelnrModule, ReadsThatFindNothingFailSilently) {
  AddEntry("Meier");
  TELNRREC record{};
  TELNR_Init(record);
  // \"Mei\" is only the start of the stored name: TELNR_Get_Name wants the whole name, unlike a
  // select with a pattern.
  SetField(record.Name, "Mei");
  EXPECT_EQ(TELNR_Get_Name(record, handle()), 0);
  SetField(record.TELNR_Id, "nothere!");
  EXPECT_EQ(TELNR_Get_Id(record, handle()), 0);
  EXPECT_EQ(errors_->text(), "");
}

TEST_F(TelnrModule, InsertOfAnExistingNameGivesUpAfter100Tries) {
  AddEntry("Meier", "1");
  TELNRREC again{};
  TELNR_Init(again);
  SetField(again.Name, "Meier");
  SetField(again.Private, "2");
  EXPECT_EQ(TELNR_Insert(again, handle()), 0);
  EXPECT_EQ(errors_->text(), "TELNR_Insert: Insert not possible (100 tries)\n");
  // The row that was there first keeps its own number, so the refused insert has not overwritten
  // it.
  EXPECT_EQ(Column("SELECT PRIVATE FROM TELNR"), std::vector<std::string>{"1"});
}

// TELNR_Insert puts a new identifier into the record, whereas this call must store the one it is
// given, blank included.
TEST_F(TelnrModule, LoadInsertKeepsTheIdentifier) {
  TELNRREC record{};
  TELNR_Init(record);
  SetField(record.TELNR_Id, "ID 00001");
  SetField(record.Name, "Loaded");
  ASSERT_EQ(TELNR_Load_Insert(record, handle()), 1) << DB_Messages_Text();
  EXPECT_EQ(Column("SELECT TELNR_ID FROM TELNR"), std::vector<std::string>{"ID 00001"});
}

// Matches come back sorted by name, not in the order they were added. The stored names are mixed
// on purpose so that a missing sort would show.
TEST_F(TelnrModule, NamePatternsFindPartsInNameOrder) {
  for (const char* name : {"Zimmer", "O'Neil", "Meier", "Neill", "Mayer"}) AddEntry(name);
  const struct {
    const char* pattern;
    std::vector<std::string> names;
  } cases[] = {
      {"%ei%", {"Meier", "Neill", "O'Neil"}},
      {"%'%", {"O'Neil"}},  // the quote is part of the pattern, not its end
      {"%'", {}},
      {"M%", {"Mayer", "Meier"}},
      {"%", {"Mayer", "Meier", "Neill", "O'Neil", "Zimmer"}},
      {"%x%", {}},
  };
  for (const auto& c : cases) EXPECT_EQ(NamesByPattern(handle(), c.pattern), c.names) << c.pattern;
  EXPECT_EQ(errors_->text(), "");
}

TEST_F(TelnrModule, APatternWiderThanTheNameFieldFindsFullWidthNames) {
  const std::string name34 = "Bartholomew Fitzgerald-Hohenberger";
  const std::string name35 = name34 + "X";
  ASSERT_EQ(name35.size(), 35u);
  AddEntry(name34);
  AddEntry(name35);
  // With both percent signs the pattern has 37 characters, but Name has room for 35 and a
  // terminator. It is therefore passed as a separate string, and the record only receives the
  // rows.
  TELNRREC record{};
  TELNR_Init(record);
  ASSERT_EQ(TELNR_Select_Name("%" + name35 + "%", record, handle()), 1);
  std::vector<std::string> names;
  while (TELNR_Fetch_Name(record)) names.push_back(Trimmed(record.Name));
  EXPECT_EQ(names, std::vector<std::string>{name35});
  // This pattern finds both entries, because the 35-character name contains the 34-character one;
  // the shorter sorts first.
  ASSERT_EQ(TELNR_Select_Name("%" + name34 + "%", record, handle()), 1);
  names.clear();
  while (TELNR_Fetch_Name(record)) names.push_back(Trimmed(record.Name));
  EXPECT_EQ(names, (std::vector<std::string>{name34, name35}));
  EXPECT_EQ(errors_->text(), "");
}

TEST_F(TelnrModule, FetchAfterTheEndStaysAtTheEnd) {
  AddEntry("Anna");
  AddEntry("Bert");
  TELNRREC record{};
  TELNR_Init(record);
  ASSERT_EQ(TELNR_Select_All(record, handle()), 1);
  int fetched = 0;
  while (TELNR_Fetch_All(record)) ++fetched;
  EXPECT_EQ(fetched, 2);
  // Reaching the end is a lasting state: further fetches keep returning 0 and do not start over.
  EXPECT_EQ(TELNR_Fetch_All(record), 0);
  // The pattern has to be set before each select, since Name holds a row's text after the
  // preceding reads.
  SetField(record.Name, "%");
  ASSERT_EQ(TELNR_Select_Name(record, handle()), 1);
  EXPECT_EQ(TELNR_Fetch_Name(record), 1);
  EXPECT_EQ(TELNR_Fetch_Name(record), 1);
  EXPECT_EQ(TELNR_Fetch_Name(record), 0);
  EXPECT_EQ(TELNR_Fetch_Name(record), 0);
  // A new select starts afresh, also after a fetch was left half-way.
  SetField(record.Name, "%");
  ASSERT_EQ(TELNR_Select_Name(record, handle()), 1);
  EXPECT_EQ(TELNR_Fetch_Name(record), 1);
  SetField(record.Name, "%");
  // Only one of the two rows was fetched from the select before. Two more fetches succeed here, so
  // the new select began at the first row instead of going on with the second.
  ASSERT_EQ(TELNR_Select_Name(record, handle()), 1);
  EXPECT_EQ(TELNR_Fetch_Name(record), 1);
  EXPECT_EQ(TELNR_Fetch_Name(record), 1);
  EXPECT_EQ(TELNR_Fetch_Name(record), 0);
}

TEST_F(TelnrModule, CountAndDeleteAll) {
  EXPECT_EQ(Count(handle()), 0);
  for (const char* name : {"A", "B", "C"}) AddEntry(name);
  EXPECT_EQ(Count(handle()), 3);
  ASSERT_EQ(TELNR_Delete_All(handle()), 1);
  EXPECT_EQ(Count(handle()), 0);
}

// The limit set with MAX is for the user's own statements. The module has to read all five rows
// even with a limit of 2, and RowLimit must show the user's value again afterwards.
TEST_F(TelnrModule, ModuleReadsSeeEveryRowWhateverLimitTheUserSet) {
  for (const char* name : {"Anna", "Bert", "Carl", "Dora", "Emil"}) AddEntry(name);
  for (int32_t limit : {0, 2}) {
    SCOPED_TRACE(limit);
    ASSERT_EQ(Sql(("MAX " + std::to_string(limit)).c_str())->status, DBresult::kDone);
    TELNRREC record{};
    TELNR_Init(record);
    ASSERT_EQ(TELNR_Select_All(record, handle()), 1);
    int all = 0;
    while (TELNR_Fetch_All(record)) ++all;
    EXPECT_EQ(all, 5);
    EXPECT_EQ(NamesByPattern(handle(), "%").size(), 5u);
    SetField(record.Name, "Emil");
    EXPECT_EQ(TELNR_Get_Name(record, handle()), 1);
    EXPECT_EQ(Count(handle()), 5);
    EXPECT_EQ(RowLimit(), limit) << "the user's limit is put back";
  }
}

TEST_F(TelnrModule, ADirectoryLargerThanTheDefaultLimitIsReadCompletely) {
  // 30000 rows is the connection's default limit; one more must not be lost.
  constexpr int kEntries = 30001;
  // One transaction for all, as the data group file's loader does it.
  ASSERT_EQ(dbbegin(*handle().connection), 1);
  TELNRREC record{};
  TELNR_Init(record);
  // Identifiers and names are padded with zeros, so text order equals number order and \"Name
  // 30000\" is the last name found. Eight digits and the terminator fill id exactly.
  for (int i = 0; i < kEntries; ++i) {
    char id[9], name[16];
    std::snprintf(id, sizeof id, "%08d", i);
    std::snprintf(name, sizeof name, "Name %05d", i);
    SetField(record.TELNR_Id, id);
    SetField(record.Name, name);
    ASSERT_EQ(TELNR_Load_Insert(record, handle()), 1) << DB_Messages_Text();
  }
  ASSERT_EQ(dbend(*handle().connection), 1);
  ASSERT_EQ(TELNR_Select_All(record, handle()), 1) << DB_Messages_Text();
  int all = 0;
  while (TELNR_Fetch_All(record)) ++all;
  EXPECT_EQ(all, kEntries);
  std::vector<std::string> names = NamesByPattern(handle(), "%Name%");
  ASSERT_EQ(names.size(), static_cast<size_t>(kEntries));
  EXPECT_EQ(names.back(), "Name 30000");
  EXPECT_EQ(Count(handle()), kEntries);
  EXPECT_EQ(RowLimit(), 30000);
}

TEST_F(TelnrModule, AFailedSelectKeepsItsMessagesForTheCaller) {
  // A limit other than the default shows whether the failing path puts it back too.
  ASSERT_EQ(Sql("MAX 7")->status, DBresult::kDone);
  ASSERT_EQ(Sql("DROP TABLE TELNR")->status, DBresult::kDone);
  TELNRREC record{};
  TELNR_Init(record);
  EXPECT_EQ(TELNR_Select_All(record, handle()), 0);
  // rfind with position 0 tests for a prefix: the start of the message is fixed, while the rest of
  // the engine's text may vary.
  EXPECT_EQ(DB_Messages_Text().rfind("BAD RESPONSE to dbexec1 command.\nError: ", 0), 0u)
      << DB_Messages_Text();
  // A failed select leaves nothing to fetch, so a loop over the fetches ends at once.
  EXPECT_EQ(TELNR_Fetch_All(record), 0);
  EXPECT_EQ(RowLimit(), 7);
}

TEST_F(TelnrModule, ColumnsWiderThanTheRecordAreCutNotOverrun) {
  // The user can remake the table with free SQL; the fields keep their size.
  ASSERT_EQ(Sql("DROP TABLE TELNR")->status, DBresult::kDone);
  ASSERT_EQ(Sql("CREATE TABLE TELNR (TELNR_ID CHARACTER(40), NAME CHARACTER(200), "
                "PRIVATE CHARACTER(25), OFFICE CHARACTER(25), HANDY CHARACTER(25), "
                "EMAIL CHARACTER(80), COMMENT CHARACTER(80))")
                ->status,
            DBresult::kDone);
  const std::string id(40, 'i'), name(200, 'n');
  const std::string insert =
      "INSERT INTO TELNR (TELNR_ID, NAME, COMMENT) VALUES ('" + id + "', '" + name + "', 'c')";
  ASSERT_EQ(dbbegin(*handle().connection), 1);
  DBresultHandle inserted = Sql(insert.c_str());
  ASSERT_EQ(inserted->status, DBresult::kDone) << inserted->message;
  ASSERT_EQ(dbend(*handle().connection), 1);
  TELNRREC record{};
  TELNR_Init(record);
  ASSERT_EQ(TELNR_Select_All(record, handle()), 1);
  ASSERT_EQ(TELNR_Fetch_All(record), 1);
  // Of the 40 characters 8 are kept, and of the 200 in the name 35. Building a std::string from
  // the fields also relies on the terminator still being in place after the cut.
  EXPECT_EQ(std::string(record.TELNR_Id), id.substr(0, 8));
  EXPECT_EQ(std::string(record.Name), name.substr(0, 35));
  EXPECT_EQ(Trimmed(record.Comment), "c");
}

// TELNR_Read_All reads the rows straight from the table where it can; it
// must give what the select and its fetches give, byte for byte, also where
// it has to go through the select (a table the user remade).
TEST_F(TelnrModule, ReadAllGivesWhatSelectAndFetchGive) {
  const struct {
    const char* what;
    const char* remake;  // statements run before, ';' between them
  } cases[] = {
      {"the phone book's table", ""},
      {"wider columns",
       "DROP TABLE TELNR;CREATE TABLE TELNR (TELNR_ID CHARACTER(40), NAME CHARACTER(200), "
       "PRIVATE CHARACTER(25), OFFICE CHARACTER(25), HANDY CHARACTER(25), EMAIL CHARACTER(80), "
       "COMMENT CHARACTER(80))"},
      {"a column that is no text",
       "DROP TABLE TELNR;CREATE TABLE TELNR (TELNR_ID CHARACTER(8), NAME CHARACTER(35), "
       "PRIVATE INTEGER, OFFICE CHARACTER(25), HANDY CHARACTER(25), EMAIL CHARACTER(80), "
       "COMMENT CHARACTER(80))"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    std::string statements = c.remake;
    // Runs the statements one at a time. When no ';' is left, find gives npos, min turns that into
    // the length, and at moves past the end. An empty text runs nothing, which leaves the
    // fixture's table as it is.
    for (size_t at = 0; at < statements.size();) {
      size_t end = std::min(statements.find(';', at), statements.size());
      ASSERT_EQ(Sql(statements.substr(at, end - at).c_str())->status, DBresult::kDone);
      at = end + 1;
    }
    ASSERT_EQ(dbbegin(*handle().connection), 1);
    // The rows cover an escaped quote, a row with all fields filled, empty fields, and values with
    // leading, trailing or nothing but blanks, where two ways of reading could treat padding
    // differently.
    for (const char* values :
         {"'a1', 'O\\'Neil', '', 'x', '', '', ''", "'a2', 'Full', '1', '2', '3', 'e@x', 'note'",
          "'a3', '', '', '', '', '', ''", "'a4', ' x ', '', '', '', '', '   '"}) {
      std::string insert = "INSERT INTO TELNR VALUES (" + std::string(values) + ")";
      // PRIVATE is an integer in this case, so the text rows do not fit; one row with the number 7
      // replaces them and the loop ends after it.
      if (std::string(c.what) == "a column that is no text")
        insert = "INSERT INTO TELNR VALUES ('b', 'n', 7, '', '', '', '')";
      DBresultHandle inserted = Sql(insert.c_str());
      ASSERT_EQ(inserted->status, DBresult::kDone) << insert << ": " << inserted->message;
      if (std::string(c.what) == "a column that is no text") break;
    }
    ASSERT_EQ(dbend(*handle().connection), 1);
    // Reads through the cursor first, as the reference for TELNR_Read_All below.
    std::vector<TELNRREC> fetched;
    TELNRREC record{};
    TELNR_Init(record);
    ASSERT_EQ(TELNR_Select_All(record, handle()), 1);
    while (TELNR_Fetch_All(record)) fetched.push_back(record);
    TelnrRows read;
    ASSERT_EQ(TELNR_Read_All(handle(), read), 1);
    ASSERT_EQ(read.size(), fetched.size());
    for (size_t i = 0; i < read.size(); ++i) {
      // Makes a full record of the row, so that there is an image in memory to compare.
      const TELNRREC row = read[i];
      // The whole image on purpose, padding included: both ways fill a
      // zero-filled record, and the data group file holds that image.
      // NOLINTNEXTLINE(bugprone-suspicious-memory-comparison)
      EXPECT_EQ(std::memcmp(&row, &fetched[i], sizeof(TELNRREC)), 0) << "row " << i;
    }
    EXPECT_EQ(TELNR_Fetch_All(record), 0) << "the cursor ends as after a select fetched through";
    ASSERT_EQ(TELNR_Delete_All(handle()), 1);
  }
  // Without the table both ways of reading must fail, and with the same start of the message.
  ASSERT_EQ(Sql("DROP TABLE TELNR")->status, DBresult::kDone);
  TelnrRows none;
  EXPECT_EQ(TELNR_Read_All(handle(), none), 0) << "fails as the select does";
  EXPECT_EQ(DB_Messages_Text().rfind("BAD RESPONSE to dbexec1 command.\nError: ", 0), 0u);
}

using TelnrFrame = test_support::DirectoryFixture;

TEST_F(TelnrFrame, ATransactionThatCannotBeOpenedEndsTheProcess) {
  // A transaction opened behind the client library's back makes its BEGIN fail.
  ASSERT_EQ(Sql("BEGIN")->status, DBresult::kDone);
  TELNRREC record{};
  TELNR_Init(record);
  SetField(record.Name, "x");
  // EXPECT_EXIT runs the call in a child process, so the test itself survives and its open
  // transaction is still there for the second check. The empty pattern accepts whatever is
  // printed.
  EXPECT_EXIT((void)TELNR_Insert(record, handle()), testing::ExitedWithCode(1), "");
  int count = 0;
  // Counting only reads, but it opens a transaction as well and so ends the process in the same
  // way.
  EXPECT_EXIT((void)TELNR_Cur_Count(handle(), count), testing::ExitedWithCode(1), "");
}

}  // namespace

// The module cursors hand out, fetch by fetch, exactly the records that
// filling the caller's record from each row in turn and keeping a copy of it
// gave: every byte, the record's own ones outside the fields included; and
// the select leaves the caller's record filled from the last row.
class ModuleCursorRecords : public TelnrModule {
 protected:
  void SetUp() override {
    // The base class must come first, because Add needs its handle. In the first name the literal
    // is split after \\x9a, since the letters \"be\" that follow are hex digits and would be taken
    // into the escape.
    TelnrModule::SetUp();
    // Empty fields, the widest values, CP850 umlauts, quotes and a
    // backslash, and enough rows to fill several of the result's blocks.
    Add("\x9a"
        "ber \x81ller",
        "", "", "", "", "");
    Add(std::string(35, 'W'), std::string(25, '1'), std::string(25, '2'), std::string(25, '3'),
        std::string(80, 'e'), std::string(80, 'c'));
    Add("O'Neil \\ \"q\"", "0'1", "", "", "a@b", "it's");
    Add("M", "", "", "", "", "");
    // Each name gets its number because TELNR_Insert refuses a name already in use. Office is
    // filled in every third row and Comment in every seventh, so full and empty fields alternate
    // between neighbouring rows.
    for (int i = 0; i < 3000; ++i) {
      const std::string n = std::to_string(i);
      Add("M\x94ller " + n, "0711 " + n, i % 3 ? "" : n, "", "m" + n + "@x.de", i % 7 ? "" : "c");
    }
  }

  // ASSERT_EQ leaves only this function when an insert fails; SetUp goes on with the next row.
  void Add(const std::string& name, const std::string& privat, const std::string& office,
           const std::string& handy, const std::string& email, const std::string& comment) {
    TELNRREC record{};
    TELNR_Init(record);
    SetField(record.Name, name);
    SetField(record.Private, privat);
    SetField(record.Office, office);
    SetField(record.Handy, handy);
    SetField(record.Email, email);
    SetField(record.Comment, comment);
    ASSERT_EQ(TELNR_Insert(record, handle()), 1) << name;
  }

  // A record as a caller may hand it in: initialised, with an operation
  // code and padding bytes that the fills never touch.
  static TELNRREC Start(const std::string& name) {
    TELNRREC record{};
    TELNR_Init(record);
    record.header.iDB = kTelnrDoUpdate;
    SetField(record.Name, name);
    SetField(record.Comment, "left from before");
    // Marks the bytes behind the last field. Comment starts at 224 and takes 81 bytes, so in a
    // record of 308 bytes these are the last three.
    auto* bytes = reinterpret_cast<unsigned char*>(&record);
    std::memset(bytes + offsetof(TELNRREC, Comment) + sizeof record.Comment, 0x5A,
                sizeof record - offsetof(TELNRREC, Comment) - sizeof record.Comment);
    return record;
  }

  // The records of the query as one fill of the start record per row gave.
  std::vector<TELNRREC> FilledPerRow(const std::string& sql, TELNRREC start) {
    DBresultHandle res = Sql(sql.c_str());
    EXPECT_EQ(res->status, DBresult::kTuples) << sql;
    std::vector<TELNRREC> records;
    for (int row = 0; row < DBresult_ntuples(*res); ++row) {
      // The same record is filled for each row, so bytes that a fill does not write carry over
      // into the next copy. As start is passed by value, the caller's record stays unchanged.
      EXPECT_EQ(TELNR_Fill(start, res, row, MYDB_TUPLES_OK), 1);
      records.push_back(start);
    }
    return records;
  }

  // The whole image on purpose: the padding is what the records carry over.
  static bool SameBytes(const TELNRREC& a, const TELNRREC& b) {
    // NOLINTNEXTLINE(bugprone-suspicious-memory-comparison)
    return std::memcmp(&a, &b, sizeof a) == 0;
  }

  // Checks the record the select left behind, then each fetched row, then the end of the cursor.
  // With no rows the select must have left the caller's record as it was.
  void ExpectSameRecords(const std::vector<TELNRREC>& expected, const TELNRREC& start,
                         const TELNRREC& after_select, int (*fetch)(TELNRREC&)) {
    EXPECT_TRUE(SameBytes(after_select, expected.empty() ? start : expected.back()));
    // A target whose own bytes differ from the select's record everywhere.
    TELNRREC fetched{};
    // The fetch has to replace all of these bytes, header and padding included, with those that
    // came from the select's record.
    std::memset(&fetched, 0xA5, sizeof fetched);
    size_t n = 0;
    while (fetch(fetched)) {
      // Stops before expected is read past its end if the cursor delivers too many rows.
      ASSERT_LT(n, expected.size());
      ASSERT_TRUE(SameBytes(fetched, expected[n])) << "row " << n << ": " << fetched.Name;
      ++n;
    }
    EXPECT_EQ(n, expected.size());
    EXPECT_EQ(fetch(fetched), 0);
  }
};

TEST_F(ModuleCursorRecords, ByNameAsOneCopyPerRow) {
  // The patterns range from all rows, through a CP850 letter and a single exact name, to one that
  // matches nothing. \"%9%9%\" wants two nines, as in 99 or 2909.
  for (const char* pattern : {"%", "%\x94%", "%W%", "M", "%'%", "%nobody%", "%9%9%"}) {
    SCOPED_TRACE(pattern);
    const TELNRREC start = Start(pattern);
    // Asks the same question in plain SQL. The quoting keeps the quote in \"%'%\" inside the
    // literal, and as names are unique, ORDER BY NAME leaves no ties whose order could differ.
    const std::vector<TELNRREC> expected = FilledPerRow(
        "SELECT * FROM TELNR WHERE NAME LIKE " +
            TABLE_Quoted(pattern, static_cast<int>(std::strlen(pattern))) + " ORDER BY NAME",
        start);
    // The select writes into its record, so it gets a copy and start stays available for the
    // comparison.
    TELNRREC record = start;
    ASSERT_EQ(TELNR_Select_Name(record, handle()), 1);
    ExpectSameRecords(expected, start, record, TELNR_Fetch_Name);
  }
  EXPECT_EQ(errors_->text(), "");
}

TEST_F(ModuleCursorRecords, AllRowsAsOneCopyPerRow) {
  const TELNRREC start = Start("");
  const std::vector<TELNRREC> expected = FilledPerRow("SELECT * FROM TELNR ", start);
  // Four special rows and the 3000 numbered ones from SetUp.
  ASSERT_EQ(expected.size(), 3004u);
  TELNRREC record = start;
  ASSERT_EQ(TELNR_Select_All(record, handle()), 1);
  // Neither this test's query nor its comparison sorts the rows, so the cursor must also deliver
  // them in the order the plain query gives.
  ExpectSameRecords(expected, start, record, TELNR_Fetch_All);
  EXPECT_EQ(errors_->text(), "");
}
