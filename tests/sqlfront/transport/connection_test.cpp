// Connections, sending and receiving, without the engine started.
#include <gtest/gtest.h>

#include <array>
#include <string>
#include <vector>

#include "sqlfront/transport/transport.h"
#include "tests/support/error_capture.h"
#include "wire/request_buffer.h"
#include "wire/response_writer.h"

namespace {

using test_support::CapturedErrors;

TEST(ConnectionIdDeathTest, TheFirstConnectionOfAProcessGetsId0) {
  // A fresh process: the counter starts there, not where other tests left it.
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  // The ids are checked inside the child process and reported through its exit code: 0 when they
  // were 0 and 1, otherwise 2.
  EXPECT_EXIT(
      {
        CapturedErrors quiet;
        DBconnHandle first = DBconnect(std::string_view("TELVANA"));
        DBconnHandle second = DBconnect(std::string_view("TELVANA"));
        std::exit(first->conn_id == 0 && second->conn_id == 1 ? 0 : 2);
      },
      ::testing::ExitedWithCode(0), "");
}

TEST(Connection, IdsGrowByOneAndAMissingNameTakesNone) {
  CapturedErrors quiet;
  // Other tests in the process draw from the same counter, so ids are compared with its value at
  // the start. Two calls with a name move it by 2, and the two without a name must leave it there.
  int32_t start = Transport().next_conn_id;
  char lower[] = "telvana";
  DBconnHandle a = DBconnect(lower);
  EXPECT_EQ(a->conn_id, start);
  EXPECT_STREQ(lower, "TELVANA");  // upper-cased in the caller's text
  EXPECT_EQ(a->dbname, "TELVANA");
  // A string_view gives no write access to its text, so the upper-cased name can be seen only in
  // dbname.
  DBconnHandle b = DBcreatedb(std::string_view("other"));
  EXPECT_EQ(b->conn_id, start + 1);
  EXPECT_EQ(b->dbname, "OTHER");

  DBconnHandle missing[] = {DBconnect(static_cast<char*>(nullptr)), DBconnect(std::string_view())};
  for (const DBconnHandle& m : missing) {
    EXPECT_EQ(m->status, 1);
    EXPECT_EQ(m->message, "(DBconnect) Database name missing\n");
  }
  EXPECT_EQ(Transport().next_conn_id, start + 2);
}

TEST(Connection, SendingAnEmptyRequestFails) {
  CapturedErrors messages;
  DBconn conn;
  // A request left by an earlier test would otherwise be sent, and the failure under test would
  // not occur.
  DBquery_reset();
  EXPECT_EQ(DBsend(conn), 0);
  EXPECT_EQ(conn.status, 6);
  EXPECT_EQ(messages.text(), "DBsend: No data to send\n");
}

TEST(Connection, ReceivingNoAnswerFails) {
  DBconn conn;
  RESP_Reset();
  std::array<uint8_t, 16> buffer{};
  // Starting at -1 lets the last check prove that a failed DBrecv leaves the length untouched.
  int32_t length = -1;
  ::testing::internal::CaptureStderr();
  EXPECT_EQ(DBrecv(conn, buffer, length, nullptr, nullptr), 0);
  EXPECT_EQ(::testing::internal::GetCapturedStderr(), "DBrecv: No data received\n");
  EXPECT_EQ(conn.status, 6);
  EXPECT_EQ(length, -1);
}

TEST(Connection, AnAnswerAsLongAsTheBufferGoesIntoALargerCopy) {
  DBconn conn;
  struct Case {
    int32_t answer;
    // The limit is exact: 9999 bytes stay in the 10000-byte buffer, while 10000 bytes already go
    // into the larger copy.
    bool larger;
  } cases[] = {{9999, false}, {10000, true}, {250000, true}};
  for (const Case& c : cases) {
    std::vector<uint8_t> answer(static_cast<size_t>(c.answer), 'r');
    // Only the last byte differs from the rest, so a copy that loses its end is noticed.
    answer.back() = 'e';
    RESP_Reset();
    RESP_AddBytes(answer.data(), c.answer);
    std::vector<uint8_t> buffer(10000);
    int32_t length = 0;
    std::unique_ptr<uint8_t[]> larger;
    int32_t larger_length = 0;
    ASSERT_EQ(DBrecv(conn, buffer, length, &larger, &larger_length), 1);
    EXPECT_EQ(static_cast<bool>(larger), c.larger) << c.answer;
    if (c.larger) {
      EXPECT_EQ(larger_length, c.answer);
      EXPECT_EQ(larger[static_cast<size_t>(c.answer) - 1], 'e');
    } else {
      EXPECT_EQ(length, c.answer);
      EXPECT_EQ(buffer[static_cast<size_t>(c.answer) - 1], 'e');
    }
  }
  // Without a place for a larger copy the buffer takes what fits.
  std::array<uint8_t, 4> small{};
  // No RESP_Reset came after the last round, so the 250000-byte answer is still waiting. The call
  // succeeds all the same and reports 4, the size of the buffer.
  int32_t length = 0;
  ASSERT_EQ(DBrecv(conn, small, length, nullptr, nullptr), 1);
  EXPECT_EQ(length, 4);
}

}  // namespace
