// Transactions and INSERT typed into the generic search of the program.
#include <gtest/gtest.h>

#include <string>

#include "tests/support/program_runner.h"

namespace {

using testsupport::ProgramResult;
using testsupport::Sandbox;

const std::string kPrompt = "# SQL-command? ";
const std::string kExecuted = "sql-command successfully executed\n";

TEST(GenericSearchTransactions, CommittedInsertIsFoundAndInsertOutsideATransactionIsRefused) {
  Sandbox box;
  ProgramResult r = box.Run(
      "g\n"
      "BEGIN\n"
      "INSERT INTO TELNR (TELNR_ID, NAME) VALUES ('12345678', 'Meier')\n"
      "END\n"
      "INSERT INTO TELNR (TELNR_ID, NAME) VALUES ('87654321', 'Huber')\n"
      "SELECT TELNR_ID, NAME FROM TELNR\n");
  // What the start-up prints is not this test's business: the run is
  // compared from the first command prompt on.
  size_t first_prompt = r.out.find("\n> ");
  ASSERT_NE(first_prompt, std::string::npos) << r.out;
  EXPECT_EQ(r.out.substr(first_prompt + 1),
            "> " + kPrompt + kExecuted + kPrompt + kExecuted + kPrompt + kExecuted + kPrompt +
                kPrompt + "TELNR_ID, NAME\n12345678, Meier\n" +
                "sql-command successfully evaluated 1 items\n" + kPrompt + "> ");
  EXPECT_EQ(r.err.rfind("Tamrin-SQL-database 2.0.1\n", 0), 0u) << r.err;
  EXPECT_NE(r.err.find("(INSERT) No transaction\n"), std::string::npos) << r.err;
  EXPECT_EQ(r.exit_status, 1);
}

}  // namespace
