// Transactions and INSERT typed into the generic search of the program.
#include <gtest/gtest.h>

#include <string>

#include "tests/support/program_runner.h"

namespace {

using testsupport::ProgramResult;
using testsupport::Sandbox;

const std::string kStart =
    "Telvana 1.3 (12.07.2003) - the console phone book\n"
    "(a)dd,(c)hange,(d)elete,(i)mport,(e)xport\n"
    "(f)ind,(l)ist,(g)eneric search\n"
    "(s)ave,s(t)atus,(n)ew password,clea(r) password,(h)elp,(q)uit\n"
    "\n";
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
  EXPECT_EQ(r.out, kStart + "> " + kPrompt + kExecuted + kPrompt + kExecuted + kPrompt + kExecuted +
                       kPrompt + kPrompt + "TELNR_ID, NAME\n12345678, Meier\n" +
                       "sql-command successfully evaluated 1 items\n" + kPrompt + "> ");
  EXPECT_EQ(r.err.rfind("Tamrin-SQL-database 2.0.1\n", 0), 0u) << r.err;
  EXPECT_NE(r.err.find("(INSERT) No transaction\n"), std::string::npos) << r.err;
  EXPECT_EQ(r.exit_status, 1);
}

}  // namespace
