// Transactions and INSERT typed into the generic search of the program.
#include <gtest/gtest.h>

#include <string>

#include "tests/support/program_runner.h"

namespace {

using test_support::ProgramResult;
using test_support::Sandbox;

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
  ASSERT_NE(r.out.find("\n> "), std::string::npos) << r.out;
  EXPECT_EQ(test_support::FromFirstPrompt(r),
            "> " + kPrompt + kExecuted + kPrompt + kExecuted + kPrompt + kExecuted + kPrompt +
                kPrompt + "TELNR_ID, NAME\n12345678, Meier\n" +
                "sql-command successfully evaluated 1 items\n" + kPrompt + "> ");
  EXPECT_EQ(r.err.rfind(test_support::kEngineBanner, 0), 0u) << r.err;
  EXPECT_NE(r.err.find("(INSERT) No transaction\n"), std::string::npos) << r.err;
  EXPECT_EQ(r.exit_status, 1);
}

}  // namespace
