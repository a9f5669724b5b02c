// End to end: the program's start-up creates the phone book schema through
// the catalog statements, and SHOW answers the generic search.
#include <gtest/gtest.h>

#include <string>

#include "tests/support/catalog_builder.h"
#include "tests/support/program_runner.h"

namespace ddl_test {
namespace {

using test_support::ProgramResult;
using test_support::Sandbox;

// Feeds the whole session to the program as one input, then checks the definition file it wrote
// and the answers it printed.
TEST(SchemaProgram, AFreshStartWritesTheDefinitionAndShowsTheTableAndItsIndexes) {
  Sandbox box;
  ProgramResult r = box.Run("g\nSHOW TABLE TELNR\nSHOW INDICES ON TABLE TELNR\n\nq\n");
  EXPECT_FALSE(r.timed_out);
  // This session is expected to end with status 1, not 0.
  EXPECT_EQ(r.exit_status, 1);
  EXPECT_EQ(test_support::ReadFileText(box.tamrin() + "/.dat/TELVANA.def"),
            test_support::kPhoneBookDefinitionText);
  // Searching for the block lets other output surround it, but its lines must be adjacent and in
  // this order.
  EXPECT_NE(r.out.find("Attribute, Type, Size, NOT NULL\n"
                       "TELNR_ID, CHARACTER, 8, No\n"
                       "NAME, CHARACTER, 35, No\n"
                       "PRIVATE, CHARACTER, 25, No\n"
                       "OFFICE, CHARACTER, 25, No\n"
                       "HANDY, CHARACTER, 25, No\n"
                       "EMAIL, CHARACTER, 80, No\n"
                       "COMMENT, CHARACTER, 80, No\n"),
            std::string::npos)
      << r.out;
  // The count of 2 follows the index lines directly, so a third index would fail here.
  EXPECT_NE(r.out.find("Indices, Unique\nXTELNR01, Yes\nXTELNR02, Yes\n"
                       "sql-command successfully evaluated 2 items\n"),
            std::string::npos)
      << r.out;
}

}  // namespace
}  // namespace ddl_test
