// The start-up schema and the generic search, as the user sees them.
#include <gtest/gtest.h>

#include <string>

#include "tests/support/program_runner.h"

namespace {

using test_support::ExpectNormalEnd;
using test_support::FromFirstPrompt;
using test_support::kEngineBanner;
using test_support::ProgramResult;
using test_support::Sandbox;

// Ends without a newline, and the typed statement is not echoed, so in the expected texts an
// answer, or the next prompt, follows it on the same line.
const std::string kAsk = "# SQL-command? ";

TEST(GenericSearch, AFreshStartHasBothTablesAndTheirIndexes) {
  Sandbox box;
  // Every script here needs two "q" lines: the first leaves the search and returns to the "> "
  // prompt, the second ends the program.
  ProgramResult r =
      box.Run("g\nSHOW TABLES\nSHOW INDICES\nSHOW TABLE TELNR\nSHOW TABLE PASSWD\nq\nq\n");
  // The item count in each closing line covers the rows without the heading: 2 tables, 4 indexes,
  // then 7 and 4 attributes. A change to the start-up schema has to be repeated here, including
  // the order of the rows.
  EXPECT_EQ(FromFirstPrompt(r),
            "> " + kAsk +
                "Table, Static, Secure\nTELNR, No, No\nPASSWD, No, No\n"
                "sql-command successfully evaluated 2 items\n" +
                kAsk +
                "Index, Table\nXTELNR01, TELNR\nXTELNR02, TELNR\nXPASSWD01, PASSWD\n"
                "XPASSWD02, PASSWD\nsql-command successfully evaluated 4 items\n" +
                kAsk +
                "Attribute, Type, Size, NOT NULL\nTELNR_ID, CHARACTER, 8, No\n"
                "NAME, CHARACTER, 35, No\nPRIVATE, CHARACTER, 25, No\n"
                "OFFICE, CHARACTER, 25, No\nHANDY, CHARACTER, 25, No\n"
                "EMAIL, CHARACTER, 80, No\nCOMMENT, CHARACTER, 80, No\n"
                "sql-command successfully evaluated 7 items\n" +
                kAsk +
                "Attribute, Type, Size, NOT NULL\nPASSWD_ID, CHARACTER, 8, No\n"
                "PASSWORD, CHARACTER, 35, No\nSUBNUMMER, SMALLINT, 2, No\n"
                "AT, TIMESTAMP, 12, No\nsql-command successfully evaluated 4 items\n" +
                kAsk + "> ");
  EXPECT_EQ(r.err, kEngineBanner);
  ExpectNormalEnd(r);
}

TEST(GenericSearch, RowsAreListedWithoutTrailingBlanks) {
  Sandbox box;
  // EMAIL gets no value in the INSERT but is selected below. It prints as nothing while its
  // separator stays, so the row ends in a comma and a blank: "Meier, 0123, ". NAME is 35
  // characters wide and still shows as the bare five letters.
  ProgramResult r = box.Run(
      "g\nBEGIN\n"
      "INSERT INTO TELNR (TELNR_ID, NAME, PRIVATE) VALUES ('id1', 'Meier', '0123')\n"
      "END\nSELECT NAME, PRIVATE, EMAIL FROM TELNR\nSELECT COUNT(*) FROM TELNR\nq\nq\n");
  EXPECT_EQ(FromFirstPrompt(r),
            "> " + kAsk + "sql-command successfully executed\n" + kAsk +
                "sql-command successfully executed\n" + kAsk +
                "sql-command successfully executed\n" + kAsk +
                "NAME, PRIVATE, EMAIL\nMeier, 0123, \n"
                "sql-command successfully evaluated 1 items\n" +
                kAsk + "COUNT(*)\n1\nsql-command successfully evaluated 1 items\n" + kAsk + "> ");
  EXPECT_EQ(r.err, kEngineBanner);
}

TEST(GenericSearch, ARejectedStatementPrintsTheMessagesAndTheLoopGoesOn) {
  Sandbox box;
  // The first two statements are refused by the engine, which adds an "Error:" line. The third is
  // refused for the text after its ';', with a single line and without running even the first SHOW
  // TABLES. The valid SELECT at the end proves that the loop still works.
  ProgramResult r = box.Run(
      "g\nSELECT * FROM NOSUCH\nSELECT FROM TELNR\nSHOW TABLES; SHOW TABLES\n"
      "SELECT COUNT(*) FROM TELNR\nq\nq\n");
  EXPECT_EQ(r.err, kEngineBanner +
                       "BAD RESPONSE to SELECT * FROM NOSUCH; command.\n"
                       "Error: (SELECT) Table 'NOSUCH' does not exist\n"
                       "NONFATAL ERROR occured in SELECT FROM TELNR; command.\n"
                       "Error: Syntax error: attrib-name expected (found 'FROM')\n"
                       "syntax error in SQL-command (characters after ';')!\n");
  // Refused statements write nothing to standard output, which leaves four prompts in a row: three
  // for the refusals and one for the SELECT that is answered.
  EXPECT_EQ(FromFirstPrompt(r), "> " + kAsk + kAsk + kAsk + kAsk +
                                    "COUNT(*)\n0\nsql-command successfully evaluated 1 items\n" +
                                    kAsk + "> ");
  ExpectNormalEnd(r);
}

TEST(GenericSearch, ATransactionLeftOpenIsRolledBackWhenTheSearchEnds) {
  const std::string kOk = "sql-command successfully executed\n";
  const std::string kRolledBack = "open transaction rolled back\n";
  // Each row runs in its own sandbox, so no transaction carries over. A refused statement adds no
  // success line: "BEGIN, BEGIN" counts 1, while "BEGIN, END" counts 2.
  const struct {
    const char* statements;  // typed at the prompt, before "q"
    int prompts;             // answered with a success line
    bool rolled_back;
  } cases[] = {
      {"BEGIN\n", 1, true},         {"begin ;\n", 1, true},
      {"BEGIN\nBEGIN\n", 1, true},  // the second one is refused: still open
      {"BEGIN\nEND\n", 2, false},   {"BEGIN\nCOMMIT\n", 2, false},
      {"BEGIN\nABORT\n", 2, false}, {"", 0, false},
      {"END\n", 0, false},  // refused: nothing was open
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.statements);
    Sandbox box;
    ProgramResult r = box.Run(std::string("g\n") + c.statements + "q\nq\n");
    std::string out = FromFirstPrompt(r);
    EXPECT_EQ(out.find(kRolledBack) != std::string::npos, c.rolled_back) << out;
    size_t successes = 0;
    // Counts the success lines by searching on from one past the last hit. The rollback notice
    // does not contain that text, so it never adds to the count.
    for (size_t at = out.find(kOk); at != std::string::npos; at = out.find(kOk, at + 1))
      ++successes;
    EXPECT_EQ(successes, static_cast<size_t>(c.prompts)) << out;
    if (c.rolled_back) {
      // The notice has to stand between the last SQL prompt and the next "> ", which shows that
      // the rollback happens on leaving the search and not only at the end of the program.
      EXPECT_TRUE(out.ends_with(kAsk + kRolledBack + "> ")) << out;
    }
    ExpectNormalEnd(r);
  }
}

