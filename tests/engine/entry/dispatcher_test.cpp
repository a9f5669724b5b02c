#include <gtest/gtest.h>

#include "engine/engine.h"
#include "tests/support/engine_harness.h"
#include "wire/response_writer.h"

namespace {

using test_support::Bytes;
using test_support::ErrorMessage;
using test_support::RequestBuilder;
using test_support::Send;

class DispatcherTest : public test_support::EngineFixture {};

TEST_F(DispatcherTest, UnknownCommandBytesAreAnsweredWithTheByte) {
  for (uint8_t command : {'W', 'A', 'Y', ':', '@', 'B', 'Z', 'a'}) {
    Bytes request{command};
    EXPECT_EQ(process_sql(1, request.data(), 1), 1) << command;
    Bytes response = Send(1, request);
    EXPECT_EQ(ErrorMessage(response), std::string("Unknown command '") + char(command) + "'!");
  }
}

TEST_F(DispatcherTest, RequestWithoutStatement) {
  EXPECT_EQ(ErrorMessage(Send(1, {'0', 'a'})), "No SQL string to process!");
  EXPECT_EQ(ErrorMessage(Send(1, {})), "No SQL string to process!");
}

TEST_F(DispatcherTest, EveryRequestStartsAnEmptyResponse) {
  EXPECT_EQ(Send(1, test_support::ConnectRequest("TELVANA")), Bytes{'1'});
  EXPECT_EQ(Send(1, {'2'}), Bytes{'\\'});
}

TEST_F(DispatcherTest, HandlerWithoutAnswerGetsTheDispatchersError) {
  // SHOW with a token that names none of its forms answers nothing.
  ASSERT_EQ(Send(1, test_support::ConnectRequest("TELVANA")), Bytes{'1'});
  EXPECT_EQ(ErrorMessage(Send(1, {'S', 'x'})), "No result string from process_sql!");
}

}  // namespace
