// Requests of the query statements that are cut short or have bytes
// changed: each gets one response, nothing is read beyond the request and
// the process goes on (the sanitizer builds check the reads).
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "engine/engine.h"
#include "tests/engine/query/query_fixture.h"
#include "wire/response_writer.h"

namespace query_test {
namespace {

class MalformedRequestTest : public QueryTest {
 protected:
  void SetUp() override {
    QueryTest::SetUp();
    tamrin::TABLEREC& t = MakeTelnr();
    for (int i = 0; i < 6; ++i)
      Insert(t, {"id" + std::to_string(i), "Name" + std::to_string(i % 4) + std::to_string(i),
                 i % 2 ? "A" : "B"});
    OpenTransaction();
  }

  // Sends the bytes from a heap block of exactly their size.
  uint8_t Send(const Bytes& request) {
    auto copy = std::make_unique<uint8_t[]>(request.size());
    std::copy(request.begin(), request.end(), copy.get());
    process_request(1, copy.get(), static_cast<int32_t>(request.size()));
    EXPECT_GT(RESP_Buffer().length(), 0);
    return RESP_Buffer().data()[0];
  }
};

TEST_F(MalformedRequestTest, CutAndChangedRequestsAreAnswered) {
  const char* statements[] = {
      "SELECT DISTINCT T.NAME, COUNT(*), MIN(T.OFFICE) FROM TELNR T, TELNR U WHERE T.NAME = U.NAME "
      "AND "
      "T.OFFICE IN ('A', 'B') AND NOT (U.TELNR_ID LIKE 'id%') ORDER BY T.NAME DESC",
      "SELECT * FROM TELNR T WHERE EXISTS (SELECT * FROM TELNR U WHERE U.OFFICE = T.OFFICE AND "
      "U.NAME BETWEEN 'A' AND 'Z') OR T.NAME = (SELECT MAX(NAME) FROM TELNR)",
      "DECLARE C1 CURSOR FOR SELECT NAME FROM TELNR WHERE NAME IN (SELECT NAME FROM TELNR WHERE "
      "OFFICE = 'A')",
      "UPDATE TELNR SET OFFICE = 'C' WHERE NAME LIKE 'Name1%' AND OFFICE <> 'C'",
      "DELETE FROM TELNR WHERE OFFICE = 'A' OR TELNR_ID = 'id0'",
  };
  std::mt19937 rng(7);
  for (const char* sql : statements) {
    Bytes request = Request(sql);
    for (size_t n = 1; n <= request.size(); ++n)
      Send(Bytes(request.begin(), request.begin() + static_cast<std::ptrdiff_t>(n)));
    for (int round = 0; round < 300; ++round) {
      Bytes changed = request;
      int flips = 1 + static_cast<int>(rng() % 3);
      for (int f = 0; f < flips; ++f) {
        size_t at = 1 + rng() % (changed.size() - 1);
        changed[at] =
            static_cast<uint8_t>(rng() % 4 == 0 ? rng() : "aWwvfduRySzTMVLY=HDx"[rng() % 20]);
      }
      Send(changed);
      Conn().transaction_ts = Db().timestamp + 1;
    }
  }
  // The engine still answers as before.
  Response r = Sql("SELECT COUNT(*) FROM TELNR");
  ASSERT_EQ(r.status, '2') << r.error;
}

}  // namespace
}  // namespace query_test
