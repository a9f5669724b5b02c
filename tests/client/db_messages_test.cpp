// The client error buffer: the 999-character rule and the direct flag.
#include "client/db_messages.h"

#include <gtest/gtest.h>

#include <string>

#include "client/db_client_state.h"
#include "tests/client/client_test_support.h"

namespace {

// Needs no engine, as only the message buffer is used. The client state is shared by the whole
// process, so it is reset before and after each test.
class DbMessagesTest : public ::testing::Test {
 protected:
  void SetUp() override {
    TheDbClient() = DbClientState{};
    DB_Messages_Collect();
  }
  void TearDown() override { TheDbClient() = DbClientState{}; }
  test_support::CapturedErrors reporter_;
};

// New text gets only the room that is left, 999 minus what is held: with 998 held, 5 added
// characters shrink to 1. What is already there stays.
TEST_F(DbMessagesTest, TheBufferNeverHoldsMoreThan999Characters) {
  const struct {
    size_t held;
    size_t added;
    size_t taken;  // of the added text
  } cases[] = {
      {0, 999, 999}, {0, 1000, 999}, {500, 499, 499}, {500, 500, 499},
      {998, 5, 1},   {999, 5, 0},    {0, 5000, 999},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.held) + " + " + std::to_string(c.added));
    DB_Messages_Clear();
    // Different letters for the two messages show which of them was cut.
    DB_Message("%s", std::string(c.held, 'a').c_str());
    DB_Message("%s", std::string(c.added, 'b').c_str());
    EXPECT_EQ(DB_Messages_Text(), std::string(c.held, 'a') + std::string(c.taken, 'b'));
  }
  // Cutting happens silently, without a word to the reporter.
  EXPECT_EQ(reporter_.Take(), "");
}

TEST_F(DbMessagesTest, DirectMessagesGoToTheReporterAtOnce) {
  DB_Messages_Direct();
  DB_Message("Connection to TAMRIN1-database '%s' failed:\n", "X");
  EXPECT_EQ(reporter_.Take(), "Connection to TAMRIN1-database 'X' failed:\n");
  // In direct mode the text bypasses the buffer, so it cannot show up a second time in a later
  // print.
  EXPECT_EQ(DB_Messages_Text(), "");
}

TEST_F(DbMessagesTest, PrintErrorHandsOverTheTextAsItStands) {
  // Conversions inside collected text (a user's statement) stay as typed.
  DB_Message("BAD RESPONSE to %s command.\n", "SELECT '%d%s%' FROM T");
  DB_Print_Error();
  // Take empties the reporter, so the same text after the next call must come from a second print.
  EXPECT_EQ(reporter_.Take(), "BAD RESPONSE to SELECT '%d%s%' FROM T command.\n");
  DB_Print_Error();  // printing does not empty the buffer
  EXPECT_EQ(reporter_.Take(), "BAD RESPONSE to SELECT '%d%s%' FROM T command.\n");
}

}  // namespace