TEST(GenericSearch, TheRollbackUndoesTheChangesAndFreesTheNextBegin) {
  Sandbox box;
  // The first search is left with an uncommitted row. In the second, a count of 0 shows that the
  // row is gone, and the accepted BEGIN shows that no transaction is still open, since a second
  // one would be refused. That BEGIN is left open too, hence the second rollback notice.
  ProgramResult r = box.Run(
      "g\nBEGIN\nINSERT INTO TELNR (TELNR_ID, NAME) VALUES ('id1', 'Meier')\nq\n"
      "g\nSELECT COUNT(*) FROM TELNR\nBEGIN\nq\nq\n");
  EXPECT_EQ(FromFirstPrompt(r),
            "> " + kAsk + "sql-command successfully executed\n" + kAsk +
                "sql-command successfully executed\n" + kAsk + "open transaction rolled back\n" +
                "> " + kAsk + "COUNT(*)\n0\nsql-command successfully evaluated 1 items\n" + kAsk +
                "sql-command successfully executed\n" + kAsk + "open transaction rolled back\n> ");
  EXPECT_EQ(r.err, kEngineBanner);
}

TEST(GenericSearch, AResultCutByTheRowLimitSaysSo) {
  Sandbox box;
  // Two rows are committed before MAX 1 sets the limit, so the SELECT has one row more than it may
  // deliver.
  ProgramResult r = box.Run(
      "g\nBEGIN\nINSERT INTO TELNR (TELNR_ID, NAME) VALUES ('id1', 'Meier')\n"
      "INSERT INTO TELNR (TELNR_ID, NAME) VALUES ('id2', 'Huber')\nEND\nMAX 1\n"
      "SELECT NAME FROM TELNR\nq\nq\n");
  std::string out = FromFirstPrompt(r);
  EXPECT_NE(out.find(kAsk + "NAME\n"), std::string::npos) << out;
  // A cut result ends with these three lines in place of the usual "evaluated N items". Which of
  // the two rows was delivered is left open, as the text in between is not compared.
  EXPECT_TRUE(out.ends_with(
      "not all results evaluated!\nsql-command successfully executed\nnot all rows evaluated!\n" +
      kAsk + "> "))
      << out;
  EXPECT_EQ(r.err, kEngineBanner);
}

TEST(StartUp, AFullNameOver19CharactersStopsTheStart) {
  Sandbox box;
  // The value of DBSYS is put before "/TELVANA": 12 + 8 = 20 characters, just one over the limit
  // of 19.
  ProgramResult r = box.Run("q\n", {{"DBSYS", "ABCDEFGHIJKL"}});
  // What the engine says at its exit afterwards is its own affair.
  EXPECT_TRUE(r.err.starts_with(kEngineBanner +
                                "(DBHANDLE_Init) Database name 'ABCDEFGHIJKL/TELVANA' is longer "
                                "than 19 characters!\nDBHANDLE_Init error!\n"))
      << r.err;
  // No prompt at all may appear: the start stops before the command loop, and the "q" is never
  // asked for.
  EXPECT_EQ(r.out.find("> "), std::string::npos);
  ExpectNormalEnd(r);
}

TEST(StartUp, ASystemPrefixStillReachesTheDatabase) {
  Sandbox box;
  // "SYS/TELVANA" has 11 characters and fits. Finding 2 tables shows that the schema was set up
  // under the prefixed name as well.
  ProgramResult r = box.Run("g\nSHOW TABLES\nq\nq\n", {{"DBSYS", "SYS"}});
  EXPECT_NE(r.out.find("sql-command successfully evaluated 2 items\n"), std::string::npos);
  EXPECT_EQ(r.err, kEngineBanner);
}

}  // namespace
